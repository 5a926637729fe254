// The scripting host: handler calls with a table-driven "value" and a transcript of "do"; its
// stage and stage window; image objects; the interface a host of kind 0 offers instead.
#include <cstdlib>
#include <cstring>

#include "core/ascii.h"
#include "gdi/gdi.h"
#include "host_impl.h"
#include "send_sprite.h"

namespace host {

namespace {

// openStageWindow allocates 640 × 480 × 4 = 1,228,800 bytes of pixels.
constexpr int kStageWidth = 640;
constexpr int kStageHeight = 480;

modlet::Result scriptingCall(modlet::HostScripting* self, modlet::Symbol handler, std::int32_t count,
                             const modlet::HostValue* args, modlet::HostValue* result) {
  // The scripting interface and the stage share the one handler routine.
  return implOf(self)->callHandler(handler, count, args, result);
}

struct StageWindowObject : CountedObject<modlet::HostStageWindow> {};
struct StageObject : CountedObject<modlet::HostStage> {};
struct ImageObject : CountedObject<modlet::HostImage> {
  // A copy of the description this image was made from, returned by imageDescription.
  modlet::DrawDescription description;
};

// Both kinds of host describe the one stage window the same way.
template <typename Face>
modlet::Result describeStageWindow(Face* self, modlet::DrawDescription* out) {
  // Writes the window-DC kind, the host's stage DC and the window handle, with the last two words
  // zero. The DC is whatever openStageWindow set, or 0 if it has not run.
  if (!out) return modlet::kBadArgument;
  *out = {{modlet::kDrawWindowDc, counted(self)->impl->stageDc, counted(self)->impl->stageWindow(), 0, 0}};
  return modlet::kOk;
}

// Releasing the last reference deletes the window object and lowers the host's outstanding count.
const modlet::HostStageWindowOps kStageWindowOps = {
    countedQuery, countedAddRef, countedRelease<StageWindowObject>, nullptr, nullptr, describeStageWindow};

modlet::Result stageCall(modlet::HostStage* self, modlet::Symbol handler, std::int32_t count,
                         const modlet::HostValue* args, modlet::HostValue* result) {
  return counted(self)->impl->callHandler(handler, count, args, result);
}

modlet::Result stageWindow(modlet::HostStage* self, modlet::HostStageWindow** out) {
  // Each call makes a new window object holding one reference, counted in outstanding. The window
  // it describes was already opened by newStage.
  if (!out) return modlet::kBadArgument;
  auto* window = new StageWindowObject;
  window->face.ops = &kStageWindowOps;
  window->impl = counted(self)->impl;
  ++window->impl->outstanding;
  *out = &window->face;
  return modlet::kOk;
}

// The stage is the scripting host's cast object too: it answers the cast interface.
modlet::Result stageQuery(modlet::HostStage* self, const modlet::Guid* iid, void** out) {
  *out = nullptr;
  // Only kIidHostCast is passed on to the host's table. Any other id, including the stage's own,
  // gives kNoSuchInterface with a null result.
  if (!iid || *iid != modlet::kIidHostCast) return modlet::kNoSuchInterface;
  return counted(self)->impl->query(*iid, out);
}

const modlet::HostStageOps kStageOps = [] {
  // Slots not assigned below stay null from value-initialisation.
  modlet::HostStageOps ops{};
  ops.queryInterface = stageQuery;
  ops.addRef = countedAddRef;
  ops.release = countedRelease<StageObject>;
  ops.callHandler = stageCall;
  ops.stageWindow = stageWindow;
  return ops;
}();

modlet::Result scriptingStage(modlet::HostScripting* self, modlet::HostStage** out) {
  // Each call makes a new stage object, and the plug-in owns the reference it receives.
  if (!out) return modlet::kBadArgument;
  *out = implOf(self)->newStage();
  return modlet::kOk;
}

// A kind-0 host's stage hands out member pictures (as global memory blocks the caller frees) and
// its stage window.
struct KindZeroStageObject : CountedObject<modlet::HostKindZeroStage> {};
struct KindZeroWindowObject : CountedObject<modlet::HostKindZeroWindow> {};

const modlet::HostKindZeroWindowOps kKindZeroWindowOps = {
    countedQuery, countedAddRef, countedRelease<KindZeroWindowObject>, nullptr, nullptr, describeStageWindow};

modlet::Result kindZeroPicture(modlet::HostKindZeroStage* self, void** picture, std::uintptr_t,
                               std::uintptr_t member) {
  // The third argument is not used, and the member number is looked up through the owner. An
  // unknown member gives kBadArgument with a null picture. Otherwise pictureBlock's result is
  // passed through, and the picture is whatever block it produced.
  if (!picture) return modlet::kBadArgument;
  *picture = nullptr;
  const PictureMember* found = counted(self)->impl->owner->memberPicture(std::int32_t(member));
  if (!found) return modlet::kBadArgument;
  std::uintptr_t block = 0;
  const modlet::Result r = pictureBlock(*found, &block);
  *picture = reinterpret_cast<void*>(block);
  return r;
}

const modlet::HostKindZeroStageOps kKindZeroStageOps = [] {
  modlet::HostKindZeroStageOps ops{};
  ops.queryInterface = countedQuery;
  ops.addRef = countedAddRef;
  ops.release = countedRelease<KindZeroStageObject>;
  ops.memberPicture = kindZeroPicture;
  ops.window = [](modlet::HostKindZeroStage* self, modlet::HostKindZeroWindow** out) {
    if (!out) return modlet::kBadArgument;
    ModletHost::Impl* impl = counted(self)->impl;
    // The window is opened before the object is made, so its description carries a real device
    // context.
    impl->openStageWindow();
    auto* window = new KindZeroWindowObject;
    window->face.ops = &kKindZeroWindowOps;
    window->impl = impl;
    ++impl->outstanding;
    *out = &window->face;
    return modlet::kOk;
  };
  return ops;
}();

modlet::Result kindZeroStage(modlet::HostKindZero* self, modlet::HostKindZeroStage** out) {
  // Each call makes a new kind-0 stage that holds one reference.
  if (!out) return modlet::kBadArgument;
  auto* stage = new KindZeroStageObject;
  stage->face.ops = &kKindZeroStageOps;
  stage->impl = implOf(self);
  ++stage->impl->outstanding;
  *out = &stage->face;
  return modlet::kOk;
}

// Images use the plain object table, so each slot casts back to the image face before the counted
// helpers run.
modlet::Result imageQuery(modlet::Object*, const modlet::Guid*, void** out) {
  *out = nullptr;
  return modlet::kNoSuchInterface;
}
std::uint32_t imageAddRef(modlet::Object* self) {
  return countedAddRef(reinterpret_cast<modlet::HostImage*>(self));
}
std::uint32_t imageRelease(modlet::Object* self) {
  return countedRelease<ImageObject>(reinterpret_cast<modlet::HostImage*>(self));
}

// imageDescription recognises the host's images by the address of this table.
const modlet::ObjectOps kImageOps = {imageQuery, imageAddRef, imageRelease};

}  // namespace

// The slots left null are not offered.
const modlet::HostScriptingOps kScriptingOps = {commonQuery, commonAddRef,  commonRelease, nullptr,
                                                nullptr,     scriptingCall, scriptingStage};
const modlet::HostKindZeroOps kKindZeroOps = {commonQuery, commonAddRef, commonRelease, kindZeroStage};

modlet::Result ModletHost::Impl::callHandler(modlet::Symbol handler, std::int32_t count,
                                             const modlet::HostValue* args, modlet::HostValue* result) {
  // Handler names match case-insensitively. Only "value" and "do" are answered, and
  // kMethodNotHandled for any other name lets the caller try elsewhere.
  const std::string name = core::asciiLowerCase(symbolText(handler));
  if (name != "value" && name != "do") return modlet::kMethodNotHandled;
  // Both handlers need exactly one text argument. Any other count or type gives
  // kWrongArgumentCountOne.
  if (count != 1 || !args || rep(args)->type != kText) return modlet::kWrongArgumentCountOne;
  if (name == "do") {
    // Every "do" is recorded. If it parses as a sprite send, theResult becomes the result set for
    // that handler, or is cleared when none was set. Other text leaves theResult as it was.
    transcript.emplace_back(rep(args)->text);
    if (auto sent = parseSendSprite(rep(args)->text)) {
      auto handler = handlerResults.find(core::asciiLowerCase(sent->handler));
      theResult = handler == handlerResults.end() ? std::nullopt : std::optional(handler->second);
    }
    return modlet::kOk;
  }
  // Every "value" call is counted, even one that then fails.
  ++evaluationCount;
  const std::string expression = core::asciiLowerCase(rep(args)->text);
  // "the result" is answered from theResult only while it is set. Otherwise it is looked up in the
  // table like any other expression.
  if (expression == "the result" && theResult && result) return resultValue(*theResult, result);
  auto found = evaluations.find(expression);
  // An unknown expression or a null result gives kBadArgument.
  if (found == evaluations.end() || !result) return modlet::kBadArgument;
  // When the table entry holds an integer, it wins over its text.
  if (found->second.integer) return kValuesOps.fromInteger(&values.face, *found->second.integer, result);
  return kValuesOps.fromText(&values.face, found->second.text.c_str(), result);
}

modlet::Result ModletHost::Impl::resultValue(const std::string& text, modlet::HostValue* out) {
  // "#name" becomes the interned symbol. A lone "#" fails the size check and stays text.
  if (text.size() > 1 && text[0] == '#')
    return kValuesOps.fromSymbol(&values.face, intern(text.substr(1)), out);
  char* end = nullptr;
  const long integer = std::strtol(text.c_str(), &end, 10);
  // Only text that strtol reads through to its end becomes an integer. Example: "42" gives 42,
  // "-7" gives -7, and "42x" stays text. Empty text also stays text.
  if (!text.empty() && *end == '\0') return kValuesOps.fromInteger(&values.face, std::int32_t(integer), out);
  return kValuesOps.fromText(&values.face, text.c_str(), out);
}

void ModletHost::Impl::openStageWindow() {
  // Runs once: after a DC exists, later calls return at once.
  if (stageDc) return;
  // The stage draws into pixels of its own, as a window of the host would.
  stagePixels.assign(std::size_t(kStageWidth) * kStageHeight * 4, 0);
  // The pixels are registered with the gdi layer under the window handle, in rows of 640 × 4 =
  // 2560 bytes.
  gdi::registerWindowSurface(stageWindow(), {stagePixels.data(), kStageWidth, kStageHeight, kStageWidth * 4});
  stageDc = gdi::getDC(stageWindow());
}

modlet::HostStage* ModletHost::Impl::newStage() {
  // Every stage shares the one stage window, opened here if needed.
  openStageWindow();
  auto* stage = new StageObject;
  stage->face.ops = &kStageOps;
  stage->impl = this;
  ++outstanding;
  return &stage->face;
}

modlet::HostImage* ModletHost::Impl::newImage(const modlet::DrawDescription& description) {
  auto* image = new ImageObject;
  image->face.ops = &kImageOps;
  image->impl = this;
  // The description is copied into the image, so the caller's copy need not outlive it.
  image->description = description;
  ++outstanding;
  return &image->face;
}

std::optional<modlet::DrawDescription> imageDescription(modlet::HostImage* image) {
  // Gives nullopt for null, or for any image whose table is not this file's.
  if (!image || image->ops != &kImageOps) return std::nullopt;
  return reinterpret_cast<ImageObject*>(image)->description;
}

void ModletHost::setEvaluation(const std::string& expression, EvaluatedValue value) {
  // Keys are lower-cased, so setting "The X" answers a "value" of "the x". Setting again replaces
  // the entry.
  impl_->evaluations[core::asciiLowerCase(expression)] = std::move(value);
}
void ModletHost::setHandlerResult(const std::string& handler, const std::string& result) {
  impl_->handlerResults[core::asciiLowerCase(handler)] = result;
}

const std::vector<std::string>& ModletHost::transcript() const {
  return impl_->transcript;
}
void ModletHost::noteInTranscript(std::string line) {
  // These lines interleave with "do" lines in call order.
  impl_->transcript.push_back(std::move(line));
}
int ModletHost::evaluations() const {
  return impl_->evaluationCount;
}

}  // namespace host

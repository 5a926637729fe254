/*
 * Makes an asset object from the library, links the movie through a MemberSite while a
 * DownloadInterrupt is in place, then runs the options in order through a MemberSession until one
 * fails. MemberSession turns option text into property, method, stored-data, mask and thumbnail
 * calls on the asset, prints each outcome and releases the host values it made. ThumbnailWindow
 * supplies a white 32-bit memory DC and presents it to the asset as a drawing destination whose
 * native description reports a window DC. The asset is released on every path after it is made;
 * the site and its cache file go when the function returns.
 */
#include "member_command.h"

#include <QImage>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "download_interrupt.h"
#include "gdi/gdi.h"
#include "host/modlet_host.h"
#include "host/modlet_loader.h"
#include "host/modlet_member_host.h"
#include "host/picture_member.h"
#include "host/value_text.h"

namespace host {

namespace {

// The drawing destination the host hands over: its native description names a window DC.
struct Destination {
  // Must stay the first member: the ops receive a pointer to `face` and cast it back to the whole
  // Destination to reach `dc`.
  modlet::HostDrawingDestination face;
  gdi::Hdc dc;
};

// One shared table for every destination: it offers no other interface, and reference counting is
// a no-op because the ThumbnailWindow that holds the Destination owns its lifetime.
const modlet::HostDrawingDestinationOps kDestinationOps = [] {
  modlet::HostDrawingDestinationOps ops{};
  ops.queryInterface = [](modlet::HostDrawingDestination*, const modlet::Guid*, void** out) {
    *out = nullptr;
    return modlet::kNoSuchInterface;
  };
  // Always 1, and nothing is freed: releasing the destination leaves the window's DC and bitmap
  // alone.
  ops.addRef = [](modlet::HostDrawingDestination*) { return std::uint32_t(1); };
  ops.release = [](modlet::HostDrawingDestination*) { return std::uint32_t(1); };
  // The asset learns the DC only from this description, which marks it as a window DC although it
  // is a memory DC with a DIB section selected.
  ops.nativeDescription = [](modlet::HostDrawingDestination* self, modlet::DrawDescription* out) {
    *out =
        modlet::DrawDescription{{modlet::kDrawWindowDc, reinterpret_cast<Destination*>(self)->dc, 0, 0, 0}};
    return modlet::kOk;
  };
  return ops;
}();

// A window picture the thumbnail is drawn into: a white 32-bit DIB section in a memory DC.
class ThumbnailWindow {
 public:
  // The steps run in order: DC, section, selection into the DC, white fill, and only then is the
  // destination bound to the finished DC.
  ThumbnailWindow(int width, int height) : width_(width), height_(height) {
    dc_ = gdi::createCompatibleDC(0);
    // A 40-byte header with a negative height, so the section is top-down, 32 bits, uncompressed.
    const gdi::BitmapInfoHeader header{40, width, -height, 1, 32, gdi::kBiRgb, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap_ = gdi::createDIBSection(dc_, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    // The DC's previous bitmap is kept so the destructor can put it back before deleting the
    // section.
    previous_ = gdi::selectObject(dc_, bitmap_);
    gdi::fillBitmapRect(bitmap_, {0, 0, width, height}, gdi::rgb(255, 255, 255));
    destination_ = {{&kDestinationOps}, dc_};
  }
  ~ThumbnailWindow() {
    gdi::selectObject(dc_, previous_);
    gdi::deleteObject(bitmap_);
    gdi::deleteDC(dc_);
  }
  // Copies are refused so a single object selects, deletes and frees the DC and bitmap.
  ThumbnailWindow(const ThumbnailWindow&) = delete;
  ThumbnailWindow& operator=(const ThumbnailWindow&) = delete;
  modlet::HostDrawingDestination* destination() { return &destination_.face; }

  // Returns false when the bitmap has no readable view or the PNG cannot be written.
  bool savePng(const std::string& path) const {
    const auto view = gdi::dibView(bitmap_);
    if (!view) return false;
    QImage image(width_, height_, QImage::Format_RGB32);
    for (int y = 0; y < height_; ++y)
      std::memcpy(image.scanLine(y), view->topRow + y * view->rowStep, std::size_t(width_) * 4);
    return image.save(QString::fromStdString(path), "PNG");
  }

 private:
  int width_, height_;
  gdi::Hdc dc_ = 0;
  gdi::Hbitmap bitmap_ = 0;
  gdi::Hgdiobj previous_ = 0;
  Destination destination_{};
};

class MemberSession {
 public:
  MemberSession(ModletHost& host, modlet::Asset* asset, std::FILE* out)
      : host_(host), asset_(asset), out_(out) {}

  modlet::Symbol symbol(const std::string& name) { return symbolOfName(host_, name); }
  modlet::HostValue value(const std::string& text) { return valueOfText(host_, text); }

  // Prints "what = value" only when the call succeeded and there is a result; otherwise it prints
  // "what: " and the result's text. A non-null result is released either way, which is why callers
  // zero-initialise it.
  void show(const std::string& what, modlet::Result r, modlet::HostValue* result) {
    if (r == modlet::kOk && result)
      std::fprintf(out_, "%s = %s\n", what.c_str(), describeValue(host_.values(), *result).c_str());
    else
      std::fprintf(out_, "%s: %s\n", what.c_str(), resultText(r).c_str());
    if (result) host_.values()->ops->releaseValue(host_.values(), result);
  }

  void get(const std::string& property) {
    modlet::HostValue result{};
    show(property, asset_->ops->getMemberProperty(asset_, symbol(property), &result), &result);
  }
  void set(const std::string& assignment) {
    // Split at the first '='; "rate=2" gives property "rate" and value "2", and text without '='
    // becomes the property with a value made from empty text.
    const std::size_t equals = assignment.find('=');
    const std::string property = assignment.substr(0, equals);
    modlet::HostValue v = value(equals == std::string::npos ? "" : assignment.substr(equals + 1));
    show("set " + property, asset_->ops->setMemberProperty(asset_, symbol(property), &v), nullptr);
    host_.values()->ops->releaseValue(host_.values(), &v);
  }
  void call(const std::string& method, const std::vector<std::string>& numbers) {
    // Slot 0 is left as a default HostValue and the numbers fill slots 1 onward, so "--call seek
    // 10 20" passes three arguments.
    std::vector<modlet::HostValue> arguments(1 + numbers.size());
    for (std::size_t i = 0; i < numbers.size(); ++i) arguments[i + 1] = value(numbers[i]);
    modlet::HostValue result{};
    show(method,
         asset_->ops->callMemberMethod(asset_, symbol(method), std::int32_t(arguments.size()),
                                       arguments.data(), &result),
         &result);
    // Every slot is released, slot 0 included.
    for (modlet::HostValue& argument : arguments)
      host_.values()->ops->releaseValue(host_.values(), &argument);
  }
  void stored(const std::string& file, bool save) {
    modlet::HostStream* stream = host_.newFileStream(file);
    const modlet::Result r =
        save ? asset_->ops->writeStoredData(asset_, stream) : asset_->ops->readStoredData(asset_, stream);
    // The stream is released before the outcome is printed, and the print names the file with
    // "save " or "load ".
    stream->ops->release(stream);
    show((save ? "save " : "load ") + file, r, nullptr);
  }
  // The picture becomes the next member of the host's cast (the QuickTime member is member 1)
  // and the QuickTime member's mask.
  bool mask(const std::string& png) {
    // No packed DIB means the file could not be read; nothing is printed and the caller reports
    // it.
    const std::optional<std::vector<std::uint8_t>> dib = PackedDibFromImageFile(png);
    if (!dib) return false;
    gdi::BitmapInfoHeader header;
    // The width, height and depth printed below come from the header at the start of the packed
    // DIB.
    std::memcpy(&header, dib->data(), sizeof header);
    // Pre-increment: the first mask becomes member 2 and each later one the next number.
    const std::int32_t number = ++lastMember_;
    std::fprintf(out_, "mask %s: member %d, %d-bit %d x %d\n", png.c_str(), number, int(header.bitCount),
                 header.width, header.height);
    host_.setMemberPicture(number, *dib);
    // The scripting host names a member by a member value, the older host by its number.
    modlet::HostValue member{};
    if (host_.kind() == ModletHost::Kind::KindZero)
      host_.values()->ops->fromInteger(host_.values(), number, &member);
    else
      host_.memberValue(kPictureCastLib, number, &member);
    show("set mask", asset_->ops->setMemberProperty(asset_, symbol("mask"), &member), nullptr);
    host_.values()->ops->releaseValue(host_.values(), &member);
    return true;
  }
  bool thumbnail(const std::string& size, const std::string& png) {
    int width = 0, height = 0;
    // Size text such as "64x48" must give two positive numbers, else false without drawing.
    if (std::sscanf(size.c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) return false;
    ThumbnailWindow window(width, height);
    // The rectangle covers the whole window; height comes before width in its fields.
    const modlet::HostRect rect{0, 0, height, width};
    const modlet::Result r = asset_->ops->drawThumbnail(asset_, window.destination(), &rect);
    show("thumbnail " + size, r, nullptr);
    // The draw's result is only printed; the returned value is whether the PNG was written, so a
    // failed draw still saves the white picture.
    return window.savePng(png);
  }

 private:
  ModletHost& host_;
  modlet::Asset* asset_;
  std::FILE* out_;
  // Starts at 1 because member 1 is the QuickTime member.
  std::int32_t lastMember_ = 1;
};

}  // namespace

// Returns 2 for no arguments or an unknown or incomplete option, which main turns into the usage
// text; 1 for a missing asset, a cancelled or failed download or a failed mask or thumbnail.
int runMemberCommand(ModletHost& host, ModletLibrary& library, const std::vector<std::string>& args,
                     std::FILE* out, std::FILE* err) {
  if (args.empty()) return 2;
  const auto assetClass = library.classOffering(host, modlet::kIidAsset);
  void* made = nullptr;
  const modlet::Result r = assetClass ? library.createInterface(host, *assetClass, modlet::kIidAsset, &made)
                                      : modlet::kNoSuchClass;
  if (r != modlet::kOk || !made) {
    std::fprintf(err, "no asset: %s\n", resultText(r).c_str());
    return 1;
  }
  auto* asset = static_cast<modlet::Asset*>(made);
  MemberSite site;
  {
    // The interrupt spans only linking and the media change; its destructor restores the signal
    // handlers before the flag is read below, and the flag is static, so it outlives the object.
    const DownloadInterrupt interrupt;
    site.linkFile(args[0]);
    asset->ops->setAssetSite(asset, site.object());
    // The site has to be set before the asset is told its media changed.
    asset->ops->mediaFileChanged(asset, 0);
  }
  // Ctrl+C or SIGTERM during a download ends the command; the cache file goes with the site.
  if (DownloadInterrupt::signalled()) {
    std::fprintf(err, "member: %s: the download was cancelled\n", args[0].c_str());
    asset->ops->release(asset);
    return 1;
  }
  // A download that did not come whole is said; the options still run on what came (an empty movie
  // and the counts of a partial download), and the command ends with status 1.
  const bool downloadFailed = !site.downloadProblem().empty();
  if (downloadFailed)
    std::fprintf(err, "member: %s: the download failed: %s\n", args[0].c_str(),
                 site.downloadProblem().c_str());

  MemberSession session(host, asset, out);
  int status = 0;
  // Stops at the first option whose status is not 0.
  for (std::size_t i = 1; i < args.size() && status == 0; ++i) {
    const std::string& option = args[i];
    const bool hasValue = i + 1 < args.size();
    if (option == "--save" && hasValue) {
      session.stored(args[++i], true);
    } else if (option == "--load" && hasValue) {
      session.stored(args[++i], false);
    } else if (option == "--get" && hasValue) {
      session.get(args[++i]);
    } else if (option == "--set" && hasValue) {
      session.set(args[++i]);
    } else if (option == "--call" && hasValue) {
      const std::string method = args[++i];
      std::vector<std::string> numbers;
      while (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) numbers.push_back(args[++i]);
      session.call(method, numbers);
    } else if (option == "--mask" && hasValue) {
      if (!session.mask(args[++i])) {
        std::fprintf(err, "cannot read the picture %s\n", args[i].c_str());
        status = 1;
      }
    } else if (option == "--thumbnail" && i + 3 < args.size() && args[i + 2] == "--out") {
      if (!session.thumbnail(args[i + 1], args[i + 3])) {
        std::fprintf(err, "cannot draw or write the thumbnail %s\n", args[i + 3].c_str());
        status = 1;
      }
      i += 3;
    } else {
      // Also reached when a known option lacks its value.
      std::fprintf(err, "unknown member option %s\n", option.c_str());
      status = 2;
    }
  }
  asset->ops->release(asset);
  // A failed download turns an otherwise clean run into 1; an option's own failure status is kept
  // as it is.
  return status == 0 && downloadFailed ? 1 : status;
}

}  // namespace host

#include "mrm_tts_inf.h"

#include <dlfcn.h>

#include <QCoreApplication>

#include <cstdio>
#include <filesystem>

#include "core/library_loader.h"
#include "forms/dialogs.h"

namespace mrm {
namespace {

// Enough to route the notices of every job still speaking; older ones are forgotten.
constexpr size_t kJobsRemembered = 1024;

int32_t boolean(bool value) {
  return value ? kTrue : kFalse;
}

// Calls an entry point with a text argument: a pointer to a pointer to a zero-terminated copy,
// valid for the call only.
template <typename Fn>
int32_t withText(Fn fn, const QByteArray& text) {
  const QByteArray copy = text;  // the bridge gets its own bytes, never the caller's
  const char* pointer = copy.constData();
  return fn(&pointer);
}

// Found as this library loads: the bridge is loaded again with the first control after the last
// one went, maybe after its host changed folder.
const std::filesystem::path kOwnFolder = core::folderOfCode(core::codeAddress(&boolean));

}  // namespace

std::weak_ptr<TMrmTTSInf>& TMrmTTSInf::current() {
  static std::weak_ptr<TMrmTTSInf> binding;
  return binding;
}

std::shared_ptr<TMrmTTSInf> TMrmTTSInf::acquire() {
  auto binding = current().lock();
  if (!binding) {
    binding = std::make_shared<TMrmTTSInf>();
    current() = binding;
  }
  return binding;
}

bool TMrmTTSInf::alive() {
  return !current().expired();
}

TMrmTTSInf::TMrmTTSInf() {
  library_ = core::loadLibraryBeside(kOwnFolder, kBridgeLibrary);
  if (!library_) {
    std::fprintf(stderr, "%s\n", dlerror());
    forms::msgBox("Unable to load MrmMS5in.dll");
    return;
  }
#define MRM_BIND(name, result, args) name##_ = reinterpret_cast<result(*) args>(dlsym(library_, #name));
  MRM_BRIDGE_ENTRY_POINTS(MRM_BIND)
  MRM_BRIDGE_CALLER_ENTRY_POINTS(MRM_BIND)
#undef MRM_BIND
  if (!Mrm_TTSInit_) {
    core::freeLibrary(library_);
    library_ = nullptr;
    return;
  }
  noticeWindow_ = msgwin::createWindow(
      [this](msgwin::Hwnd, uint32_t msg, msgwin::Wparam w, msgwin::Lparam l) { return route(msg, w, l); });
}

TMrmTTSInf::~TMrmTTSInf() {
  if (initialised_ && Mrm_TTSCleanup_) Mrm_TTSCleanup_();
  initialised_ = false;
  if (noticeWindow_) msgwin::destroyWindow(noticeWindow_);
  core::freeLibrary(library_);
  library_ = nullptr;
}

// A missing library answers kEngineNotInitialized, a missing entry point kFunctionNotSupported.
#define MRM_GUARD(name)                        \
  if (!library_) return kEngineNotInitialized; \
  if (!name##_) return kFunctionNotSupported;

int32_t TMrmTTSInf::Init(msgwin::Hwnd control) {
  MRM_GUARD(Mrm_TTSInit)
  if (!initialised_) {
    const int32_t code = Mrm_TTSInit_(noticeWindow_);
    initialised_ = code == kOk;
    // Another copy of this library (loaded under another name) holds the engine and its notices:
    // this copy has none, and says so with a failure rather than the bridge's success-coded answer.
    if (code == kEngineAlreadyInitialized) return kEngineNotInitialized;
    if (!initialised_) return code;
  }
  // The settings the control hands over next make its own voice, not a voice of nobody.
  actFor(control);
  return kOk;
}

void TMrmTTSInf::actFor(msgwin::Hwnd control) {
  if (!initialised_ || !Mrm_TTSSetCaller_ || control == caller_) return;
  Mrm_TTSSetCaller_(control);
  caller_ = control;
}

int32_t TMrmTTSInf::Speak(msgwin::Hwnd control, const QString& text, bool synchronous, bool xmlTags,
                          bool isFile, bool punctuate, int32_t& streamNo) {
  MRM_GUARD(Mrm_TTSSpeak)
  actFor(control);
  lastSpeaker_ = control;  // a synchronous job's notices arrive before its number is known
  // A number written by the bridge means a job was queued, whatever the answer: a speak also hands
  // over an earlier job's failure, and the job it queues is this control's all the same.
  int32_t number = 0;
  // The bridge takes a zero-terminated text: a NUL inside it is a blank, not the text's end.
  const QString whole = isFile ? text : QString(text).replace(QChar(0), QChar(' '));
  int32_t code = withText(
      [&](Text t) {
        return Mrm_TTSSpeak_(t, boolean(synchronous), boolean(xmlTags), boolean(isFile), boolean(punctuate),
                             &number);
      },
      whole.toUtf8());
  if (number != 0) {
    streamNo = number;
    rememberJob(number, control);
  }
  return code;
}

void TMrmTTSInf::rememberJob(int32_t stream, msgwin::Hwnd control) {
  jobs_.push_front({uint32_t(stream), control});
  if (jobs_.size() > kJobsRemembered) jobs_.pop_back();
}

int32_t TMrmTTSInf::SpeakWave(msgwin::Hwnd control, const QString& fileName) {
  MRM_GUARD(Mrm_TTSSpeakWave)
  actFor(control);
  lastSpeaker_ = control;
  // The call answers no number: a bridge that tells the caller's last job says whether one was queued.
  const int32_t before = Mrm_TTSLastStream_ ? Mrm_TTSLastStream_() : 0;
  const int32_t code = withText(Mrm_TTSSpeakWave_, fileName.toUtf8());
  if (const int32_t number = Mrm_TTSLastStream_ ? Mrm_TTSLastStream_() : 0; number != before)
    rememberJob(number, control);
  return code;
}

template <typename T>
int32_t TMrmTTSInf::remember(std::optional<T>& held, const T& value, int32_t code) {
  held = code == kOk ? std::optional<T>(value) : std::nullopt;
  return code;
}

int32_t TMrmTTSInf::ChangeVoice(const QByteArray& tokenId) {
  MRM_GUARD(Mrm_TTSChangeVoice)
  return remember(held_.voice, tokenId, withText(Mrm_TTSChangeVoice_, tokenId));
}

int32_t TMrmTTSInf::WaitUntilDone(msgwin::Hwnd control, int32_t waitTime) {
  MRM_GUARD(Mrm_TTSWaitUntilDone)
  actFor(control);
  return Mrm_TTSWaitUntilDone_(waitTime);
}

int32_t TMrmTTSInf::SetVolume(int32_t value) {
  MRM_GUARD(Mrm_TTSSetVolume)
  return remember(held_.volume, value, Mrm_TTSSetVolume_(value));
}

int32_t TMrmTTSInf::SetRate(int32_t value) {
  MRM_GUARD(Mrm_TTSSetRate)
  return remember(held_.rate, value, Mrm_TTSSetRate_(value));
}

int32_t TMrmTTSInf::SetPriority(int32_t value) {
  MRM_GUARD(Mrm_TTSSetPriority)
  return remember(held_.priority, value, Mrm_TTSSetPriority_(value));
}

int32_t TMrmTTSInf::SetSyncSpeakTimeout(int32_t value) {
  MRM_GUARD(Mrm_TTSSetSyncSpeakTimeout)
  return remember(held_.syncSpeakTimeout, value, Mrm_TTSSetSyncSpeakTimeout_(value));
}

int32_t TMrmTTSInf::Pause(msgwin::Hwnd control) {
  MRM_GUARD(Mrm_TTSPause)
  actFor(control);
  return Mrm_TTSPause_();
}

int32_t TMrmTTSInf::Resume(msgwin::Hwnd control) {
  MRM_GUARD(Mrm_TTSResume)
  actFor(control);
  return Mrm_TTSResume_();
}

int32_t TMrmTTSInf::Stop(msgwin::Hwnd control) {
  MRM_GUARD(Mrm_TTSStop)
  actFor(control);
  return Mrm_TTSStop_();
}

int32_t TMrmTTSInf::Skip(msgwin::Hwnd control, int32_t amount) {
  MRM_GUARD(Mrm_TTSSkip)
  actFor(control);
  return Mrm_TTSSkip_(amount);
}

int32_t TMrmTTSInf::SavToWave(const QString& fileName) {
  MRM_GUARD(Mrm_TTSSavToWave)
  return withText(Mrm_TTSSavToWave_, fileName.toUtf8());
}

void TMrmTTSInf::ResetSaveToWave() {
  if (library_ && Mrm_TTSResetSaveToWave_) Mrm_TTSResetSaveToWave_();
}

int32_t TMrmTTSInf::SetOutputFormat(const QByteArray& formatName) {
  MRM_GUARD(Mrm_TTSSetOutputFormat)
  return remember(held_.outputFormat, formatName, withText(Mrm_TTSSetOutputFormat_, formatName));
}

int32_t TMrmTTSInf::SetDestination(const QByteArray& tokenId) {
  MRM_GUARD(Mrm_TTSSetDestination)
  return remember(held_.port, tokenId, withText(Mrm_TTSSetDestination_, tokenId));
}

#undef MRM_GUARD

void TMrmTTSInf::forget(msgwin::Hwnd control) {
  // Its jobs stay known, so their late notices reach nobody rather than the last speaker.
  for (Job& job : jobs_)
    if (job.control == control) job.control = 0;
  if (lastSpeaker_ == control) lastSpeaker_ = 0;
  if (initialised_ && Mrm_TTSForgetCaller_) Mrm_TTSForgetCaller_(control);
  if (caller_ == control) caller_ = 0;
}

msgwin::Hwnd TMrmTTSInf::receiverOf(uint32_t msg, msgwin::Wparam wParam, msgwin::Lparam lParam) const {
  const uint32_t w = uint32_t(wParam), l = uint32_t(lParam);
  uint32_t stream = 0, mask = 0xFFFFFFFFu;
  switch (msg) {
    case kNoticeBookmark:
    case kNoticeVoiceChange:
    case kNoticeWordBoundary:
    case kNoticeSentenceBoundary:
      stream = w >> 16;
      mask = 0xFFFF;
      break;
    case kNoticePhoneme:
    case kNoticeViseme:
      stream = l >> 24;
      mask = 0xFF;
      break;
    case kNoticeAudioLevel:
      stream = l;
      break;
    case kNoticePrivate:
    case kNoticeInputStreamStart:
    case kNoticeInputStreamEnd:
      stream = w;
      break;
    default:
      return 0;
  }
  for (const Job& job : jobs_)
    if ((job.stream & mask) == (stream & mask)) return job.control;
  return lastSpeaker_;
}

msgwin::Lresult TMrmTTSInf::route(uint32_t msg, msgwin::Wparam wParam, msgwin::Lparam lParam) {
  // sendMessage answers 0 and calls nothing for a window that is gone.
  if (msgwin::Hwnd receiver = receiverOf(msg, wParam, lParam)) {
    ++routing_;
    msgwin::sendMessage(receiver, msg, wParam, lParam);
    --routing_;
  }
  return 0;
}

void TMrmTTSInf::release(std::shared_ptr<TMrmTTSInf> binding) {
  if (!binding || binding->routing_ == 0 || !QCoreApplication::instance()) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [held = std::move(binding)] {}, Qt::QueuedConnection);
}

}  // namespace mrm

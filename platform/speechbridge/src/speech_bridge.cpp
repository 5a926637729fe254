#include "speech_bridge.h"

#include <unistd.h>
#include <QFileInfo>
#include <fstream>
#include <iterator>
#include <set>

#include "audio/audio_format.h"
#include "core/text_codec.h"
#include "sapi/token_category.h"
#include "wave_file_job.h"

namespace mrm {
namespace {

constexpr long kSpeakFlagsAsync = sapi::SVSFlagsAsync;

}  // namespace

SpeechBridge::SpeechBridge(Window window) : window_(window), formatType_(audio::kFormat22kHz16BitMono) {}

SpeechBridge::~SpeechBridge() {
  // Jobs still speaking did not end whole: their files stay as they were.
  for (const auto& [caller, v] : voices_) stopJobs(caller, false);
}

SpeechBridge* SpeechBridge::forChild() const {
  auto* child = new SpeechBridge(window_);
  child->caller_ = caller_;
  child->lastNumber_ = lastNumber_;  // the control's notice routing still knows the parent's numbers
  child->waveFile_ = waveFile_;
  child->voiceToken_ = voiceToken_;
  child->outputToken_ = outputToken_;
  child->volume_ = volume_;
  child->rate_ = rate_;
  child->priority_ = priority_;
  child->formatType_ = formatType_;
  child->formatSet_ = formatSet_;
  child->syncSpeakTimeout_ = syncSpeakTimeout_;
  return child;
}

SpeechBridge::CallerVoice* SpeechBridge::existingVoice(Window caller) const {
  const auto found = voices_.find(caller);
  return found == voices_.end() ? nullptr : found->second.get();
}

SpeechBridge::CallerVoice& SpeechBridge::callerVoice() {
  std::unique_ptr<CallerVoice>& v = voices_[caller_];
  if (!v) {
    v = std::make_unique<CallerVoice>();
    v->voice = std::make_unique<sapi::SpVoice>();
    v->voice->setEventInterests(sapi::SVEAllEvents);
    // Each control hands over its settings before it speaks; a job keeps the ones it was queued with.
    v->voice->setSettingsFixedAtSpeak(true);
    applySettings(*v);
    connectNotices(*v);
  }
  return *v;
}

void SpeechBridge::applySettings(CallerVoice& v) const {
  sapi::SpVoice& voice = *v.voice;
  voice.setAllowAudioOutputFormatChangesOnNextSet(false);
  if (voiceToken_) voice.setVoice(*voiceToken_);
  if (outputToken_) voice.setAudioOutput(*outputToken_);
  v.device = voice.AudioOutputStream();
  if (volume_) voice.setVolume(*volume_);
  if (rate_) voice.setRate(*rate_);
  if (priority_) voice.setPriority(*priority_);
  applyFormat(v);
}

void SpeechBridge::applyFormat(CallerVoice& v) const {
  if (!formatSet_) return;
  v.device->Format.Type = formatType_;
  v.voice->setAllowAudioOutputFormatChangesOnNextSet(false);
  v.voice->setAudioOutputStream(v.device);
}

std::shared_ptr<WaveFileJob> SpeechBridge::makeWaveFile(const CallerVoice& v, int32_t& code) const {
  code = kOk;
  if (waveFile_.isEmpty()) return nullptr;
  auto file = WaveFileJob::create(waveFile_, formatType_, v.writeFault);
  if (!file) code = kFileNotFound;
  return file;
}

long SpeechBridge::queueJob(CallerVoice& v, const std::shared_ptr<WaveFileJob>& file,
                            const std::function<long()>& queue) {
  // The job holds the output it was queued with, so the voice goes back to the device at once.
  if (file) v.voice->setAudioOutputStream(file);
  const long voiceNumber = queue();
  if (file) {
    v.voice->setAudioOutputStream(v.device);
    if (!voiceNumber) file->abandon();
  }
  if (!voiceNumber) return 0;
  const long number = ++lastNumber_;
  v.numbers[voiceNumber] = number;
  v.lastQueued = number;
  jobs_[number] = Job{caller_, voiceNumber, false, file};
  return number;
}

void SpeechBridge::finishEndedFiles(Window caller) {
  const CallerVoice* v = existingVoice(caller);
  if (!v) return;
  for (auto& [number, job] : jobs_)
    if (job.caller == caller && v->voice->StreamDone(job.voiceNumber)) finishFile(*v, job, true);
}

void SpeechBridge::finishFile(const CallerVoice& v, Job& job, bool whole) {
  if (!job.file) return;
  // A job that was cut short or could not be spoken leaves the old file as it was.
  if (whole && !v.voice->StreamFailed(job.voiceNumber))
    job.file->finish();
  else
    job.file->abandon();
  job.file.reset();
}

void SpeechBridge::stopJobs(Window caller, bool notify) {
  CallerVoice* v = existingVoice(caller);
  if (!v) return;
  std::vector<long> stopped;
  std::set<long> whole;  // spoken to their end before the stop, their end notices on the way
  for (const auto& [number, job] : jobs_) {
    if (job.caller != caller) continue;
    stopped.push_back(number);
    if (v->voice->StreamDone(job.voiceNumber)) whole.insert(number);
  }
  v->voice->Speak(QString(), sapi::SVSFPurgeBeforeSpeak | kSpeakFlagsAsync);
  // The voice writes no more: a file cut short is dropped and the old one stays.
  for (long number : stopped) finishFile(*v, jobs_[number], whole.contains(number));
  // What the voice still has to say of these jobs is dropped: the bridge ends them itself.
  v->numbers.clear();
  if (!notify) {
    for (long number : stopped) jobs_.erase(number);
    return;
  }
  // After the notices the voice has already sent on their way, in order.
  QMetaObject::invokeMethod(
      v->voice.get(),
      [this, stopped] {
        for (long number : stopped) {
          const auto job = jobs_.find(number);
          if (job == jobs_.end()) continue;
          const bool hadStart = job->second.started;
          jobs_.erase(job);
          if (!hadStart) notice(kNoticeInputStreamStart, uint32_t(number), 0);
          notice(kNoticeInputStreamEnd, uint32_t(number), 0);
        }
      },
      Qt::QueuedConnection);
}

void SpeechBridge::forgetCaller(Window caller) {
  stopJobs(caller, false);
  const auto found = voices_.find(caller);
  if (found == voices_.end()) return;
  forgotten_.push_back(std::move(found->second));
  voices_.erase(found);
}

void SpeechBridge::dropForgottenVoices() {
  if (noticing_ == 0) forgotten_.clear();
}

int32_t SpeechBridge::takeJobFault() {
  CallerVoice* v = existingVoice(caller_);
  if (!v) return kOk;
  const sapi::SpVoiceStatus status = v->voice->Status();
  if (status.LastFailedStream > v->reportedFailedStream) {
    v->reportedFailedStream = status.LastFailedStream;
    return int32_t(status.LastResult);
  }
  return v->writeFault->exchange(false) ? kWriteFault : kOk;
}

int32_t SpeechBridge::speak(const QString& text, bool synchronous, bool xmlTags, bool punctuate,
                            int32_t* streamNo) {
  // An earlier job's fault is reported by this call, but this job is spoken all the same.
  const int32_t earlierFault = takeJobFault();
  if (text.isEmpty()) return earlierFault;
  CallerVoice& v = callerVoice();
  v.voice->setSpeakPunctuation(punctuate);
  int32_t code = kOk;
  const auto file = makeWaveFile(v, code);
  if (code) return earlierFault ? earlierFault : code;
  // Queued first, so the job holds the output; a synchronous job then waits without the file.
  const long number = queueJob(v, file, [&] {
    return v.voice->Speak(text, kSpeakFlagsAsync | (xmlTags ? sapi::SVSFIsXML : sapi::SVSFIsNotXML));
  });
  if (number == 0) return kEFail;
  // Also a job that failed has its number: its start and end notices carry it.
  if (streamNo) *streamNo = int32_t(number);
  if (synchronous) {
    v.voice->WaitUntilDone(-1);
    finishEndedFiles(caller_);
    // Its own fault waits for the next call when an earlier one is reported now.
    if (!earlierFault) return takeJobFault();
  }
  return earlierFault;
}

int32_t SpeechBridge::speakFile(const QString& path, bool synchronous, bool xmlTags, bool punctuate,
                                int32_t* streamNo) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  if (!in || QFileInfo(path).isDir()) return kUnableToReadInputFile;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A NUL in a file is a blank: the engine would end the text there.
  return speak(core::decodeMarkedText(bytes).replace(QChar(0), QChar(' ')), synchronous, xmlTags, punctuate,
               streamNo);
}

int32_t SpeechBridge::speakWave(const QString& path) {
  const int32_t earlierFault = takeJobFault();
  auto sound = std::make_shared<sapi::SpFileStream>();
  if (!QFileInfo(path).isFile()) return earlierFault ? earlierFault : kFileNotFound;
  if (!sound->Open(path, sapi::SSFMOpenForRead)) return earlierFault ? earlierFault : kSpErrUnsupportedFormat;
  CallerVoice& v = callerVoice();
  int32_t code = kOk;
  const auto file = makeWaveFile(v, code);
  if (code) return earlierFault ? earlierFault : code;
  const long number = queueJob(v, file, [&] { return v.voice->SpeakStream(sound, kSpeakFlagsAsync); });
  if (!number) return earlierFault ? earlierFault : kSpErrUnsupportedFormat;
  return earlierFault;
}

int32_t SpeechBridge::changeVoice(const QString& tokenId) {
  for (const sapi::SpObjectToken& token : callerVoice().voice->GetVoices())
    if (token.Id().compare(tokenId, Qt::CaseInsensitive) == 0) {
      bool accepted = true;
      for (const auto& [caller, v] : voices_) {
        v->voice->setAllowAudioOutputFormatChangesOnNextSet(false);
        accepted = v->voice->setVoice(token) && accepted;
      }
      if (!accepted) return kEFail;
      voiceToken_ = token;
      return kOk;
    }
  return kSpErrNotFound;
}

int32_t SpeechBridge::waitUntilDone(int32_t ms) {
  if (const CallerVoice* v = existingVoice(caller_); v && !v->voice->WaitUntilDone(ms)) return kSFalse;
  // Every job of the caller has ended, whether or not its end notice was handled yet.
  finishEndedFiles(caller_);
  return takeJobFault();
}

int32_t SpeechBridge::setVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return kEInvalidArg;
  volume_ = volume;
  for (const auto& [caller, v] : voices_) v->voice->setVolume(volume);
  return kOk;
}

int32_t SpeechBridge::setRate(int32_t rate) {
  if (rate < -10 || rate > 10) return kEInvalidArg;
  rate_ = rate;
  for (const auto& [caller, v] : voices_) v->voice->setRate(rate);
  return kOk;
}

int32_t SpeechBridge::setPriority(int32_t priority) {
  if (priority < sapi::SVPNormal || priority > sapi::SVPOver) return kEInvalidArg;
  priority_ = priority;
  for (const auto& [caller, v] : voices_) v->voice->setPriority(priority);
  return kOk;
}

int32_t SpeechBridge::pause() {
  CallerVoice& v = callerVoice();
  ++v.pauses;
  v.voice->Pause();
  return kOk;
}

int32_t SpeechBridge::resume() {
  CallerVoice& v = callerVoice();
  if (v.pauses == 0) return kOk;
  --v.pauses;
  v.voice->Resume();
  return kOk;
}

int32_t SpeechBridge::stop() {
  stopJobs(caller_, true);
  // The pause went with the jobs it held: the caller's next job speaks.
  if (CallerVoice* v = existingVoice(caller_))
    for (; v->pauses > 0; --v->pauses) v->voice->Resume();
  return kOk;
}

int32_t SpeechBridge::skip(int32_t sentences) {
  callerVoice().voice->Skip("Sentence", sentences);
  return kOk;
}

int32_t SpeechBridge::saveToWave(const QString& path) {
  const QFileInfo info(path);
  const QFileInfo folder(info.absolutePath());
  if (path.isEmpty() || info.isDir() || !folder.isDir() ||
      ::access(folder.absoluteFilePath().toLocal8Bit().constData(), W_OK) != 0)
    return kFileNotFound;
  waveFile_ = path;
  return kOk;
}

void SpeechBridge::resetSaveToWave() {
  waveFile_.clear();
}

int32_t SpeechBridge::setSyncSpeakTimeout(int32_t ms) {
  syncSpeakTimeout_ = ms;
  return kOk;
}

int32_t SpeechBridge::setOutputFormat(const QString& name) {
  const std::optional<int> value = audio::streamFormatValue(name.toStdString());
  if (!value) return kEInvalidArg;
  formatType_ = audio::kFormatFirstPcm + *value;
  formatSet_ = true;
  for (const auto& [caller, v] : voices_) applyFormat(*v);
  return kOk;
}

int32_t SpeechBridge::setDestination(const QString& tokenId) {
  for (const sapi::SpObjectToken& token : callerVoice().voice->GetAudioOutputs())
    if (token.Id().compare(tokenId, Qt::CaseInsensitive) == 0) {
      bool accepted = true;
      // A new device starts in the format the wave files have.
      formatSet_ = true;
      for (const auto& [caller, v] : voices_) {
        accepted = v->voice->setAudioOutput(token) && accepted;
        v->device = v->voice->AudioOutputStream();
        applyFormat(*v);
      }
      if (!accepted) return kEFail;
      outputToken_ = token;
      return kOk;
    }
  return kSpErrNotFound;
}

int32_t SpeechBridge::lastStream() const {
  const CallerVoice* v = existingVoice(caller_);
  return v ? int32_t(v->lastQueued) : 0;
}

int32_t SpeechBridge::status() const {
  const CallerVoice* v = existingVoice(caller_);
  return v ? int32_t(v->voice->Status().RunningState) : int32_t(sapi::SRSEDone);
}

}  // namespace mrm

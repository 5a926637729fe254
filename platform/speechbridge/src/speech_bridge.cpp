#include "speech_bridge.h"

#include <QFileInfo>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "audio/audio_format.h"
#include "core/text_codec.h"
#include "msgwin/msgwin.h"
#include "sapi/token_category.h"
#include "wave_file_job.h"

namespace mrm {
namespace {

constexpr long kSpeakFlagsAsync = sapi::SVSFlagsAsync;

uint32_t packed(long high, long low) {
  return (uint32_t(high) << 16) | (uint32_t(low) & 0xFFFF);
}

// Phoneme and viseme notices: the stream in the top byte (so it wraps at 256), the feature in the
// next one, the phoneme or viseme in the low word.
intptr_t mouth(long stream, long feature, long current) {
  return intptr_t((uint32_t(stream & 0xFF) << 24) | (uint32_t(feature & 0xFF) << 16) | (uint32_t(current) & 0xFFFF));
}

}  // namespace

SpeechBridge::SpeechBridge(Window window)
    : window_(window), voice_(std::make_unique<sapi::SpVoice>()), formatType_(audio::kFormat22kHz16BitMono) {
  device_ = voice_->AudioOutputStream();
  voice_->setEventInterests(sapi::SVEAllEvents);
  // Each control hands over its settings before it speaks; a job keeps the ones it was queued with.
  voice_->setSettingsFixedAtSpeak(true);
  connectNotices();
}

SpeechBridge::~SpeechBridge() = default;

void SpeechBridge::notice(uint32_t message, uint32_t wParam, intptr_t lParam) {
  msgwin::sendMessage(window_, message, wParam, lParam);
}

void SpeechBridge::connectNotices() {
  sapi::SpVoice* v = voice_.get();
  QObject::connect(v, &sapi::SpVoice::StartStream,
                   [this](long n, qint64) { notice(kNoticeInputStreamStart, uint32_t(n), 0); });
  // The job's wave file is in its place (or the old one kept) before anybody hears of the end.
  QObject::connect(v, &sapi::SpVoice::EndStream, [this](long n, qint64) {
    finishWaveFile(n);
    notice(kNoticeInputStreamEnd, uint32_t(n), 0);
  });
  QObject::connect(v, &sapi::SpVoice::Word, [this](long n, qint64, long position, long length) {
    notice(kNoticeWordBoundary, packed(n, length), position);
  });
  QObject::connect(v, &sapi::SpVoice::AudioLevel,
                   [this](long n, qint64, long level) { notice(kNoticeAudioLevel, uint32_t(level), n); });
  QObject::connect(v, &sapi::SpVoice::Sentence, [this](long n, qint64, long position, long length) {
    notice(kNoticeSentenceBoundary, packed(n, length), position);
  });
  QObject::connect(v, &sapi::SpVoice::Phoneme,
                   [this](long n, qint64, long duration, short next, long feature, short current) {
                     notice(kNoticePhoneme, packed(duration, next), mouth(n, feature, current));
                   });
  QObject::connect(v, &sapi::SpVoice::Viseme,
                   [this](long n, qint64, long duration, long next, long feature, long current) {
                     notice(kNoticeViseme, packed(duration, next), mouth(n, feature, current));
                   });
  // The texts live until the window has handled the notice: sendMessage returns only then.
  QObject::connect(v, &sapi::SpVoice::Bookmark, [this](long n, qint64, const QString& mark, long id, long) {
    const QByteArray text = mark.toUtf8();
    notice(kNoticeBookmark, packed(n, id), reinterpret_cast<intptr_t>(text.constData()));
  });
  QObject::connect(v, &sapi::SpVoice::VoiceChange, [this](long n, qint64, const sapi::SpObjectToken& voice, long) {
    const QByteArray id = voice.Id().toUtf8();
    notice(kNoticeVoiceChange, packed(n, 0), reinterpret_cast<intptr_t>(id.constData()));
  });
}

int32_t SpeechBridge::bindWaveFile() {
  if (waveFile_.isEmpty()) return kOk;
  auto job = WaveFileJob::create(waveFile_, formatType_, writeFault_);
  if (!job) return kFileNotFound;
  voice_->setAllowAudioOutputFormatChangesOnNextSet(false);
  voice_->setAudioOutputStream(job);
  boundJob_ = job;
  return kOk;
}

void SpeechBridge::unbindWaveFile(long streamNumber) {
  if (waveFile_.isEmpty()) return;
  voice_->setAudioOutputStream(device_);
  if (streamNumber == 0 && boundJob_) {
    boundJob_->abandon();  // nothing was queued
  } else if (boundJob_) {
    waveJobs_[streamNumber] = boundJob_;
  }
  boundJob_.reset();
}

void SpeechBridge::finishWaveFile(long streamNumber) {
  const auto job = waveJobs_.find(streamNumber);
  if (job == waveJobs_.end()) return;
  // A job that was not spoken leaves the old file as it was.
  if (voice_->Status().LastFailedStream == streamNumber)
    job->second->abandon();
  else
    job->second->finish();
  waveJobs_.erase(job);
}

void SpeechBridge::finishAllWaveFiles() {
  while (!waveJobs_.empty()) finishWaveFile(waveJobs_.begin()->first);
}

int32_t SpeechBridge::takeJobFault() {
  const sapi::SpVoiceStatus status = voice_->Status();
  if (status.LastFailedStream > reportedFailedStream_) {
    reportedFailedStream_ = status.LastFailedStream;
    return int32_t(status.LastResult);
  }
  return writeFault_->exchange(false) ? kWriteFault : kOk;
}

int32_t SpeechBridge::speak(const QString& text, bool synchronous, bool xmlTags, bool punctuate,
                            int32_t* streamNo) {
  if (int32_t fault = takeJobFault()) return fault;
  if (text.isEmpty()) return kOk;
  voice_->setSpeakPunctuation(punctuate);
  if (int32_t code = bindWaveFile()) return code;
  // Queued first, so the job holds the output; a synchronous job then waits without the file.
  const long number = voice_->Speak(text, kSpeakFlagsAsync | (xmlTags ? sapi::SVSFIsXML : sapi::SVSFIsNotXML));
  unbindWaveFile(number);
  if (synchronous) {
    voice_->WaitUntilDone(-1);
    finishWaveFile(number);
    if (int32_t fault = takeJobFault()) return fault;
  }
  if (number == 0) return kEFail;
  if (streamNo) *streamNo = int32_t(number);
  return kOk;
}

int32_t SpeechBridge::speakFile(const QString& path, bool synchronous, bool xmlTags, bool punctuate,
                                int32_t* streamNo) {
  std::ifstream in(path.toStdString(), std::ios::binary);
  if (!in || QFileInfo(path).isDir()) return kUnableToReadInputFile;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return speak(core::decodeTextFile(bytes), synchronous, xmlTags, punctuate, streamNo);
}

int32_t SpeechBridge::speakWave(const QString& path) {
  if (int32_t fault = takeJobFault()) return fault;
  auto sound = std::make_shared<sapi::SpFileStream>();
  if (!QFileInfo(path).isFile()) return kFileNotFound;
  if (!sound->Open(path, sapi::SSFMOpenForRead)) return kSpErrUnsupportedFormat;
  if (int32_t code = bindWaveFile()) return code;
  long number = voice_->SpeakStream(sound, kSpeakFlagsAsync);
  unbindWaveFile(number);
  return number ? kOk : kSpErrUnsupportedFormat;
}

int32_t SpeechBridge::changeVoice(const QString& tokenId) {
  for (const sapi::SpObjectToken& token : voice_->GetVoices())
    if (token.Id().compare(tokenId, Qt::CaseInsensitive) == 0) {
      voice_->setAllowAudioOutputFormatChangesOnNextSet(false);
      return voice_->setVoice(token) ? kOk : kEFail;
    }
  return kSpErrNotFound;
}

int32_t SpeechBridge::waitUntilDone(int32_t ms) {
  if (!voice_->WaitUntilDone(ms)) return kSFalse;
  // Every job has ended, whether or not its end event was handled yet.
  finishAllWaveFiles();
  return takeJobFault();
}

int32_t SpeechBridge::setVolume(int32_t volume) {
  if (volume < 0 || volume > 100) return kEInvalidArg;
  voice_->setVolume(volume);
  return kOk;
}

int32_t SpeechBridge::setRate(int32_t rate) {
  if (rate < -10 || rate > 10) return kEInvalidArg;
  voice_->setRate(rate);
  return kOk;
}

int32_t SpeechBridge::setPriority(int32_t priority) {
  if (priority < sapi::SVPNormal || priority > sapi::SVPOver) return kEInvalidArg;
  voice_->setPriority(priority);
  return kOk;
}

int32_t SpeechBridge::pause() {
  voice_->Pause();
  return kOk;
}

int32_t SpeechBridge::resume() {
  voice_->Resume();
  return kOk;
}

int32_t SpeechBridge::stop() {
  voice_->Speak(QString(), sapi::SVSFPurgeBeforeSpeak | kSpeakFlagsAsync);
  // The purge ended every job: those dropped before they began get no end event to finish them.
  finishAllWaveFiles();
  return kOk;
}

int32_t SpeechBridge::skip(int32_t sentences) {
  voice_->Skip("Sentence", sentences);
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
  applyFormat();
  return kOk;
}

void SpeechBridge::applyFormat() {
  device_->Format.Type = formatType_;
  voice_->setAllowAudioOutputFormatChangesOnNextSet(false);
  voice_->setAudioOutputStream(device_);
}

int32_t SpeechBridge::setDestination(const QString& tokenId) {
  for (const sapi::SpObjectToken& token : voice_->GetAudioOutputs())
    if (token.Id().compare(tokenId, Qt::CaseInsensitive) == 0) {
      if (!voice_->setAudioOutput(token)) return kEFail;
      device_ = voice_->AudioOutputStream();
      applyFormat();
      return kOk;
    }
  return kSpErrNotFound;
}

int32_t SpeechBridge::status() const {
  return int32_t(voice_->Status().RunningState);
}

}  // namespace mrm

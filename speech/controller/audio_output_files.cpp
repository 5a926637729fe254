#include "controller/audio_output_files.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <optional>
#include <vector>

#include <core/atomic_file.h>
#include <core/text_codec.h>
#include <sapi/constants.h>
#include <sapi/stream.h>
#include <sapi/voice.h>
#include <sapi4/engine_control.h>

#include "controller/controller_ports.h"
#include "controller/render_names.h"
#include "controller/render_options.h"
#include "encoder/mp3_encoder.h"
#include "encoder/streamed_encoding.h"

// The author named in the credit of every MP3; a build may set its own.
#ifndef ORABEL_AUTHOR_NAME
#define ORABEL_AUTHOR_NAME "the Orabel developers"
#endif

namespace {

// Highest name tried for a part whose own name is taken.
constexpr int kMaxFreeNameTries = 999;

// The WAV name that stands in for an MP3 that could not be written: "mp3" at the end becomes
// "wav", any other name gets ".wav" appended (the same name an aborted render gets).
QString wavNameFor(const QString& mp3Path) {
  if (mp3Path.right(3).compare(QStringLiteral("mp3"), Qt::CaseInsensitive) == 0)
    return mp3Path.left(mp3Path.size() - 3) + QStringLiteral("wav");
  return mp3Path + QStringLiteral(".wav");
}

// Moves `source` to `target`, or when that name is taken or refused to "name (2).ext", "name
// (3).ext" and so on in the same folder. The audio's path afterwards: the source when it could
// not be moved at all.
QString moveKeepingAudio(const QString& source, const QString& target, bool& movedToTarget,
                         bool mayTakeTarget = true) {
  movedToTarget = mayTakeTarget && QFile::rename(source, target);
  if (movedToTarget) return target;
  QFileInfo info(target);
  const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
  const QString stem = info.path() + QStringLiteral("/") + info.completeBaseName();
  for (int n = 2; n <= kMaxFreeNameTries; ++n) {
    QString candidate = stem + QStringLiteral(" (%1)").arg(n) + suffix;
    if (QFile::exists(candidate)) continue;
    if (QFile::rename(source, candidate)) return candidate;
    break;  // a free name that cannot be written: the folder refuses
  }
  return source;
}

// Gives `path` a fresh temporary name starting with `prefix` in its folder; nothing when there is none.
std::optional<QString> renameToUniqueFile(const QString& path, const QString& prefix) {
  const QFileInfo info(path);
  const auto unique = core::createUniqueFile(info.absolutePath().toStdString(), prefix.toStdString(), ".wav");
  if (!unique) return std::nullopt;
  std::error_code error;
  std::filesystem::rename(path.toStdString(), *unique, error);
  if (!error) return QString::fromStdString(unique->string());
  std::filesystem::remove(*unique, error);
  return std::nullopt;
}

// The main voice's file; its sound also goes to an encoder as it is written, when one is fed.
class FileStreamIntoEncoder : public sapi::SpFileStream {
 public:
  void feed(std::shared_ptr<Mp3Encoder::StreamedEncoding> encoding) { encoding_ = std::move(encoding); }
  // The voice's thread, or the one that writes a silence.
  long Write(std::span<const uint8_t> bytes) override {
    const long written = SpFileStream::Write(bytes);
    if (encoding_) encoding_->write(bytes.first(size_t(written)));
    return written;
  }

 private:
  std::shared_ptr<Mp3Encoder::StreamedEncoding> encoding_;
};

}  // namespace

AudioOutputFiles::AudioOutputFiles(RenderVoicesPort& voices, const RenderOptions& options, bool& abort)
    : voices_(voices),
      options_(options),
      abort_(abort),
      encoders_(
          [this](const Mp3Encoder::EncodeJob& job, Mp3Encoder::EncodeEnd end) { mp3Encoded(job, end); }) {}

AudioOutputFiles::~AudioOutputFiles() {
  dropStreamedEncoding();
  encoders_.stop();
  if (OutputFileStream) OutputFileStream->Close();
}

sapi::SpVoice& AudioOutputFiles::voice() {
  return *voices_.renderVoice();
}

sapi4::EngineControl* AudioOutputFiles::sapi4Engine() {
  return voices_.usesSapi4() ? voices_.sapi4Engine() : nullptr;
}

bool AudioOutputFiles::isStreamOpen() const {
  return OutputFileStream != nullptr;
}

int64_t AudioOutputFiles::audioBytes() const {
  return OutputFileStream ? OutputFileStream->Seek(0, sapi::SSSPTRelativeToEnd) : 0;
}

bool AudioOutputFiles::outputWriteFailed() const {
  return OutputFileStream && OutputFileStream->writeFailed();
}

int AudioOutputFiles::AverageBitRate(Mp3Quality quality, bool sapi4) {
  switch (quality) {
    case Mp3Quality::OptimizeSize:
      return sapi4 ? 11 : 24;
    case Mp3Quality::Balanced:
      return sapi4 ? 22 : 40;
    case Mp3Quality::OptimizeQuality:
      return sapi4 ? 44 : 64;
    case Mp3Quality::None:
      break;
  }
  return 0;
}

QString AudioOutputFiles::CreditText() {
  return QStringLiteral("Produced with Orabel-TTS, the free text-to-speech program by %1.")
      .arg(QString::fromUtf8(ORABEL_AUTHOR_NAME));
}

bool AudioOutputFiles::openVoiceStream(const QString& path) {
  sapi::SpVoice& voice = this->voice();
  const QString mp3Path = std::exchange(streamTarget_, QString());
  // A file made again is fed again.
  if (streamed_ && streamed_->job().wavPath == path) dropStreamedEncoding();
  auto stream = std::make_shared<FileStreamIntoEncoder>();
  if (auto current = voice.AudioOutputStream()) stream->Format.Type = current->Format.Type;
  if (!stream->Open(path, sapi::SSFMCreateForWrite, false)) return false;
  if (!mp3Path.isEmpty()) {
    const std::optional<audio::WaveFormat> format = stream->waveFormat();
    if (format && format->bitsPerSample == 16) startStreamedEncoding(path, mp3Path, *format);
    stream->feed(streamed_);
  }
  voice.setAllowAudioOutputFormatChangesOnNextSet(false);
  if (!voice.setAudioOutputStream(stream)) {
    stream->Close();
    QFile::remove(path);
    dropStreamedEncoding();
    return false;
  }
  if (OutputFileStream) OutputFileStream->Close();
  OutputFileStream = std::move(stream);
  spokenCharacters_ = 0;
  return true;
}

bool AudioOutputFiles::closeVoiceStream() {
  voices_.restoreAudioOutput();
  if (!OutputFileStream) return true;  // an open that failed left nothing to close
  const bool whole = OutputFileStream->Close();
  if (streamed_) streamed_->endInput();
  OutputFileStream.reset();
  return whole;
}

void AudioOutputFiles::applySapi4RenderProsody() {
  const bool independent = options_.voicesIndependent;
  const VoiceProsody own = voices_.selectedVoiceProsody();
  const VoiceProsody knobs = voices_.knobProsody();
  if (options_.maxVolume) {
    sapi4::EngineControl* engine = sapi4Engine();
    engine->setVolumeLeft(voices_.sapi4VolumeMax());
    engine->setVolumeRight(voices_.sapi4VolumeMax());
  } else {
    voices_.setRenderVolume(independent ? own.volume : knobs.volume);
  }
  if (independent) {
    voices_.setRenderSpeed(own.speed);
    voices_.setRenderPitch(own.pitch);
  } else {
    voices_.setRenderPitch(knobs.pitch);
    voices_.setRenderSpeed(knobs.speed);
  }
}

bool AudioOutputFiles::OpenAudioOutputFile(const QString& path) {
  if (sapi4::EngineControl* engine = sapi4Engine()) {
    if (!engine->setOutputFile(core::toAnsi(path))) {
      abort_ = true;
      return false;
    }
    applySapi4RenderProsody();
    return true;
  }
  // Without its file the render would speak the whole text aloud instead; end it as aborted.
  if (!openVoiceStream(path)) {
    abort_ = true;
    return false;
  }
  return true;
}

bool AudioOutputFiles::CloseAudioOutputFile() {
  if (sapi4::EngineControl* engine = sapi4Engine()) {
    const bool whole = engine->setOutputFile("");
    const VoiceProsody knobs = voices_.knobProsody();
    voices_.setRenderVolume(knobs.volume);
    voices_.setRenderSpeed(knobs.speed);
    voices_.setRenderPitch(knobs.pitch);
    return whole;
  }
  return closeVoiceStream();
}

bool AudioOutputFiles::OpenWavFileStream(const QString& path) {
  if (QFile::exists(path)) QFile::remove(path);
  if (QFile::exists(path)) return false;
  return openVoiceStream(path);
}

bool AudioOutputFiles::CloseWavFileStream() {
  return closeVoiceStream();
}

bool AudioOutputFiles::WriteSilence(int milliseconds) {
  if (!OutputFileStream) return false;
  const std::optional<audio::WaveFormat> format = OutputFileStream->waveFormat();
  if (!format || milliseconds <= 0) return false;
  const int64_t frames = int64_t(format->sampleRate) * milliseconds / 1000;
  // Eight-bit samples are unsigned: their silence sits in the middle of the range.
  const uint8_t level = format->bitsPerSample == 8 ? 0x80 : 0x00;
  const std::vector<uint8_t> samples(static_cast<size_t>(frames * format->blockAlign()), level);
  return OutputFileStream->Write(samples) == static_cast<long>(samples.size());
}

bool AudioOutputFiles::AppendWavFile(const QString& path) {
  if (!QFile::exists(path)) return false;
  sapi::SpVoice& voice = this->voice();
  auto PlayFileStream = std::make_shared<sapi::SpFileStream>();
  if (auto current = voice.AudioOutputStream()) PlayFileStream->Format.Type = current->Format.Type;
  if (!PlayFileStream->Open(path, sapi::SSFMOpenForRead, false)) return false;
  const long played = voice.SpeakStream(PlayFileStream, sapi::SVSFDefault);
  PlayFileStream->Close();
  // Only sound that reached the output may go; otherwise the line file keeps it.
  if (played == 0) return false;
  QFile::remove(path);
  return true;
}

void AudioOutputFiles::EncodeMp3(const QString& wavPath, const QString& mp3Path) {
  const int order = static_cast<int>(encodeOrder_.size());
  encodeOrder_[mp3Path] = order;
  if (!QFile::exists(wavPath)) {
    if (!abort_) unencoded_[order] = {mp3Path, QString()};
    return;
  }
  // Fed while the file was written: only the encoder's end is left to wait for.
  if (!abort_ && streamed_ && streamed_->job().wavPath == wavPath) {
    const auto target = mp3Targets_.find(streamed_->job().mp3Path);
    if (target != mp3Targets_.end() && target->second == mp3Path) {
      const std::shared_ptr<Mp3Encoder::StreamedEncoding> streamed = std::exchange(streamed_, nullptr);
      streamed->endInput();
      return encoders_.adopt(streamed);
    }
  }
  Mp3Encoder::EncodeJob job = encodeJob(wavPath, mp3Path);
  if (abort_) return mp3Encoded(job, Mp3Encoder::EncodeEnd::NotStarted);
  const QString prefix = RenderNames::temporaryPrefix(QFileInfo(mp3Path).completeBaseName());

  // The part gets a name of its own, so that the next one can be written meanwhile; without one,
  // this part is encoded before the render goes on.
  if (std::optional<QString> own = renameToUniqueFile(wavPath, prefix)) {
    job.wavPath = *own;
    encoders_.add(job, encoderPriority());
  } else {
    encoders_.add(job, encoderPriority());
    encoders_.waitForAll([this] { return abort_; });
  }
}

void AudioOutputFiles::EncodeMp3WhileWriting(const QString& mp3Path) {
  streamTarget_ = mp3Path;
}

Mp3Encoder::EncodeJob AudioOutputFiles::encodeJob(const QString& wavPath, const QString& mp3Path) {
  Mp3Encoder::EncodeJob job;
  job.averageBitRate = AverageBitRate(options_.mp3Quality, sapi4Engine() != nullptr);
  job.title = QFileInfo(mp3Path).completeBaseName();
  job.comment = CreditText();
  job.wavPath = wavPath;
  job.mp3Path = mp3Path;
  // The encoder writes beside the MP3, so that an old file of that name stays until the new one is
  // whole. The temporary names say which part they hold.
  const QString prefix = RenderNames::temporaryPrefix(QFileInfo(mp3Path).completeBaseName());
  if (abort_) return job;
  if (auto temporary = core::createUniqueFile(QFileInfo(mp3Path).absolutePath().toStdString(),
                                              prefix.toStdString(), ".mp3")) {
    job.mp3Path = QString::fromStdString(temporary->string());
    mp3Targets_[job.mp3Path] = mp3Path;
  }
  return job;
}

void AudioOutputFiles::startStreamedEncoding(const QString& wavPath, const QString& mp3Path,
                                             const audio::WaveFormat& format) {
  const Mp3Encoder::EncodeJob job = encodeJob(wavPath, mp3Path);
  if (job.mp3Path == mp3Path) return;  // no room beside it: encoded once whole, as before
  streamed_ = Mp3Encoder::StreamedEncoding::start(job, format.sampleRate, format.channels, encoderPriority());
  if (streamed_) return;
  mp3Targets_.erase(job.mp3Path);
  QFile::remove(job.mp3Path);
}

void AudioOutputFiles::dropStreamedEncoding() {
  if (!streamed_) return;
  streamed_->stop();
  mp3Targets_.erase(streamed_->job().mp3Path);
  QFile::remove(streamed_->job().mp3Path);
  streamed_.reset();
}

KelStartProgram::Priority AudioOutputFiles::encoderPriority() {
  return options_.idlePriority ? KelStartProgram::Priority::Idle : KelStartProgram::Priority::Normal;
}

std::vector<UnencodedPart> AudioOutputFiles::FinishMp3Encoding(
    const std::function<void(const Mp3Encoder::EncodingProgress&)>& progressed) {
  dropStreamedEncoding();  // its file was never handed over
  encoders_.waitForAll([this] { return abort_; }, progressed);
  std::vector<UnencodedPart> parts;
  for (auto& [order, part] : unencoded_) parts.push_back(std::move(part));
  unencoded_.clear();
  encodeOrder_.clear();
  return parts;
}

// The encoder's end, told by the pool: the MP3 stays only when it was written whole; otherwise the
// WAV is kept under the MP3's name. A part an abort ended is not counted as a failure.
void AudioOutputFiles::mp3Encoded(const Mp3Encoder::EncodeJob& job, Mp3Encoder::EncodeEnd end) {
  using Mp3Encoder::EncodeEnd;
  const auto target = mp3Targets_.extract(job.mp3Path);
  const QString mp3Path = target ? target.mapped() : job.mp3Path;
  const bool stopped = end == EncodeEnd::Stopped || end == EncodeEnd::Cancelled || abort_;
  const bool encoded = end == EncodeEnd::Succeeded && !stopped && QFileInfo(job.mp3Path).size() > 0;
  if (encoded) {
    QFile::remove(job.wavPath);
    const SavedAudio saved = ReplaceOutput(job.mp3Path, mp3Path);
    if (!saved.ok && !stopped)
      unencoded_[encodeOrder_[mp3Path]] = {
          .mp3Path = mp3Path, .savedPath = saved.savedPath, .error = saved.error, .document = saved.document};
    return;
  }
  // Only the encoder's own file goes: an old MP3 of that name stays as it was.
  const bool ran = end != EncodeEnd::Cancelled && end != EncodeEnd::NotStarted;
  if (target || ran) QFile::remove(job.mp3Path);
  bool moved = false;
  const QString savedPath = moveKeepingAudio(job.wavPath, wavNameFor(mp3Path), moved);
  if (!stopped)
    unencoded_[encodeOrder_[mp3Path]] = {
      .mp3Path = mp3Path, .savedPath = savedPath, .inputRefused = end == EncodeEnd::Refused};
  else if (QFileInfo::exists(savedPath))
    keptOnAbort_.push_back(savedPath);
}

SavedAudio AudioOutputFiles::MoveOutputPart(const QString& source, const QString& target) {
  if (!QFile::exists(source)) return {};
  bool moved = false;
  QString savedPath = moveKeepingAudio(source, target, moved);
  return {moved, savedPath};
}

SavedAudio AudioOutputFiles::ReplaceOutput(const QString& source, const QString& target) {
  if (!QFile::exists(source)) return {};
  // Checked again here, where the finished file takes its place: the name may lead elsewhere now.
  std::error_code ec;
  if (!document_.isEmpty() &&
      std::filesystem::equivalent(target.toStdString(), document_.toStdString(), ec)) {
    bool moved = false;
    SavedAudio kept{false, moveKeepingAudio(source, target, moved, /*mayTakeTarget=*/false)};
    kept.document = true;
    return kept;
  }
  // The old file is there until the new one is whole.
  int error = 0;
  if (core::replaceFileWith(source.toStdString(), target.toStdString(), &error)) return {true, target};
  SavedAudio saved = MoveOutputPart(source, target);
  saved.error = error;
  return saved;
}

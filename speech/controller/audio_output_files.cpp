#include "controller/audio_output_files.h"

#include <QFile>
#include <QFileInfo>

#include <core/text_codec.h>
#include <sapi/constants.h>
#include <sapi/stream.h>
#include <sapi/voice.h>
#include <sapi4/engine_control.h>

#include "mp3_encoder.h"
#include "multi_lang.h"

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
QString moveKeepingAudio(const QString& source, const QString& target, bool& movedToTarget) {
  movedToTarget = QFile::rename(source, target);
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

}  // namespace

AudioOutputFiles::AudioOutputFiles(AudioOutputHost& host) : host_(host) {}

AudioOutputFiles::~AudioOutputFiles() {
  if (OutputFileStream) OutputFileStream->Close();
}

bool AudioOutputFiles::isStreamOpen() const {
  return OutputFileStream != nullptr;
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
  sapi::SpVoice& voice = host_.Voice();
  auto stream = std::make_shared<sapi::SpFileStream>();
  if (auto current = voice.AudioOutputStream()) stream->Format.Type = current->Format.Type;
  if (!stream->Open(path, sapi::SSFMCreateForWrite, false)) return false;
  voice.setAllowAudioOutputFormatChangesOnNextSet(false);
  if (!voice.setAudioOutputStream(stream)) {
    stream->Close();
    QFile::remove(path);
    return false;
  }
  if (OutputFileStream) OutputFileStream->Close();
  OutputFileStream = std::move(stream);
  host_.ResetPartCharCount();
  return true;
}

void AudioOutputFiles::closeVoiceStream() {
  host_.RestoreAudioOutput();
  if (!OutputFileStream) return;  // an open that failed left nothing to close
  OutputFileStream->Close();
  OutputFileStream.reset();
}

void AudioOutputFiles::applySapi4RenderProsody() {
  const bool independent = host_.ConfigureVoicesIndependently();
  const VoiceProsody own = host_.SelectedVoiceProsody();
  const VoiceProsody knobs = host_.KnobProsody();
  if (host_.AlwaysSaveAudioWithMaxVolume()) {
    sapi4::EngineControl* engine = host_.Sapi4Engine();
    engine->setVolumeLeft(host_.Sapi4VolumeMax());
    engine->setVolumeRight(host_.Sapi4VolumeMax());
  } else {
    host_.SetVolume(independent ? own.volume : knobs.volume);
  }
  if (independent) {
    host_.SetSpeed(own.speed);
    host_.SetPitch(own.pitch);
  } else {
    host_.SetPitch(knobs.pitch);
    host_.SetSpeed(knobs.speed);
  }
}

bool AudioOutputFiles::OpenAudioOutputFile(const QString& path) {
  if (sapi4::EngineControl* engine = host_.Sapi4Engine()) {
    if (!engine->setOutputFile(core::toAnsi(path))) {
      host_.RequestAbort();
      return false;
    }
    applySapi4RenderProsody();
    return true;
  }
  // Without its file the render would speak the whole text aloud instead; end it as aborted.
  if (!openVoiceStream(path)) {
    host_.RequestAbort();
    return false;
  }
  return true;
}

void AudioOutputFiles::CloseAudioOutputFile() {
  if (sapi4::EngineControl* engine = host_.Sapi4Engine()) {
    engine->setOutputFile("");
    const VoiceProsody knobs = host_.KnobProsody();
    host_.SetVolume(knobs.volume);
    host_.SetSpeed(knobs.speed);
    host_.SetPitch(knobs.pitch);
    return;
  }
  closeVoiceStream();
}

bool AudioOutputFiles::OpenWavFileStream(const QString& path) {
  if (QFile::exists(path)) QFile::remove(path);
  if (QFile::exists(path)) return false;
  return openVoiceStream(path);
}

void AudioOutputFiles::CloseWavFileStream() {
  closeVoiceStream();
}

bool AudioOutputFiles::AppendWavFile(const QString& path) {
  if (!QFile::exists(path)) return false;
  sapi::SpVoice& voice = host_.Voice();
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

SavedAudio AudioOutputFiles::EncodeMp3(const QString& wavPath, const QString& mp3Path) {
  using MultiLang::TranslateText;
  host_.ReportProgress(TranslateText(QStringLiteral("Encoding To Mp3...")),
                       TranslateText(QStringLiteral("Total progress")), true);
  if (!QFile::exists(wavPath)) return {};

  bool encoded = false;
  if (!host_.AbortRequested()) {
    Mp3Encoder::EncodeJob job;
    job.averageBitRate = AverageBitRate(host_.SelectedMp3Quality(), host_.Sapi4Engine() != nullptr);
    job.title = QFileInfo(mp3Path).completeBaseName();
    job.comment = CreditText();
    job.wavPath = wavPath;
    job.mp3Path = mp3Path;
    const auto priority =
        host_.RunWithIdlePriority() ? KelStartProgram::Priority::Idle : KelStartProgram::Priority::Normal;
    const bool ran = Mp3Encoder::Encode(job, priority);
    // An abort during the wait ends the encoder early: its MP3 is cut short.
    encoded = ran && !host_.AbortRequested() && QFileInfo(mp3Path).size() > 0;
    if (!encoded && ran) QFile::remove(mp3Path);
  }
  if (encoded) {
    QFile::remove(wavPath);
    return {true, mp3Path};
  }
  bool moved = false;
  return {false, moveKeepingAudio(wavPath, wavNameFor(mp3Path), moved)};
}

SavedAudio AudioOutputFiles::MoveOutputPart(const QString& source, const QString& target) {
  if (!QFile::exists(source)) return {};
  bool moved = false;
  QString savedPath = moveKeepingAudio(source, target, moved);
  return {moved, savedPath};
}

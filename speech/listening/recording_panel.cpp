// The recording panel: record from the default input into the recorder's buffer, play it back,
// and show the recording time in the status bar. A refused format records in the device's own; a
// recording that cannot start (no input) says so and leaves the panel as it was.
#include <audio/mci.h>
#include <core/rounding.h>
#include <forms/controls.h>
#include <forms/dialogs.h>
#include <forms/form.h>

#include <climits>
#include <optional>

#include "listening/listening.h"
#include "support/multi_lang.h"

using MultiLang::TranslateText;

namespace {

// A whole number as the format names write it; nothing for a word that is not one or that does
// not fit 32 bits after scaling.
std::optional<int32_t> wholeNumber(const QString& word, double scale) {
  bool ok = false;
  const double value = word.toDouble(&ok) * scale;
  if (!ok || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return core::roundToInt32(value);
}

}  // namespace

void Listening::ParseAudioFormat(const QString& text, int32_t& Out_SamplesPerSec, int32_t& Out_BitsPerSample,
                                 uint8_t& Out_Channels) {
  if (text.isEmpty()) return;
  const QStringList words = text.split(QLatin1Char(' '));  // two blanks make an empty word
  if (words.size() != 5) return;
  // Every name of the format list is numeric where read; a name that is not sets nothing.
  const std::optional<int32_t> kiloHertz = wholeNumber(words[0], 1000);
  const std::optional<int32_t> bits = wholeNumber(words[2], 1);
  if (!kiloHertz || !bits || *bits < INT16_MIN || *bits > INT16_MAX) return;
  Out_SamplesPerSec = *kiloHertz;
  Out_BitsPerSample = *bits;
  Out_Channels = words[4].toUpper() == QLatin1String("MONO") ? 1 : 2;
}

void Listening::CommandRec_Click() {
  if (!recordingSession_.recording()) {
    CommandPlayRec->setEnabled(false);
    CommandInsertRec->setEnabled(false);
    AudioRecorder1->OpenRecorder();
    int32_t samplesPerSec = 0, bitsPerSample = 0;
    uint8_t channels = 0;
    auto* formats = window_.find<forms::ComboBox>(QStringLiteral("ComboAudioFormat"));
    ParseAudioFormat(formats ? formats->text() : QString(), samplesPerSec, bitsPerSample, channels);
    AudioRecorder1->SetAudioFormat(bitsPerSample, samplesPerSec, channels);
    // Without an input there is nothing to count or to save: say so at once instead.
    if (!AudioRecorder1->StartRecord()) {
      const QString why = TranslateText(
          QStringLiteral("Nothing can be recorded: no audio input (microphone) could be opened."));
      host_.showRecordingStatus(why);
      forms::msgBox(why, forms::kMbOkOnly | forms::kMbIconExclamation, QStringLiteral("Orabel"));
      return;
    }
    recordingSession_.startRecording();
    TimerRecord->setEnabled(true);
    TimerRecord_Timer();
    CommandRec_GotFocus();
  } else {
    CommandPlayRec->setEnabled(true);
    CommandInsertRec->setEnabled(true);
    setButtonPicture(CommandRec, 2);
    host_.showRecordingStatus(TranslateText(QStringLiteral("Recorded")) + QLatin1Char(' ') +
                              QString::number(recordingSession_.seconds()) + QLatin1Char(' ') +
                              TranslateText(QStringLiteral("sec.")));
    TimerRecord->setEnabled(false);
    AudioRecorder1->StopRecord();
    recordingSession_.stopRecording();
    CommandRec_GotFocus();
  }
}

void Listening::TimerRecord_Timer() {
  host_.showRecordingStatus(TranslateText(QStringLiteral("Recording")) + QLatin1Char(' ') +
                            QString::number(recordingSession_.seconds()) + QLatin1Char(' ') +
                            TranslateText(QStringLiteral("sec.")));
  setButtonPicture(CommandRec, recordingSession_.countSecond() ? 1 : 0);
}

void Listening::CommandPlayRec_Click() {
  if (AudioRecorder1->GetStatus() == audio::kMciModeStop) {
    AudioRecorder1->PlayRecorded();
    recordingSession_.startPlayback();
    CommandPlayRec_GotFocus();
    setButtonPicture(CommandPlayRec, 4);
  } else if (recordingSession_.playingBack() && AudioRecorder1->GetStatus() == audio::kMciModePlay) {
    AudioRecorder1->StopPlayRecorded();
    recordingSession_.endPlayback();
    CommandPlayRec_GotFocus();
    setButtonPicture(CommandPlayRec, 3);
  }
}

bool Listening::recordingPlaybackFinished() {
  return recordingSession_.playingBack() && AudioRecorder1->GetStatus() == audio::kMciModeStop;
}

void Listening::RecordingPlaybackEnded() {
  recordingSession_.endPlayback();
  CommandPlayRec_GotFocus();
  setButtonPicture(CommandPlayRec, 3);
}

void Listening::CommandRec_GotFocus() {
  FrameCommandsRec->setCaption(TranslateText(
      recordingSession_.recording() ? QStringLiteral("Stop Recording") : QStringLiteral("Start Recording")));
}

void Listening::CommandPlayRec_GotFocus() {
  FrameCommandsRec->setCaption(TranslateText(
      recordingSession_.playingBack() ? QStringLiteral("Stop Play") : QStringLiteral("Play Recorded")));
}

void Listening::CommandInsertRec_GotFocus() {
  FrameCommandsRec->setCaption(TranslateText(QStringLiteral("Insert Recorded")));
}

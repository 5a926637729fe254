/*
 * Wraps one media-command device under a fixed alias. String commands go through send and query,
 * while typed calls use the device id that OpenRecorder looks up. Each action first reads the mode
 * with GetStatus and refuses unless the buffer is in the mode it needs, so record, pause, resume,
 * stop, play and save run only in their legal order. GetStatistics reports failures in message
 * boxes; the other actions answer with return codes.
 */
#include "support/audio_recorder.h"

#include <audio/mci.h>
#include <forms/dialogs.h>
#include <QWidget>
#include <cmath>
#include <limits>

#include "support/multi_lang.h"

namespace {

const QString kAlias = QStringLiteral("BufferDiRegistrazione");
constexpr size_t kPathBuffer = 260;
constexpr size_t kStatusBuffer = 255;

// The control's widget is filled with the palette's tool-tip background colour instead of the
// window colour.
QWidget* recorderLook() {
  auto* widget = new QWidget;
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, palette.color(QPalette::ToolTipBase));
  widget->setPalette(palette);
  return widget;
}

// Rounds to the nearest integer, halves to even (the current rounding mode), when it fits T.
template <class T>
bool roundTo(double value, T& out) {
  double r = std::nearbyint(value);
  if (!(r >= double(std::numeric_limits<T>::min()) && r <= double(std::numeric_limits<T>::max())))
    return false;
  out = T(r);
  return true;
}

}  // namespace

AudioRecorder::AudioRecorder(forms::Form& form, const QString& name, int index, audio::Mci* mci)
    : UserControl(form, name, index, recorderLook()), mci_(mci ? *mci : audio::MciSession::instance()) {
  setEnabled(false);
  setGeometry({0, 0, 1500, 1095});
}

AudioRecorder::~AudioRecorder() {
  CloseRecorder();
}

// The reply text is dropped; only whether the interpreter answered kMciOk counts.
uint8_t AudioRecorder::send(const QString& command, size_t returnSize) {
  return mci_.sendString(command.toStdString(), returnSize).error == audio::kMciOk ? 1 : 0;
}

uint32_t AudioRecorder::GetStatus() {
  uint32_t mode = 0;
  // A failed status query reads as mode 0.
  return mci_.statusMode(deviceId_, mode) == audio::kMciOk ? mode : 0;
}

uint8_t AudioRecorder::OpenRecorder() {
  // "close all" also discards a previous recording that was not saved.
  if (!send("close all", kPathBuffer)) return 0;
  if (!send("open new type waveaudio alias " + kAlias, kPathBuffer)) return 0;
  // Typed calls such as statusMode and setWaveInput address the device by this id, while string
  // commands use the alias.
  deviceId_ = mci_.deviceId(kAlias.toStdString());
  return 1;
}

uint8_t AudioRecorder::CloseRecorder() {
  // Refused when the status reads not-ready; on success deviceId_ goes back to 0, so later typed
  // calls do not address the closed device.
  if (GetStatus() == audio::kMciModeNotReady) return 0;
  if (!send("close " + kAlias, 0)) return 0;
  deviceId_ = 0;
  return 1;
}

uint8_t AudioRecorder::SetOutputAudioDevice(int32_t In_DeviceID) {
  if (GetStatus() == audio::kMciModeNotReady) return 0;
  return mci_.setWaveOutput(deviceId_, uint32_t(In_DeviceID)) == audio::kMciOk ? 1 : 0;
}

uint8_t AudioRecorder::SetInputAudioDevice(int32_t In_DeviceID) {
  if (GetStatus() == audio::kMciModeNotReady) return 0;
  return mci_.setWaveInput(deviceId_, uint32_t(In_DeviceID)) == audio::kMciOk ? 1 : 0;
}

uint8_t AudioRecorder::SetAudioFormat(int32_t In_BitPerSample, int32_t In_SamplesPerSec,
                                      uint8_t In_Channels) {
  if (GetStatus() == audio::kMciModeNotReady) return 0;
  audio::MciWaveFormat format;
  format.formatTag = 1;
  format.channels = In_Channels;
  format.samplesPerSec = uint32_t(In_SamplesPerSec);
  int16_t bits = 0;
  int32_t avgBytes = 0;
  int16_t blockAlign = 0;
  // Values that overflow their fields make the command fail rather than wrap.
  if (!roundTo(double(In_BitPerSample), bits) ||
      !roundTo(In_BitPerSample / 8.0 * In_Channels * In_SamplesPerSec, avgBytes) ||
      !roundTo(In_BitPerSample / 8.0 * In_Channels, blockAlign))
    return 0;
  format.bitsPerSample = uint16_t(bits);
  format.avgBytesPerSec = uint32_t(avgBytes);
  format.blockAlign = uint16_t(blockAlign);
  return mci_.setWaveFormat(deviceId_, format) == audio::kMciOk ? 1 : 0;
}

uint8_t AudioRecorder::StartRecord() {
  // Recording starts only from the stopped mode; a paused recording goes on through ResumeRecord
  // instead.
  if (GetStatus() != audio::kMciModeStop) return 0;
  return send("record " + kAlias, kPathBuffer);
}

uint8_t AudioRecorder::StopRecord() {
  if (GetStatus() != audio::kMciModeRecord) return 0;
  return send("stop " + kAlias, 0);
}

uint8_t AudioRecorder::SaveRecordedAs(const QString& In_FileName) {
  if (GetStatus() != audio::kMciModeStop) return 0;
  return send("save " + kAlias + " " + In_FileName, 0);
}

uint8_t AudioRecorder::PlayRecorded() {
  if (GetStatus() != audio::kMciModeStop) return 0;
  // Always plays from the start; PlayRecordedFrom takes a position.
  return send("play " + kAlias + " from 0", 0);
}

uint8_t AudioRecorder::StopPlayRecorded() {
  if (GetStatus() != audio::kMciModePlay) return 0;
  return send("stop " + kAlias, 0);
}

int32_t AudioRecorder::GetReproducingPosition() {
  // Milliseconds are set first because GetStatistics leaves the format at bytes. There is no mode
  // check, so this works while playing, and reply text that is not a number becomes 0 through
  // toInt.
  if (!send("set " + kAlias + " time format ms", kStatusBuffer)) return -1;
  auto reply = mci_.sendString(("status " + kAlias + " position").toStdString(), kStatusBuffer);
  if (reply.error != audio::kMciOk) return -1;
  return QString::fromStdString(reply.text).toInt();
}

uint8_t AudioRecorder::PlayRecordedFrom(int32_t In_Position) {
  if (GetStatus() != audio::kMciModeStop) return 0;
  // This makes In_Position a count of milliseconds.
  if (!send("set " + kAlias + " time format ms", 0)) return 0;
  return send("play " + kAlias + " from " + QString::number(In_Position), 0);
}

uint8_t AudioRecorder::PauseRecord() {
  if (GetStatus() != audio::kMciModeRecord) return 0;
  return send("pause " + kAlias, 0);
}

uint8_t AudioRecorder::ResumeRecord() {
  if (GetStatus() != audio::kMciModePause) return 0;
  return send("resume " + kAlias, 0);
}

// On failure it shows the translated message with an OK button and leaves *answer unchanged; a
// successful reply is trimmed before it is stored.
bool AudioRecorder::query(const QString& command, const char* failMessage, QString* answer) {
  auto reply = mci_.sendString(command.toStdString(), kStatusBuffer);
  if (reply.error != audio::kMciOk) {
    forms::msgBox(MultiLang::TranslateText(failMessage), forms::kMbOkOnly);
    return false;
  }
  if (answer) *answer = QString::fromStdString(reply.text).trimmed();
  return true;
}

QString AudioRecorder::GetStatistics() {
  // Returns 0 both when the query fails and when the reply is not a number.
  auto number = [this](const QString& item, const char* failMessage) {
    QString answer;
    return query("status " + kAlias + " " + item, failMessage, &answer) ? answer.toLongLong() : 0;
  };
  // Order matters: length answers in the current time format, so it is read once after switching
  // to milliseconds and again after switching to bytes, which leaves the buffer in bytes.
  query("set " + kAlias + " time format ms",
        MultiLang::Translatable("Setting time format in milliseconds failed!"));
  // Example: 5250 ms gives 5.25, printed with up to 15 significant digits as 5.25.
  double seconds =
      double(number("length", MultiLang::Translatable("Finding length recording in milliseconds failed!"))) /
      1000;
  query("set " + kAlias + " time format bytes",
        MultiLang::Translatable("Setting time format in bytes failed!"));
  qlonglong bytes = number("length", MultiLang::Translatable("Finding length recording in bytes failed!"));
  qlonglong channels = number("channels", MultiLang::Translatable("Finding number of channels failed!"));
  qlonglong bits = number("bitspersample", MultiLang::Translatable("Finding resolution failed!"));
  qlonglong rate = number("samplespersec", MultiLang::Translatable("Finding sample rate failed!"));

  QString text = "Length recording " + QString::number(seconds, 'g', 15) + " s" + " (" +
                 QString::number(bytes) + " bytes)" + "\r\n";
  // Channel counts other than 1 or 2 add no label.
  if (channels == 1) text += "Mono - ";
  if (channels == 2) text += "Stereo - ";
  // Lines end in CR LF, and the text ends with an empty line.
  text += QString::number(bits) + " bits - " + QString::number(rate) + " samples per second " + "\r\n\r\n";
  return text;
}

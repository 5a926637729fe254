// `AudioRecorder`: records the default input into one in-memory buffer, plays it back and saves
// it as a WAV file, all through media command strings (audio/mci.h).
//
// The buffer is always named "BufferDiRegistrazione"; only one exists per program. Every command
// checks the buffer's mode first and answers 1 when done, 0 when refused or failed; the caller
// polls GetStatus (the kMciMode... values, 0 when no buffer is open) to see a playback end.
#pragma once

#include <forms/controls.h>
#include <QString>
#include <cstdint>

namespace audio {
class Mci;
}

class AudioRecorder : public forms::UserControl {
 public:
  // `mci` defaults to the process's interpreter; tests hand in one that logs the commands.
  AudioRecorder(forms::Form& form, const QString& name, int index, audio::Mci* mci = nullptr);
  ~AudioRecorder() override;  // closes the buffer

  uint32_t GetStatus();
  // Two lines about the buffer: length, bytes, channels, resolution, rate. A failing query shows
  // a message and leaves its value at 0.
  QString GetStatistics();
  uint8_t OpenRecorder();
  uint8_t CloseRecorder();
  uint8_t SetOutputAudioDevice(int32_t In_DeviceID);
  uint8_t SetInputAudioDevice(int32_t In_DeviceID);
  uint8_t SetAudioFormat(int32_t In_BitPerSample, int32_t In_SamplesPerSec, uint8_t In_Channels);
  uint8_t StartRecord();
  uint8_t StopRecord();
  // The name goes into the command unchanged: quote a path that may hold blanks.
  uint8_t SaveRecordedAs(const QString& In_FileName);
  uint8_t PlayRecorded();
  uint8_t StopPlayRecorded();
  // Milliseconds; -1 when the query fails.
  int32_t GetReproducingPosition();
  uint8_t PlayRecordedFrom(int32_t In_Position);
  uint8_t PauseRecord();
  uint8_t ResumeRecord();

 private:
  uint8_t send(const QString& command, size_t returnSize);
  // Sends a status query; its number, or nothing with `failMessage` shown when it fails.
  bool query(const QString& command, const char* failMessage, QString* answer = nullptr);

  audio::Mci& mci_;
  uint32_t deviceId_ = 0;
};

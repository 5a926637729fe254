// What speech recognition can do and is doing: whether a recognizer and an audio input exist,
// which of them are chosen, whether it listens for keywords or dictates, and whether it is on,
// paused or off. The recognition code changes it only through these calls. UI thread only.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

class RecognitionStatus {
 public:
  // A recognizer and an audio input were found at start-up.
  void devicesFound() { available_ = true; }
  bool available() const { return available_; }

  // The chosen recognizer and audio input, as indexes of their lists (settings keys "ASREngine"
  // and "ASRAudioInput").
  int16_t recognizerIndex() const { return recognizerIndex_; }
  int16_t audioInputIndex() const { return audioInputIndex_; }
  void chooseDevices(int16_t recognizerIndex, int16_t audioInputIndex) {
    recognizerIndex_ = recognizerIndex;
    audioInputIndex_ = audioInputIndex;
  }
  // A remembered index that no longer names an entry (a device went away, a hand-edited settings
  // file) falls back to the nearest one that does. Both counts are at least 1.
  void keepDevicesWithin(size_t recognizers, size_t audioInputs) {
    recognizerIndex_ = clamped(recognizerIndex_, recognizers);
    audioInputIndex_ = clamped(audioInputIndex_, audioInputs);
  }

  bool off() const { return state_ == Off; }
  bool listening() const { return state_ == On; }
  bool paused() const { return state_ == Paused; }
  // Dictation rather than keywords; kept after recognition goes off.
  bool dictation() const { return dictation_; }

  void keywordsListening() {
    dictation_ = false;
    state_ = On;
  }
  void dictationListening() {
    dictation_ = true;
    state_ = On;
  }
  void pause() { state_ = Paused; }
  void resume() { state_ = On; }
  void stop() { state_ = Off; }

  // The keyword list held "OTHER_WORDS": what is heard outside the list counts as heard.
  bool catchesOtherWords() const { return catchOtherWords_; }
  void catchOtherWords(bool on) { catchOtherWords_ = on; }

 private:
  enum ListeningState : uint8_t { Off, On, Paused };

  static int16_t clamped(int16_t index, size_t count) {
    return static_cast<int16_t>(std::clamp<int>(index, 0, static_cast<int>(count) - 1));
  }

  bool available_ = false;
  int16_t recognizerIndex_ = 0;
  int16_t audioInputIndex_ = 0;
  ListeningState state_ = Off;
  bool dictation_ = false;
  bool catchOtherWords_ = false;
};

// The older speech engine control: engines numbered from 1, each with its attributes; one selected
// engine speaks asynchronously to the sound device or into a WAV file, and reports the end of
// speech and mouth shapes as Qt signals on the thread that owns the control (the UI thread).
//
// Every role may fail, as the control it stands in for could: reads answer std::nullopt and
// writes answer false, so a caller can skip a failing statement and go on.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sapi4 {

inline constexpr int kGenderNeutral = 0;
inline constexpr int kGenderFemale = 1;
inline constexpr int kGenderMale = 2;

// Status values: the engine is speaking; anything else means idle or paused.
inline constexpr int16_t kStatusIdle = 0;
inline constexpr int16_t kStatusSpeaking = 1;

struct EngineInfo {
  int gender = kGenderNeutral;
  std::string manufacturer;
  int sampleRate = 0;       // the further per-engine number: the rate of the engine's own sound, in Hz
  int languageId = 0;       // decimal locale id, 1033 for US English
  std::string modeName;     // the long name, e.g. "Flite Kal US English diphone 8 kHz"
  std::string speakerName;  // the short name, e.g. "Kal"
};

// One mouth shape, raised while speaking when the phoneme begins to sound.
struct VisualInfo {
  int timeMs = 0;           // from the start of the text being spoken
  std::string phoneme;      // the engine's phoneme name ("pau" for silence)
  uint8_t mouthHeight = 0;  // 0 closed .. 255 wide open
  uint8_t mouthWidth = 0;   // 0 narrow (rounded lips) .. 255 wide
};

class EngineControl : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~EngineControl() override = default;

  // The initialisation switch: 1 loads the selected engine (engine 1 until another is selected) with
  // its own speed, pitch and full volume; 0 stops speech and unloads it. Speed, pitch, volume,
  // speak and pause work only while an engine is loaded.
  virtual bool setInitialized(int value) = 0;
  virtual std::optional<int> engineCount() = 0;
  virtual std::optional<EngineInfo> engineInfo(int number) = 0;
  // Engines are numbered 1 to engineCount(); while initialised the new engine is loaded at once.
  virtual bool selectEngine(int number) = 0;

  // Speed in words per minute, pitch as the mean voice frequency in Hz, volume from volumeMin() to
  // volumeMax(); a write outside the range fails and changes nothing. Writes apply to texts
  // spoken after them.
  virtual std::optional<int32_t> speed() = 0;
  virtual std::optional<int32_t> minSpeed() = 0;
  virtual std::optional<int32_t> maxSpeed() = 0;
  virtual bool setSpeed(int32_t value) = 0;
  virtual std::optional<int32_t> pitch() = 0;
  virtual std::optional<int32_t> minPitch() = 0;
  virtual std::optional<int32_t> maxPitch() = 0;
  virtual bool setPitch(int32_t value) = 0;
  virtual std::optional<int32_t> volumeMin() = 0;
  virtual std::optional<int32_t> volumeMax() = 0;
  // The two volume settings (left and right); the engine's mono sound takes their mean.
  virtual bool setVolumeLeft(int32_t value) = 0;
  virtual bool setVolumeRight(int32_t value) = 0;

  // Queues plain text (no markup) and returns at once; the status is kStatusSpeaking from this
  // call until the queue has been spoken, and AudioStop follows.
  virtual bool speak(const std::string& text) = 0;
  // Ends speech at once and drops the queue; AudioStop follows when something was speaking.
  virtual bool stop() = 0;
  // While paused the status is not kStatusSpeaking and nothing sounds; resume goes on where it was.
  virtual bool pause() = 0;
  virtual bool resume() = 0;
  virtual std::optional<int16_t> status() = 0;

  // A path sends the texts spoken after this call into that WAV file (created or replaced now, in
  // the engine's own format, complete whenever the status is not kStatusSpeaking); "" sends them
  // to the sound device. A path that cannot be written fails and leaves the output as it was; ""
  // fails when a write into the file that was open failed (a full disk): the file is short.
  virtual bool setOutputFile(const std::string& path) = 0;

 signals:
  void AudioStop();
  void Visual(const sapi4::VisualInfo& info);
};

// Makes a fresh control; nullptr when the engines cannot be reached. The speech program keeps one
// of these so that tests can hand it fakes.
using EngineControlFactory = std::function<std::unique_ptr<EngineControl>()>;

}  // namespace sapi4

Q_DECLARE_METATYPE(sapi4::VisualInfo)

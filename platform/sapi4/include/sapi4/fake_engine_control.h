// A scripted engine control for exact tests. One FakeEngines holds the engines, the transcript of
// calls and the roles told to fail; every control it makes shares them, as the real controls
// share the installed engines. Events are raised at once, on the test's thread, when the test
// says the speech has finished.
#pragma once

#include <sapi4/engine_control.h>

#include <set>
#include <string>
#include <vector>

namespace sapi4 {

struct FakeEngine {
  EngineInfo info;
  int32_t speed = 150, minSpeed = 50, maxSpeed = 250;
  int32_t pitch = 100, minPitch = 50, maxPitch = 200;
  int32_t volumeMin = 0, volumeMax = 0xFFFF;
};

class FakeEngineControl;

class FakeEngines {
 public:
  std::vector<FakeEngine> engines;
  // One line per call that changes something, in order: "setInitialized 1", "selectEngine 2",
  // "setSpeed 120", "setPitch 90", "setVolumeLeft 100", "setVolumeRight 100", "speak <text>",
  // "stop", "pause", "resume", "setOutputFile <path>". Failed calls are written too.
  std::vector<std::string> transcript;
  // Names of the member functions that fail, e.g. "speed" or "setOutputFile"; "create" makes the
  // factory answer nullptr.
  std::set<std::string> failing;

  EngineControlFactory factory();
  // The control made last, or nullptr.
  FakeEngineControl* latest() const { return latest_; }

 private:
  friend class FakeEngineControl;
  FakeEngineControl* latest_ = nullptr;
};

class FakeEngineControl : public EngineControl {
  Q_OBJECT

 public:
  explicit FakeEngineControl(FakeEngines& engines, QObject* parent = nullptr);
  ~FakeEngineControl() override;

  bool setInitialized(int value) override;
  std::optional<int> engineCount() override;
  std::optional<EngineInfo> engineInfo(int number) override;
  bool selectEngine(int number) override;
  std::optional<int32_t> speed() override;
  std::optional<int32_t> minSpeed() override;
  std::optional<int32_t> maxSpeed() override;
  bool setSpeed(int32_t value) override;
  std::optional<int32_t> pitch() override;
  std::optional<int32_t> minPitch() override;
  std::optional<int32_t> maxPitch() override;
  bool setPitch(int32_t value) override;
  std::optional<int32_t> volumeMin() override;
  std::optional<int32_t> volumeMax() override;
  bool setVolumeLeft(int32_t value) override;
  bool setVolumeRight(int32_t value) override;
  bool speak(const std::string& text) override;
  bool stop() override;
  bool pause() override;
  bool resume() override;
  std::optional<int16_t> status() override;
  bool setOutputFile(const std::string& path) override;

  // Test controls. finishSpeech: the queued texts have been spoken; texts spoken into an output
  // file leave 10 ms of silence per character there (at the engine's rate, 8000 Hz when it has
  // none); the status drops and AudioStop is raised.
  void finishSpeech();
  void raiseVisual(const VisualInfo& info) { emit Visual(info); }

  int selectedEngine() const { return selected_; }
  bool initialized() const { return initialized_; }
  const std::vector<std::string>& queued() const { return queued_; }
  bool paused() const { return paused_; }
  int32_t volumeLeft() const { return volumeLeft_; }
  int32_t volumeRight() const { return volumeRight_; }
  const std::string& outputFile() const { return outputFile_; }

 private:
  bool fails(const char* role) const;
  bool log(const std::string& line, const char* role);
  std::optional<int32_t> read(const char* role, int32_t FakeEngine::*field) const;
  const FakeEngine* engine() const;

  FakeEngines& engines_;
  bool initialized_ = false;
  int selected_ = 1;
  int32_t speed_ = 0, pitch_ = 0, volumeLeft_ = 0, volumeRight_ = 0;
  bool paused_ = false;
  std::vector<std::string> queued_;
  std::vector<std::string> queuedIntoFile_;  // the texts of queued_ that go into the output file
  std::string outputFile_;
};

}  // namespace sapi4

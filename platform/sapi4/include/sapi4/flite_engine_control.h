// The engine control backed by flite: its English voices are the engines, numbered from 1 in a
// fixed order. Synthesis and playback run on one worker thread per control; signals reach the
// thread that owns the control as queued calls.
#pragma once

#include <sapi4/audio_sink.h>
#include <sapi4/engine_control.h>

#include <memory>

namespace sapi4 {

class SpeechWorker;

class FliteEngineControl : public EngineControl {
  Q_OBJECT

 public:
  explicit FliteEngineControl(AudioSinkFactory deviceSinks = defaultDeviceSinkFactory(),
                              QObject* parent = nullptr);
  ~FliteEngineControl() override;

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

 private:
  struct State;
  bool loaded() const;
  void loadSelectedEngine();

  std::unique_ptr<State> state_;
  std::unique_ptr<SpeechWorker> worker_;
};

// A factory for the speech program: every call makes a fresh flite control.
EngineControlFactory fliteEngineControlFactory();

}  // namespace sapi4

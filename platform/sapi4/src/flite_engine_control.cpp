/*
 * Offers the flite voices as numbered engines. It keeps speed, pitch, volume and the output target
 * in a private State and hands each text as a job to a SpeechWorker thread. Getters return empty
 * and setters false until setInitialized loads the selected voice, and setters accept only values
 * inside their inclusive range. Worker callbacks arrive on the worker thread and are re-posted as
 * queued calls, so Visual and AudioStop are emitted on the control's own thread. Output goes to
 * the sound device unless setOutputFile has opened a WAV writer, which every later job shares.
 */
#include <sapi4/flite_engine_control.h>

#include <QMetaObject>
#include <cmath>

#include "flite_synth.h"
#include "flite_voices.h"
#include "speech_worker.h"

namespace sapi4 {
namespace {

constexpr int32_t kVolumeMin = 0;
constexpr int32_t kVolumeMax = 0xFFFF;

bool within(int32_t value, int32_t low, int32_t high) {
  return value >= low && value <= high;
}

}  // namespace

// selected is a 1-based engine number into fliteVoices(); a null output means the sound device.
struct FliteEngineControl::State {
  bool initialized = false;
  int selected = 1;
  int32_t speed = kNominalSpeed;
  int32_t pitch = 0;
  int32_t volumeLeft = kVolumeMax;
  int32_t volumeRight = kVolumeMax;
  std::shared_ptr<audio::WavWriter> output;  // none: the sound device

  const FliteVoice& voice() const { return fliteVoices()[selected - 1]; }
  // Pitch may range from half to double the voice's mean; a 110 Hz voice accepts 55 to 220.
  int32_t minPitch() const { return voice().nominalPitch / 2; }
  int32_t maxPitch() const { return voice().nominalPitch * 2; }
};

FliteEngineControl::FliteEngineControl(AudioSinkFactory deviceSinks, QObject* parent)
    : EngineControl(parent), state_(std::make_unique<State>()) {
  // Registered so VisualInfo can travel in queued signal connections.
  qRegisterMetaType<sapi4::VisualInfo>();
  // Runs on the worker thread: hand the events to the thread that owns the control.
  SpeechWorker::Callbacks callbacks;
  callbacks.visual = [this](const VisualInfo& info) {
    QMetaObject::invokeMethod(
        this, [this, info] { emit Visual(info); }, Qt::QueuedConnection);
  };
  callbacks.audioStop = [this] {
    QMetaObject::invokeMethod(
        this, [this] { emit AudioStop(); }, Qt::QueuedConnection);
  };
  worker_ = std::make_unique<SpeechWorker>(std::move(deviceSinks), std::move(callbacks));
}

FliteEngineControl::~FliteEngineControl() {
  // The worker goes first so that it posts nothing to a half-destroyed control.
  worker_.reset();
}

bool FliteEngineControl::loaded() const {
  return state_->initialized;
}

// The shared flite lock is taken because the worker may be synthesising with the same process-wide
// voices. Loading then resets speed, pitch and volumes to the voice's defaults, so switching voice
// discards earlier settings.
void FliteEngineControl::loadSelectedEngine() {
  {
    std::lock_guard lock(fliteMutex());
    loadFliteVoice(state_->selected - 1);
  }
  state_->speed = kNominalSpeed;
  state_->pitch = state_->voice().nominalPitch;
  state_->volumeLeft = state_->volumeRight = kVolumeMax;
}

bool FliteEngineControl::setInitialized(int value) {
  // Uninitializing stops the worker, dropping queued and sounding text; no AudioStop is posted on
  // this path.
  if (value == 0) {
    worker_->stop();
    state_->initialized = false;
    return true;
  }
  state_->initialized = true;
  loadSelectedEngine();
  return true;
}

std::optional<int> FliteEngineControl::engineCount() {
  return static_cast<int>(fliteVoices().size());
}

std::optional<EngineInfo> FliteEngineControl::engineInfo(int number) {
  if (number < 1 || number > static_cast<int>(fliteVoices().size())) return std::nullopt;
  return fliteVoices()[number - 1].info;
}

bool FliteEngineControl::selectEngine(int number) {
  if (number < 1 || number > static_cast<int>(fliteVoices().size())) return false;
  state_->selected = number;
  // Before initialization only the number changes; setInitialized later loads the voice and
  // applies its defaults.
  if (loaded()) loadSelectedEngine();
  return true;
}

std::optional<int32_t> FliteEngineControl::speed() {
  if (!loaded()) return std::nullopt;
  return state_->speed;
}

std::optional<int32_t> FliteEngineControl::minSpeed() {
  if (!loaded()) return std::nullopt;
  return kMinSpeed;
}

std::optional<int32_t> FliteEngineControl::maxSpeed() {
  if (!loaded()) return std::nullopt;
  return kMaxSpeed;
}

bool FliteEngineControl::setSpeed(int32_t value) {
  if (!loaded() || !within(value, kMinSpeed, kMaxSpeed)) return false;
  state_->speed = value;
  return true;
}

std::optional<int32_t> FliteEngineControl::pitch() {
  if (!loaded()) return std::nullopt;
  return state_->pitch;
}

std::optional<int32_t> FliteEngineControl::minPitch() {
  if (!loaded()) return std::nullopt;
  return state_->minPitch();
}

std::optional<int32_t> FliteEngineControl::maxPitch() {
  if (!loaded()) return std::nullopt;
  return state_->maxPitch();
}

bool FliteEngineControl::setPitch(int32_t value) {
  if (!loaded() || !within(value, state_->minPitch(), state_->maxPitch())) return false;
  state_->pitch = value;
  return true;
}

std::optional<int32_t> FliteEngineControl::volumeMin() {
  if (!loaded()) return std::nullopt;
  return kVolumeMin;
}

std::optional<int32_t> FliteEngineControl::volumeMax() {
  if (!loaded()) return std::nullopt;
  return kVolumeMax;
}

bool FliteEngineControl::setVolumeLeft(int32_t value) {
  if (!loaded() || !within(value, kVolumeMin, kVolumeMax)) return false;
  state_->volumeLeft = value;
  return true;
}

bool FliteEngineControl::setVolumeRight(int32_t value) {
  if (!loaded() || !within(value, kVolumeMin, kVolumeMax)) return false;
  state_->volumeRight = value;
  return true;
}

bool FliteEngineControl::speak(const std::string& text) {
  if (!loaded()) return false;
  SynthesisParams params;
  params.voiceIndex = static_cast<size_t>(state_->selected - 1);
  params.speed = state_->speed;
  params.pitch = state_->pitch;
  // Gain averages both channels as a fraction of full scale; left at kVolumeMax and right at 0
  // give 0.5.
  params.gain = (double(state_->volumeLeft) + state_->volumeRight) / 2 / kVolumeMax;
  // The job holds its own parameters and output pointer, so later setter calls or setOutputFile do
  // not change text already queued.
  return worker_->enqueue(SpeechJob{text, params, state_->output});
}

bool FliteEngineControl::stop() {
  // Returns true even before initialization; AudioStop is posted only when the worker had
  // something queued or sounding.
  if (worker_->stop())
    QMetaObject::invokeMethod(
        this, [this] { emit AudioStop(); }, Qt::QueuedConnection);
  return true;
}

bool FliteEngineControl::pause() {
  if (!loaded()) return false;
  worker_->pause();
  return true;
}

bool FliteEngineControl::resume() {
  if (!loaded()) return false;
  worker_->resume();
  return true;
}

std::optional<int16_t> FliteEngineControl::status() {
  // Needs no loaded voice: it only asks the worker.
  return worker_->speaking() ? kStatusSpeaking : kStatusIdle;
}

bool FliteEngineControl::setOutputFile(const std::string& path) {
  if (path.empty()) {
    // Its header is kept whole after every block: what is left to tell is whether a write failed.
    const std::shared_ptr<audio::WavWriter> file = std::exchange(state_->output, nullptr);
    // An empty path detaches the writer and reports whether a write to it failed, or true when
    // none was open; queued jobs keep their own reference to it.
    return !file || file->writeError() == 0;
  }
  // The header is kept whole after every block, so the file can be read while it grows.
  auto file = std::make_shared<audio::WavWriter>();
  // The file takes the selected voice's rate, and the worker skips audio of any other rate instead
  // of writing it.
  if (!file->open(path, audio::WaveFormat{state_->voice().info.sampleRate, 16, 1}, /*keepWhole=*/true))
    return false;
  state_->output = std::move(file);
  return true;
}

EngineControlFactory fliteEngineControlFactory() {
  return [] { return std::make_unique<FliteEngineControl>(); };
}

}  // namespace sapi4

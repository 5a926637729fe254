/*
 * Implements an engine control that keeps all of its behaviour in memory. It is backed by a shared
 * FakeEngines object that holds the engine list, a set of role names that must fail, and a
 * transcript of calls. Most mutating calls first append a line to the transcript and then fail if
 * their role is in the failing set, so attempts are recorded even when they fail. Engines are
 * numbered from 1, and the speed, pitch and volume calls only work after setInitialized with a
 * nonzero value and with a valid selection. Spoken text is only queued until finishSpeech ends it,
 * which writes silence to any output file and emits AudioStop.
 */
#include <sapi4/fake_engine_control.h>

#include <audio/wav_file.h>

namespace sapi4 {
namespace {

// Sample rate for the output WAV when no engine is selected or the engine's info gives no positive
// rate.
constexpr int kFallbackRate = 8000;
constexpr int kSilenceMsPerCharacter = 10;

}  // namespace

// The factory captures this FakeEngines by pointer, so the object must outlive every call of the
// factory; a "create" entry in failing makes creation yield null.
EngineControlFactory FakeEngines::factory() {
  return [this]() -> std::unique_ptr<EngineControl> {
    if (failing.count("create")) return nullptr;
    return std::make_unique<FakeEngineControl>(*this);
  };
}

FakeEngineControl::FakeEngineControl(FakeEngines& engines, QObject* parent)
    : EngineControl(parent), engines_(engines) {
  // Each new control registers itself here, so the engines object reaches the most recently made
  // control.
  engines_.latest_ = this;
}

FakeEngineControl::~FakeEngineControl() {
  // Cleared only when it still points here, so destroying an older control does not hide a newer
  // one.
  if (engines_.latest_ == this) engines_.latest_ = nullptr;
}

bool FakeEngineControl::fails(const char* role) const {
  return engines_.failing.count(role) > 0;
}

// The line is recorded before the failure check, so a failing call still shows in the transcript.
bool FakeEngineControl::log(const std::string& line, const char* role) {
  engines_.transcript.push_back(line);
  return !fails(role);
}

const FakeEngine* FakeEngineControl::engine() const {
  // selected_ is 1-based; this is null before initialization or for an out-of-range selection,
  // which makes every call depending on an engine fail.
  if (!initialized_ || selected_ < 1 || selected_ > static_cast<int>(engines_.engines.size())) return nullptr;
  return &engines_.engines[selected_ - 1];
}

// field points at an int32_t member of FakeEngine so all bound getters share one path, e.g.
// read("minSpeed", &FakeEngine::minSpeed).
std::optional<int32_t> FakeEngineControl::read(const char* role, int32_t FakeEngine::*field) const {
  if (fails(role) || !engine()) return std::nullopt;
  return engine()->*field;
}

bool FakeEngineControl::setInitialized(int value) {
  if (!log("setInitialized " + std::to_string(value), "setInitialized")) return false;
  initialized_ = value != 0;
  // Initializing resets speed, pitch and both volumes to the selected engine's defaults; with
  // value 0 engine() is null and the current values stay.
  if (const FakeEngine* e = engine()) {
    speed_ = e->speed;
    pitch_ = e->pitch;
    volumeLeft_ = volumeRight_ = e->volumeMax;
  }
  return true;
}

std::optional<int> FakeEngineControl::engineCount() {
  if (fails("engineCount")) return std::nullopt;
  return static_cast<int>(engines_.engines.size());
}

std::optional<EngineInfo> FakeEngineControl::engineInfo(int number) {
  if (fails("engineInfo") || number < 1 || number > static_cast<int>(engines_.engines.size())) {
    return std::nullopt;
  }
  return engines_.engines[number - 1].info;
}

bool FakeEngineControl::selectEngine(int number) {
  if (!log("selectEngine " + std::to_string(number), "selectEngine")) return false;
  // The range check comes after logging, so an out-of-range number is still recorded.
  if (number < 1 || number > static_cast<int>(engines_.engines.size())) return false;
  selected_ = number;
  // Before initialization engine() is null, so speed and pitch keep their old values until
  // setInitialized loads them.
  if (const FakeEngine* e = engine()) {
    speed_ = e->speed;
    pitch_ = e->pitch;
  }
  return true;
}

std::optional<int32_t> FakeEngineControl::speed() {
  if (fails("speed") || !engine()) return std::nullopt;
  return speed_;
}
std::optional<int32_t> FakeEngineControl::minSpeed() {
  return read("minSpeed", &FakeEngine::minSpeed);
}
std::optional<int32_t> FakeEngineControl::maxSpeed() {
  return read("maxSpeed", &FakeEngine::maxSpeed);
}

bool FakeEngineControl::setSpeed(int32_t value) {
  if (!log("setSpeed " + std::to_string(value), "setSpeed")) return false;
  const FakeEngine* e = engine();
  // Bounds are inclusive and taken from the selected engine; with no loaded engine every value is
  // refused.
  if (!e || value < e->minSpeed || value > e->maxSpeed) return false;
  speed_ = value;
  return true;
}

std::optional<int32_t> FakeEngineControl::pitch() {
  if (fails("pitch") || !engine()) return std::nullopt;
  return pitch_;
}
std::optional<int32_t> FakeEngineControl::minPitch() {
  return read("minPitch", &FakeEngine::minPitch);
}
std::optional<int32_t> FakeEngineControl::maxPitch() {
  return read("maxPitch", &FakeEngine::maxPitch);
}

bool FakeEngineControl::setPitch(int32_t value) {
  if (!log("setPitch " + std::to_string(value), "setPitch")) return false;
  const FakeEngine* e = engine();
  if (!e || value < e->minPitch || value > e->maxPitch) return false;
  pitch_ = value;
  return true;
}

std::optional<int32_t> FakeEngineControl::volumeMin() {
  return read("volumeMin", &FakeEngine::volumeMin);
}
std::optional<int32_t> FakeEngineControl::volumeMax() {
  return read("volumeMax", &FakeEngine::volumeMax);
}

bool FakeEngineControl::setVolumeLeft(int32_t value) {
  if (!log("setVolumeLeft " + std::to_string(value), "setVolumeLeft")) return false;
  const FakeEngine* e = engine();
  if (!e || value < e->volumeMin || value > e->volumeMax) return false;
  volumeLeft_ = value;
  return true;
}

bool FakeEngineControl::setVolumeRight(int32_t value) {
  if (!log("setVolumeRight " + std::to_string(value), "setVolumeRight")) return false;
  const FakeEngine* e = engine();
  if (!e || value < e->volumeMin || value > e->volumeMax) return false;
  volumeRight_ = value;
  return true;
}

bool FakeEngineControl::speak(const std::string& text) {
  if (!log("speak " + text, "speak") || !engine()) return false;
  queued_.push_back(text);
  // Only text spoken while an output file is set is rendered into it later by finishSpeech.
  if (!outputFile_.empty()) queuedIntoFile_.push_back(text);
  return true;
}

bool FakeEngineControl::stop() {
  if (!log("stop", "stop")) return false;
  // AudioStop is emitted only when something was queued, so stopping an idle control stays silent.
  const bool wasSpeaking = !queued_.empty();
  queued_.clear();
  queuedIntoFile_.clear();
  paused_ = false;
  if (wasSpeaking) emit AudioStop();
  return true;
}

bool FakeEngineControl::pause() {
  if (!log("pause", "pause") || !engine()) return false;
  paused_ = true;
  return true;
}

bool FakeEngineControl::resume() {
  if (!log("resume", "resume") || !engine()) return false;
  paused_ = false;
  return true;
}

std::optional<int16_t> FakeEngineControl::status() {
  if (fails("status")) return std::nullopt;
  // Queued text that is paused reports idle.
  return !queued_.empty() && !paused_ ? kStatusSpeaking : kStatusIdle;
}

bool FakeEngineControl::setOutputFile(const std::string& path) {
  if (!log("setOutputFile " + path, "setOutputFile")) return false;
  // Opening the file here only checks that it can be opened; the writer is local, and finishSpeech
  // opens the path again. An empty path just clears the output.
  if (!path.empty()) {
    const FakeEngine* e = engine();
    const int rate = e && e->info.sampleRate > 0 ? e->info.sampleRate : kFallbackRate;
    audio::WavWriter file;
    if (!file.open(path, audio::WaveFormat{rate, 16, 1})) return false;
  }
  outputFile_ = path;
  return true;
}

void FakeEngineControl::finishSpeech() {
  // The file is reopened and filled with silence sized by the total character count of the text
  // queued into it.
  if (!queuedIntoFile_.empty() && !outputFile_.empty()) {
    const FakeEngine* e = engine();
    const int rate = e && e->info.sampleRate > 0 ? e->info.sampleRate : kFallbackRate;
    size_t characters = 0;
    for (const std::string& text : queuedIntoFile_) characters += text.size();
    audio::WavWriter file;
    if (file.open(outputFile_, audio::WaveFormat{rate, 16, 1})) {
      // For example, 12 characters at 16000 Hz give 12 * 16000 * 10 / 1000 = 1920 samples, written
      // as 3840 zero bytes.
      const size_t samples = characters * rate * kSilenceMsPerCharacter / 1000;
      file.write(std::vector<uint8_t>(samples * sizeof(int16_t), 0));
    }
  }
  // As in stop, AudioStop is emitted only if something was queued, but paused_ is left as it was.
  const bool wasSpeaking = !queued_.empty();
  queued_.clear();
  queuedIntoFile_.clear();
  if (wasSpeaking) emit AudioStop();
}

}  // namespace sapi4

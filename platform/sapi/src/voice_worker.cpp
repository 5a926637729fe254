#include "voice_worker.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <cmath>

#include "audio/sample_converter.h"

namespace sapi {
namespace {

// 0..100 from the loudest sample of a block.
long audioLevel(std::span<const uint8_t> bytes, const audio::WaveFormat& format) {
  int peak = 0;
  if (format.bitsPerSample == 8) {
    for (uint8_t b : bytes) peak = std::max(peak, std::abs((int(b) - 128) * 256));
  } else {
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      peak = std::max(peak, std::abs(int(int16_t(bytes[i] | (bytes[i + 1] << 8)))));
  }
  return std::min(100L, std::lround(peak * 100.0 / 32767));
}

std::span<const uint8_t> asBytes(std::span<const int16_t> samples) {
  return {reinterpret_cast<const uint8_t*>(samples.data()), samples.size_bytes()};
}

}  // namespace

// Receives one segment's sound and words on the synthesis thread and hands them on in order, a
// word's event placed just before its first sample.
class VoiceWorker::Sink : public SynthesisSink {
 public:
  Sink(VoiceWorker& worker, StreamRequest& request, const Segment& segment)
      : worker_(worker), request_(request), segment_(segment) {}

  bool audio(std::span<const int16_t> samples) override {
    size_t done = 0;
    while (!words_.empty() && words_.front().sample < seen_ + int64_t(samples.size())) {
      Word w = words_.front();
      words_.erase(words_.begin());
      size_t cut = std::max<size_t>(done, size_t(std::max<int64_t>(0, w.sample - seen_)));
      if (!worker_.writeEngineAudio(request_, samples.subspan(done, cut - done))) return false;
      done = cut;
      place(w);
    }
    if (!worker_.writeEngineAudio(request_, samples.subspan(done))) return false;
    seen_ += int64_t(samples.size());
    return true;
  }

  void word(int position, int length, int64_t sample) override {
    const auto& map = segment_.sourcePositions;
    if (map.empty()) return;
    int first = std::clamp(position, 0, int(map.size()) - 1);
    int last = std::clamp(position + std::max(length, 1) - 1, first, int(map.size()) - 1);
    words_.push_back({map[first], map[last] + 1 - map[first], sample});
  }

  // Words the engine reported past the end of its sound.
  void finish() {
    for (const Word& w : words_) place(w);
    words_.clear();
  }

 private:
  struct Word {
    long position, length;
    int64_t sample;
  };
  void place(const Word& w) {
    VoiceWorker& worker = worker_;
    const long number = request_.number;
    const int64_t at = worker.streamBytes_;
    worker.placeMark(*request_.output, [&worker, number, at, w](bool reached) {
      if (!reached) return;
      {
        std::lock_guard lock(worker.mutex_);
        worker.wordPosition_ = w.position;
        worker.wordLength_ = w.length;
      }
      worker.post(SVEWordBoundary, [=](SpVoice* v) { emit v->Word(number, at, w.position, w.length); });
    });
  }

  VoiceWorker& worker_;
  StreamRequest& request_;
  const Segment& segment_;
  std::vector<Word> words_;
  int64_t seen_ = 0;
};

VoiceWorker::VoiceWorker(SpVoice* owner) : owner_(owner) {
  thread_ = std::thread([this] { run(); });
}

VoiceWorker::~VoiceWorker() {
  purge();
  std::unique_lock lock(mutex_);
  stopping_ = true;
  cv_.notify_all();
  cv_.wait(lock, [&] { return marksOut_ == 0; });
  lock.unlock();
  thread_.join();
}

long VoiceWorker::enqueue(StreamRequest request) {
  std::lock_guard lock(mutex_);
  request.number = ++lastQueued_;
  long number = request.number;
  unfinished_.insert(number);
  queue_.push_back(std::move(request));
  cv_.notify_all();
  return number;
}

void VoiceWorker::track(const std::shared_ptr<VoiceOutput>& output) {
  std::lock_guard lock(mutex_);
  std::erase_if(outputs_, [](const auto& w) { return w.expired(); });
  outputs_.push_back(output);
  if (pauseCount_ > 0) output->setPaused(true);
}

void VoiceWorker::purge() {
  std::deque<StreamRequest> dropped;
  std::vector<std::shared_ptr<VoiceOutput>> outputs;
  {
    std::unique_lock lock(mutex_);
    aborting_ = true;
    dropped.swap(queue_);
    cv_.notify_all();
    cv_.wait(lock, [&] { return !busy_; });
    for (auto& w : outputs_)
      if (auto o = w.lock()) outputs.push_back(std::move(o));
  }
  for (auto& r : dropped) finish(r.number);
  // Sound still waiting in the mixer goes too; its marks end their streams.
  for (auto& o : outputs) o->clear();
  aborting_ = false;
}

void VoiceWorker::pause() {
  std::lock_guard lock(mutex_);
  if (++pauseCount_ != 1) return;
  for (auto& w : outputs_)
    if (auto o = w.lock()) o->setPaused(true);
}

void VoiceWorker::resume() {
  std::lock_guard lock(mutex_);
  if (pauseCount_ == 0 || --pauseCount_ != 0) return;
  for (auto& w : outputs_)
    if (auto o = w.lock()) o->setPaused(false);
  cv_.notify_all();
}

SpVoiceStatus VoiceWorker::status() const {
  std::lock_guard lock(mutex_);
  SpVoiceStatus s;
  s.RunningState = unfinished_.empty() ? SRSEDone : SRSEIsSpeaking;
  s.CurrentStreamNumber = current_;
  s.LastStreamNumberQueued = lastQueued_;
  s.InputWordPosition = wordPosition_;
  s.InputWordLength = wordLength_;
  return s;
}

bool VoiceWorker::waitForStream(long number, long msTimeout) {
  std::unique_lock lock(mutex_);
  auto done = [&] { return !unfinished_.contains(number); };
  if (msTimeout < 0) {
    cv_.wait(lock, done);
    return true;
  }
  return cv_.wait_for(lock, std::chrono::milliseconds(msTimeout), done);
}

bool VoiceWorker::waitUntilIdle(long msTimeout) {
  std::unique_lock lock(mutex_);
  auto done = [&] { return unfinished_.empty(); };
  if (msTimeout < 0) {
    cv_.wait(lock, done);
    return true;
  }
  return cv_.wait_for(lock, std::chrono::milliseconds(msTimeout), done);
}

void VoiceWorker::finish(long number) {
  std::lock_guard lock(mutex_);
  unfinished_.erase(number);
  cv_.notify_all();
}

void VoiceWorker::post(long interest, std::function<void(SpVoice*)> emitter) {
  if (!(interests.load() & interest)) return;
  SpVoice* owner = owner_;
  QMetaObject::invokeMethod(
      owner, [owner, emitter = std::move(emitter)] { emitter(owner); }, Qt::QueuedConnection);
}

void VoiceWorker::placeMark(VoiceOutput& output, std::function<void(bool)> action) {
  {
    std::lock_guard lock(mutex_);
    ++marksOut_;
  }
  output.mark([this, action = std::move(action)](bool reached) {
    action(reached);
    std::lock_guard lock(mutex_);
    // Only the destructor waits for this; waking the UI thread at every mark would cost dearly.
    if (--marksOut_ == 0 && stopping_) cv_.notify_all();
  });
}

void VoiceWorker::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    cv_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) break;
    StreamRequest request = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    current_ = request.number;
    lock.unlock();
    play(request);
    lock.lock();
    busy_ = false;
    cv_.notify_all();
  }
}

bool VoiceWorker::waitWhilePaused() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return pauseCount_ == 0 || aborting_ || stopping_; });
  return !aborting_;
}

bool VoiceWorker::writeOutput(StreamRequest& request, std::span<const uint8_t> bytes) {
  if (aborting()) return false;
  if (!request.output->isDevice() && !waitWhilePaused()) return false;
  if (bytes.empty()) return true;
  if (interests.load() & SVEAudioLevel) {
    const long number = request.number, level = audioLevel(bytes, request.output->format());
    const int64_t at = streamBytes_;
    placeMark(*request.output, [this, number, at, level](bool reached) {
      if (reached) post(SVEAudioLevel, [=](SpVoice* v) { emit v->AudioLevel(number, at, level); });
    });
  }
  request.output->write(bytes);
  streamBytes_ += int64_t(bytes.size());
  return true;
}

bool VoiceWorker::writeEngineAudio(StreamRequest& request, std::span<const int16_t> samples) {
  if (aborting()) return false;
  if (samples.empty()) return true;
  if (converter_->passThrough()) return writeOutput(request, asBytes(samples));
  return writeOutput(request, converter_->convert(asBytes(samples)));
}

void VoiceWorker::play(StreamRequest& request) {
  VoiceOutput& output = *request.output;
  Engine& engine = activeEngine();
  streamBytes_ = 0;
  const long number = request.number;
  auto started = std::make_shared<std::atomic<bool>>(false);
  placeMark(output, [this, number, started](bool reached) {
    if (!reached) return;
    *started = true;
    post(SVEStartInputStream, [=](SpVoice* v) { emit v->StartStream(number, 0); });
  });

  if (request.sound) {
    auto from = request.sound->waveFormat();
    if (from) {
      converter_ = std::make_unique<audio::SampleConverter>(*from, output.format());
      std::vector<uint8_t> buffer(size_t(from->blockAlign()) * 2048);
      while (long n = request.sound->Read(buffer)) {
        if (!writeOutput(request, converter_->convert(std::span(buffer).first(size_t(n))))) break;
      }
    }
  } else {
    converter_ = std::make_unique<audio::SampleConverter>(audio::WaveFormat{engine.sampleRate(), 16, 1},
                                                          output.format());
    for (size_t i = 0; i < request.segments.size() && !aborting(); ++i) {
      const Segment& seg = request.segments[i];
      if (seg.text.isEmpty()) {
        long ms = 0;
        for (const Break& b : seg.breaks) ms += b.ms;
        std::vector<int16_t> zeros(size_t(int64_t(ms) * engine.sampleRate() / 1000));
        for (size_t at = 0; at < zeros.size(); at += 1024)
          if (!writeEngineAudio(request,
                                std::span(zeros).subspan(at, std::min<size_t>(1024, zeros.size() - at))))
            break;
        continue;
      }
      SynthesisRequest r;
      r.voice = request.segmentVoices[i];
      r.text = seg.text;
      r.rate = std::clamp(rate.load() + seg.state.rate, -10L, 10L);
      r.volume = std::clamp(volume.load() * seg.state.volume / 100, 0L, 100L);
      r.pitch = seg.state.pitch;
      r.spell = seg.spell;
      r.emphasis = seg.emphasis;
      r.breaks = seg.breaks;
      r.endOfText = std::all_of(request.segments.begin() + long(i) + 1, request.segments.end(),
                                [](const Segment& s) { return s.text.isEmpty(); });
      Sink sink(*this, request, seg);
      runOnSynthesisThread([&] { engine.synthesize(r, sink); });
      if (!aborting()) sink.finish();
    }
  }
  if (converter_ && !aborting()) writeOutput(request, converter_->flush());
  converter_.reset();

  const int64_t end = streamBytes_;
  placeMark(output, [this, number, started, end](bool reached) {
    // Finished first: whoever handles the end event must already see the voice done.
    finish(number);
    if (reached || *started) post(SVEEndInputStream, [=](SpVoice* v) { emit v->EndStream(number, end); });
  });
}

}  // namespace sapi

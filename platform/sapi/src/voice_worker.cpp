#include "voice_worker.h"

#include <QMetaObject>
#include <QPointer>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <chrono>
#include <variant>

#include "audio/sample_converter.h"
#include "audio_level.h"
#include "core/thread_start.h"
#include "sapi/phonemes.h"

namespace sapi {
namespace {

// A stream's outcome (SpVoiceStatus::LastResult) when the engine did not speak a segment of it.
long failureResult(SynthesisResult result) {
  switch (result) {
    case SynthesisResult::VoiceRefused:
      return SPERR_UNSUPPORTED_LANG;
    case SynthesisResult::WorkerMissing:
      return kEFileNotFound;
    default:
      return kEFail;
  }
}

std::span<const uint8_t> asBytes(std::span<const int16_t> samples) {
  return {reinterpret_cast<const uint8_t*>(samples.data()), samples.size_bytes()};
}

// A piece whose text has nothing to say (blanks and signs around a SILENCE tag on a line of its
// own) is its silences alone: an engine drops a pause with no speech around it.
bool onlySilences(const Segment& seg, bool punctuationSpoken) {
  if (seg.text.isEmpty()) return true;
  if (seg.breaks.empty() || punctuationSpoken) return false;
  return std::none_of(seg.text.begin(), seg.text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// Marks that end a clause or sentence and are never read out as words.
bool endsClause(QChar c) {
  return QStringView(u",.;:!?\u3001\u3002\uFF0C").contains(c);
}

// The engine calls for a segment's text from index `from` on, cut where its sentences start.
std::vector<Piece> piecesOf(const StreamRequest& request, size_t index, int from) {
  const auto& sentences = request.sentences;  // in text order, so by segment
  auto first = std::lower_bound(sentences.begin(), sentences.end(), index,
                                [](const Sentence& s, size_t i) { return s.segment < i; });
  std::vector<int> starts;
  for (; first != sentences.end() && first->segment == index; ++first) starts.push_back(first->offset);
  return planPieces(request.segments[index].text, from, starts);
}

std::function<void(SpVoice*)>& unpausedWriteHook() {
  static std::function<void(SpVoice*)> hook;
  return hook;
}

}  // namespace

void setUnpausedWriteHookForTests(std::function<void(SpVoice*)> hook) {
  unpausedWriteHook() = std::move(hook);
}

// Receives one piece's sound and events from the engine and hands them on in order, each
// event placed just before the first sample it belongs to.
class VoiceWorker::Sink : public SynthesisSink {
 public:
  Sink(VoiceWorker& worker, StreamRequest& request, const Segment& segment)
      : worker_(worker), request_(request), segment_(segment) {}

  bool audio(std::span<const int16_t> samples) override {
    size_t done = 0;
    for (; next_ < pending_.size() && pending_[next_].sample < seen_ + int64_t(samples.size()); ++next_) {
      Pending& event = pending_[next_];
      size_t cut = std::max<size_t>(done, size_t(std::max<int64_t>(0, event.sample - seen_)));
      if (!write(samples.subspan(done, cut - done))) return false;
      done = cut;
      place(std::move(event.event));
    }
    forgetPlaced();
    if (!write(samples.subspan(done))) return false;
    seen_ += int64_t(samples.size());
    return true;
  }

  bool cancelled() const override { return worker_.aborting() || worker_.skipPending(); }

  void word(int position, int length, int64_t sample) override {
    const auto& map = segment_.sourcePositions;
    if (map.empty() || length <= 0) return;  // an empty word is no word
    const QString& text = segment_.text;
    int first = std::clamp(position, 0, int(map.size()) - 1);
    int last = std::clamp(position + length - 1, first, int(map.size()) - 1);
    // The engine also reports a word on a blank now and then, and its words may take in a blank
    // beside them: nothing is said there.
    while (first <= last && text[first].isSpace()) ++first;
    while (last >= first && text[last].isSpace()) --last;
    if (first > last) return;
    // A clause's punctuation alone is no word, unless the names of marks are spoken (the engine
    // may report a comma after an emoji as a word of its own).
    if (!request_.punctuation && std::all_of(text.begin() + first, text.begin() + last + 1, endsClause))
      return;
    // The engine's word may begin or end inside a word of the text (after an accent, inside an
    // emoji sequence): the event covers that whole word. Punctuation and blanks end a word, so that
    // the numbers of "1,2,3", said one by one, stay apart, and so do words of a script the word
    // finder runs on across blanks (Thai).
    auto inWord = [&](int i) { return !text[i].isPunct() && !text[i].isSpace(); };
    if (!words_) words_.emplace(QTextBoundaryFinder::Word, text);
    words_->setPosition(first);
    if (!words_->isAtBoundary()) {
      const int start = std::max<int>(int(words_->toPreviousBoundary()), 0);
      while (first > start && inWord(first - 1)) --first;
    }
    words_->setPosition(last + 1);
    if (!words_->isAtBoundary()) {
      const int end = std::min<int>(int(words_->toNextBoundary()), int(map.size()));
      while (last + 1 < end && inWord(last + 1)) ++last;
    }
    const long at = map[first], end = sourceEndOf(segment_, size_t(last));
    // One word is told once: a report inside one already told, or over it, says nothing new.
    if (at < worker_.wordsToldUpTo_) return;
    worker_.wordsToldUpTo_ = end;
    sentencesUpTo(at, sample);
    queue(sample, VoiceEvent(SVEWordBoundary, at, end - at));
  }

  void phoneme(int current, int next, int durationMs, int64_t sample) override {
    if (!worker_.wanted(SVEPhoneme) && !worker_.wanted(SVEViseme)) return;
    queue(sample, VoiceEvent(SVEPhoneme, durationMs, short(next), short(current)));
    queue(sample, VoiceEvent(SVEViseme, durationMs, visemeOfPhoneme(next), visemeOfPhoneme(current)));
  }

  void bookmark(int index, int64_t sample) override {
    if (index < 0 || size_t(index) >= segment_.marks.size()) return;
    const Mark& mark = segment_.marks[size_t(index)];
    bool ok = false;
    const long id = mark.name.trimmed().toLong(&ok);
    queue(sample, VoiceEvent(SVEBookmark, ok ? id : 0L, mark.source, 0, mark.name));
  }

  // Events the engine reported past the end of its sound.
  void finish() {
    for (; next_ < pending_.size(); ++next_) place(std::move(pending_[next_].event));
    forgetPlaced();
  }

  // After the engine's call: what was held back while the stream was paused goes out now, once the
  // voice resumes. False when a purge or skip came first.
  bool release() {
    for (auto& piece : std::exchange(held_, {})) {
      if (auto* samples = std::get_if<std::vector<int16_t>>(&piece)) {
        if (!worker_.writeEngineAudio(request_, *samples)) return false;
      } else {
        worker_.placeEvent(request_, std::move(std::get<VoiceEvent>(piece)));
      }
    }
    return true;
  }

 private:
  // A paused stream (a file) takes the rest of the engine's call (one piece of its text) into this
  // buffer, in order with its events, rather than waiting in the call: the engine's worker is then
  // free for other voices' and controls' lines at once, and the stream waits before its next piece.
  bool write(std::span<const int16_t> samples) {
    if (!holding_) {
      switch (worker_.writeUnlessPaused(request_, samples)) {
        case Written::Yes:
          return true;
        case Written::Stopped:
          return false;
        case Written::Paused:
          holding_ = true;
      }
    }
    if (cancelled()) return false;
    held_.emplace_back(std::vector<int16_t>(samples.begin(), samples.end()));
    return true;
  }
  void place(VoiceEvent event) {
    if (holding_)
      held_.emplace_back(std::move(event));
    else
      worker_.placeEvent(request_, std::move(event));
  }

  struct Pending {
    int64_t sample;
    VoiceEvent event;
  };
  void queue(int64_t sample, VoiceEvent event) { pending_.push_back({sample, std::move(event)}); }
  // The list keeps its room for the events still to come.
  void forgetPlaced() {
    if (next_ < pending_.size()) return;
    pending_.clear();
    next_ = 0;
  }
  // A sentence is announced just before its first word.
  void sentencesUpTo(long position, int64_t sample) {
    const auto& sentences = request_.sentences;
    size_t& next = worker_.nextSentence_;
    for (; next < sentences.size() && sentences[next].position <= position; ++next)
      queue(sample,
            VoiceEvent(SVESentenceBoundary, sentences[next].position, sentences[next].length, long(next)));
  }

  VoiceWorker& worker_;
  StreamRequest& request_;
  const Segment& segment_;
  std::optional<QTextBoundaryFinder> words_;  // the segment's words, found at its first word event
  std::vector<Pending> pending_;              // in the order reported; those before next_ are placed
  size_t next_ = 0;
  int64_t seen_ = 0;
  bool holding_ = false;  // from the first sound made while paused to the call's end
  std::vector<std::variant<std::vector<int16_t>, VoiceEvent>> held_;
};

VoiceWorker::VoiceWorker(SpVoice* owner) : owner_(owner) {
  startThread();
}

bool VoiceWorker::startThread() {
  if (auto started = core::startThread("voice", [this] { run(); })) thread_ = std::move(*started);
  return thread_.joinable();
}

VoiceWorker::~VoiceWorker() {
  purge();
  std::unique_lock lock(mutex_);
  stopping_ = true;
  cv_.notify_all();
  cv_.wait(lock, [&] { return marksOut_ == 0; });
  holdEngineWhileInUse();  // let go of, as the voice is
  lock.unlock();
  if (thread_.joinable()) thread_.join();
}

long VoiceWorker::assignNumber(StreamRequest& request) {
  request.number = ++lastQueued_;
  unfinished_.insert(request.number);
  holdEngineWhileInUse();
  return request.number;
}

void VoiceWorker::holdEngine(bool held) {
  std::lock_guard lock(mutex_);
  callerHolds_ = held;
  holdEngineWhileInUse();
}

void VoiceWorker::holdEngineWhileInUse() {
  const bool inUse = !stopping_ && (callerHolds_ || !unfinished_.empty());
  if (inUse == (heldEngine_ != nullptr)) return;
  if (inUse) {
    heldEngine_ = &activeEngine();
    heldEngine_->holdWorkers(true);
  } else {
    std::exchange(heldEngine_, nullptr)->holdWorkers(false);
  }
}

long VoiceWorker::enqueue(StreamRequest request) {
  std::unique_lock lock(mutex_);
  const long n = assignNumber(request);
  // Without its thread (tried again: the system may have one to give by now) the stream ends at
  // once as failed, on this thread, and is told as any failed stream is.
  if (!thread_.joinable() && !startThread()) {
    request.unplayable = true;
    playAsCurrent(request, lock);
    return n;
  }
  queue_.push_back(std::move(request));
  cv_.notify_all();
  return n;
}

long VoiceWorker::speakAndWait(StreamRequest request) {
  std::unique_lock lock(mutex_);
  const long n = assignNumber(request);
  if (busy_ || !queue_.empty() || stopping_) {
    queue_.push_back(std::move(request));
    cv_.notify_all();
  } else {
    playAsCurrent(request, lock);
  }
  // A device may still be playing the stream's end.
  cv_.wait(lock, [&] { return !unfinished_.contains(n); });
  return n;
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
  std::unique_lock lock(mutex_);
  if (pauseCount_ == 0) return;
  if (pauseCount_ > 1) {
    --pauseCount_;
    return;
  }
  // Sound made for the place a skip left must not be heard: the playing thread drops it first.
  cv_.wait(lock, [&] { return skipTarget_ < 0 || !busy_ || aborting_ || stopping_; });
  pauseCount_ = 0;
  for (auto& w : outputs_)
    if (auto o = w.lock()) o->setPaused(false);
  cv_.notify_all();
}

bool VoiceWorker::streamFailed(long number) const {
  std::lock_guard lock(mutex_);
  return failedStreams_.contains(number);
}

SpVoiceStatus VoiceWorker::status() const {
  std::lock_guard lock(mutex_);
  SpVoiceStatus s;
  s.RunningState = unfinished_.empty() ? SRSEDone : SRSEIsSpeaking;
  s.CurrentStreamNumber = current_;
  s.LastStreamNumberQueued = lastQueued_;
  s.InputWordPosition = wordPosition_;
  s.InputWordLength = wordLength_;
  s.LastFailedStream = lastFailedStream_;
  s.LastResult = lastResult_;
  s.LastFailedVoice = lastFailedVoice_;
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
  holdEngineWhileInUse();
  cv_.notify_all();
}

bool VoiceWorker::wanted(long interest) const {
  return (interests.load() & interest) && owner_->isHeard(interest);
}

void VoiceWorker::post(VoiceEvent event) {
  bool first;
  {
    std::lock_guard lock(eventsMutex_);
    // A mark the mixer took before a purge may be reached after the stream's end was posted.
    if (event.stream <= lastEnded_) return;
    if (event.interest == SVEEndInputStream) lastEnded_ = event.stream;
    if (!wanted(event.interest)) return;
    first = pendingEvents_.empty();
    pendingEvents_.push(event);
  }
  // The owner's queue drops this call if the owner goes first, and the worker goes with the owner.
  if (first)
    QMetaObject::invokeMethod(
        owner_, [this] { deliverEvents(); }, Qt::QueuedConnection);
}

void VoiceWorker::deliverEvents() {
  VoiceEventQueue events;
  {
    std::lock_guard lock(eventsMutex_);
    events = std::exchange(pendingEvents_, {});
  }
  // A slot may delete the voice, and this worker with it.
  const QPointer<SpVoice> owner(owner_);
  VoiceEvent event;
  while (owner && events.pop(event)) emitVoiceEvent(owner, event);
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

void VoiceWorker::playAsCurrent(StreamRequest& request, std::unique_lock<std::mutex>& lock) {
  busy_ = true;
  current_ = request.number;
  sentenceCount_ = int(request.sentences.size());
  playingSentence_ = request.startSentence > 0 ? request.startSentence : -1;
  skipTarget_ = -1;
  lock.unlock();
  play(request);
  lock.lock();
  busy_ = false;
  cv_.notify_all();
}

void VoiceWorker::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    // A caller may be playing a stream itself (speakAndWait).
    cv_.wait(lock, [&] { return !busy_ && (stopping_ || !queue_.empty()); });
    if (queue_.empty()) break;
    StreamRequest request = std::move(queue_.front());
    queue_.pop_front();
    playAsCurrent(request, lock);
    // The request may hold the last reference to an output the voice has since replaced; letting
    // go of it drops that output's marks, which call back into this worker.
    lock.unlock();
    request = {};
    lock.lock();
  }
}

bool VoiceWorker::waitWhilePaused() {
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return pauseCount_ == 0 || skipTarget_ >= 0 || aborting_ || stopping_; });
  return !aborting_ && skipTarget_ < 0;
}

bool VoiceWorker::pausedStream(const StreamRequest& request) const {
  if (request.output->isDevice()) return false;  // a device pauses in its mixer
  std::lock_guard lock(mutex_);
  return pauseCount_ > 0;
}

bool VoiceWorker::writeOutput(StreamRequest& request, std::span<const uint8_t> bytes) {
  if (!request.output->isDevice() && !waitWhilePaused()) return false;
  return put(request, bytes);
}

bool VoiceWorker::writeEngineAudio(StreamRequest& request, std::span<const int16_t> samples) {
  if (!request.output->isDevice() && !waitWhilePaused()) return false;
  return putEngineAudio(request, samples);
}

VoiceWorker::Written VoiceWorker::writeUnlessPaused(StreamRequest& request,
                                                    std::span<const int16_t> samples) {
  if (aborting() || skipPending()) return Written::Stopped;
  if (pausedStream(request)) return Written::Paused;
  if (unpausedWriteHook()) unpausedWriteHook()(owner_);
  return putEngineAudio(request, samples) ? Written::Yes : Written::Stopped;
}

bool VoiceWorker::putEngineAudio(StreamRequest& request, std::span<const int16_t> samples) {
  // The converter takes no samples as its cue to flush what it holds.
  if (samples.empty()) return !aborting() && !skipPending();
  if (converter_->passThrough()) return put(request, asBytes(samples));
  return put(request, converter_->convert(asBytes(samples)));
}

bool VoiceWorker::put(StreamRequest& request, std::span<const uint8_t> bytes) {
  if (aborting() || skipPending()) return false;
  if (bytes.empty()) return true;
  if (wanted(SVEAudioLevel))
    placeEvent(request, VoiceEvent(SVEAudioLevel, audioLevel(bytes, request.output->format())));
  if (!request.output->write(bytes)) {
    // The device's mixer could not be started: nothing of the stream can be heard.
    request.unplayable = true;
    fail(request, kEOutOfMemory, request.lastEngineVoice.value_or(QString()));
    return false;
  }
  streamBytes_ += int64_t(bytes.size());
  return true;
}

void VoiceWorker::placeEvent(StreamRequest& request, VoiceEvent event) {
  // Words and sentences move the voice's status even when nobody hears of them.
  const bool movesStatus = event.interest == SVEWordBoundary || event.interest == SVESentenceBoundary;
  if (!movesStatus && !wanted(event.interest)) return;
  event.stream = request.number;
  event.position = streamBytes_;
  // A stream takes its marks as they come; only a device's mixer calls them later.
  if (!request.output->isDevice()) return eventReached(std::move(event));
  placeMark(*request.output, [this, event = std::move(event)](bool reached) mutable {
    if (reached) eventReached(std::move(event));
  });
}

void VoiceWorker::eventReached(VoiceEvent event) {
  if (event.interest == SVEWordBoundary) {
    std::lock_guard lock(mutex_);
    wordPosition_ = event.a;
    wordLength_ = event.b;
  } else if (event.interest == SVESentenceBoundary) {
    std::lock_guard lock(mutex_);
    playingSentence_ = int(event.c);
  }
  post(std::move(event));
}

void VoiceWorker::playSound(StreamRequest& request) {
  auto from = request.sound->waveFormat();
  if (!from) return;
  converter_ = std::make_unique<audio::SampleConverter>(*from, request.output->format());
  std::vector<uint8_t> buffer(size_t(from->blockAlign()) * 2048);
  while (long n = request.sound->Read(buffer)) {
    if (!writeOutput(request, converter_->convert(std::span(buffer).first(size_t(n))))) break;
  }
}

void VoiceWorker::playSilence(StreamRequest& request, const Segment& seg) {
  Engine& engine = activeEngine();
  long ms = 0;
  for (const Break& b : seg.breaks) ms += b.ms;
  Sink sink(*this, request, seg);
  for (size_t i = 0; i < seg.marks.size(); ++i) sink.bookmark(int(i), 0);
  sink.finish();
  std::vector<int16_t> zeros(size_t(int64_t(ms) * engine.sampleRate() / 1000));
  for (size_t at = 0; at < zeros.size(); at += 1024)
    if (!writeEngineAudio(request, std::span(zeros).subspan(at, std::min<size_t>(1024, zeros.size() - at))))
      break;
}

void VoiceWorker::playSegment(StreamRequest& request, size_t index, int from, QString& voiceName) {
  const Segment& whole = request.segments[index];
  const std::vector<Piece> pieces = piecesOf(request, index, from);
  Segment part = segmentPart(whole, pieces.front().from, pieces.front().to);
  for (size_t k = 0; k < pieces.size(); ++k) {
    std::optional<Segment> following;
    if (k + 1 < pieces.size()) following = segmentPart(whole, pieces[k + 1].from, pieces[k + 1].to);
    SynthesisRequest r = synthesisRequest(request, part, index, pieces[k]);
    // The engine may go on with what comes next: the segment's next piece, else the stream's next
    // spoken piece, else what the caller expects next. It sends it ahead only to the worker that
    // would speak it.
    if (following)
      r.next = std::make_shared<const SynthesisRequest>(
          synthesisRequest(request, *following, index, pieces[k + 1]));
    else
      r.next = guessAfter(request, index);
    r.continuesText = request.lastEngineVoice == request.segmentVoices[index].name;
    playPiece(request, part, index, r, voiceName);
    if (!following || request.failed || aborting() || skipPending()) return;
    part = std::move(*following);
  }
}

void VoiceWorker::playPiece(StreamRequest& request, const Segment& part, size_t index,
                            const SynthesisRequest& r, QString& voiceName) {
  // A paused file stream waits here, between two engine calls, holding nothing the engine needs.
  if (!request.output->isDevice() && !waitWhilePaused()) return;
  if (onlySilences(part, request.punctuation)) return playSilence(request, part);
  const EngineVoice& voice = request.segmentVoices[index];
  if (voice.name != voiceName) {
    voiceName = voice.name;
    placeEvent(request, VoiceEvent(SVEVoiceChange, part.sourcePositions.front(), 0, 0,
                                   request.segmentTokens[index].Id()));
  }
  Sink sink(*this, request, part);
  request.lastEngineVoice = voice.name;
  const SynthesisResult result = activeEngine().synthesize(r, sink);
  if (aborting() || skipPending()) return;
  sink.finish();
  if (!sink.release()) return;
  if (result != SynthesisResult::Spoken && !request.unplayable)
    fail(request, failureResult(result), voice.name);
}

bool VoiceWorker::lastWords(const StreamRequest& request, size_t index) {
  return std::all_of(request.segments.begin() + long(index) + 1, request.segments.end(),
                     [](const Segment& s) { return s.text.isEmpty(); });
}

SynthesisRequest VoiceWorker::synthesisRequest(const StreamRequest& request, const Segment& part,
                                               size_t index, const Piece& piece) const {
  SynthesisRequest r;
  r.voice = request.segmentVoices[index];
  r.text = part.text;
  r.rate = std::clamp(request.rate.value_or(rate.load()) + part.state.rate, -10L, 10L);
  r.volume = std::clamp(request.volume.value_or(volume.load()) * part.state.volume / 100, 0L, 100L);
  r.pitch = part.state.pitch;
  r.spell = part.spell;
  r.emphasis = part.emphasis;
  r.punctuation = request.punctuation;
  r.breaks = part.breaks;
  r.marks = part.marks;
  // A piece cut inside a sentence runs on into the next one without a pause; a segment's end
  // pauses only when no text follows in the stream.
  const bool segmentEnd = piece.to == int(request.segments[index].text.size());
  r.endOfText = segmentEnd ? lastWords(request, index) : piece.sentenceEnd;
  return r;
}

std::shared_ptr<const SynthesisRequest> VoiceWorker::firstSynthesis(const StreamRequest& request,
                                                                    size_t from) const {
  for (size_t i = from; i < request.segments.size(); ++i) {
    const Segment& seg = request.segments[i];
    if (onlySilences(seg, request.punctuation)) continue;
    const Piece first = piecesOf(request, i, 0).front();
    return std::make_shared<const SynthesisRequest>(
        synthesisRequest(request, segmentPart(seg, first.from, first.to), i, first));
  }
  return nullptr;
}

std::shared_ptr<const SynthesisRequest> VoiceWorker::guessAfter(const StreamRequest& request,
                                                                size_t index) const {
  std::shared_ptr<const SynthesisRequest> next = firstSynthesis(request, index + 1);
  return next ? next : request.next;
}

bool VoiceWorker::voicesAvailable(StreamRequest& request) {
  const Engine& engine = activeEngine();
  for (size_t i = 0; i < request.segments.size(); ++i) {
    if (request.segments[i].text.isEmpty() || engine.hasVoice(request.segmentVoices[i])) continue;
    fail(request, SPERR_UNSUPPORTED_LANG, request.segmentVoices[i].name);
    return false;
  }
  return true;
}

void VoiceWorker::fail(StreamRequest& request, long result, const QString& voiceName) {
  request.failed = true;
  std::lock_guard lock(mutex_);
  lastFailedStream_ = request.number;
  failedStreams_.insert(request.number);
  // Only recent streams are asked about; an old failure keeps no memory for good.
  if (failedStreams_.size() > kFailedStreamsKept) failedStreams_.erase(failedStreams_.begin());
  lastResult_ = result;
  lastFailedVoice_ = voiceName;
}

bool VoiceWorker::skipPending() const {
  std::lock_guard lock(mutex_);
  return skipTarget_ >= 0;
}

void VoiceWorker::waitUntilPlayed(VoiceOutput& output) {
  auto played = std::make_shared<bool>(false);
  placeMark(output, [this, played](bool) {
    std::lock_guard lock(mutex_);
    *played = true;
    cv_.notify_all();
  });
  std::unique_lock lock(mutex_);
  cv_.wait(lock, [&] { return *played || skipTarget_ >= 0 || aborting_ || stopping_; });
}

void VoiceWorker::playText(StreamRequest& request) {
  Engine& engine = activeEngine();
  const audio::WaveFormat engineFormat{engine.sampleRate(), 16, 1};
  converter_ = std::make_unique<audio::SampleConverter>(engineFormat, request.output->format());
  // Where to begin: the first segment, or the sentence a skip before the start asked for.
  auto startAt = [&](int sentence, size_t& segment, int& offset, QString& voiceName) {
    segment = 0;
    offset = 0;
    nextSentence_ = size_t(std::max(sentence, 0));
    wordsToldUpTo_ = 0;
    if (sentence > 0) {
      segment = request.sentences[size_t(sentence)].segment;
      offset = request.sentences[size_t(sentence)].offset;
    }
    // Within a segment its own voice speaks on; at a segment's start the one before it spoke last.
    voiceName = offset > 0    ? request.segmentVoices[segment].name
                : segment > 0 ? request.segmentVoices[segment - 1].name
                              : request.baseVoice.name;
  };
  size_t segment;
  int offset;
  QString voiceName;
  startAt(request.startSentence, segment, offset, voiceName);
  if (!voicesAvailable(request)) segment = request.segments.size();
  while (true) {
    for (; segment < request.segments.size() && !request.failed && !aborting() && !skipPending();
         ++segment, offset = 0) {
      playSegment(request, segment, offset, voiceName);
    }
    // A device plays behind the synthesis: the stream stays open to skipping until it is heard.
    if (!aborting() && !skipPending() && request.output->isDevice()) waitUntilPlayed(*request.output);
    if (!skipPending() || aborting()) break;
    // What was made of the stream but not yet played goes, and its events with it, before the
    // skip counts as done (resume waits for that).
    request.output->clear();
    // A skip made before anything was heard also dropped the stream's start, which is still due.
    if (auto dropped = StartMark::Dropped; start_->compare_exchange_strong(dropped, StartMark::Waiting))
      placeStartMark(request);
    int target;
    {
      std::lock_guard lock(mutex_);
      target = skipTarget_;
      skipTarget_ = -1;
      cv_.notify_all();
    }
    converter_ = std::make_unique<audio::SampleConverter>(engineFormat, request.output->format());
    startAt(target, segment, offset, voiceName);
    // startAt treats sentence 0 as the stream's start; a skip back to it restarts there too.
    std::lock_guard lock(mutex_);
    playingSentence_ = target;
  }
  std::lock_guard lock(mutex_);
  sentenceCount_ = 0;
}

long VoiceWorker::skipSentences(long count) {
  std::lock_guard lock(mutex_);
  auto move = [count](int current, int sentences) {
    return int(std::clamp<long>(current + count, 0, sentences - 1));
  };
  if (busy_ && sentenceCount_ > 0) {
    const int current = std::max(playingSentence_, 0);
    skipTarget_ = playingSentence_ = move(current, sentenceCount_);
    cv_.notify_all();
    return skipTarget_ - current;
  }
  // A stream queued but not yet started starts from the sentence asked for.
  if (busy_ || queue_.empty() || queue_.front().sentences.empty()) return 0;
  StreamRequest& next = queue_.front();
  const int current = next.startSentence;
  next.startSentence = move(current, int(next.sentences.size()));
  return next.startSentence - current;
}

void VoiceWorker::placeStartMark(StreamRequest& request) {
  const long number = request.number;
  placeMark(*request.output, [this, number, start = start_](bool reached) {
    *start = reached ? StartMark::Heard : StartMark::Dropped;
    if (!reached) return;
    VoiceEvent started(SVEStartInputStream);
    started.stream = number;
    post(std::move(started));
  });
}

void VoiceWorker::play(StreamRequest& request) {
  VoiceOutput& output = *request.output;
  streamBytes_ = 0;
  const long number = request.number;
  auto start = std::make_shared<std::atomic<StartMark>>(StartMark::Waiting);
  start_ = start;
  placeStartMark(request);

  if (request.unplayable)
    fail(request, kEOutOfMemory, QString());
  else if (request.sound)
    playSound(request);
  else
    playText(request);
  if (converter_ && !aborting()) writeOutput(request, converter_->flush());
  converter_.reset();

  const int64_t end = streamBytes_;
  placeMark(output, [this, number, start, end](bool reached) {
    // Finished first: whoever handles the end event must already see the voice done.
    finish(number);
    if (reached || *start == StartMark::Heard) {
      VoiceEvent ended(SVEEndInputStream);
      ended.stream = number;
      ended.position = end;
      post(std::move(ended));
    }
  });
  // A stream is done when its device has played it: the voice may replace that output as soon as
  // the stream is let go of, which would cut its sound and its end short.
  if (output.isDevice() && !aborting()) waitUntilPlayed(output);
}

}  // namespace sapi

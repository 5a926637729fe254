// The thread of one voice: it takes the voice's queued streams in order, has the engine synthesise
// their segments, writes the sound to the stream's output and places the voice's events so that
// they fire when the sound is played (or written). A stream whose caller waits for it anyway is
// played on the caller's thread when nothing is queued before it.
#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "audio/sample_converter.h"
#include "engine_backend.h"
#include "sapi/voice.h"
#include "speech_markup.h"
#include "stream_plan.h"
#include "voice_events.h"
#include "voice_output.h"

namespace sapi {

// One Speak or SpeakStream call, ready to be played.
struct StreamRequest {
  long number = 0;
  std::shared_ptr<VoiceOutput> output;
  EngineVoice baseVoice;
  std::vector<Segment> segments;             // for Speak
  std::vector<EngineVoice> segmentVoices;    // per segment: the voice it is spoken with
  std::vector<SpObjectToken> segmentTokens;  // per segment: that voice's token
  std::vector<Sentence> sentences;
  int startSentence = 0;                // moved by skips made before the stream started
  bool punctuation = false;             // speak punctuation marks' names
  std::optional<long> rate, volume;     // fixed when queued (SpVoice::setSettingsFixedAtSpeak)
  std::shared_ptr<SpBaseStream> sound;  // for SpeakStream
  bool failed = false;                  // the engine could not speak it (the playing thread)
  bool unplayable = false;  // no thread or device could be had for it: it fails without being spoken
  std::optional<QString> lastEngineVoice;  // the voice of its last engine call (the playing thread)
  // What the caller expects to speak after this stream: the engine may start on it early.
  std::shared_ptr<const SynthesisRequest> next;
};

class VoiceWorker {
 public:
  explicit VoiceWorker(SpVoice* owner);
  ~VoiceWorker();

  // Called on the UI thread. Gives the request its stream number and returns it.
  long enqueue(StreamRequest request);
  // As enqueue, then waits until the stream is done. With nothing queued or playing, the stream is
  // played on the calling thread: the hand-over to the voice's thread and back cost more than a
  // short line's synthesis.
  long speakAndWait(StreamRequest request);
  void purge();
  void pause();
  void resume();
  SpVoiceStatus status() const;
  bool waitForStream(long number, long msTimeout);
  bool streamFailed(long number) const;
  bool waitUntilIdle(long msTimeout);
  // Moves the stream being played by whole sentences; answers the count moved (see SpVoice::Skip).
  long skipSentences(long count);
  // What the engine is asked for the stream's first spoken piece from segment `from` on, as it would
  // be asked now; nothing when no such piece goes to the engine.
  std::shared_ptr<const SynthesisRequest> firstSynthesis(const StreamRequest& request, size_t from = 0) const;
  // The caller holds the engine's workers (SpVoice::holdEngine); an unfinished stream holds them too.
  void holdEngine(bool held);
  void giveUpWhen(const std::atomic<bool>* flag) { giveUpFlag_ = flag; }
  // Keeps the pause state of every device output the voice has used.
  void track(const std::shared_ptr<VoiceOutput>& output);

  // Read by the voice's threads for every segment.
  std::atomic<long> volume{100};
  std::atomic<long> rate{0};
  std::atomic<long> interests{SVEDefaultInterests};
  std::atomic<bool> punctuation{false};
  bool fixSettingsAtSpeak = false;  // UI thread

  // The voice's settings, used on the UI thread only.
  SpObjectToken voiceToken;
  // voiceToken's engine voice, read from the token when the voice is chosen rather than from the
  // registry at every Speak.
  EngineVoice voiceEngine;
  SpObjectToken outputToken;
  std::shared_ptr<SpBaseStream> outputStream;
  std::shared_ptr<VoiceOutput> output;
  bool allowFormatChanges = true;
  long priority = SVPNormal;
  MarkupState persisted;
  std::vector<ExpectedSpeak> expected;  // SpVoice::expectSpeaks

 private:
  class Sink;
  friend class Sink;

  void run();
  // False when the system gives no thread (mutex_ held, or in the constructor).
  bool startThread();
  long assignNumber(StreamRequest& request);  // mutex_ held
  // Holds the engine's workers while the caller does or a stream is unfinished, and lets go of
  // them when neither is so (mutex_ held).
  void holdEngineWhileInUse();
  // Plays the request on this thread as the voice's current stream; `lock` holds mutex_ before
  // and after, not meanwhile.
  void playAsCurrent(StreamRequest& request, std::unique_lock<std::mutex>& lock);
  void play(StreamRequest& request);
  // The mark that tells the owner the stream was first heard.
  void placeStartMark(StreamRequest& request);
  void playSound(StreamRequest& request);
  void playText(StreamRequest& request);
  // Plays the request's segment `index` from text index `from` on, one engine call per piece of it.
  void playSegment(StreamRequest& request, size_t index, int from, QString& voiceName);
  // One engine call: `part` of segment `index`, asked for as `r`.
  void playPiece(StreamRequest& request, const Segment& part, size_t index, const SynthesisRequest& r,
                 QString& voiceName);
  // No text follows segment `index` in the stream.
  static bool lastWords(const StreamRequest& request, size_t index);
  // What the engine is asked for a piece of the request's segment `index`, `part` its share.
  SynthesisRequest synthesisRequest(const StreamRequest& request, const Segment& part, size_t index,
                                    const Piece& piece) const;
  // What the engine will be handed after the segment `index`: the stream's next spoken piece, else
  // what the caller expects next.
  std::shared_ptr<const SynthesisRequest> guessAfter(const StreamRequest& request, size_t index) const;
  void playSilence(StreamRequest& request, const Segment& segment);
  // Checks that the engine can set every voice of the stream before any of it is spoken.
  bool voicesAvailable(StreamRequest& request);
  // The stream is not spoken (further): Status() tells why and with which voice.
  void fail(StreamRequest& request, long result, const QString& voiceName);
  // Waits until a device has played everything written, or a skip, purge or shutdown comes.
  void waitUntilPlayed(VoiceOutput& output);
  bool skipPending() const;
  // Places an event (its kind and values) at the current place of the stream: when the sound gets
  // there (at once for a stream, on the mixing thread for a device), the voice's status follows it
  // and it is posted.
  void placeEvent(StreamRequest& request, VoiceEvent event);
  // The sound got to the event: the status follows it, then it is posted.
  void eventReached(VoiceEvent event);
  // Writes engine samples (the engine's rate, 16-bit mono) to the request's output, or bytes in
  // its format, once the voice is not paused. False when the stream is being purged or skipped.
  bool writeEngineAudio(StreamRequest& request, std::span<const int16_t> samples);
  bool writeOutput(StreamRequest& request, std::span<const uint8_t> bytes);
  enum class Written { Yes, Paused, Stopped };
  // Inside an engine call, which must never wait for a Resume (the engine's worker is the stream's
  // meanwhile): writes the samples unless the stream is paused. The look at the pause and the write
  // are one step: a pause that comes after the look holds back what follows these samples.
  Written writeUnlessPaused(StreamRequest& request, std::span<const int16_t> samples);
  // Writes at once, paused or not: false when the stream is being purged or skipped.
  bool putEngineAudio(StreamRequest& request, std::span<const int16_t> samples);
  bool put(StreamRequest& request, std::span<const uint8_t> bytes);
  bool waitWhilePaused();
  // The stream is written to a file or memory and the voice is paused (any thread).
  bool pausedStream(const StreamRequest& request) const;
  // A purge or the caller's flag (giveUpWhen) ends the stream.
  bool aborting() const {
    const std::atomic<bool>* flag = giveUpFlag_.load();
    return aborting_.load() || (flag && flag->load());
  }
  // Every mark goes through here, so the destructor can wait for the ones still in flight.
  void placeMark(VoiceOutput& output, std::function<void(bool reached)> action);
  void finish(long number);
  // The owner wants this kind of event and listens to it. An event nobody hears is not made at all:
  // a book's phonemes and visemes alone are hundreds of thousands of them.
  bool wanted(long interest) const;
  // Queues the event for the owner's thread, when the owner still wants that kind of event.
  // Events travel in batches: one wake-up of the UI thread carries all that came meanwhile.
  // Nothing of a stream is posted after its end.
  void post(VoiceEvent event);
  void deliverEvents();

  SpVoice* owner_;
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<StreamRequest> queue_;
  std::set<long> unfinished_;
  std::vector<std::weak_ptr<VoiceOutput>> outputs_;
  long lastQueued_ = 0;
  long current_ = 0;
  long wordPosition_ = 0, wordLength_ = 0;
  int pauseCount_ = 0;
  int sentenceCount_ = 0;     // of the text stream being played; 0 when none
  int playingSentence_ = -1;  // the last sentence whose start was heard
  int skipTarget_ = -1;       // the sentence a skip asked for; -1 when none
  size_t nextSentence_ = 0;   // the first sentence not yet placed (the playing thread)
  long wordsToldUpTo_ = 0;  // where the last word event placed ends in the caller's text (the playing thread)
  int marksOut_ = 0;
  long lastFailedStream_ = 0;
  static constexpr size_t kFailedStreamsKept = 1024;
  std::set<long> failedStreams_;  // the latest streams that could not be spoken
  long lastResult_ = kSOk;
  QString lastFailedVoice_;
  bool busy_ = false;  // a stream is being played, on the voice's thread or a caller's
  bool callerHolds_ = false;
  Engine* heldEngine_ = nullptr;  // the engine whose workers this voice holds
  bool stopping_ = false;
  std::atomic<bool> aborting_{false};
  std::atomic<const std::atomic<bool>*> giveUpFlag_{nullptr};

  // State of the stream being played (the thread playing it only).
  std::unique_ptr<audio::SampleConverter> converter_;
  int64_t streamBytes_ = 0;
  // Where the stream's start mark is: a skip's clear may drop it before it is heard.
  enum class StartMark { Waiting, Heard, Dropped };
  std::shared_ptr<std::atomic<StartMark>> start_;

  std::mutex eventsMutex_;
  VoiceEventQueue pendingEvents_;
  long lastEnded_ = 0;  // the last stream whose end was posted (eventsMutex_)

  std::thread thread_;
};

}  // namespace sapi

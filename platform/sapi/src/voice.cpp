/*
 * Provides the voice object, which keeps its settings on a VoiceWorker and hands speech to it.
 * Speak parses markup into a StreamRequest, links in the first synthesis of an expected following
 * call, and then either queues the request or waits for it. The setters for voice and output build
 * a VoiceOutput. A device stream becomes a DeviceOutput, and any other stream becomes a
 * StreamOutput in the stream's own format. A process-wide count of live voices lets the last one
 * to be destroyed end the engine workers.
 */
#include "sapi/voice.h"

#include <QMetaMethod>
#include <algorithm>
#include <atomic>
#include <map>

#include "audio/devices.h"
#include "voice_tokens.h"
#include "voice_worker.h"

namespace sapi {
namespace {

// The voices alive in this process, on any thread.
std::atomic<int> liveVoices{0};

std::shared_ptr<VoiceOutput> makeOutput(const std::shared_ptr<SpBaseStream>& stream) {
  // A device stream's format comes from its format type through audio::pcmFormat; any other stream
  // supplies its own wave format.
  if (auto* device = dynamic_cast<SpMMAudioOut*>(stream.get())) {
    auto format = audio::pcmFormat(int(device->Format.Type));
    // An unknown format gives nullptr, and every caller then rejects the output.
    if (!format) return nullptr;
    return std::make_shared<DeviceOutput>(device->deviceId(), *format);
  }
  auto format = stream->waveFormat();
  if (!format) return nullptr;
  return std::make_shared<StreamOutput>(stream, *format);
}

// A Speak call's text as the voice's thread plays it; `persisted` is the state of the tags before
// it, and after it when the call keeps its tags.
StreamRequest textRequest(const VoiceWorker& worker, const QString& text, long flags,
                          MarkupState& persisted) {
  // Both flags set means plain text: SVSFIsNotXML wins.
  const bool isXml = (flags & SVSFIsXML) && !(flags & SVSFIsNotXML);
  ParsedText parsed = parseSpeechMarkup(text, isXml, persisted);
  // Without SVSFPersistXML the call's tags end with it, and `persisted` is left as it was.
  if (flags & SVSFPersistXML) persisted = parsed.endState;

  StreamRequest request;
  request.output = worker.output;
  request.baseVoice = worker.voiceEngine;
  for (const Segment& seg : parsed.segments) {
    // A segment with a required-voice tag uses the token found for it. If the search gives a null
    // token, the segment falls back to the worker's voice.
    SpObjectToken named =
        seg.state.voiceRequired.isEmpty() ? SpObjectToken() : voiceTokenRequired(seg.state.voiceRequired);
    // segmentVoices and segmentTokens hold one entry per segment, in segment order.
    request.segmentVoices.push_back(named.isNull() ? request.baseVoice : engineVoiceOf(named));
    request.segmentTokens.push_back(named.isNull() ? worker.voiceToken : named);
  }
  request.sentences = planSentences(parsed.segments);
  request.punctuation = worker.punctuation;
  // Otherwise the request keeps its default rate and volume.
  if (worker.fixSettingsAtSpeak) {
    request.rate = worker.rate.load();
    request.volume = worker.volume.load();
  }
  request.segments = std::move(parsed.segments);
  return request;
}

}  // namespace

// The voice's own table: its threads read it up to the voice's end, also while the process's static
// objects are destroyed.
std::map<long, QMetaMethod> SpVoice::signalsOfInterests() {
  return {
      {SVEStartInputStream, QMetaMethod::fromSignal(&SpVoice::StartStream)},
      {SVEEndInputStream, QMetaMethod::fromSignal(&SpVoice::EndStream)},
      {SVEVoiceChange, QMetaMethod::fromSignal(&SpVoice::VoiceChange)},
      {SVEBookmark, QMetaMethod::fromSignal(&SpVoice::Bookmark)},
      {SVEWordBoundary, QMetaMethod::fromSignal(&SpVoice::Word)},
      {SVEPhoneme, QMetaMethod::fromSignal(&SpVoice::Phoneme)},
      {SVESentenceBoundary, QMetaMethod::fromSignal(&SpVoice::Sentence)},
      {SVEViseme, QMetaMethod::fromSignal(&SpVoice::Viseme)},
      {SVEAudioLevel, QMetaMethod::fromSignal(&SpVoice::AudioLevel)},
  };
}

bool SpVoice::isHeard(long interest) const {
  const auto it = signalOf_.find(interest);
  // A kind missing from the table is never heard, and neither is a signal with no connection.
  return it != signalOf_.end() && isSignalConnected(it->second);
}

SpVoice::SpVoice(QObject* parent)
    : QObject(parent), signalOf_(signalsOfInterests()), worker_(std::make_unique<VoiceWorker>(this)) {
  // Counted before any other setup, so the destructor's decrement always has a matching increment.
  ++liveVoices;
  auto voices = engineVoiceTokens();
  // With no engine voices, the token and engine keep their default values.
  if (!voices.empty()) {
    worker_->voiceToken = voices.front();
    worker_->voiceEngine = engineVoiceOf(worker_->voiceToken);
  }
  auto outputs = audioOutputTokens();
  // The voice is chosen first because with no earlier stream setAudioOutput takes the format from
  // the voice's token.
  if (!outputs.empty()) setAudioOutput(outputs.front());
}

SpVoice::~SpVoice() {
  // The worker is destroyed before the count drops, so the last voice's worker is gone before
  // endEngineWorkers runs.
  worker_.reset();
  // The last voice: nothing is spoken until the next one, and a host may unload the library now.
  if (--liveVoices == 0) endEngineWorkers();
}

long SpVoice::Speak(const QString& text, long flags) {
  // The expectation is taken and cleared by every Speak, so it applies to one call only.
  const std::vector<ExpectedSpeak> expected = std::exchange(worker_->expected, {});
  if (flags & SVSFPurgeBeforeSpeak) {
    worker_->purge();
    if (text.isEmpty()) return 0;  // a purge alone: no stream, no events
  }
  // With no output nothing is parsed, so the persisted tag state stays as it was.
  if (!worker_->output) return 0;
  StreamRequest request = textRequest(*worker_, text, flags, worker_->persisted);
  // The call after this one starts where this one leaves the tags.
  MarkupState persisted = worker_->persisted;
  // Expected calls are parsed with a local copy of the state, so they chain each other's tags
  // without changing the worker's. Only the first that gives a synthesis is linked.
  for (auto call = expected.begin(); call != expected.end() && !request.next; ++call)
    request.next = worker_->firstSynthesis(textRequest(*worker_, call->text, call->flags, persisted));
  if (flags & SVSFlagsAsync) return worker_->enqueue(std::move(request));
  return worker_->speakAndWait(std::move(request));
}

void SpVoice::expectSpeak(const QString& text, long flags) {
  expectSpeaks({{text, flags}});
}

void SpVoice::expectSpeaks(std::vector<ExpectedSpeak> calls) {
  // Replaces any earlier expectation instead of adding to it.
  worker_->expected = std::move(calls);
}

void SpVoice::holdEngine(bool held) {
  worker_->holdEngine(held);
}

void SpVoice::giveUpWhen(const std::atomic<bool>* flag) {
  worker_->giveUpWhen(flag);
}

long SpVoice::SpeakStream(std::shared_ptr<SpBaseStream> stream, long flags) {
  if (flags & SVSFPurgeBeforeSpeak) worker_->purge();
  // The purge still happens when the stream is then rejected with 0.
  if (!stream || !worker_->output || !stream->waveFormat()) return 0;
  StreamRequest request;
  request.output = worker_->output;
  request.sound = std::move(stream);
  if (flags & SVSFlagsAsync) return worker_->enqueue(std::move(request));
  return worker_->speakAndWait(std::move(request));
}

void SpVoice::Pause() {
  worker_->pause();
}
void SpVoice::Resume() {
  worker_->resume();
}
long SpVoice::Skip(const QString& type, long numItems) {
  // Only "Sentence" (in any letter case) is handled; any other type skips nothing and returns 0.
  if (type.compare("Sentence", Qt::CaseInsensitive) != 0) return 0;
  return worker_->skipSentences(numItems);
}

void SpVoice::setSettingsFixedAtSpeak(bool fixed) {
  worker_->fixSettingsAtSpeak = fixed;
}

bool SpVoice::SpeakPunctuation() const {
  return worker_->punctuation;
}
void SpVoice::setSpeakPunctuation(bool on) {
  worker_->punctuation = on;
}

SpVoiceStatus SpVoice::Status() const {
  return worker_->status();
}
bool SpVoice::WaitUntilDone(long msTimeout) {
  return worker_->waitUntilIdle(msTimeout);
}
bool SpVoice::StreamDone(long streamNumber) const {
  // Stream numbers of 0 or below are never done; the timeout of 0 makes this a check, not a wait.
  return streamNumber > 0 && worker_->waitForStream(streamNumber, 0);
}
bool SpVoice::StreamFailed(long streamNumber) const {
  return worker_->streamFailed(streamNumber);
}

std::vector<SpObjectToken> SpVoice::GetVoices(const QString& required, const QString& optional) const {
  return engineVoiceTokens(required, optional);
}

std::vector<SpObjectToken> SpVoice::GetAudioOutputs(const QString& required, const QString& optional) const {
  // Without conditions the tokens come back in device order; with conditions they are refreshed
  // first, then scored.
  if (required.isEmpty() && optional.isEmpty()) return audioOutputTokens();
  audioOutputTokens();
  return enumerateTokens(kCategoryAudioOutput, required, optional);
}

bool SpVoice::CanSpeakWith(const SpObjectToken& token) const {
  return !token.isNull() && activeEngine().hasVoice(engineVoiceOf(token));
}

SpObjectToken SpVoice::Voice() const {
  return worker_->voiceToken;
}

bool SpVoice::setVoice(const SpObjectToken& token) {
  auto voices = engineVoiceTokens();
  // The token must be one of the engine's current voice tokens.
  if (std::find(voices.begin(), voices.end(), token) == voices.end()) return false;
  worker_->voiceToken = token;
  worker_->voiceEngine = engineVoiceOf(token);
  auto device = std::dynamic_pointer_cast<SpMMAudioOut>(worker_->outputStream);
  // With a device output and format changes allowed, the format switches to the new voice's
  // preferred one and the output is rebuilt.
  if (device && worker_->allowFormatChanges) {
    device->Format.Type = preferredFormatOf(token);
    setAudioOutputStream(device);
  }
  return true;
}

SpObjectToken SpVoice::AudioOutput() const {
  return worker_->outputToken;
}

bool SpVoice::setAudioOutput(const SpObjectToken& token) {
  auto outputs = audioOutputTokens();
  // A null token, or one that is not among the current device tokens, is rejected.
  if (token.isNull() || std::find(outputs.begin(), outputs.end(), token) == outputs.end()) return false;
  auto device = std::make_shared<SpMMAudioOut>(deviceIdOf(token).toStdString());
  // A new device keeps the format the voice had; a new voice starts with its preferred one.
  auto old = std::dynamic_pointer_cast<SpMMAudioOut>(worker_->outputStream);
  device->Format.Type = old ? old->Format.Type : preferredFormatOf(worker_->voiceToken);
  auto output = makeOutput(device);
  // If no output can be built, the worker keeps its previous token, stream and output.
  if (!output) return false;
  worker_->outputToken = token;
  worker_->outputStream = device;
  worker_->output = output;
  worker_->track(output);
  return true;
}

std::shared_ptr<SpBaseStream> SpVoice::AudioOutputStream() const {
  return worker_->outputStream;
}

bool SpVoice::setAudioOutputStream(std::shared_ptr<SpBaseStream> stream) {
  if (!stream) return false;
  auto device = std::dynamic_pointer_cast<SpMMAudioOut>(stream);
  // Only device streams have their format changed; other streams keep their own format.
  if (device && worker_->allowFormatChanges) device->Format.Type = preferredFormatOf(worker_->voiceToken);
  auto output = makeOutput(stream);
  if (!output) return false;
  // The output token is left as it was, even when the new stream is not a device.
  worker_->outputStream = std::move(stream);
  worker_->output = output;
  worker_->track(output);
  return true;
}

bool SpVoice::AllowAudioOutputFormatChangesOnNextSet() const {
  return worker_->allowFormatChanges;
}
void SpVoice::setAllowAudioOutputFormatChangesOnNextSet(bool allow) {
  worker_->allowFormatChanges = allow;
}

long SpVoice::Volume() const {
  return worker_->volume;
}
void SpVoice::setVolume(long volume) {
  // Example: 150 is stored as 100, and -5 as 0.
  worker_->volume = std::clamp(volume, 0L, 100L);
}
long SpVoice::Rate() const {
  return worker_->rate;
}
void SpVoice::setRate(long rate) {
  // Rate is held within -10 to 10.
  worker_->rate = std::clamp(rate, -10L, 10L);
}
long SpVoice::Priority() const {
  return worker_->priority;
}
void SpVoice::setPriority(long priority) {
  // Priority is stored as given, without clamping.
  worker_->priority = priority;
}
long SpVoice::EventInterests() const {
  return worker_->interests;
}
void SpVoice::setEventInterests(long interests) {
  worker_->interests = interests;
}

}  // namespace sapi

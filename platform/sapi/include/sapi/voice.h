// SpVoice: a text-to-speech voice.
//
// Summary:
// - Speak(text, flags) speaks a text; with SVSFlagsAsync it returns at once, else when the text has
//   been played (to a device) or written (to a stream). SVSFPurgeBeforeSpeak first drops what the
//   voice speaks or has queued, at once; with an empty text it does only that and answers 0. Each call is a
//   stream with a number (1, 2, ...), which Speak returns (0 when the call failed). SpeakStream plays a WAV
//   stream (SpFileStream) the same way.
// - Status().RunningState is SRSEIsSpeaking (2) from the moment an asynchronous Speak returns until
//   the voice has nothing left to play, and SRSEDone (1) whenever it is idle, a new voice included.
// - Pause() and Resume() are counted: two Pause calls need two Resume calls.
// - Volume (0..100), Rate (-10..10), Voice (a token of GetVoices; voices compare by token Id),
//   AudioOutput (a token of GetAudioOutputs), AudioOutputStream (the device output SpMMAudioOut, or
//   a SpFileStream / SpMemoryStream set by the caller; its Format.Type is live: set it and assign
//   the stream again to change the voice's format), AllowAudioOutputFormatChangesOnNextSet (while
//   true, assigning a device output stream or choosing a voice gives the device output the voice's
//   preferred format), Priority (kept; every voice plays through the one mixer, so an SVPOver voice
//   speaks over the main one), EventInterests (SVE* bits; SVEDefaultInterests for a new voice).
//   Volume and Rate apply from the next segment on, also to text already queued.
// - Tags with SVSFIsXML, in any letter case, unknown tags ignored: <PITCH ABSMIDDLE="n"> (-10..10),
//   <RATE ABSSPEED="n"> (-10..10), <VOLUME LEVEL="n"> (0..100), each empty ("/>") or as a container
//   up to its closing tag; <SILENCE MSEC="n"/>; <VOICE REQUIRED="Name=...;Gender=..."> (the first
//   voice with those attributes: Name, Gender, Age, Language...; container or empty);
//   <SPELL>...</SPELL>; <EMPH>...</EMPH>; <BOOKMARK MARK="x"/>. The rate spoken is Rate + tag rate and the
//   volume is Volume x level / 100. The tags' state lasts for the call, or for the following calls too with
//   SVSFPersistXML. Character references (&amp; &lt; &gt; &quot; &apos; &#n; &#xh;) are the characters.
// - A stream that names a voice the engine cannot set (the voice's own or a <VOICE> section's) is
//   not spoken at all: no sound and no word events, but its start and end events; so is the rest of
//   a stream whose engine fails. Status() tells the last such stream, why, and with which voice.
// - Events are Qt signals, emitted on the thread that owns the voice (the UI thread), through
//   queued calls from the voice's threads: Word (zero-based position and length of the word in the
//   text given to Speak, tags included), StartStream, EndStream (also after SpeakStream and after a
//   purge of a stream that had started), AudioLevel (0..100 from the samples), Sentence, Phoneme,
//   Viseme, Bookmark (<BOOKMARK MARK="x"/>, just before the next word) and VoiceChange (a <VOICE>
//   switch; see the signals). A sentence starts at the first word and after ".", "!" or "?" and a
//   blank; positions count characters (UTF-16 units) of the text given. To a device they
//   come as the sound is played; into a stream as soon as the sound is written. Only the events
//   whose interest bit is set are emitted.
// Synthesis runs on one engine thread shared by every voice (the engine is not re-entrant); each
// voice has a thread that hands its sound to the mixer or its stream. All members are called on
// the UI thread.
#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "sapi/constants.h"
#include "sapi/stream.h"
#include "sapi/token.h"

namespace sapi {

struct SpVoiceStatus {
  long RunningState = SRSEDone;
  long CurrentStreamNumber = 0;  // stream being spoken, or the last one
  long LastStreamNumberQueued = 0;
  long InputWordPosition = 0;  // last word reported, in the caller's text
  long InputWordLength = 0;
  // The last stream that could not be spoken (0: none yet), why (SPERR_UNSUPPORTED_LANG: a voice
  // the engine cannot set; kEFail: the engine failed; kEFileNotFound: its worker program is
  // missing), and the Name of the voice it was spoken with.
  long LastFailedStream = 0;
  long LastResult = kSOk;
  QString LastFailedVoice;
};

class VoiceWorker;

// A Speak call a caller expects to make (SpVoice::expectSpeaks).
struct ExpectedSpeak {
  QString text;
  long flags = SVSFDefault;
};

class SpVoice : public QObject {
  Q_OBJECT

 public:
  explicit SpVoice(QObject* parent = nullptr);
  ~SpVoice() override;

  long Speak(const QString& text, long flags = SVSFDefault);
  // The text (and flags) the caller expects to give the Speak call after the next one: the engine
  // may start on it while that call's sound is still being written. Only a guess, used by the next
  // Speak call alone; what the call after it is given is spoken as given.
  void expectSpeak(const QString& text, long flags = SVSFDefault);
  // As expectSpeak, for the calls the caller expects to make after the next one, in order: the
  // guess is the first text of them the engine will be handed. Calls that hand it nothing (tags or
  // silences alone) are passed over, their tags taking effect as they will.
  void expectSpeaks(std::vector<ExpectedSpeak> calls);
  // While held, the engine's processes stay as they are between Speak calls however long the caller
  // (or the whole process, stopped) waits: their sound depends on all they spoke before, so a series
  // of calls that must sound the same every time (a render) holds the voice from its first call to
  // its last. A queued or unfinished stream holds it anyway.
  void holdEngine(bool held);
  // While `*flag` is true, the voice's streams end as a purge ends them, at once whatever the engine's
  // process does: a caller blocked in a synchronous Speak is freed by whoever sets the flag (a signal
  // handler too). nullptr: no such flag. The flag must outlive its use.
  void giveUpWhen(const std::atomic<bool>* flag);
  // Plays the sound of a stream opened for reading, from its current position to its end.
  long SpeakStream(std::shared_ptr<SpBaseStream> stream, long flags = SVSFDefault);
  void Pause();
  void Resume();
  SpVoiceStatus Status() const;
  // Waits until the voice is idle; false after msTimeout milliseconds (-1: no limit).
  bool WaitUntilDone(long msTimeout);
  // Whether a stream of this voice has been spoken to its end or dropped; false while it is queued
  // or playing.
  bool StreamDone(long streamNumber) const;
  // Whether a stream of this voice could not be spoken, or not to its end (see Status()); known for
  // the latest 1,024 such streams.
  bool StreamFailed(long streamNumber) const;
  // Moves the stream being played by whole sentences ("Sentence" is the only type): forward to the
  // start of the n-th following sentence, backward to the start of the n-th earlier one, 0 to the
  // start of the current one, clipped at the stream's ends. Answers the count moved (negative
  // backward); the events of the text skipped never fire. 0 when no text stream is playing.
  long Skip(const QString& type, long numItems);
  // With this on, a Speak call keeps the Volume and Rate of the moment it was made, so several
  // users of one voice (the speech control's bridge) each get their own; off by default.
  void setSettingsFixedAtSpeak(bool fixed);
  // Whether the engine speaks the names of punctuation marks, for the Speak calls that follow.
  bool SpeakPunctuation() const;
  void setSpeakPunctuation(bool on);

  std::vector<SpObjectToken> GetVoices(const QString& requiredAttributes = {},
                                       const QString& optionalAttributes = {}) const;
  std::vector<SpObjectToken> GetAudioOutputs(const QString& requiredAttributes = {},
                                             const QString& optionalAttributes = {}) const;

  // Whether the engine can speak with a voice token (its engine has that voice on this machine).
  bool CanSpeakWith(const SpObjectToken& token) const;
  SpObjectToken Voice() const;
  bool setVoice(const SpObjectToken& token);  // false for a token that is not a voice of the engine
  SpObjectToken AudioOutput() const;
  bool setAudioOutput(const SpObjectToken& token);  // false for a token that is not an audio output
  std::shared_ptr<SpBaseStream> AudioOutputStream() const;
  bool setAudioOutputStream(std::shared_ptr<SpBaseStream> stream);  // false for a non-PCM format
  bool AllowAudioOutputFormatChangesOnNextSet() const;
  void setAllowAudioOutputFormatChangesOnNextSet(bool allow);

  long Volume() const;
  void setVolume(long volume);  // clamped to 0..100
  long Rate() const;
  void setRate(long rate);  // clamped to -10..10
  long Priority() const;
  void setPriority(long priority);
  long EventInterests() const;
  void setEventInterests(long interests);

 signals:
  void StartStream(long streamNumber, qint64 streamPosition);
  void EndStream(long streamNumber, qint64 streamPosition);
  void Word(long streamNumber, qint64 streamPosition, long characterPosition, long length);
  void AudioLevel(long streamNumber, qint64 streamPosition, long audioLevel);
  // A sentence starts: its position and length in the caller's text (see Skip for what a sentence is).
  void Sentence(long streamNumber, qint64 streamPosition, long characterPosition, long length);
  // Phoneme numbers and visemes are those of sapi/phonemes.h; duration in milliseconds.
  void Phoneme(long streamNumber, qint64 streamPosition, long duration, short nextPhoneId, long feature,
               short currentPhoneId);
  void Viseme(long streamNumber, qint64 streamPosition, long duration, long nextVisemeId, long feature,
              long currentVisemeId);
  // A <BOOKMARK MARK="..."/> tag was reached: its text, its number (the text's value, 0 when it is
  // not a number) and where the tag stood in the caller's text.
  void Bookmark(long streamNumber, qint64 streamPosition, const QString& bookmark, long bookmarkId,
                long characterPosition);
  // A <VOICE> tag switched the voice: the new voice and where its first character stands.
  void VoiceChange(long streamNumber, qint64 streamPosition, const sapi::SpObjectToken& voice,
                   long characterPosition);

 private:
  friend class VoiceWorker;
  // Some slot takes the signal of this kind of event (SVEWordBoundary...). Any thread.
  bool isHeard(long interest) const;
  static std::map<long, QMetaMethod> signalsOfInterests();

  const std::map<long, QMetaMethod> signalOf_;  // the signal of each kind of event
  std::unique_ptr<VoiceWorker> worker_;
};

// Tests only: called with the voice on the thread that writes a stream's engine sound to a file or
// memory, each time it found the voice not paused and is about to write. Set it while no voice speaks.
void setUnpausedWriteHookForTests(std::function<void(SpVoice*)> hook);

}  // namespace sapi

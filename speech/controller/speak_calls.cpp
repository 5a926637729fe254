// The speak calls through which the whole program hands text to the engine in use. They hide the
// difference between the main voice and the older engine, keep the XML tags' state, and never
// post a request to the tick.
#include <sapi/voice.h>

#include "controller/speech_controller.h"
#include "support/trim_blanks.h"

namespace {

// The flag sets of the main voice's speak calls.
constexpr long kSpeakAsyncXml = sapi::SVSFlagsAsync | sapi::SVSFIsXML;
constexpr long kSpeakAsyncPersistXml = kSpeakAsyncXml | sapi::SVSFPersistXML;
constexpr long kSpeakXml = sapi::SVSFIsXML;
constexpr long kSpeakXmlPersist = sapi::SVSFIsXML | sapi::SVSFPersistXML;
constexpr long kSpeakPurgeXmlPersist = sapi::SVSFPurgeBeforeSpeak | sapi::SVSFIsXML | sapi::SVSFPersistXML;

// A copy of the text with every TAB turned into a blank; `trimmedLength` is what is left without
// the blanks at either end.
QString speakableCopy(const QString& text, qsizetype& trimmedLength) {
  QString copy = text;
  copy.replace(QLatin1Char('\t'), QLatin1Char(' '));
  trimmedLength = trimBlanks(copy).size();
  return copy;
}

}  // namespace

long SpeechController::PlayTTS(const QString& text) {
  return speakPrepared(text, kSpeakAsyncXml, kSpeakAsyncPersistXml, {}).stream;
}

void SpeechController::SpeakToFile(const QString& text) {
  speakToFile(text, {});
}

void SpeechController::speakToFile(const QString& text, const std::vector<sapi::ExpectedSpeak>& expected) {
  writingIntoOutput_ = true;
  const qsizetype characters = speakPrepared(text, kSpeakXml, kSpeakXmlPersist, expected).characters;
  writingIntoOutput_ = false;
  render_.countSpoken(characters);
  // A line the voice could not speak would be missing from the file: the render fails. When the
  // engine broke down on the line, the render goes on (a new engine takes the next line) so that
  // every such line is told, and fails at its end.
  const FailedStream failed = ports_.engines.takeFailedStream();
  if (failed.engineFailed) {
    tellFailedLine(text, failed);
    render_.lineFailed();
  } else if (!failed.voice.isEmpty()) {
    render_.abort();
  } else if (characters > 0) {
    render_.lineSpoken();
  }
}

SpeechController::Spoken SpeechController::speakPrepared(const QString& text, long flags, long persistFlags,
                                                         const std::vector<sapi::ExpectedSpeak>& expected) {
  Spoken spoken;
  QString copy = speakableCopy(text, spoken.characters);
  if (spoken.characters == 0) return spoken;

  switch (ports_.engines.speakingEngine()) {
    case SpeakingEngine::OlderEngine:
      ports_.engines.speakOnOlderEngine(copy);
      break;
    case SpeakingEngine::MainVoice: {
      const MainVoiceText prepared = forMainVoice(copy, flags, persistFlags);
      if (prepared.wrapped) Tags.PersistTags = 0;
      if (!ports_.engines.mainVoiceDone()) PurgeSpeech();
      // Told only with the call it is for: the voice keeps it for its next Speak, whatever that is.
      if (!expected.empty()) ports_.engines.expectOnMainVoice(expected);
      if (prepared.flags & sapi::SVSFlagsAsync) {
        spoken.stream = ports_.engines.speakOnMainVoice(prepared.text, prepared.flags);
      } else {
        // A render's Abort cuts its line off at once, also one the engine's worker hangs on.
        spoken.stream = ports_.engines.speakOnMainVoiceAndWait(prepared.text, prepared.flags,
                                                               [this] { return render_.abortRequested(); });
      }
      break;
    }
    case SpeakingEngine::None:
      break;
  }
  return spoken;
}

std::vector<sapi::ExpectedSpeak> SpeechController::expectedLines(const QStringList& entries) {
  std::vector<sapi::ExpectedSpeak> expected;
  if (ports_.engines.speakingEngine() != SpeakingEngine::MainVoice) return expected;
  for (const QString& entry : entries) {
    qsizetype characters = 0;
    const QString copy = speakableCopy(entry, characters);
    if (characters == 0) continue;
    // As speakPrepared will prepare it; each line's applyLineTags sets the persistence as it is now.
    const MainVoiceText prepared = forMainVoice(copy, kSpeakXml, kSpeakXmlPersist);
    expected.push_back({prepared.text, prepared.flags});
  }
  return expected;
}

SpeechController::MainVoiceText SpeechController::forMainVoice(QString text, long flags, long persistFlags) {
  // Quoted passages switch voices with tags of their own, which must not stay in force.
  const bool wrapped = ports_.engines.WrapQuotedText(text);
  return {text, !wrapped && Tags.PersistTags == 1 ? persistFlags : flags, wrapped};
}

void SpeechController::PurgeSpeech() {
  ports_.engines.PurgeSpeech();
}

void SpeechController::ResetProsody() {
  if (ports_.engines.speakingEngine() != SpeakingEngine::MainVoice) return;
  const QString q = QStringLiteral("\"");
  const QString tags = "<PITCH ABSMIDDLE=" + q + QString::number(ports_.engines.sliderPitch()) + q + "/>" +
                       "<VOLUME LEVEL=" + q + "100" + q + "/>" + "<RATE ABSSPEED=" + q + "0" + q + "/>";
  ports_.engines.speakOnMainVoice(tags, kSpeakPurgeXmlPersist);
}

void SpeechController::speakAfresh(const QString& text) {
  ResetProsody();
  Tags.PersistTags = 0;
  PlayTTS(text);
}

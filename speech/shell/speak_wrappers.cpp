// The speak operations through which the whole program hands text to the current engine. They
// hide the difference between the main voice and the older engine control, and never post a
// request to the tick.
#include "shell/form1.h"

namespace {

// The flag sets of the speak calls.
constexpr long kSpeakAsyncXml = sapi::SVSFlagsAsync | sapi::SVSFIsXML;
constexpr long kSpeakAsyncPersistXml = kSpeakAsyncXml | sapi::SVSFPersistXML;
constexpr long kSpeakXml = sapi::SVSFIsXML;
constexpr long kSpeakXmlPersist = sapi::SVSFIsXML | sapi::SVSFPersistXML;
constexpr long kSpeakPurge = sapi::SVSFPurgeBeforeSpeak;
constexpr long kSpeakPurgeXmlPersist = sapi::SVSFPurgeBeforeSpeak | sapi::SVSFIsXML | sapi::SVSFPersistXML;

// A copy of the text with every TAB turned into a blank; empty when nothing but blanks is left.
QString speakableCopy(const QString& text, qsizetype* trimmedLength) {
  QString copy = text;
  copy.replace(QLatin1Char('\t'), QLatin1Char(' '));
  qsizetype first = 0;
  qsizetype last = copy.size();
  while (first < last && copy[first] == QLatin1Char(' ')) ++first;
  while (last > first && copy[last - 1] == QLatin1Char(' ')) --last;
  *trimmedLength = last - first;
  return copy;
}

}  // namespace

void Form1::PlayTTS(const QString& In_Testo) {
  qsizetype trimmedLength = 0;
  QString copy = speakableCopy(In_Testo, &trimmedLength);
  if (trimmedLength == 0) return;

  if (SpeechEngine == kEngineSapi4) {
    if (sapi4Speaking()) PurgeSpeech();
    if (DSS) DSS->speak(copy.toStdString());
    return;
  }
  if (!Voice) return;
  if (menuCustomizeVoiceInQuotedText->checked()) WrapQuotedText(copy);
  if (Voice->Status().RunningState != sapi::SRSEDone) PurgeSpeech();
  Speech->speakTags().SpokenPrefixLength = 0;
  Voice->Speak(copy, Speech->speakTags().PersistTags == 1 ? kSpeakAsyncPersistXml : kSpeakAsyncXml);
}

void Form1::SpeakToFile(const QString& text) {
  qsizetype trimmedLength = 0;
  QString copy = speakableCopy(text, &trimmedLength);
  if (trimmedLength == 0) return;

  if (SpeechEngine == kEngineSapi4) {
    if (sapi4Speaking()) PurgeSpeech();
    if (DSS) DSS->speak(copy.toStdString());
  } else if (Voice) {
    if (menuCustomizeVoiceInQuotedText->checked()) WrapQuotedText(copy);
    if (Voice->Status().RunningState != sapi::SRSEDone) PurgeSpeech();
    Speech->speakTags().SpokenPrefixLength = 0;
    Voice->Speak(copy, Speech->speakTags().PersistTags == 1 ? kSpeakXmlPersist : kSpeakXml);
  }
  Speech->renderJob().countSpoken(trimmedLength);
}

void Form1::PurgeSpeech() {
  if (SpeechEngine == kEngineSapi4) {
    if (DSS) DSS->stop();
    return;
  }
  if (Voice) Voice->Speak(QStringLiteral(" "), kSpeakPurge);
}

void Form1::ResetProsody() {
  if (SpeechEngine == kEngineSapi4 || !Voice) return;
  const QString& q = QuoteChar;
  const QString tags = "<PITCH ABSMIDDLE=" + q + QString::number(CurrentPitch) + q + "/>" +
                       "<VOLUME LEVEL=" + q + "100" + q + "/>" + "<RATE ABSSPEED=" + q + "0" + q + "/>";
  Voice->Speak(tags, kSpeakPurgeXmlPersist);
}

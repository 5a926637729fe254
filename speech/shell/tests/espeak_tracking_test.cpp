// The whole speaking road with the real engine: the tick on its timer, espeak-ng's word events
// selecting the editor's words, and the end of speech.
#include <gtest/gtest.h>
#include <sapi/engine.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <string>

#include "shell/form1.h"
#include "shell/tests/speech_controller_test_access.h"
#include "voices/tests/voice_engines_test_access.h"

namespace {

// The words selected, one string: a failure shows them readably.
std::string spokenWords(const QStringList& words) {
  return words.join(QLatin1Char('|')).toStdString();
}

// Speaks `text` from the editor with tracking on and answers the words selected, in order, once
// the speak has ended.
QStringList speakAndCollectSelections(Form1& form, const QString& text) {
  voicesVars(form.voices()).Voice = std::make_unique<sapi::SpVoice>();
  voicesVars(form.voices()).Voice->setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
  voicesVars(form.voices()).PlayOverVoice = std::make_unique<sapi::SpVoice>();
  form.connectEngineEvents();
  form.controls().Text1->setText(text);
  form.controls().CheckTracking->setValue(1);
  form.show();

  QStringList selected;
  QObject::connect(voicesVars(form.voices()).Voice.get(), &sapi::SpVoice::Word, &form, [&] {
    selected << form.controls().Text1->text().mid(form.controls().Text1->SelStart(),
                                                  form.controls().Text1->SelLength());
  });

  // The speak has ended once the controller is idle again and every stream the voice started has
  // ended. A short text may be spoken whole between two looks at the state, and the tick may see
  // the voice done before the last words' events have reached the window.
  int streamsStarted = 0;
  int streamsEnded = 0;
  QObject::connect(voicesVars(form.voices()).Voice.get(), &sapi::SpVoice::StartStream, &form,
                   [&] { ++streamsStarted; });
  QObject::connect(voicesVars(form.voices()).Voice.get(), &sapi::SpVoice::EndStream, &form,
                   [&] { ++streamsEnded; });

  form.SpeakButton_Click();
  // Only an outer limit for a speak that never ends: a busy machine may take long to speak.
  constexpr qint64 kNeverEndedMs = 600000;
  bool ended = false;
  QElapsedTimer waited;
  waited.start();
  while (!ended && waited.elapsed() < kNeverEndedMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ended = streamsStarted > 0 && streamsEnded == streamsStarted && form.Speech->state() == State::Idle &&
            controllerVars(*form.Speech).SpeechRequest == Request::None;
  }
  EXPECT_TRUE(ended) << "the speak never ended";
  return selected;
}

TEST(SpeakingWithEspeakTest, SelectsEachSpokenWordInOrderAndEndsReady) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  Form1 form;
  const QStringList selected = speakAndCollectSelections(form, "one two\r\nthree\r\nfour five");

  EXPECT_EQ(spokenWords(selected), "one|two|three|four|five");
  EXPECT_EQ(form.controls().StatusBar[1]->caption(), "Ready");
  EXPECT_EQ(controllerVars(*form.Speech).LineCount, 0);
  EXPECT_FALSE(form.controls().Text1->Locked());
}

// espeak-ng reports the later words of a spoken number inside the number; the editor selects the
// number itself, once, and the word after it on time.
TEST(SpeakingWithEspeakTest, NumbersAreSelectedWhole) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  Form1 form;
  const QStringList selected = speakAndCollectSelections(form, "In 2007 we paid 1,000 for 3.5 kilos");

  EXPECT_EQ(spokenWords(selected), "In|2007|we|paid|1,000|for|3.5|kilos");
}

// A paragraph longer than one queue entry is cut between words, so every word is spoken whole and
// selected where it stands, also in the entries after the first.
TEST(SpeakingWithEspeakTest, ALongParagraphIsSpokenAndSelectedWordByWord) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  Form1 form;
  const QString paragraph =
      QStringLiteral("the river Mississippi runs far ").repeated(36);  // 1116 characters
  const QStringList selected = speakAndCollectSelections(form, paragraph + QStringLiteral("\r\nend"));

  QStringList expected = paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  expected << QStringLiteral("end");
  EXPECT_EQ(spokenWords(selected), spokenWords(expected));
}

}  // namespace

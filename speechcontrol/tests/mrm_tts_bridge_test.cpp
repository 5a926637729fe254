// The control with the real bridge beside it: two controls sharing the engine on the fake engine,
// and one speaking into a wave file with espeak-ng.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include "forms/dialogs.h"
#include "mrm_tts.h"
#include "msgwin/msgwin.h"
#include "qt_scratch_files.h"
#include "sapi/engine.h"
#include "speechbridge/mrm_bridge.h"

namespace mrm {
namespace {

using testmain::scratchPath;

// The words and the end of each stream a control hears, as "stream offset".
struct Heard {
  std::vector<std::string> words;
  std::vector<int> ended;
  void attach(TMrmTTS& control) {
    control.OnWordBoundary = [this](TMrmTTS*, int stream, int, int offset) {
      words.push_back(std::to_string(stream) + " " + std::to_string(offset));
    };
    control.OnInputStreamEnd = [this](TMrmTTS*, int stream) { ended.push_back(stream); };
  }
};

bool pumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 3000 && !done(); ++i) msgwin::waitMessage(10);
  return done();
}

QString soxi(const QString& option, const QString& file) {
  QProcess p;
  p.start("soxi", {option, file});
  p.waitForFinished();
  return QString::fromUtf8(p.readAllStandardOutput().trimmed());
}

TEST(MrmTtsControl, TwoControlsSpeakingInTurnHearOnlyTheirOwnJobs) {
  sapi::selectEngine(sapi::EngineKind::Fake);
  sapi::clearFakeEngineTranscript();
  forms::ScriptedDialogs dialogs;
  TMrmTTS first, second;
  Heard firstHeard, secondHeard;
  firstHeard.attach(first);
  secondHeard.attach(second);
  first.setOutput(otWaveFile);
  first.setWaveFile(scratchPath("first.wav"));
  first.setText("Alpha beta.");
  first.setRate(5);
  second.setOutput(otWaveFile);
  second.setWaveFile(scratchPath("second.wav"));
  second.setText("Gamma delta epsilon.");
  second.setRate(-5);
  int32_t a = 0, b = 0;
  ASSERT_EQ(first.SpeakPlus(a), kOk);
  ASSERT_EQ(second.SpeakPlus(b), kOk);
  ASSERT_TRUE(pumpUntil([&] { return !firstHeard.ended.empty() && !secondHeard.ended.empty(); }));
  const std::string sa = std::to_string(a), sb = std::to_string(b);
  EXPECT_EQ(firstHeard.words, (std::vector<std::string>{sa + " 0", sa + " 6"}));
  EXPECT_EQ(secondHeard.words, (std::vector<std::string>{sb + " 0", sb + " 6", sb + " 12"}));
  EXPECT_EQ(firstHeard.ended, std::vector<int>{a});
  EXPECT_EQ(secondHeard.ended, std::vector<int>{b});
  for (const auto& call : sapi::fakeEngineTranscript())
    EXPECT_EQ(call.rate, call.text == "Alpha beta." ? 5 : -5) << call.text.toStdString();
  EXPECT_GT(QFileInfo(scratchPath("first.wav")).size(), 44);
  EXPECT_GT(QFileInfo(scratchPath("second.wav")).size(), 44);
}

TEST(MrmTtsEspeak, SpeaksIntoAnElevenKilohertzWaveWithItsWordOffsets) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  forms::ScriptedDialogs dialogs;
  TMrmTTS control;
  Heard heard;
  heard.attach(control);
  const QString wave = scratchPath("espeak.wav");
  control.setOutput(otWaveFile);
  control.setWaveFile(wave);
  control.setText("Hello there. This is the speech control.");
  int32_t stream = 0;
  ASSERT_EQ(control.SpeakPlus(stream), kOk);
  ASSERT_TRUE(pumpUntil([&] { return !heard.ended.empty(); }));
  const std::string s = std::to_string(stream) + " ";
  EXPECT_EQ(heard.words,
            (std::vector<std::string>{s + "0", s + "6", s + "13", s + "18", s + "21", s + "25", s + "32"}));
  EXPECT_EQ(heard.ended, std::vector<int>{stream});
  EXPECT_EQ(soxi("-r", wave), "11025");
}

// What the container hears of each word: the text at the event's offset and length (UTF-16 units).
TEST(MrmTtsEspeak, EachWordEventCoversAWholeWordOfTheText) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  forms::ScriptedDialogs dialogs;
  // clang-format off
  const struct { const char* text; bool xml; std::vector<const char*> words; } cases[] = {
      {"Questa è una prova.",                              false, {"Questa", "è", "una", "prova"}},
      {"Caf\u00e9 cr\u00e8me br\u00fbl\u00e9e.",                 false, {"Café", "crème", "brûlée"}},
      {"Cafe\u0301 cre\u0300me.",                           false, {"Cafe\u0301", "cre\u0300me"}},
      {"\u4f60\u597d \u4e16\u754c",                           false, {"\u4f60\u597d", "\u4e16\u754c"}},
      {"\u6211\u4eec\u662f\u5b66\u751f\u3002",                   false, {"\u6211\u4eec\u662f\u5b66\u751f"}},
      {"Thumbs \U0001F44D\U0001F3FD up.",                    false, {"Thumbs", "\U0001F44D\U0001F3FD", "up"}},
      {"Family \U0001F468\u200D\U0001F469\u200D\U0001F467 here.", false, {"Family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "here"}},
      {"caf&#233; &amp; cr&#xE8;me",                        true,  {"caf&#233;", "&amp;", "cr&#xE8;me"}},
      {"<?xml version=\"1.0\"?><!-- not said -->Hello.",     true,  {"Hello"}},
      {"<voice required=Gender=Female>Hi</voice> <silence msec=10/>there", true, {"Hi", "there"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    TMrmTTS control;
    std::vector<std::string> words;
    bool ended = false;
    control.OnWordBoundary = [&](TMrmTTS*, int, int length, int offset) {
      words.push_back(text.mid(offset, length).toStdString());
    };
    control.OnInputStreamEnd = [&](TMrmTTS*, int) { ended = true; };
    control.setOutput(otWaveFile);
    control.setWaveFile(scratchPath("words.wav"));
    control.setXMLTags(c.xml);
    control.setText(text);
    ASSERT_EQ(control.Speak(), kOk);
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(words, std::vector<std::string>(c.words.begin(), c.words.end()));
  }
}

}  // namespace
}  // namespace mrm

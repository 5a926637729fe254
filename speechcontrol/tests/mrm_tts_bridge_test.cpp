// The control with the real bridge beside it: two controls sharing the engine on the fake engine,
// and one speaking into a wave file with espeak-ng.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <fstream>
#include <optional>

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
  // Each entry is "stream offset"; the word's length is not recorded.
  std::vector<std::string> words;
  std::vector<int> ended;
  // Replaces the control's word and stream-end handlers, so attach must come after any handlers
  // the test sets itself.
  void attach(TMrmTTS& control) {
    control.OnWordBoundary = [this](TMrmTTS*, int stream, int, int offset) {
      words.push_back(std::to_string(stream) + " " + std::to_string(offset));
    };
    control.OnInputStreamEnd = [this](TMrmTTS*, int stream) { ended.push_back(stream); };
  }
};

bool pumpUntil(const std::function<bool()>& done) {
  // At most 3000 waits of 10 ms, about 30 seconds. done() is checked once more after the loop, so
  // a job finishing on the last wait still counts.
  for (int i = 0; i < 3000 && !done(); ++i) msgwin::waitMessage(10);
  return done();
}

// Queues the control's text into a wave file: the call's answer, the job's number in `stream`.
int32_t speakIntoWave(TMrmTTS& control, const QString& file, const QString& text, int32_t& stream) {
  control.setOutput(otWaveFile);
  control.setWaveFile(file);
  control.setText(text);
  return control.SpeakPlus(stream);
}

// Runs SoX's soxi on the file and returns its trimmed output; if the tool cannot start, the output
// is empty and the comparison fails.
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
  // The two rates differ in sign, so the transcript check below can tell whether either job was
  // spoken with the other control's rate.
  first.setRate(5);
  second.setOutput(otWaveFile);
  second.setWaveFile(scratchPath("second.wav"));
  second.setText("Gamma delta epsilon.");
  second.setRate(-5);
  int32_t a = 0, b = 0;
  ASSERT_EQ(first.SpeakPlus(a), kOk);
  ASSERT_EQ(second.SpeakPlus(b), kOk);
  // Both jobs are queued before any pumping, so their events arrive mixed; each control must still
  // keep only its own.
  ASSERT_TRUE(pumpUntil([&] { return !firstHeard.ended.empty() && !secondHeard.ended.empty(); }));
  const std::string sa = std::to_string(a), sb = std::to_string(b);
  // "Alpha " is six UTF-16 units long, so the second word starts at offset 6. In the other text,
  // "Gamma delta " puts the third word at 12.
  EXPECT_EQ(firstHeard.words, (std::vector<std::string>{sa + " 0", sa + " 6"}));
  EXPECT_EQ(secondHeard.words, (std::vector<std::string>{sb + " 0", sb + " 6", sb + " 12"}));
  EXPECT_EQ(firstHeard.ended, std::vector<int>{a});
  EXPECT_EQ(secondHeard.ended, std::vector<int>{b});
  // Every engine call for "Alpha beta." must carry rate 5, and every other call rate -5.
  for (const auto& call : sapi::fakeEngineTranscript())
    EXPECT_EQ(call.rate, call.text == "Alpha beta." ? 5 : -5) << call.text.toStdString();
  // A canonical PCM wave header is 44 bytes, so a larger file holds sound data.
  EXPECT_GT(QFileInfo(scratchPath("first.wav")).size(), 44);
  EXPECT_GT(QFileInfo(scratchPath("second.wav")).size(), 44);
}

// A job that answers no stream number (a wave played), queued just before another control speaks:
// its start and end reach the control that queued it, not the one that spoke last.
TEST(MrmTtsControl, AWaveJobIsHeardByItsOwnControlWhenAnotherSpeaksAfterIt) {
  sapi::selectEngine(sapi::EngineKind::Fake);
  forms::ScriptedDialogs dialogs;
  TMrmTTS player, speaker;
  Heard playerHeard, speakerHeard;
  playerHeard.attach(player);
  speakerHeard.attach(speaker);
  std::vector<int> playerStarts;
  player.OnInputStreamStart = [&](TMrmTTS*, int stream) { playerStarts.push_back(stream); };
  // The wave to play, spoken first into a file.
  const QString wave = scratchPath("played.wav");
  int32_t spoken = 0;
  // The first job writes played.wav, which the second job plays back.
  ASSERT_EQ(speakIntoWave(player, wave, "A sound to play.", spoken), kOk);
  ASSERT_TRUE(pumpUntil([&] { return !playerHeard.ended.empty(); }));
  // Only the file changes, so the output stays a wave file for the played job.
  player.setWaveFile(scratchPath("copy.wav"));  // still a wave file's output
  player.setInput(itWave);
  player.setInputFile(wave);
  int32_t unused = 0;
  ASSERT_EQ(player.SpeakPlus(unused), kOk);
  int32_t said = 0;
  // The other control queues its job right after the wave job, before any pumping.
  ASSERT_EQ(speakIntoWave(speaker, scratchPath("speaker.wav"), "Words of the other control.", said), kOk);
  ASSERT_TRUE(pumpUntil([&] { return playerHeard.ended.size() == 2 && !speakerHeard.ended.empty(); }));
  msgwin::waitMessage(100);  // anything still on its way
  // The wave job is heard as spoken + 1, the number after the player's first job, even though the
  // speaker's job came in between.
  EXPECT_EQ(playerHeard.ended, (std::vector<int>{spoken, spoken + 1}));
  EXPECT_EQ(playerStarts, (std::vector<int>{spoken, spoken + 1}));
  EXPECT_EQ(speakerHeard.ended, std::vector<int>{said});
}

TEST(MrmTtsEspeak, SpeaksIntoAnElevenKilohertzWaveWithItsWordOffsets) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  forms::ScriptedDialogs dialogs;
  TMrmTTS control;
  Heard heard;
  heard.attach(control);
  const QString wave = scratchPath("espeak.wav");
  int32_t stream = 0;
  ASSERT_EQ(speakIntoWave(control, wave, "Hello there. This is the speech control.", stream), kOk);
  ASSERT_TRUE(pumpUntil([&] { return !heard.ended.empty(); }));
  const std::string s = std::to_string(stream) + " ";
  // In "Hello there. This is the speech control." the words start at UTF-16 offsets 0, 6, 13, 18,
  // 21, 25 and 32, after each blank and after the full stop and blank.
  EXPECT_EQ(heard.words,
            (std::vector<std::string>{s + "0", s + "6", s + "13", s + "18", s + "21", s + "25", s + "32"}));
  EXPECT_EQ(heard.ended, std::vector<int>{stream});
  // A control that never set OutputFormat writes at 11025 Hz, which fits kDefaultStreamFormat,
  // SPSF_11kHz16BitMono.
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
      {"Thumbs \U0001F44D, up.",                             false, {"Thumbs", "\U0001F44D", "up"}},
      {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35 \u0e04\u0e23\u0e31\u0e1a",             false, {"\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", "\u0e04\u0e23\u0e31\u0e1a"}},
      {"Family \U0001F468\u200D\U0001F469\u200D\U0001F467 here.", false, {"Family", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "here"}},
      {"caf&#233; &amp; cr&#xE8;me",                        true,  {"caf&#233;", "&amp;", "cr&#xE8;me"}},
      {"<?xml version=\"1.0\"?><!-- not said -->Hello.",     true,  {"Hello"}},
      {"<voice required=Gender=Female>Hi</voice> <silence msec=10/>there", true, {"Hi", "there"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    // The literals are UTF-8, so offsets are checked against the QString, whose units are UTF-16.
    const QString text = QString::fromUtf8(c.text);
    SCOPED_TRACE(c.text);
    // A fresh control for each case, so no handler or setting carries over from one case to the
    // next.
    TMrmTTS control;
    std::vector<std::string> words;
    bool ended = false;
    control.OnWordBoundary = [&](TMrmTTS*, int, int length, int offset) {
      // Characters outside the basic plane take two UTF-16 units, so a word is whole only if its
      // offset and length count units and keep modifiers, joiners and combining marks inside the
      // word.
      words.push_back(text.mid(offset, length).toStdString());
    };
    control.OnInputStreamEnd = [&](TMrmTTS*, int) { ended = true; };
    control.setOutput(otWaveFile);
    control.setWaveFile(scratchPath("words.wav"));
    control.setXMLTags(c.xml);
    control.setText(text);
    // Speak is called rather than SpeakPlus, because no stream number is needed.
    ASSERT_EQ(control.Speak(), kOk);
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(words, std::vector<std::string>(c.words.begin(), c.words.end()));
  }
}

// What a control heard of one job spoken into a wave file with espeak-ng: the stream number it
// answered and, as pieces of `text`, its words and sentences.
struct Spoken {
  int32_t stream = 0;
  // Each piece is taken from the text at the event's offset and length.
  std::vector<std::string> words, sentences;
};

// text is passed apart from the control's own text, so a caller can give a version whose offsets
// match what the engine was handed. Failures use EXPECT, because gtest's ASSERT works only in
// functions that return void.
Spoken speakAndHear(TMrmTTS& control, const QString& text) {
  Spoken spoken;
  bool ended = false;
  control.OnWordBoundary = [&](TMrmTTS*, int, int length, int offset) {
    spoken.words.push_back(text.mid(offset, length).toStdString());
  };
  control.OnSentenceBoundary = [&](TMrmTTS*, int, int length, int offset) {
    spoken.sentences.push_back(text.mid(offset, length).toStdString());
  };
  control.OnInputStreamEnd = [&](TMrmTTS*, int) { ended = true; };
  control.setOutput(otWaveFile);
  control.setWaveFile(scratchPath("heard.wav"));
  EXPECT_EQ(control.SpeakPlus(spoken.stream), kOk);
  EXPECT_TRUE(pumpUntil([&] { return ended; }));
  return spoken;
}

using Pieces = std::vector<std::string>;

// The cases show which tags part what. Paragraph, s, li, div, heading and table-row tags part
// sentences. br parts words but not the sentence. Cells within a row do not part the sentence. b,
// i and span part neither, so "wor<b>ld" stays one word. A sentence piece keeps any tags inside
// its span.
TEST(MrmTtsEspeak, BlockAndBreakTagsPartWordsAndSentencesInlineTagsJoinWhatTheTextJoins) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  forms::ScriptedDialogs dialogs;
  // clang-format off
  const struct { const char* text; Pieces words; Pieces sentences; } cases[] = {
      {"<p>Para one.</p><p>Para two.</p>",           {"Para", "one", "Para", "two"},   {"Para one.", "Para two."}},
      {"Hello<br>world",                             {"Hello", "world"},               {"Hello<br>world"}},
      {"Hello<br/>world",                            {"Hello", "world"},               {"Hello<br/>world"}},
      {"<s>Good morning</s><s>Good night</s>",       {"Good", "morning", "Good", "night"}, {"Good morning", "Good night"}},
      {"<li>one</li><li>two</li>",                   {"one", "two"},                   {"one", "two"}},
      {"<div>one</div>two",                          {"one", "two"},                   {"one", "two"}},
      {"<h1>Title</h1>Text here",                    {"Title", "Text", "here"},        {"Title", "Text here"}},
      {"<H6>Title</H6>Text",                         {"Title", "Text"},                {"Title", "Text"}},
      {"<tr><td>a1</td><td>b2</td></tr><tr><td>c3</td></tr>", {"a1", "b2", "c3"},      {"a1</td><td>b2", "c3"}},
      {"Hello <b>world</b>",                         {"Hello", "world"},               {"Hello <b>world"}},
      {"wor<b>ld</b> and <i>more</i>",               {"wor<b>ld", "and", "more"},      {"wor<b>ld</b> and <i>more"}},
      {"<span>Hi</span> there",                      {"Hi", "there"},                  {"Hi</span> there"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TMrmTTS control;
    // With XML tags on, tags are parsed instead of spoken.
    control.setXMLTags(true);
    control.setText(QString::fromUtf8(c.text));
    const Spoken spoken = speakAndHear(control, QString::fromUtf8(c.text));
    EXPECT_EQ(spoken.words, c.words);
    EXPECT_EQ(spoken.sentences, c.sentences);
  }
}

// espeak-ng drops a mark after a full stop and a blank, yet every bookmark is heard once, in order,
// before the first word after it (or at the end of the text). A word is told by the letters at its
// offset: the engine may count a full stop before a mark into the word.
TEST(MrmTtsEspeak, EachBookmarkIsHeardOnceInOrderBeforeTheWordAfterIt) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  forms::ScriptedDialogs dialogs;
  // clang-format off
  const struct { const char* place; const char* text; Pieces heard; } cases[] = {
      {"after a full stop and a blank", "One two. <bookmark mark=\"5\"/>Three four.",  {"One", "two", "#5", "Three", "four"}},
      {"after a full stop and a line",  "One two.\n<bookmark mark=\"5\"/>Three four.", {"One", "two", "#5", "Three", "four"}},
      {"after an exclamation mark",     "One two! <bookmark mark=\"5\"/>Three four.",  {"One", "two", "#5", "Three", "four"}},
      {"after a comma",                 "One two, <bookmark mark=\"5\"/>three four.",  {"One", "two", "#5", "three", "four"}},
      {"at the start",                  "<bookmark mark=\"5\"/>One two.",              {"#5", "One", "two"}},
      {"at the end",                    "One two.<bookmark mark=\"5\"/>",              {"One", "two", "#5"}},
      {"at the end after a blank",      "One two. <bookmark mark=\"5\"/>",             {"One", "two", "#5"}},
      {"between three sentences",       "One. <bookmark mark=\"1\"/>Two. <bookmark mark=\"2\"/>Three.", {"One", "#1", "Two", "#2", "Three"}},
      {"two in one place",              "One. <bookmark mark=\"1\"/><bookmark mark=\"2\"/>Two.", {"One", "#1", "#2", "Two"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    const QString text = QString::fromUtf8(c.text);
    TMrmTTS control;
    Pieces heard;
    bool ended = false;
    control.OnWordBoundary = [&](TMrmTTS*, int, int, int offset) {
      int end = offset;
      while (end < text.size() && text[end].isLetter()) ++end;
      heard.push_back(text.mid(offset, end - offset).toStdString());
    };
    control.OnBookMark = [&](TMrmTTS*, int, int, const QString& mark) {
      // Marks go into the same list as words, so their order against the words is checked.
      heard.push_back("#" + mark.toStdString());
    };
    control.OnInputStreamEnd = [&](TMrmTTS*, int) { ended = true; };
    control.setOutput(otWaveFile);
    control.setWaveFile(scratchPath("marks.wav"));
    control.setXMLTags(true);
    control.setText(text);
    int32_t stream = 0;
    ASSERT_EQ(control.SpeakPlus(stream), kOk);
    ASSERT_TRUE(pumpUntil([&] { return ended; }));
    EXPECT_EQ(heard, c.heard);
  }
}

// A NUL is a blank, and a text file is read by its byte-order mark: no word is lost.
TEST(MrmTtsEspeak, NoWordIsLostToANulOrToAFilesByteOrderMark) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  forms::ScriptedDialogs dialogs;
  const QString said = "Hello there";
  // Builds the byte-order mark (FE FF big-endian, FF FE little-endian) followed by each UTF-16
  // unit of said in that byte order.
  const auto utf16 = [&](bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (QChar c : said) {
      const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
      bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
  };
  // clang-format off
  const struct { const char* name; QString text; std::optional<std::string> file; } cases[] = {
      {"a NUL inside the text",       QString("Hello") + QChar(0) + "there", {}},
      {"a NUL starting the text",     QChar(0) + said,                       {}},
      {"a UTF-16BE file with its mark", said,                                utf16(true)},
      {"a UTF-16LE file with its mark", said,                                utf16(false)},
      {"a NUL inside an 8-bit file",  "Hello there",                         std::string("Hello\0there", 11)},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TMrmTTS control;
    if (c.file) {
      const QString path = scratchPath("input.txt");
      // Binary mode writes the bytes unchanged.
      std::ofstream(path.toStdString(), std::ios::binary) << *c.file;
      control.setInput(itFile);
      control.setInputFile(path);
    } else {
      control.setText(c.text);
    }
    // A file's words are compared against said, because that is what the file holds. For inline
    // text, each NUL becomes a blank, which keeps the length and so every offset.
    const Spoken spoken = speakAndHear(control, c.file ? said : QString(c.text).replace(QChar(0), ' '));
    // A number above zero shows that the job was queued.
    EXPECT_GT(spoken.stream, 0);
    EXPECT_EQ(spoken.words, (Pieces{"Hello", "there"}));
  }
}

}  // namespace
}  // namespace mrm

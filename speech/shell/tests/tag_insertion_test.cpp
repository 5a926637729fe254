// Tags inside a line, keyword lines at the caret line, and the "#VOICE" line of the quick voice
// selection.
#include <forms/dialogs.h>

#include "controller/sample_scripts.h"
#include "shell/line_insertion.h"
#include "shell_fixture.h"

namespace {

// CaretLineStart returns the index just past the last CR LF that lies wholly before the caret. For
// example, in "one\r\ntwo\r\nthree" the second CR LF sits at 8 and 9, so a caret at 15 gives 10.
TEST(LineInsertionTest, CaretLineStartIsAfterTheLastWholeBreakBeforeTheCaret) {
  struct {
    const char* text;
    qsizetype caret;
    qsizetype expected;
  } const cases[] = {
      {"", 0, 0},
      {"one line", 5, 0},
      {"one\r\ntwo\r\nthree", 0, 0},
      {"one\r\ntwo\r\nthree", 3, 0},  // just before a CR LF: the line it ends
      {"one\r\ntwo\r\nthree", 4, 0},  // between CR and LF: the break is not wholly before the caret
      {"one\r\ntwo\r\nthree", 5, 5},
      {"one\r\ntwo\r\nthree", 7, 5},
      {"one\r\ntwo\r\nthree", 15, 10},
      {"a\nb\rc", 4, 0},  // lone LF and CR do not end a line
  };
  // The streamed text and caret label which row failed.
  for (const auto& c : cases)
    EXPECT_EQ(LineInsertion::CaretLineStart(QString::fromUtf8(c.text), c.caret), c.expected)
        << c.text << " caret " << c.caret;
}

// The new line goes in at lineStart unless the text there begins with the six upper-case
// characters "#VOICE". In that case the existing line is replaced, through its CR LF or up to the
// end of the text. Lower-case "#voice" is kept, and "#VOICEOVER" is replaced, because only those
// six characters are compared.
TEST(LineInsertionTest, VoiceLineReplacesOnlyAnUpperCaseVoiceLine) {
  const QString line = "#VOICE B\r\n";
  struct {
    const char* text;
    qsizetype lineStart;
    const char* expected;
  } const cases[] = {
      {"", 0, "#VOICE B\r\n"},
      {"hello\r\n", 0, "#VOICE B\r\nhello\r\n"},
      {"x\r\n#VOICE A\r\nhello", 3, "x\r\n#VOICE B\r\nhello"},
      {"x\r\n#VOICE A", 3, "x\r\n#VOICE B\r\n"},  // last line without a break
      {"x\r\n#voice A\r\n", 3, "x\r\n#VOICE B\r\n#voice A\r\n"},
      {"#VOICEOVER\r\n", 0, "#VOICE B\r\n"},  // six characters decide
  };
  // Each row passes the same replacement line, so the rows differ only in the text and where its
  // line starts.
  for (const auto& c : cases)
    EXPECT_EQ(LineInsertion::WithVoiceLine(QString::fromUtf8(c.text), c.lineStart, line),
              QString::fromUtf8(c.expected))
        << c.text;
}

using TagInsertionTest = ShellTest;

// "#STOP\r\n" goes in at the start of the caret's line, and the caret lands at the end of "#STOP",
// before its break. Caret 10 lies in the line starting at 7, giving caret 7 + 5 = 12. Caret 5 is
// before the first CR LF, so the line starts at 0 and the caret ends at 5.
TEST_F(TagInsertionTest, KeywordLinesGoBeforeTheCaretLine) {
  struct {
    const char* text;
    int caret;
    const char* expected;
    int expectedCaret;
  } const cases[] = {
      {"first\r\nsecond\r\nthird", 10, "first\r\n#STOP\r\nsecond\r\nthird", 12},
      {"first\r\nsecond", 0, "#STOP\r\nfirst\r\nsecond", 5},
      {"no breaks here", 8, "#STOP\r\nno breaks here", 5},
      {"first\r\nsecond", 5, "#STOP\r\nfirst\r\nsecond", 5},
      {"", 0, "#STOP\r\n", 5},
  };
  for (const auto& c : cases) {
    edit(QString::fromUtf8(c.text), c.caret);
    // The context menu click inserts the keyword exactly as a user would.
    form->contextMenu().menuSTOPSpeak->click();
    EXPECT_EQ(text(), QString::fromUtf8(c.expected)) << c.text;
    EXPECT_EQ(caret(), c.expectedCaret) << c.text;
  }
}

// "before\r\n" is 8 characters, so a caret at 9 puts the script ahead of "after".
TEST_F(TagInsertionTest, SampleScriptLeavesTheCaretAtTheEndOfItsLastLine) {
  edit("before\r\nafter", 9);
  form->contextMenu().menuRecognitionWithTimeoutSample->click();
  const QString script = SampleScripts::AsInsertedText(SampleScripts::RecognitionWithTimeout());
  EXPECT_TRUE(script.startsWith("#RECOGNIZE_WITH_TIMEOUT 5,yes, no\r\n"));
  EXPECT_EQ(text(), "before\r\n" + script + "after");
  // The seven characters before the caret are "#End If", followed by its CR LF. So the caret sits
  // at the end of the script's last line, not after its break.
  EXPECT_EQ(text().mid(caret() - 7, 9), "#End If\r\n");
}

// Each tag goes in at the caret with its value selected, so typing replaces the value. Only the
// silence tag is padded with a space and quote on each side.
TEST_F(TagInsertionTest, SpecialTagsSelectTheirValue) {
  struct {
    forms::MenuItem* EditorContextMenu::*item;
    const char* expected;
    const char* value;
  } const cases[] = {
      {&EditorContextMenu::menuSilenceTAG, "ab '<SILENCE MSEC=\"500\"/>' cd", "500"},
      {&EditorContextMenu::menuVolumeTAG, "ab<VOLUME LEVEL=\"50\"/>cd", "50"},
      {&EditorContextMenu::menuSpeedTAG, "ab<RATE ABSSPEED=\"0\"/>cd", "0"},
      {&EditorContextMenu::menuPitchTAG, "ab<PITCH ABSMIDDLE=\"0\"/>cd", "0"},
      {&EditorContextMenu::menuSpellTAG, "ab<SPELL> SpelledText </SPELL>cd", "SpelledText"},
  };
  for (const auto& c : cases) {
    // Every row starts again from "abcd" with the caret at 2, between "ab" and "cd".
    edit("abcd", 2);
    (form->contextMenu().*c.item)->click();
    EXPECT_EQ(text(), QString::fromUtf8(c.expected));
    EXPECT_EQ(selected(), c.value) << c.expected;
  }

  edit("", 0);
  form->contextMenu().menuSilenceTAG->click();
  EXPECT_EQ(text(), " '<SILENCE MSEC=\"500\"/>' ");
  // In empty text, " '<SILENCE MSEC=\"" is 17 characters, so the selected "500" starts at 17.
  EXPECT_EQ(caret(), 17);
  EXPECT_EQ(selected(), "500");

  // A selection stays, after the tag; Emphasize leaves the caret after the tag.
  edit("keep this", 5, 4);
  // The selection "this" starts at 5 and is 4 long. The caret ends at 11, which is 5 plus the six
  // characters of "<EMPH>".
  form->contextMenu().menuEmphasizeTAG->click();
  EXPECT_EQ(text(), "keep <EMPH>this");
  EXPECT_EQ(caret(), 11);
  EXPECT_EQ(form->controls().Text1->SelLength(), 0);
}

// Sound files are accepted only as .wav or .mp3, and the upper-case ".MP3" is accepted, so the
// extension check ignores case. An ".ogg" choice inserts nothing. Each keyword line quotes the
// path so spaces survive.
TEST_F(TagInsertionTest, FileKeywordsQuoteTheChosenPathAndCheckSoundTypes) {
  forms::ScriptedDialogs dialogs;
  // Answers the next file dialog with the given path as the chosen file.
  auto choose = [&](const QString& path) { dialogs.answerFileDialog({true, {path}, 1}); };

  edit("line", 0);
  choose("/music/my song.ogg");
  form->contextMenu().menuPlaySoundFile->click();
  EXPECT_EQ(text(), "line");

  choose("/music/my song.MP3");
  form->contextMenu().menuPlaySoundFile->click();
  EXPECT_EQ(text(), "#PLAY \"/music/my song.MP3\"\r\nline");
  // The last recorded request shows the dialog's title and its single filter.
  EXPECT_EQ(dialogs.fileRequests.back().title, "Open Sound File...");
  ASSERT_EQ(dialogs.fileRequests.back().filters.size(), 1);
  EXPECT_EQ(dialogs.fileRequests.back().filters[0].patterns, "*.wav;*.mp3");

  edit("", 0);
  choose("/docs/read me.txt");
  form->contextMenu().menuSpeechSelectedFile->click();
  EXPECT_EQ(text(), "#OPEN \"/docs/read me.txt\"\r\n");

  edit("", 0);
  choose("/bin/tool");
  form->contextMenu().menuOpenSelectedFile->click();
  EXPECT_EQ(text(), "#EXECUTE \"/bin/tool\"\r\n");

  // Cancel inserts nothing.
  edit("", 0);
  // No answer was given for this dialog.
  form->contextMenu().menuOpenSelectedFile->click();
  EXPECT_EQ(text(), "");
}

TEST_F(TagInsertionTest, ChoosingAVoiceTwiceLeavesOneVoiceLine) {
  // Alice is voice 0 and Bob is voice 1.
  voicesVars(form->voices()).Voices = {{"Alice", "FEMALE", "v", 0, "409", "", -1, 0, 0, 0},
                                       {"Bob", "MALE", "v", 0, "409", "", -1, 0, 0, 0}};
  for (const char* base : {"intro\r\nlast line", "intro\r\nlast line\r\nmore"}) {
    // Caret 10 lies in the second line, which starts at 7.
    edit(QString::fromUtf8(base), 10);
    voicesVars(form->voices()).SelectedVoice = 0;
    form->InsertVoiceTagLine();
    // "#VOICE Alice\r\n" is 14 characters inserted at 7, so the caret lands at 21, at the start of
    // the original second line.
    EXPECT_EQ(caret(), 7 + 14);   // the start of the line after "#VOICE Alice"
    // Moving the caret back into the "#VOICE" line makes the second choice replace it instead of
    // adding another line.
    form->controls().Text1->setSelStart(9);  // back on the "#VOICE" line
    voicesVars(form->voices()).SelectedVoice = 1;
    form->InsertVoiceTagLine();
    EXPECT_EQ(text(), "intro\r\n#VOICE Bob\r\n" + QString::fromUtf8(base).mid(7)) << base;
  }

  // On the last line, which has no CR LF, the line is replaced up to the end of the text.
  edit("intro\r\n#VOICE Alice", 9);
  // SelectedVoice is still 1 from the loop, so Bob replaces Alice.
  form->InsertVoiceTagLine();
  EXPECT_EQ(text(), "intro\r\n#VOICE Bob\r\n");
}

}  // namespace

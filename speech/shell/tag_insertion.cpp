// Tags and keyword lines that the editor's context menu inserts: speech-engine tags inside a line
// with their value selected for overtyping, whole "#" keyword lines at the caret line, and the
// sample scripts.
#include <msgwin/msgwin.h>

#include <functional>
#include <utility>

#include "controller/sample_scripts.h"
#include "dialogs/kel_common_dialog.h"
#include "settings/kel_path_manager.h"
#include "shell/editor_context_menu.h"
#include "shell/editor_lines.h"
#include "shell/form1.h"
#include "support/multi_lang.h"

using MultiLang::TranslateText;

namespace {

// Ends every keyword line inserted here, so each lands on its own CR LF-terminated line.
const QString kLineBreak = QStringLiteral("\r\n");

// One filter of the file dialog in its NUL-separated form.
QString dialogFilter(const QString& description, const QString& patterns) {
  // For example "Txt File (*.txt)" and "*.txt" give the description, a NUL, the pattern and a
  // closing NUL.
  return description + QChar(0) + patterns + QChar(0);
}

// Wraps a path in double quotes, so a path with spaces stays a single quoted piece on the inserted
// keyword line.
QString quoted(const QString& path) {
  return QStringLiteral("\"") + path + QStringLiteral("\"");
}

}  // namespace

// Builds a table that pairs each context-menu item with its handler and stores each handler in the
// item's onClick, replacing any set before; items are dereferenced, so all must exist first.
void EditorContextMenu::wireHandlers() {
  // Returns a closure that copies tag and value, so each menu item keeps its own strings after
  // wireHandlers returns.
  auto tag = [this](const QString& tag, const QString& value) {
    return [this, tag, value] { insertSpecialTag(tag, value); };
  };
  // Does the same for whole keyword or sample lines, which InsertLineAtCaret places at the caret
  // line.
  auto line = [this](const QString& text) {
    return [this, text] { InsertLineAtCaret(*window_.controls().Text1, text); };
  };
  // clang-format off
  const std::pair<forms::MenuItem*, std::function<void()>> handlers[] = {
      {menuSilenceTAG, tag(QStringLiteral(" '<SILENCE MSEC=\"500\"/>' "), QStringLiteral("500"))},
      {menuVolumeTAG, tag(QStringLiteral("<VOLUME LEVEL=\"50\"/>"), QStringLiteral("50"))},
      {menuSpeedTAG, tag(QStringLiteral("<RATE ABSSPEED=\"0\"/>"), QStringLiteral("0"))},
      {menuPitchTAG, tag(QStringLiteral("<PITCH ABSMIDDLE=\"0\"/>"), QStringLiteral("0"))},
      {menuSpellTAG, tag(QStringLiteral("<SPELL> SpelledText </SPELL>"), QStringLiteral("SpelledText"))},
      {menuEmphasizeTAG, tag(QStringLiteral("<EMPH>"), QString())},
      {menuOpenSelectedFile, [this] { menuOpenSelectedFile_Click(); }},
      {menuSpeechSelectedFile, [this] { menuSpeechSelectedFile_Click(); }},
      {menuPlaySoundFile, [this] { menuPlaySoundFile_Click(); }},
      {menuSTOPSpeak, line(QStringLiteral("#STOP") + kLineBreak)},
      {menuWait, line(QStringLiteral("#WAIT 3") + kLineBreak)},
      {menuCloseOrabel, line(QStringLiteral("#CLOSE") + kLineBreak)},
      {menuBreakFile, line(QStringLiteral("#BREAK") + kLineBreak)},
      {menuRecognitionSample, line(SampleScripts::AsInsertedText(SampleScripts::Recognition()))},
      {menuCallRoutineSample, line(SampleScripts::AsInsertedText(SampleScripts::CallRoutine()))},
      {menuRandomSentenciesSample, line(SampleScripts::AsInsertedText(SampleScripts::RandomSentences()))},
      {menuRecognitionWithTimeoutSample,
       line(SampleScripts::AsInsertedText(SampleScripts::RecognitionWithTimeout()))},
      {menuCut, [this] { menuCut_Click(); }},
      {menuCopy, [this] { menuCopy_Click(); }},
      {menuPaste, [this] { menuPaste_Click(); }},
      {menuDelete, [this] { menuDelete_Click(); }},
      {menuSelectAll, [this] { menuSelectAll_Click(); }},
  };
  // clang-format on
  for (const auto& [item, handler] : handlers) item->onClick = handler;
}

// Splices tag into the text at the caret, then selects the first occurrence of value inside it so
// that typing replaces it: caret 10 with <VOLUME LEVEL="50"/> and "50" gives a selection start of
// 25 (10 plus index 15) and a length of 2.
void EditorContextMenu::insertSpecialTag(const QString& tag, const QString& value) {
  Text& editor = *window_.controls().Text1;
  const int caret = editor.SelStart();
  const QString current = editor.text();
  // A selection is kept: its characters follow the tag.
  editor.setText(current.left(caret) + tag + current.mid(caret));
  // An empty value, as for EMPH, leaves no selection and puts the caret just after the tag.
  if (value.isEmpty()) {
    editor.setSelStart(caret + static_cast<int>(tag.size()));
  } else {
    editor.setSelStart(caret + static_cast<int>(tag.indexOf(value)));
    editor.setSelLength(static_cast<int>(value.size()));
  }
  editor.ScrollToActualPos();
}

// Opens the file dialog with the given title and filter and returns the first chosen path, or an
// empty string when OpenFileEx returns 0 or no path came back.
QString EditorContextMenu::chooseFileToInsert(const QString& title, const QString& filter) {
  QStringList paths;
  int16_t filterIndex = 0;
  if (KelCommonDialog().OpenFileEx(paths, msgwin::attachWidget(&window_), title, filter, filterIndex,
                                   QString(), QString(), QString()) == 0)
    return QString();
  return paths.value(0);
}

// Inserts an #EXECUTE line naming the chosen file; the dialog has no filter, and an empty result
// inserts nothing.
void EditorContextMenu::menuOpenSelectedFile_Click() {
  const QString path = chooseFileToInsert(TranslateText(QStringLiteral("Open File...")), QString());
  if (!path.isEmpty())
    InsertLineAtCaret(*window_.controls().Text1, QStringLiteral("#EXECUTE ") + quoted(path) + kLineBreak);
}

// Works as above, but filters to text files and inserts an #OPEN line.
void EditorContextMenu::menuSpeechSelectedFile_Click() {
  const QString path = chooseFileToInsert(
      TranslateText(QStringLiteral("Open File...")),
      dialogFilter(TranslateText(QStringLiteral("Txt File (*.txt)")), QStringLiteral("*.txt")));
  if (!path.isEmpty())
    InsertLineAtCaret(*window_.controls().Text1, QStringLiteral("#OPEN ") + quoted(path) + kLineBreak);
}

void EditorContextMenu::menuPlaySoundFile_Click() {
  const QString path =
      chooseFileToInsert(TranslateText(QStringLiteral("Open Sound File...")),
                         dialogFilter(TranslateText(QStringLiteral("Sound Files (*.wav, *.mp3)")),
                                      QStringLiteral("*.wav;*.mp3")));
  if (path.isEmpty()) return;
  const QString extension = KelPathManager().GetExtension(path).toLower();
  // The extension is lowercased first, so "Song.MP3" passes; any other extension inserts nothing.
  if (extension != QLatin1String(".wav") && extension != QLatin1String(".mp3")) return;
  InsertLineAtCaret(*window_.controls().Text1, PlayLine(path));
}

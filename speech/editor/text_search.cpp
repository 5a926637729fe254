/*
 * Find and Replace over the editor's whole text. FindNext searches after the selection and wraps
 * to the start; ReplaceNext finds with FindNext and overwrites what it selected; ReplaceAll
 * rewrites the text in a single setText.
 */
#include "editor/text_search.h"

#include <core/beep.h>

#include "editor/text_control.h"

namespace TextSearch {

bool FindNext(Text& editor, const QString& what, bool matchCase, uint32_t beepMs) {
  // An empty search finds nothing and does not beep.
  if (what.isEmpty()) return false;
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const QString text = editor.text();
  // Starting after the selection skips the current match: a selection at 4 of length 3 searches
  // from 7.
  const int from = editor.SelStart() + editor.SelLength();
  qsizetype at = text.indexOf(what, from, cs);
  if (at < 0) at = text.indexOf(what, 0, cs);
  if (at < 0) {
    editor.setSelLength(0);
    core::beeper().beep(kBeepHz, beepMs);
    return false;
  }
  editor.setSelStart(static_cast<int>(at));
  editor.setSelLength(static_cast<int>(what.size()));
  editor.ScrollToActualPos();
  return true;
}

bool ReplaceNext(Text& editor, const QString& what, const QString& with, bool matchCase) {
  if (!FindNext(editor, what, matchCase, 20)) return false;
  const int start = editor.SelStart();
  // Insert overwrites the match that FindNext selected.
  editor.Insert(with);
  editor.setSelStart(start);
  editor.setSelLength(static_cast<int>(with.size()));
  return true;
}

bool ReplaceAll(Text& editor, const QString& what, const QString& with, bool matchCase) {
  if (what.isEmpty()) return false;
  const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  QString text = editor.text();
  if (!text.contains(what, cs)) {
    core::beeper().beep(kBeepHz, 20);
    return false;
  }
  editor.setSelStart(0);
  // The caret is moved to 0 before setText swaps in the rewritten text.
  editor.setText(text.replace(what, with, cs));
  return true;
}

}  // namespace TextSearch

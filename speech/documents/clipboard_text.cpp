/*
 * Reads and writes the system clipboard's text through Qt, returning empty text when nothing
 * usable is there.
 */
#include "documents/clipboard_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "documents/line_ends.h"

QString ClipboardText() {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard ? clipboard->mimeData() : nullptr;
  // Pasted text takes the editor's CR LF line ends, whatever its source used.
  return data && data->hasText() ? LineEnds::ToEditor(data->text()) : QString();
}

void PutOnClipboard(const QString& text) {
  if (QClipboard* clipboard = QGuiApplication::clipboard()) {
    clipboard->clear();
    clipboard->setText(text);
  }
}

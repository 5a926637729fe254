/*
 * Reads the system clipboard's text, giving an empty string when it holds none.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "shell/form1.h"

QString Form1::GetClipboardText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data && data->hasText() ? data->text() : QString();
}

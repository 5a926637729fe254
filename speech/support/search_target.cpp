/*
 * Remembers the editor that searches act on; the QPointer reads null once that editor is
 * destroyed.
 */
#include "search_target.h"

#include <QPointer>

#include "text_control.h"

namespace {
QPointer<Text> editor;
}

Text* searchEditor() {
  return editor.data();
}
void setSearchEditor(Text* e) {
  editor = e;
}

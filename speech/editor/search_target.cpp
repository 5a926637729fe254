/*
 * Holding the editor in a QPointer makes searchEditor return null once that editor is destroyed.
 */
#include "editor/search_target.h"

#include <QPointer>

#include "editor/text_control.h"

namespace {
QPointer<Text> editor;
}

Text* searchEditor() {
  return editor.data();
}
void setSearchEditor(Text* e) {
  editor = e;
}

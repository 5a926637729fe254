// The editor that the Find and Replace windows work on: the main window's `Text1`, which it
// names here when it loads. The windows are shown owned by the editor's window.
#pragma once

class Text;

Text* searchEditor();
void setSearchEditor(Text* editor);

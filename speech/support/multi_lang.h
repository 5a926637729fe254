// Translation of the user interface from a language file (*.lng).
//
// One table of (English source text, translation) pairs for the whole program, loaded once at
// start-up. Lookups compare normalised texts: runs of spaces made one, spaces at both ends
// removed, upper case, every "&" removed. With no table every lookup returns its input.
#pragma once

#include <QString>
#include <functional>

namespace forms {
class Form;
}

namespace MultiLang {

// Replaces the table by the file's entries; "" loads the file named after the executable with
// ".lng" in the program folder. A missing or unreadable file leaves the table empty.
void LoadLanguageFile(const QString& filePath);
// Translates the form's caption and, by kind, its controls' captions and tool tips, then widens
// the controls whose captions need more room where the window has it.
void TranslateForm(forms::Form& form);
// The translation of the text, or the text itself.
QString TranslateText(const QString& text);
// Marks a text handed on to be translated where it is shown, so that the language file can be
// checked for it; the text itself.
constexpr const char* Translatable(const char* text) {
  return text;
}
QString CollapseSpaces(const QString& text);

int entryCount();
// Hands every text looked up while a table is loaded to `observer`, with whether the table has
// it: the way to list the texts a window or message asks for. An empty function stops it.
void ObserveLookups(std::function<void(const QString& text, bool found)> observer);

}  // namespace MultiLang

// The searches that Find and Replace run on the editor.
#pragma once

#include <QString>
#include <cstdint>

class Text;

namespace TextSearch {

// Find Next from just after the selection, wrapping to the start; selects and shows what it finds.
// Not found: the selection shrinks to its start and the beep (frequency, ms) sounds.
bool FindNext(Text& editor, const QString& what, bool matchCase, uint32_t beepMs);
// Replaces the occurrence after the selection and selects the replacement.
bool ReplaceNext(Text& editor, const QString& what, const QString& with, bool matchCase);
// Replaces every occurrence in one pass; beeps and changes nothing when there is none.
bool ReplaceAll(Text& editor, const QString& what, const QString& with, bool matchCase);

inline constexpr uint32_t kBeepHz = 200;

}  // namespace TextSearch

// Application helpers: the program folder, centring a window, inserting a string, and whether an
// array has storage.
#pragma once

#include <forms/form.h>
#include <QString>
#include <cstdint>

namespace KelAppEx {

// The program folder ending in exactly one "/".
QString AppPathWithSlash();

// Centres the window on the whole screen (not the work area); a window larger than the screen
// gets a negative position. Half twips of an odd difference are kept.
void CenterForm(forms::Form& form);

// `text` with `insertion` after its first `position` characters; "" when `position` is below 0 or
// beyond the end of `text`.
QString InsertString(const int32_t& position, const QString& text, const QString& insertion);

// True when the dynamic array (a std::vector, QList or QStringList) has storage. Our arrays are
// never sized to nothing, so an empty one is one that was never sized or was erased.
template <typename Array>
bool IsArrayDimensioned(const Array& array) {
  return !array.empty();
}

}  // namespace KelAppEx

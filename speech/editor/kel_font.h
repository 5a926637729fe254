// Fills a list box or combo box with the names of the installed font families, each with its
// font type as item data.
#pragma once

#include <forms/controls.h>
#include <QString>
#include <cstdint>

namespace KelFont {

// Font type flags as the enumeration reports them.
inline constexpr int32_t kRasterFontType = 1;
inline constexpr int32_t kDeviceFontType = 2;
inline constexpr int32_t kTrueTypeFontType = 4;

// What the enumeration hands over of each family: its face name.
struct LogFont {
  QString faceName;
};

// Replaces the box's items with one name per installed family.
void FillFontList(forms::ListBox& box);
void FillFontList(forms::ComboBox& box);

// Adds one family to the box, with the font type as item data; always 1 so the enumeration runs on.
template <class Box>
int32_t FontEnumCallback(const LogFont& logicalFont, const void* /*textMetrics*/, int32_t fontType,
                         Box& box) {
  QString name = logicalFont.faceName;
  if (int nul = name.indexOf(QChar(0)); nul >= 0) name.truncate(nul);
  box.addItem(name);
  box.setItemData(box.newIndex(), fontType);
  return 1;
}

}  // namespace KelFont

/*
 * Fills a list box or combo box with every family the font database reports. A file-local
 * enumeration turns each family into a LogFont and a type code. It hands both to FontEnumCallback,
 * which adds the name and stores the code as item data.
 */
#include "editor/kel_font.h"

#include <QFontDatabase>
#include <functional>

namespace KelFont {
namespace {

// Reports one font of every installed family, in the font database's order.
void enumFontFamilies(const std::function<int32_t(const LogFont&, int32_t)>& callback) {
  for (const QString& family : QFontDatabase::families()) {
    int32_t type = QFontDatabase::isSmoothlyScalable(family) ? kTrueTypeFontType
                   : QFontDatabase::isScalable(family)       ? 0  // vector
                                                             : kRasterFontType;
    // A callback result of 0 stops the loop; FontEnumCallback always returns 1, so every family is
    // reported.
    if (callback(LogFont{family}, type) == 0) return;
  }
}

template <class Box>
void fill(Box& box) {
  // Clearing first leaves only the families in the box, without earlier items or their data.
  box.clear();
  enumFontFamilies(
      [&](const LogFont& font, int32_t type) { return FontEnumCallback(font, nullptr, type, box); });
}

}  // namespace

void FillFontList(forms::ListBox& box) {
  fill(box);
}
void FillFontList(forms::ComboBox& box) {
  fill(box);
}

}  // namespace KelFont

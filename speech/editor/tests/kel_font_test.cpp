/*
 * Tests that FillFontList replaces a box's items with the font families and their type codes. Also
 * checks that FontEnumCallback cuts a face name at its first NUL and returns 1. Finally checks
 * that KelAppEx::CenterForm centres a form on the whole test screen, giving negative offsets when
 * the form is larger.
 */
#include "editor/kel_font.h"

#include <gtest/gtest.h>

#include <forms/form.h>
#include <forms/screen.h>
#include <QFontDatabase>

#include "settings/kel_app_ex.h"

namespace {

TEST(KelFont, FillFontListLeavesOnlyFamiliesWithTheirTypes) {
  forms::Form form("FontForm");
  auto& box = form.add<forms::ComboBox>("ComboFonts", -1, forms::ComboBox::Style::DropDownList, true);
  box.addItem("Old item");
  box.setItemData(0, 99);

  KelFont::FillFontList(box);
  const QStringList families = QFontDatabase::families();
  // The old item and its data 99 must be gone: the count equals the number of families.
  ASSERT_EQ(box.listCount(), families.size());
  for (int i = 0; i < box.listCount(); ++i) {
    EXPECT_TRUE(families.contains(box.list(i))) << box.list(i).toStdString();
    intptr_t type = box.itemData(i);
    EXPECT_TRUE(type == 0 || type == KelFont::kRasterFontType || type == KelFont::kTrueTypeFontType);
  }
  for (int i = 1; i < box.listCount(); ++i)
    EXPECT_LE(box.list(i - 1).compare(box.list(i), Qt::CaseInsensitive), 0) << "a sorted box sorts";
}

TEST(KelFont, CallbackAddsTheNameCutAtNul) {
  forms::Form form("FontForm");
  auto& list = form.add<forms::ListBox>("Fonts");
  // The nine characters hold a NUL after "Mono"; only "Mono" is added, with 4 as item data.
  EXPECT_EQ(KelFont::FontEnumCallback({QString::fromLatin1("Mono\0junk", 9)}, nullptr, 4, list), 1);
  ASSERT_EQ(list.listCount(), 1);
  EXPECT_EQ(list.list(0), "Mono");
  EXPECT_EQ(list.itemData(0), 4);
}

TEST(KelAppEx, CenterFormUsesTheWholeScreen) {
  forms::setScreenPixelsForTest({800, 600});
  // At 15 twips per pixel the 800 by 600 screen is 12000 by 9000 twips. Example: a 6000 by 4500
  // form sits at (12000-6000)/2 = 3000, (9000-4500)/2 = 2250, and a 13500 by 10500 form at -750,
  // -750.
  struct Case {
    int width, height;  // twips
    int left, top;
  } cases[] = {
      {800 * 15, 600 * 15, 0, 0},
      {6000, 4500, 3000, 2250},
      {900 * 15, 700 * 15, -750, -750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    forms::Form form("Centred");
    form.setWidth(c.width);
    form.setHeight(c.height);
    KelAppEx::CenterForm(form);
    EXPECT_EQ(form.left(), c.left);
    EXPECT_EQ(form.top(), c.top);
  }
  forms::setScreenPixelsForTest({});
}

}  // namespace

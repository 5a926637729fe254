/*
 * Checks that a font object's properties reach its owner through dispatch. A size set by name and
 * a bold set by its fixed DISPID each fire the change callback once. A zero size is refused with
 * E_INVALIDARG and fires nothing. readFrom copies the current description out and refuses a null
 * source with E_POINTER.
 */
#include <gtest/gtest.h>

#include "com/dispatch.h"
#include "com/font.h"

using namespace com;

TEST(ComLayerFont, PropertiesByNameReachTheOwnerAndCopyToAnotherFont) {
  FontDesc reported;
  int changes = 0;
  FontObject* font = FontObject::create(FontDesc{}, [&](const FontDesc& f) {
    reported = f;
    ++changes;
  });
  OLECHAR* names[] = {const_cast<OLECHAR*>(u"size")};
  DISPID size = DISPID_UNKNOWN;
  ASSERT_EQ(font->GetIDsOfNames(IID_IDispatch, names, 1, 0, &size), S_OK);
  VARIANT twelve = variantFromUtf8("12");
  EXPECT_EQ(invokeWithArguments(font, size, DISPATCH_PROPERTYPUT, {&twelve, 1}, nullptr, nullptr, nullptr), S_OK);
  VariantClear(&twelve);
  VARIANT bold = variantFromI4(1);
  EXPECT_EQ(invokeWithArguments(font, DISPID_FONT_BOLD, DISPATCH_PROPERTYPUT, {&bold, 1}, nullptr, nullptr, nullptr),
            S_OK);
  VARIANT zero = variantFromI4(0);
  EXPECT_EQ(invokeWithArguments(font, size, DISPATCH_PROPERTYPUT, {&zero, 1}, nullptr, nullptr, nullptr),
            E_INVALIDARG);
  // Only the two accepted puts count here: the refused zero size left both the callback count and
  // the reported size alone.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(reported.size, 12.0);
  EXPECT_TRUE(reported.bold);

  FontDesc copied;
  ASSERT_EQ(FontObject::readFrom(font, &copied), S_OK);
  EXPECT_EQ(copied, font->font());
  EXPECT_EQ(FontObject::readFrom(nullptr, &copied), E_POINTER);
  font->Release();
}

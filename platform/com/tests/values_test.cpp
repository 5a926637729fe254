/*
 * Checks the value layer on its own: GUID text, BSTR lengths and the live string count, VARIANT
 * type changes and copies, the string collection, and a property bag saved and loaded through a
 * file. Most tests record liveBstrCount first and compare at the end, so any string a conversion
 * or copy makes must also be freed.
 */
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <cmath>

#include "com/bstr.h"
#include "com/guid.h"
#include "com/property_bag.h"
#include "com/strings.h"
#include "com/variant.h"

using namespace com;

namespace {

// Sets only vt and the matching field; a Variant that adopts this value frees nothing, since no
// string or object is inside.
VARIANT fromReal(double value) {
  VARIANT v;
  v.vt = VT_R8;
  v.dblVal = value;
  return v;
}

VARIANT fromI2(int16_t value) {
  VARIANT v;
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

// Value-initialised, so vt is VT_EMPTY and the conversions below see an empty value.
VARIANT emptyVariant() {
  return VARIANT{};
}

// The value of a scalar VARIANT as text, to compare results of any type in one column.
std::string shown(const VARIANT& v) {
  // Booleans show their raw value, so true reads as -1; R8 uses std::to_string, so -3 shows as
  // "-3.000000"; any other type shows only its vt number.
  switch (v.vt) {
    case VT_I2: return "I2 " + std::to_string(v.iVal);
    case VT_I4: return "I4 " + std::to_string(v.lVal);
    case VT_BOOL: return "BOOL " + std::to_string(v.boolVal);
    case VT_R8: return "R8 " + std::to_string(v.dblVal);
    case VT_BSTR: return "BSTR \"" + utf8FromBstr(v.bstrVal) + "\"";
    case VT_EMPTY: return "EMPTY";
    default: return "vt " + std::to_string(v.vt);
  }
}

}  // namespace

TEST(ComLayerGuid, ParsesAndFormatsTheRegistryForm) {
  struct Case {
    const char* text;
    bool valid;
    const char* formatted;
  };
  // clang-format off
  const Case cases[] = {
      {"{9AB12A9F-317E-4CF9-AC7C-91738851889E}", true,  "{9AB12A9F-317E-4CF9-AC7C-91738851889E}"},
      {"{9ab12a9f-317e-4cf9-ac7c-91738851889e}", true,  "{9AB12A9F-317E-4CF9-AC7C-91738851889E}"},
      {"{00020400-0000-0000-C000-000000000046}", true,  "{00020400-0000-0000-C000-000000000046}"},
      {"9AB12A9F-317E-4CF9-AC7C-91738851889E",   false, ""},
      {"{9AB12A9F-317E-4CF9-AC7C-91738851889}",  false, ""},
      {"{9AB12A9F-317E-4CF9-AC7C+91738851889E}", false, ""},
      {"{9AB12A9G-317E-4CF9-AC7C-91738851889E}", false, ""},
      {"",                                        false, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Only braced text with all 36 characters and hex digits parses, in either case; formatting
    // always gives upper-case hex.
    auto guid = parseGuid(c.text);
    EXPECT_EQ(guid.has_value(), c.valid) << c.text;
    if (guid) {
      EXPECT_EQ(formatGuid(*guid), c.formatted);
    }
  }
  EXPECT_EQ(formatGuid(IID_IDispatch), "{00020400-0000-0000-C000-000000000046}");
}

TEST(ComLayerBstr, KeepsLengthNulsAndTheLiveCount) {
  const int64_t before = liveBstrCount();
  BSTR hello = bstrFromUtf8("Grüße");
  // "Grüße" is 7 UTF-8 bytes but 5 UTF-16 units, and the unit after the last one is a terminating
  // zero.
  EXPECT_EQ(SysStringLen(hello), 5u);
  EXPECT_EQ(hello[5], 0);
  EXPECT_EQ(utf8FromBstr(hello), "Grüße");
  const char16_t withNul[] = {u'a', 0, u'b'};
  // A BSTR keeps its given length, so the embedded zero counts and the length is 3.
  BSTR embedded = SysAllocStringLen(withNul, 3);
  EXPECT_EQ(SysStringLen(embedded), 3u);
  BSTR empty = SysAllocString(u"");
  EXPECT_EQ(SysStringLen(empty), 0u);
  // A null source gives a null BSTR, which is not counted as a live string.
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(utf8FromBstr(nullptr), "");
  // Three strings were allocated: hello, embedded and empty.
  EXPECT_EQ(liveBstrCount(), before + 3);
  SysFreeString(hello);
  SysFreeString(embedded);
  SysFreeString(empty);
  // Freeing null is accepted and leaves the count unchanged.
  SysFreeString(nullptr);
  EXPECT_EQ(liveBstrCount(), before);
}

TEST(ComLayerVariant, ChangesTypeAsLateBoundCallsNeed) {
  struct Case {
    // Captureless lambdas convert to this function pointer, so each row builds its own source
    // value.
    VARIANT (*make)();
    VARTYPE to;
    HRESULT hr;
    const char* result;
  };
  // clang-format off
  const Case cases[] = {
      {[] { return variantFromI4(42); },            VT_BSTR, S_OK,                "BSTR \"42\""},
      {[] { return variantFromI4(-7); },            VT_I2,   S_OK,                "I2 -7"},
      {[] { return variantFromI4(40000); },         VT_I2,   DISP_E_OVERFLOW,     ""},
      {[] { return variantFromI4(1); },             VT_BOOL, S_OK,                "BOOL -1"},
      {[] { return variantFromI4(0); },             VT_BOOL, S_OK,                "BOOL 0"},
      {[] { return variantFromBool(true); },        VT_I4,   S_OK,                "I4 -1"},
      {[] { return variantFromBool(true); },        VT_BSTR, S_OK,                "BSTR \"-1\""},
      {[] { return variantFromUtf8(" 12 "); },      VT_I4,   S_OK,                "I4 12"},
      {[] { return variantFromUtf8("1e3"); },       VT_I4,   S_OK,                "I4 1000"},
      {[] { return variantFromUtf8("twelve"); },    VT_I4,   DISP_E_TYPEMISMATCH, ""},
      {[] { return variantFromUtf8(""); },          VT_I4,   DISP_E_TYPEMISMATCH, ""},
      {[] { return variantFromUtf8("3000000000"); }, VT_I4,  DISP_E_OVERFLOW,     ""},
      {[] { return variantFromUtf8("0"); },         VT_BOOL, S_OK,                "BOOL 0"},
      {[] { return fromReal(2.5); },                VT_I4,   S_OK,                "I4 2"},
      {[] { return fromReal(3.5); },                VT_I4,   S_OK,                "I4 4"},
      {[] { return fromReal(-2.5); },               VT_I2,   S_OK,                "I2 -2"},
      {[] { return fromReal(1.25); },               VT_BSTR, S_OK,                "BSTR \"1.25\""},
      {[] { return fromI2(-3); },                   VT_R8,   S_OK,                "R8 -3.000000"},
      {[] { return emptyVariant(); },               VT_I4,   S_OK,                "I4 0"},
      {[] { return emptyVariant(); },               VT_BSTR, S_OK,                "BSTR \"\""},
      {[] { return variantFromUtf8("x"); },         VT_DISPATCH, DISP_E_TYPEMISMATCH, ""},
  };
  // clang-format on
  const int64_t before = liveBstrCount();
  int row = 0;
  // Reals round half to even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. 40000 exceeds the I2 range,
  // 3000000000 exceeds the I4 range, and both give DISP_E_OVERFLOW.
  for (const Case& c : cases) {
    // Source and destination are both Variants, so every string a row makes is freed before the
    // final count check.
    Variant source(c.make());
    Variant dest;
    EXPECT_EQ(VariantChangeType(dest.get(), source.get(), 0, c.to), c.hr) << "row " << row;
    // The converted value is compared only for rows expected to succeed.
    if (succeeded(c.hr)) {
      EXPECT_EQ(shown(*dest.get()), c.result) << "row " << row;
    }
    ++row;
  }
  EXPECT_EQ(liveBstrCount(), before);
}

TEST(ComLayerVariant, ReadsThroughReferencesAndConvertsInPlace) {
  int32_t number = 5;
  VARIANT byRef;
  byRef.vt = VT_BYREF | VT_I4;
  byRef.plVal = &number;
  VARIANT outer;
  outer.vt = VT_BYREF | VT_VARIANT;
  outer.pvarVal = &byRef;
  Variant text;
  // Both levels of reference are followed, so the number 5 behind two pointers converts to "5".
  ASSERT_EQ(VariantChangeType(text.get(), &outer, 0, VT_BSTR), S_OK);
  EXPECT_EQ(shown(*text.get()), "BSTR \"5\"");

  VARIANT v = variantFromUtf8("True");
  // Converting in place with VARIANT_ALPHABOOL reads "True" as -1, and converting back writes the
  // word "True" rather than "-1".
  EXPECT_EQ(VariantChangeType(&v, &v, VARIANT_ALPHABOOL, VT_BOOL), S_OK);
  EXPECT_EQ(shown(v), "BOOL -1");
  EXPECT_EQ(VariantChangeType(&v, &v, VARIANT_ALPHABOOL, VT_BSTR), S_OK);
  EXPECT_EQ(shown(v), "BSTR \"True\"");
  // Frees the string and leaves the variant as VT_EMPTY.
  VariantClear(&v);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

TEST(ComLayerVariant, CopiesOwnStringsAndReferences) {
  const int64_t before = liveBstrCount();
  StringCollection* list = StringCollection::create();
  {
    Variant original(variantFromUtf8("text"));
    Variant copy;
    ASSERT_EQ(VariantCopy(copy.get(), original.get()), S_OK);
    // The copy holds its own string, not a second pointer to the original's.
    EXPECT_NE(copy.get()->bstrVal, original.get()->bstrVal);
    VARIANT object;
    object.vt = VT_DISPATCH;
    object.pdispVal = list;
    Variant objectCopy;
    // The hand-filled object variant took no reference; only the copy did.
    VariantCopy(objectCopy.get(), &object);
    EXPECT_EQ(list->AddRef(), 3u);  // ours, the copy's and this one
    list->Release();
  }
  // Leaving the scope released the copy's reference, so this Release drops the count to 0.
  EXPECT_EQ(list->Release(), 0u);
  EXPECT_EQ(liveBstrCount(), before);
}

TEST(ComLayerStrings, CountItemAddClearRemoveWithIndexChecks) {
  StringCollection* list = StringCollection::create();
  int32_t index = -1;
  // Add reports the new item's index; the first item is at 0.
  list->Add(Bstr("alpha").get(), &index);
  EXPECT_EQ(index, 0);
  list->Add(Bstr("beta").get(), &index);
  list->Add(Bstr("gamma").get(), &index);
  // Removing beta leaves alpha and gamma, so index 2 is now out of range.
  EXPECT_EQ(list->Remove(1), S_OK);
  EXPECT_EQ(list->Remove(2), DISP_E_BADINDEX);
  // Replaces gamma, which moved to index 1 after the removal.
  EXPECT_EQ(list->put_Item(1, Bstr("delta").get()), S_OK);
  Bstr item;
  EXPECT_EQ(list->get_Item(-1, item.out()), DISP_E_BADINDEX);
  EXPECT_EQ(list->get_Item(1, item.out()), S_OK);
  EXPECT_EQ(item.utf8(), "delta");
  EXPECT_EQ(list->items(), (std::vector<std::string>{"alpha", "delta"}));
  list->Clear();
  int32_t count = -1;
  list->get_Count(&count);
  EXPECT_EQ(count, 0);
  list->Release();
}

TEST(ComLayerPropertyBag, SavesAndLoadsTypedValuesThroughAFile) {
  const std::string path = testmain::scratch("bag.txt").string();
  PropertyBag* bag = PropertyBag::create();
  // A newline, a backslash and an equals sign exercise the bag's line format, which has to carry
  // them through a save and a load unchanged.
  Variant text(variantFromUtf8("two\nlines \\ and = signs"));
  Variant number(variantFromI4(-12));
  Variant flag(variantFromBool(true));
  bag->Write(u"Text", text.get());
  bag->Write(u"Rate", number.get());
  bag->Write(u"Animate", flag.get());
  ASSERT_TRUE(bag->saveToFile(path));
  bag->Release();

  PropertyBag* loaded = PropertyBag::create();
  ASSERT_TRUE(loaded->loadFromFile(path));
  // Names come back in the order they were written.
  EXPECT_EQ(loaded->names(), (std::vector<std::string>{"Text", "Rate", "Animate"}));
  Variant readText, readRate, asText;
  EXPECT_EQ(loaded->Read(u"Text", readText.get(), nullptr), S_OK);
  EXPECT_EQ(shown(*readText.get()), "BSTR \"two\nlines \\ and = signs\"");
  EXPECT_EQ(loaded->Read(u"Rate", readRate.get(), nullptr), S_OK);
  EXPECT_EQ(shown(*readRate.get()), "I4 -12");
  // Presetting vt to VT_BSTR asks Read to convert, so the stored true comes back as "-1".
  asText.get()->vt = VT_BSTR;
  EXPECT_EQ(loaded->Read(u"Animate", asText.get(), nullptr), S_OK);
  EXPECT_EQ(shown(*asText.get()), "BSTR \"-1\"");
  Variant missing;
  // A name the bag does not hold is refused with E_INVALIDARG.
  EXPECT_EQ(loaded->Read(u"Nope", missing.get(), nullptr), E_INVALIDARG);
  loaded->Release();
}

// The standard font object: a dispatch-only object with the font properties a container reads and
// sets (Name, Size in points, Bold, Italic, Underline, Strikethrough, Weight, Charset). A control
// hands one out bound to its own font: every change is reported to the control.
#pragma once

#include <functional>
#include <string>

#include "com/ref_counted.h"
#include "com/type_library.h"
#include "com/unknown.h"

namespace com {

// clang-format off
inline constexpr DISPID DISPID_FONT_NAME    = 0;
inline constexpr DISPID DISPID_FONT_SIZE    = 2;
inline constexpr DISPID DISPID_FONT_BOLD    = 3;
inline constexpr DISPID DISPID_FONT_ITALIC  = 4;
inline constexpr DISPID DISPID_FONT_UNDER   = 5;
inline constexpr DISPID DISPID_FONT_STRIKE  = 6;
inline constexpr DISPID DISPID_FONT_WEIGHT  = 7;
inline constexpr DISPID DISPID_FONT_CHARSET = 8;
inline constexpr GUID kLibidStdOle{0x00020430, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// clang-format on

// The standard OLE library, with its font dispinterface.
const TypeLibDesc& stdOleTypeLibrary();

struct FontDesc {
  std::string name = "MS Sans Serif";
  double size = 8.25;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikethrough = false;
  int16_t weight = 400;
  int16_t charset = 1;
  bool operator==(const FontDesc&) const = default;
};

class FontObject final : private RefCounted, public IDispatch {
 public:
  using Changed = std::function<void(const FontDesc& font)>;
  // A new font object with one reference; `changed` (may be empty) hears of each change.
  static FontObject* create(const FontDesc& font, Changed changed = {});
  // Reads the font properties of any font dispatch object.
  static HRESULT readFrom(IDispatch* font, FontDesc* out);

  HRESULT QueryInterface(const IID& iid, void** object) override;
  ULONG AddRef() override { return addReference(); }
  ULONG Release() override { return releaseReference(); }
  HRESULT GetTypeInfoCount(uint32_t* count) override;
  HRESULT GetTypeInfo(uint32_t index, LCID locale, void** typeInfo) override;
  HRESULT GetIDsOfNames(const IID& iid, OLECHAR** names, uint32_t count, LCID locale, DISPID* ids) override;
  HRESULT Invoke(DISPID member, const IID& iid, LCID locale, uint16_t flags, DISPPARAMS* params, VARIANT* result,
                 EXCEPINFO* exception, uint32_t* argumentError) override;

  const FontDesc& font() const { return font_; }

 private:
  FontObject(const FontDesc& font, Changed changed) : font_(font), changed_(std::move(changed)) {}
  HRESULT get(DISPID member, VARIANT* result) const;
  HRESULT put(DISPID member, const VARIANT& value);

  FontDesc font_;
  Changed changed_;
};

}  // namespace com

// Type library descriptions in plain structs: what a server's interfaces, events, classes and
// enumerations look like, for late-bound callers and for `describe`. A server publishes its
// library as the exported C function `TypeLibraryResource`; registration records where it lives,
// so a client finds it again by library id (LoadRegTypeLib) without creating anything.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "com/guid.h"
#include "com/hresult.h"
#include "com/variant.h"

namespace com {

enum class TypeKind { Enumeration, Interface, DispInterface, CoClass };
enum class InvokeKind : uint16_t { Method = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8 };

// clang-format off
inline constexpr uint16_t kParamIn     = 0x1;
inline constexpr uint16_t kParamOut    = 0x2;
inline constexpr uint16_t kParamRetval = 0x8;

inline constexpr uint16_t kFuncRestricted = 0x1;
inline constexpr uint16_t kFuncHidden     = 0x40;

inline constexpr uint16_t kTypeAppObject    = 0x1;
inline constexpr uint16_t kTypeCanCreate    = 0x2;
inline constexpr uint16_t kTypeHidden       = 0x10;
inline constexpr uint16_t kTypeControl      = 0x20;
inline constexpr uint16_t kTypeDual         = 0x40;
inline constexpr uint16_t kTypeOleAutomation = 0x100;

inline constexpr uint16_t kImplDefault = 0x1;
inline constexpr uint16_t kImplSource  = 0x2;

inline constexpr uint16_t kLibControl = 0x2;
// clang-format on

// A parameter's or value's type: a VARIANT type, plus the type's name where it is a named one (an
// enumeration, an interface, OLE_COLOR). Enumerations and OLE_COLOR travel as VT_I4, interfaces as
// VT_DISPATCH.
struct TypeRef {
  VARTYPE vt = VT_EMPTY;
  std::string name;
};

struct ParamDesc {
  std::string name;
  TypeRef type;
  uint16_t flags = kParamIn;
};

struct FuncDesc {
  std::string name;
  DISPID dispid = 0;
  InvokeKind kind = InvokeKind::Method;
  std::vector<ParamDesc> params;  // the retval, if any, last
  uint16_t flags = 0;
  std::string help;
};

struct EnumValue {
  std::string name;
  int32_t value = 0;
  std::string help;
};

struct ImplementedInterface {
  std::string name;
  IID iid;
  uint16_t flags = 0;
};

struct TypeDesc {
  TypeKind kind = TypeKind::Interface;
  std::string name;
  GUID guid;
  uint16_t flags = 0;
  std::string help;
  std::vector<FuncDesc> functions;               // interfaces: in table order, from slot 7 on
  std::vector<EnumValue> values;                 // enumerations
  std::vector<ImplementedInterface> interfaces;  // classes
  uint16_t majorVersion = 1;
  uint16_t minorVersion = 0;
};

struct ImportedLibrary {
  std::string name;
  GUID libid;
  uint16_t majorVersion = 0;
  uint16_t minorVersion = 0;
};

struct TypeLibDesc {
  std::string name;
  GUID libid;
  uint16_t majorVersion = 1;
  uint16_t minorVersion = 0;
  LCID locale = 0;
  uint16_t flags = 0;
  std::string help;
  std::vector<ImportedLibrary> imports;
  std::vector<TypeDesc> types;

  const TypeDesc* find(const GUID& guid) const;
  const TypeDesc* find(std::string_view name) const;
};

// Builds an interface description member by member, in table order.
class InterfaceBuilder {
 public:
  InterfaceBuilder(TypeKind kind, std::string name, const IID& iid, uint16_t flags, std::string help);
  InterfaceBuilder& member(std::string name, DISPID dispid, InvokeKind kind, std::vector<ParamDesc> params,
                           std::string help = "", uint16_t flags = 0);
  InterfaceBuilder& method(std::string name, DISPID dispid, std::vector<ParamDesc> params, std::string help = "",
                           uint16_t flags = 0) {
    return member(std::move(name), dispid, InvokeKind::Method, std::move(params), std::move(help), flags);
  }
  // A property's get and put, both carrying the help string.
  InterfaceBuilder& property(std::string name, DISPID dispid, TypeRef type, std::string help = "",
                             uint16_t flags = 0);
  InterfaceBuilder& getter(std::string name, DISPID dispid, TypeRef type, std::string help = "",
                           uint16_t flags = 0);
  InterfaceBuilder& putter(std::string name, DISPID dispid, InvokeKind kind, TypeRef type, std::string help = "",
                           uint16_t flags = 0);
  const TypeDesc& type() const { return type_; }

 private:
  TypeDesc type_;
};

TypeDesc coClass(std::string name, const CLSID& clsid, uint16_t flags, std::string help,
                 std::vector<ImplementedInterface> interfaces);
// Each value's help string is its name.
TypeDesc enumeration(std::string name, const GUID& guid, std::vector<std::pair<std::string, int32_t>> values);

// Names in type libraries (members, types, enumeration values) match without regard to ASCII case.
bool namesMatch(std::string_view a, std::string_view b);

// Slot of the first member after the seven of IDispatch.
inline constexpr int kFirstDualSlot = 7;
// The function of a dual interface in a slot; null when the slot holds none.
const FuncDesc* functionInSlot(const TypeDesc& type, int slot);

// What a server library exports under the name "TypeLibraryResource".
using TypeLibraryResourceFunction = const TypeLibDesc* (*)();
inline constexpr const char* kTypeLibraryResourceSymbol = "TypeLibraryResource";

// The standard string-collection library every VCL-style server imports, with its one interface.
const TypeLibDesc& stdVclTypeLibrary();
inline constexpr GUID kLibidStdVcl{0xEE05DFE0, 0x5549, 0x11D0, {0x9E, 0xA9, 0x00, 0x20, 0xAF, 0x3D, 0x82, 0xDA}};

// Records the library (found at `path`) under HKEY_CLASSES_ROOT\TypeLib\{libid}\major.minor and
// each of its interfaces under Interface\{iid}; the standard libraries it imports (stdole, StdVCL)
// are registered too.
// When the store cannot be written it removes what it wrote and answers E_FAIL.
HRESULT RegisterTypeLib(const TypeLibDesc& library, const std::string& path, const std::string& helpFolder);
// Removes exactly what RegisterTypeLib wrote, and the TypeLib\{libid} key when that leaves it
// empty; the standard libraries go with the last library registered beside them.
HRESULT UnRegisterTypeLib(const GUID& libid, uint16_t major, uint16_t minor, LCID locale);
// The same for a server that holds its own description.
HRESULT UnRegisterTypeLib(const TypeLibDesc& library);
// Finds the registered library and loads its description from the library file that holds it.
// TYPE_E_LIBNOTREGISTERED when unknown; TYPE_E_CANTLOADLIBRARY when its file cannot be loaded or
// does not publish that library.
HRESULT LoadRegTypeLib(const GUID& libid, uint16_t major, uint16_t minor, LCID locale,
                       const TypeLibDesc** library);

}  // namespace com

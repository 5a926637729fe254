/*
 * Describes type libraries as in-memory TypeLibDesc values and publishes them in the per-user
 * registry under TypeLib and Interface keys. InterfaceBuilder, coClass and enumeration assemble
 * the descriptions. RegisterTypeLib writes a library, first adding any imported standard library
 * not yet present, with all writes sharing one undo log. UnRegisterTypeLib removes a library's
 * keys, and the standard libraries too once no other library remains. LoadRegTypeLib reads the
 * registered path back and returns either a built-in description or the one a server library
 * exports.
 */
#include "com/type_library.h"

#include <dlfcn.h>

#include <cctype>
#include <cstdio>

#include "com/font.h"
#include "com/registration.h"
#include "com/server.h"
#include "core/ascii.h"
#include "registry/registry_store.h"

namespace com {
namespace {

std::string hexNumber(uint32_t value) {
  char text[16];
  // Lower-case hex with no prefix: 10 becomes a, 0x409 becomes 409.
  std::snprintf(text, sizeof text, "%x", unsigned(value));
  return text;
}

std::string versionKey(const GUID& libid, uint16_t major, uint16_t minor) {
  // Major and minor are both hex, so version 10.1 is keyed a.1.
  return classesRootPath("TypeLib\\" + formatGuid(libid) + "\\" + hexNumber(major) + "." + hexNumber(minor));
}

std::string interfaceKey(const IID& iid) {
  return classesRootPath("Interface\\" + formatGuid(iid));
}

// The file of this library: the standard libraries it describes are registered as living here.
std::string ownLibraryPath() {
  // Takes the address of a function of this layer, so dladdr names the object this code was loaded
  // from.
  return libraryPathOf(reinterpret_cast<const void*>(&stdVclTypeLibrary));
}

// The oleaut marshaller's class id, which every dispatch interface names as its proxy.
constexpr const char* kDispatchProxyClsid = "{00020424-0000-0000-C000-000000000046}";

bool writeLibrary(RegistrationWriter& writer, const TypeLibDesc& library, const std::string& path,
                  const std::string& helpFolder) {
  const std::string version = hexNumber(library.majorVersion) + "." + hexNumber(library.minorVersion);
  const std::string key = versionKey(library.libid, library.majorVersion, library.minorVersion);
  writer.setString(key, "", library.help.empty() ? library.name : library.help);
  // FLAGS is written in decimal while the locale subkey below is hex; locale 0x409 gives the
  // subkey 409.
  writer.setString(key + "\\FLAGS", "", std::to_string(library.flags));
  writer.setString(key + "\\HELPDIR", "", helpFolder);
  writer.setString(key + "\\" + hexNumber(library.locale) + "\\win32", "", path);
  for (const TypeDesc& type : library.types) {
    if (type.kind != TypeKind::Interface && type.kind != TypeKind::DispInterface) continue;
    const std::string iface = interfaceKey(type.guid);
    writer.setString(iface, "", type.name);
    writer.setString(iface + "\\ProxyStubClsid32", "", kDispatchProxyClsid);
    writer.setString(iface + "\\TypeLib", "", formatGuid(library.libid));
    writer.setString(iface + "\\TypeLib", "Version", version);
  }
  // ok() covers every earlier write through this writer, including standard libraries that
  // RegisterTypeLib wrote before this one.
  return writer.ok();
}

// False when a key of the library is still there.
bool removeLibrary(registry::RegistryStore& store, const TypeLibDesc& library) {
  const std::string root(kClassesRoot);
  // Each removal is tried even after one fails, because removed stays to the right of &&.
  bool removed = true;
  for (const TypeDesc& type : library.types)
    if (type.kind == TypeKind::Interface || type.kind == TypeKind::DispInterface)
      removed = deleteTreeAndEmptyParents(store, interfaceKey(type.guid), root) && removed;
  return deleteTreeAndEmptyParents(
             store, versionKey(library.libid, library.majorVersion, library.minorVersion), root) &&
         removed;
}

// The libraries this layer publishes itself, as the platform's own would be installed.
std::vector<const TypeLibDesc*> standardLibraries() {
  return {&stdOleTypeLibrary(), &stdVclTypeLibrary()};
}

const TypeLibDesc* standardLibrary(const GUID& libid) {
  for (const TypeLibDesc* library : standardLibraries())
    if (library->libid == libid) return library;
  return nullptr;
}

}  // namespace

InterfaceBuilder::InterfaceBuilder(TypeKind kind, std::string name, const IID& iid, uint16_t flags,
                                   std::string help) {
  type_.kind = kind;
  type_.name = std::move(name);
  type_.guid = iid;
  type_.flags = flags;
  type_.help = std::move(help);
}

InterfaceBuilder& InterfaceBuilder::member(std::string name, DISPID dispid, InvokeKind kind,
                                           std::vector<ParamDesc> params, std::string help, uint16_t flags) {
  type_.functions.push_back({std::move(name), dispid, kind, std::move(params), flags, std::move(help)});
  return *this;
}

InterfaceBuilder& InterfaceBuilder::property(std::string name, DISPID dispid, TypeRef type, std::string help,
                                             uint16_t flags) {
  getter(name, dispid, type, help, flags);
  // The getter takes copies, since name, type and help are still needed and are moved only into
  // the putter.
  return putter(std::move(name), dispid, InvokeKind::PropertyPut, std::move(type), std::move(help), flags);
}

InterfaceBuilder& InterfaceBuilder::getter(std::string name, DISPID dispid, TypeRef type, std::string help,
                                           uint16_t flags) {
  type_.functions.push_back({std::move(name), dispid, InvokeKind::PropertyGet,
                             {{"Value", std::move(type), kParamOut | kParamRetval}}, flags, std::move(help)});
  return *this;
}

InterfaceBuilder& InterfaceBuilder::putter(std::string name, DISPID dispid, InvokeKind kind, TypeRef type,
                                           std::string help, uint16_t flags) {
  type_.functions.push_back({std::move(name), dispid, kind, {{"Value", std::move(type), kParamIn}}, flags,
                             std::move(help)});
  return *this;
}

TypeDesc coClass(std::string name, const CLSID& clsid, uint16_t flags, std::string help,
                 std::vector<ImplementedInterface> interfaces) {
  TypeDesc type;
  type.kind = TypeKind::CoClass;
  type.name = std::move(name);
  type.guid = clsid;
  type.flags = flags;
  type.help = std::move(help);
  type.interfaces = std::move(interfaces);
  return type;
}

TypeDesc enumeration(std::string name, const GUID& guid, std::vector<std::pair<std::string, int32_t>> values) {
  TypeDesc type;
  type.kind = TypeKind::Enumeration;
  type.name = std::move(name);
  type.guid = guid;
  // Each value's help text is its own name.
  for (auto& [valueName, value] : values) type.values.push_back({valueName, value, valueName});
  return type;
}

bool namesMatch(std::string_view a, std::string_view b) {
  return core::sameAsciiText(a, b);
}

const TypeDesc* TypeLibDesc::find(const GUID& guid) const {
  for (const TypeDesc& type : types)
    if (type.guid == guid) return &type;
  return nullptr;
}

// Returns the first type whose name satisfies namesMatch, so of two matching names the earlier one
// wins.
const TypeDesc* TypeLibDesc::find(std::string_view wanted) const {
  for (const TypeDesc& type : types)
    if (namesMatch(type.name, wanted)) return &type;
  return nullptr;
}

const FuncDesc* functionInSlot(const TypeDesc& type, int slot) {
  if (type.kind != TypeKind::Interface) return nullptr;
  // Slots count from kFirstDualSlot, and each getter and putter takes its own slot. In IStrings,
  // slot kFirstDualSlot + 2 is the Item put entry.
  const int index = slot - kFirstDualSlot;
  if (index < 0 || index >= int(type.functions.size())) return nullptr;
  return &type.functions[size_t(index)];
}

HRESULT RegisterTypeLib(const TypeLibDesc& library, const std::string& path, const std::string& helpFolder) {
  registry::RegistryStore& store = registry::RegistryStore::user();
  RegistrationWriter writer(store);
  const std::string own = ownLibraryPath();
  for (const ImportedLibrary& import : library.imports) {
    const TypeLibDesc* standard = standardLibrary(import.libid);
    // A standard import already under TypeLib is left alone. Otherwise it is registered as living
    // in this layer's own file, with that file's folder as its help folder.
    if (standard && !store.keyExists(versionKey(standard->libid, standard->majorVersion, standard->minorVersion)))
      writeLibrary(writer, *standard, own, own.substr(0, own.rfind('/')));
  }
  // The import writes share this writer, so a failed import also fails this check, and the
  // rollback removes every entry written here.
  if (!writeLibrary(writer, library, path, helpFolder)) {
    writer.rollback();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT UnRegisterTypeLib(const GUID& libid, uint16_t major, uint16_t minor, LCID locale) {
  const TypeLibDesc* library = nullptr;
  // The description is found through the registered path, so a library that is not registered
  // returns LoadRegTypeLib's error.
  if (HRESULT hr = LoadRegTypeLib(libid, major, minor, locale, &library); failed(hr)) return hr;
  return UnRegisterTypeLib(*library);
}

HRESULT UnRegisterTypeLib(const TypeLibDesc& library) {
  registry::RegistryStore& store = registry::RegistryStore::user();
  if (!removeLibrary(store, library)) return TYPE_E_REGISTRYACCESS;
  // The standard libraries go with the last library that was registered beside them.
  for (const std::string& left : store.subKeys(classesRootPath("TypeLib"))) {
    const auto libid = parseGuid(left);
    // A single subkey that is not a standard library id, or not an id at all, keeps the standard
    // libraries registered.
    if (!libid || !standardLibrary(*libid)) return S_OK;
  }
  // Their removal results are ignored; the call succeeds once the library itself is gone.
  for (const TypeLibDesc* standard : standardLibraries()) removeLibrary(store, *standard);
  return S_OK;
}

HRESULT LoadRegTypeLib(const GUID& libid, uint16_t major, uint16_t minor, LCID locale,
                       const TypeLibDesc** library) {
  if (!library) return E_POINTER;
  *library = nullptr;
  const registry::RegistryStore& store = registry::RegistryStore::user();
  const std::string key = versionKey(libid, major, minor);
  // The asked locale, else the neutral one, else whichever locale the library was registered for.
  std::vector<std::string> locales{hexNumber(locale), "0"};
  // Registered locales follow the two preferred ones and may repeat them. Asking for 0x409 tries
  // 409, then 0, then each subkey in the order subKeys returns them.
  for (const std::string& registered : store.subKeys(key)) locales.push_back(registered);
  std::optional<std::string> path;
  for (size_t i = 0; i < locales.size() && !path; ++i) path = store.stringValue(key + "\\" + locales[i] + "\\win32", "");
  if (!path) return TYPE_E_LIBNOTREGISTERED;
  // A standard library registered at this layer's own path is answered with the built-in
  // description, without loading anything.
  if (const TypeLibDesc* standard = standardLibrary(libid); standard && *path == ownLibraryPath()) {
    *library = standard;
    return S_OK;
  }
  // The library stays mapped: a loaded server cannot be unmapped safely.
  void* handle = dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    std::fprintf(stderr, "%s\n", dlerror());
    return TYPE_E_CANTLOADLIBRARY;
  }
  auto resource = reinterpret_cast<TypeLibraryResourceFunction>(dlsym(handle, kTypeLibraryResourceSymbol));
  const TypeLibDesc* found = resource ? resource() : nullptr;
  // With RTLD_NODELETE the object stays mapped after dlclose, so found keeps pointing at live
  // data.
  dlclose(handle);
  // A missing export, a null result, or a description for another library id all count as a load
  // failure.
  if (!found || found->libid != libid) return TYPE_E_CANTLOADLIBRARY;
  *library = found;
  return S_OK;
}

}  // namespace com

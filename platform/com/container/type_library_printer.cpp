/*
 * Builds the printable text of a type library. The first line describes the library itself. Then
 * comes one line per import, listing the import's types when its registration loads. Then, for
 * each type, a line with its kind, GUID, version and flags, followed by indented lines for its
 * functions, enumeration values and implemented interfaces. Small helpers format versions, flag
 * words and parameter lists, and typeName turns a type reference into its printed name.
 */
#include "type_library_printer.h"

#include <sstream>

namespace container {
namespace {

using namespace com;

std::string quoted(const std::string& text) {
  return "\"" + text + "\"";
}

std::string version(uint16_t major, uint16_t minor) {
  return std::to_string(major) + "." + std::to_string(minor);
}

// Each set bit adds " name" in list order, and no set bit gives "". Control plus dual yields "
// control dual", with the leading blank meant for appending straight after the previous text.
std::string flagWords(uint16_t flags, std::initializer_list<std::pair<uint16_t, const char*>> names) {
  std::string words;
  for (auto [bit, name] : names)
    if (flags & bit) words += std::string(" ") + name;
  return words;
}

// A kind outside these four prints as an empty word.
std::string kindWord(InvokeKind kind) {
  switch (kind) {
    case InvokeKind::Method: return "method";
    case InvokeKind::PropertyGet: return "propget";
    case InvokeKind::PropertyPut: return "propput";
    case InvokeKind::PropertyPutRef: return "propputref";
  }
  return "";
}

// The direction words combine in order: in and out give "in, out". An out parameter is printed as
// a pointer, so out plus retval on a long named Value gives "[out, retval] long* Value".
std::string parameterList(const std::vector<ParamDesc>& params) {
  std::string list;
  for (const ParamDesc& p : params) {
    if (!list.empty()) list += ", ";
    std::string direction;
    if (p.flags & kParamIn) direction = "in";
    if (p.flags & kParamOut) direction += direction.empty() ? "out" : ", out";
    if (p.flags & kParamRetval) direction += ", retval";
    const bool pointer = p.flags & kParamOut;
    list += "[" + direction + "] " + typeName(p.type) + (pointer ? "*" : "") + " " + p.name;
  }
  return list;
}

void printFunctions(std::ostringstream& out, const TypeDesc& type) {
  for (size_t i = 0; i < type.functions.size(); ++i) {
    const FuncDesc& f = type.functions[i];
    out << "  ";
    // Only interfaces show a slot, counted from kFirstDualSlot by position: the third function is
    // kFirstDualSlot + 2. Dispinterfaces show dispids alone.
    if (type.kind == TypeKind::Interface) out << "slot " << kFirstDualSlot + int(i) << " ";
    out << "dispid " << f.dispid << " " << kindWord(f.kind) << " " << f.name << "(" << parameterList(f.params)
        << ")" << flagWords(f.flags, {{kFuncHidden, "hidden"}, {kFuncRestricted, "restricted"}});
    if (!f.help.empty()) out << " " << quoted(f.help);
    out << "\n";
  }
}

}  // namespace

std::string typeName(const TypeRef& type) {
  // A named type is printed by its name; interface names get a '*' and enumeration names do not.
  if (!type.name.empty()) return type.vt == VT_DISPATCH || type.vt == VT_UNKNOWN ? type.name + "*" : type.name;
  switch (type.vt) {
    case VT_I2: return "short";
    case VT_I4: return "long";
    case VT_R8: return "double";
    case VT_BOOL: return "VARIANT_BOOL";
    case VT_BSTR: return "BSTR";
    case VT_DISPATCH: return "IDispatch*";
    case VT_UNKNOWN: return "IUnknown*";
    case VT_VARIANT: return "VARIANT";
    // A type code not listed here prints as "vt" followed by its number.
    default: return "vt" + std::to_string(type.vt);
  }
}

std::string describeLibrary(const TypeLibDesc& library) {
  std::ostringstream out;
  out << "library " << library.name << " " << formatGuid(library.libid) << " "
      << version(library.majorVersion, library.minorVersion) << " lcid " << library.locale
      << flagWords(library.flags, {{kLibControl, "control"}});
  if (!library.help.empty()) out << " " << quoted(library.help);
  out << "\n";
  for (const ImportedLibrary& import : library.imports) {
    out << "import " << import.name << " " << formatGuid(import.libid) << " "
        << version(import.majorVersion, import.minorVersion);
    const TypeLibDesc* imported = nullptr;
    // The imported library is looked up by its registration, and it is listed as "(not
    // registered)" when that lookup fails.
    if (succeeded(LoadRegTypeLib(import.libid, import.majorVersion, import.minorVersion, 0, &imported))) {
      for (const TypeDesc& type : imported->types) out << " " << type.name;
    } else {
      out << " (not registered)";
    }
    out << "\n";
  }
  for (const TypeDesc& type : library.types) {
    switch (type.kind) {
      case TypeKind::Interface: out << "interface "; break;
      case TypeKind::DispInterface: out << "dispinterface "; break;
      case TypeKind::CoClass: out << "coclass "; break;
      case TypeKind::Enumeration: out << "enum "; break;
    }
    out << type.name << " " << formatGuid(type.guid) << " " << version(type.majorVersion, type.minorVersion)
        << flagWords(type.flags, {{kTypeCanCreate, "cancreate"},
                                  {kTypeControl, "control"},
                                  {kTypeDual, "dual"},
                                  {kTypeOleAutomation, "oleautomation"},
                                  {kTypeHidden, "hidden"}});
    if (!type.help.empty()) out << " " << quoted(type.help);
    out << "\n";
    printFunctions(out, type);
    for (const EnumValue& value : type.values) {
      out << "  " << value.name << " = " << value.value;
      if (!value.help.empty()) out << " " << quoted(value.help);
      out << "\n";
    }
    for (const ImplementedInterface& implemented : type.interfaces) {
      // When flags are set, the leading blank of the flag words is cut and a blank goes before the
      // name instead, as in "  default IName {guid}"; without flags the name follows the indent
      // directly.
      out << "  " << flagWords(implemented.flags, {{kImplDefault, "default"}, {kImplSource, "source"}}).substr(
                         implemented.flags ? 1 : 0)
          << (implemented.flags ? " " : "") << implemented.name << " " << formatGuid(implemented.iid) << "\n";
    }
  }
  return out.str();
}

}  // namespace container

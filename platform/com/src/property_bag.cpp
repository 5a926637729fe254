#include "com/property_bag.h"

#include <cctype>
#include <fstream>

namespace com {
namespace {

std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

bool storable(VARTYPE vt) {
  return vt == VT_I2 || vt == VT_I4 || vt == VT_BOOL || vt == VT_R8 || vt == VT_BSTR;
}

}  // namespace

PropertyBag::~PropertyBag() {
  for (Entry& e : entries_) VariantClear(&e.value);
}

HRESULT PropertyBag::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IPropertyBag) return (*object = nullptr), E_NOINTERFACE;
  AddRef();
  *object = static_cast<IPropertyBag*>(this);
  return S_OK;
}

PropertyBag::Entry* PropertyBag::find(const std::string& name) {
  for (Entry& e : entries_)
    if (e.name == name) return &e;
  return nullptr;
}

HRESULT PropertyBag::Read(const OLECHAR* name, VARIANT* value, void*) {
  if (!name || !value) return E_POINTER;
  Entry* entry = find(utf8FromUtf16(name));
  if (!entry) return E_INVALIDARG;
  if (value->vt == VT_EMPTY) return VariantCopy(value, &entry->value);
  return VariantChangeType(value, &entry->value, 0, value->vt);
}

HRESULT PropertyBag::Write(const OLECHAR* name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  VARIANT stored;
  if (HRESULT hr = VariantCopy(&stored, value); failed(hr)) return hr;
  if (!storable(stored.vt)) return VariantClear(&stored), DISP_E_BADVARTYPE;
  const std::string key = utf8FromUtf16(name);
  if (Entry* entry = find(key)) {
    VariantClear(&entry->value);
    entry->value = stored;
  } else {
    entries_.push_back({key, stored});
  }
  return S_OK;
}

std::vector<std::string> PropertyBag::names() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.name);
  return out;
}

bool PropertyBag::saveToFile(const std::string& path) const {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return false;
  for (const Entry& e : entries_) {
    Variant text;
    VariantChangeType(text.get(), &e.value, 0, VT_BSTR);
    file << e.name << '=' << e.value.vt << ':' << escaped(utf8FromBstr(text.get()->bstrVal)) << '\n';
  }
  return bool(file.flush());
}

bool PropertyBag::loadFromFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty()) continue;
    const size_t equals = line.find('=');
    const size_t colon = equals == std::string::npos ? equals : line.find(':', equals);
    if (colon == std::string::npos || equals == 0) return false;
    const std::string type = line.substr(equals + 1, colon - equals - 1);
    if (type.empty() || !std::isdigit(static_cast<unsigned char>(type[0]))) return false;
    const VARTYPE vt = VARTYPE(std::stoi(type));
    if (!storable(vt)) return false;
    Variant text(variantFromUtf8(unescaped(line.substr(colon + 1))));
    Variant value;
    if (failed(VariantChangeType(value.get(), text.get(), 0, vt))) return false;
    const std::u16string name = utf16FromUtf8(line.substr(0, equals));
    Write(name.c_str(), value.get());
  }
  return true;
}

}  // namespace com

/*
 * Keeps properties in insertion order with a name-to-index map, and saves and loads them as a text
 * file of "Name=type:text" lines. Write deep-copies a VARIANT and accepts only I2, I4, BOOL, R8
 * and BSTR; Read returns a copy or, when the caller preset a type, a conversion to it. Saving
 * turns each value into text and escapes backslash, LF and CR so each property fits one line;
 * loading reverses this and stores each property through Write, so a repeated name keeps its first
 * position and its last value.
 */
#include "com/property_bag.h"

#include <sys/stat.h>

#include <charconv>
#include <string_view>

#include "core/atomic_file.h"
#include "core/regular_file.h"

namespace com {
namespace {

// A backslash followed by a newline becomes the four characters \, \, \, n.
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
    // A lone backslash at the end of the text is kept as it is.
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
  const auto at = indexOf_.find(name);
  // Indexes stay valid because entries_ is only appended to.
  return at == indexOf_.end() ? nullptr : &entries_[at->second];
}

HRESULT PropertyBag::Read(const OLECHAR* name, VARIANT* value, void*) {
  if (!name || !value) return E_POINTER;
  Entry* entry = find(utf8FromUtf16(name));
  if (!entry) return E_INVALIDARG;
  // An EMPTY caller VARIANT takes the stored type; otherwise the stored value is converted to the
  // type the caller preset.
  if (value->vt == VT_EMPTY) return VariantCopy(value, &entry->value);
  return VariantChangeType(value, &entry->value, 0, value->vt);
}

HRESULT PropertyBag::Write(const OLECHAR* name, VARIANT* value) {
  if (!name || !value) return E_POINTER;
  VARIANT stored;
  if (HRESULT hr = VariantCopy(&stored, value); failed(hr)) return hr;
  // The copy is cleared before rejecting so a copied BSTR is not leaked.
  if (!storable(stored.vt)) return VariantClear(&stored), DISP_E_BADVARTYPE;
  const std::string key = utf8FromUtf16(name);
  if (Entry* entry = find(key)) {
    VariantClear(&entry->value);
    entry->value = stored;
  } else {
    // The new entry's index is its position at the end of entries_.
    indexOf_.emplace(key, entries_.size());
    entries_.push_back({key, stored});
  }
  return S_OK;
}

std::vector<std::string> PropertyBag::names() const {
  std::vector<std::string> out;
  for (const Entry& e : entries_) out.push_back(e.name);
  return out;
}

bool PropertyBag::saveToFile(const std::string& path, std::string* problem) const {
  // Only a file is replaced: a device or pipe named here is no place for a bag.
  struct stat info {};
  // A failing stat, as for a file not yet there, is allowed; only an existing non-regular file is
  // refused.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (problem) *problem = "is not a regular file";
    return false;
  }
  std::string text;
  for (const Entry& e : entries_) {
    Variant value;
    VariantChangeType(value.get(), &e.value, 0, VT_BSTR);
    // The type number is saved so loading restores the type: a VT_I4 of 5 named Count is written
    // as "Count=3:5".
    text +=
        e.name + '=' + std::to_string(e.value.vt) + ':' + escaped(utf8FromBstr(value.get()->bstrVal)) + '\n';
  }
  // The file is replaced atomically, so a failed save leaves the previous contents.
  if (core::writeFileAtomically(path, text)) return true;
  if (problem) *problem = "cannot be written";
  return false;
}

namespace {

// The property of one line; false when the line is not "Name=type:text" with a storable type
// whose text converts to it.
bool parseLine(std::string_view line, std::string& name, Variant& value) {
  const size_t equals = line.find('=');
  // The colon is searched only after '=', so the text may hold colons and the name may not hold
  // '='.
  const size_t colon = equals == std::string_view::npos ? equals : line.find(':', equals);
  // equals == 0 rejects an empty name.
  if (colon == std::string_view::npos || equals == 0) return false;
  // Names are kept as C strings: one holding a NUL byte could not be stored whole.
  if (line.substr(0, equals).find('\0') != std::string_view::npos) return false;
  const std::string_view type = line.substr(equals + 1, colon - equals - 1);
  int number = 0;
  const auto [end, error] = std::from_chars(type.data(), type.data() + type.size(), number);
  // The type must be an entire decimal number, with nothing before or after its digits.
  if (type.empty() || error != std::errc() || end != type.data() + type.size()) return false;
  const VARTYPE vt = VARTYPE(number);
  // number != vt catches numbers that do not fit in 16 bits.
  if (number < 0 || number != vt || !storable(vt)) return false;
  Variant text(variantFromUtf8(unescaped(std::string(line.substr(colon + 1)))));
  if (failed(VariantChangeType(value.get(), text.get(), 0, vt))) return false;
  name = std::string(line.substr(0, equals));
  return true;
}

}  // namespace

bool PropertyBag::loadFromFile(const std::string& path, std::string* problem) {
  auto fail = [problem](std::string why) {
    if (problem) *problem = std::move(why);
    return false;
  };
  // Files larger than kLargestFile are refused.
  const core::RegularFileRead file = core::readRegularFile(path, kLargestFile);
  if (!file.ok()) return fail(file.reason());
  std::string_view rest = file.bytes;
  // Line numbers in messages start at 1 and count empty lines too.
  for (int number = 1; !rest.empty(); ++number) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A final line with no newline is still read.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // a bag edited with CR LF
    if (line.size() > kLongestLine)
      return fail("has a line longer than " + std::to_string(kLongestLine) + " bytes");
    if (line.empty()) continue;
    std::string name;
    Variant value;
    if (!parseLine(line, name, value)) return fail("line " + std::to_string(number) + " cannot be read");
    const std::u16string wide = utf16FromUtf8(name);
    // Loading merges into the current entries without clearing them, and a failure on a later line
    // leaves the earlier lines already stored.
    Write(wide.c_str(), value.get());
  }
  return true;
}

}  // namespace com

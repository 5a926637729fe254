/*
 * Holds the store in memory as a tree of keys, with case-insensitive names and values kept in
 * insertion order, and converts it to and from a line-based text form. A hidden top key owns the
 * five roots as subkeys. splitPath validates a path and gives its root the canonical spelling, and
 * find and findOrCreate then walk the tree one component at a time using sameName. serialize
 * writes one escaped key line per key, depth first, followed by that key's value lines. parse
 * rebuilds the tree from such text and reports whether every line was read.
 */
#include "registry_tree.h"

#include <core/ascii.h>
#include <QString>
#include <algorithm>
#include <array>
#include <charconv>

namespace registry::detail {
namespace {

// parse compares the first line with this exactly, after removing any CR.
constexpr std::string_view kHeader = "orabel-registry 1";
constexpr std::string_view kEnd = "end";
// Tree() creates the roots in this order, and serialize writes them in this order.
constexpr std::array<std::string_view, 5> kRoots = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE", "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

// Lets sameName use the cheaper comparison when both names are plain ASCII.
bool isAscii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Tab, LF and CR are all below 0x20, so an escaped field never contains a separator or a line
// break. Bytes of 0x80 and above pass through unchanged.
bool needsEscape(unsigned char c) {
  return c < 0x20 || c == '%' || c == 0x7f;
}

// A tab becomes "%09" and '%' becomes "%25", always with uppercase hex digits.
std::string escape(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (char ch : bytes) {
    auto c = static_cast<unsigned char>(ch);
    if (needsEscape(c)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  return out;
}

// Accepts both letter cases even though escape writes only uppercase.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Rejects raw control bytes and escapes that are cut short, and clears out first.
bool unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      if (needsEscape(static_cast<unsigned char>(text[i]))) return false;
      out += text[i];
      continue;
    }
    // For "%4" the check is 2 >= 2, which fails the whole field. For "%41" it passes and adds 'A'.
    if (i + 2 >= text.size()) return false;
    int hi = hexDigit(text[i + 1]);
    int lo = hexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Always returns at least one piece: "a\tb\t" gives "a", "b" and "", and an empty text gives one
// empty piece.
std::vector<std::string_view> splitOn(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Each line repeats the full escaped path, and the recursion goes one level deeper for each level
// of key nesting.
void serializeKey(const Key& key, const std::string& path, std::string& out) {
  out += "key\t" + escape(path) + "\n";
  for (const auto& [name, value] : key.values) {
    std::string data(value.data.begin(), value.data.end());
    out += "value\t" + std::to_string(value.type) + "\t" + escape(name) + "\t" + escape(data) + "\n";
  }
  for (const auto& sub : key.subkeys) serializeKey(*sub, path + "\\" + sub->name, out);
}

// Clears to.subkeys first, so copying into a fresh Tree replaces the roots that Tree() already
// made rather than adding to them.
void copyKey(const Key& from, Key& to) {
  to.name = from.name;
  to.values = from.values;
  to.subkeys.clear();
  for (const auto& sub : from.subkeys) {
    to.subkeys.push_back(std::make_unique<Key>());
    copyKey(*sub, *to.subkeys.back());
  }
}

}  // namespace

// Falls back to a case-insensitive QString comparison when either name holds a byte of 0x80 or
// above.
bool sameName(std::string_view a, std::string_view b) {
  if (isAscii(a) && isAscii(b)) {
    return core::sameAsciiText(a, b);
  }
  return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
             .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())), Qt::CaseInsensitive) ==
         0;
}

Key* Key::subkey(std::string_view n) const {
  for (const auto& sub : subkeys)
    if (sameName(sub->name, n)) return sub.get();
  return nullptr;
}

// Returns an existing match with its stored spelling, so addSubkey("SHELL") returns the key
// "shell" unchanged.
Key* Key::addSubkey(std::string_view n) {
  if (Key* existing = subkey(n)) return existing;
  subkeys.push_back(std::make_unique<Key>());
  subkeys.back()->name = std::string(n);
  return subkeys.back().get();
}

const Value* Key::value(std::string_view n) const {
  for (const auto& [name, v] : values)
    if (sameName(name, n)) return &v;
  return nullptr;
}

// An existing value keeps its name spelling and its position, and a new value goes to the end.
void Key::setValue(std::string_view n, const Value& v) {
  for (auto& [name, existing] : values) {
    if (sameName(name, n)) {
      existing = v;
      return;
    }
  }
  values.emplace_back(std::string(n), v);
}

bool Key::eraseValue(std::string_view n) {
  auto it =
      std::find_if(values.begin(), values.end(), [&](const auto& entry) { return sameName(entry.first, n); });
  if (it == values.end()) return false;
  values.erase(it);
  return true;
}

// Dropping the unique_ptr removes the whole subtree below the key.
bool Key::eraseSubkey(std::string_view n) {
  auto it =
      std::find_if(subkeys.begin(), subkeys.end(), [&](const auto& sub) { return sameName(sub->name, n); });
  if (it == subkeys.end()) return false;
  subkeys.erase(it);
  return true;
}

// One trailing "\" is dropped. A path of 512 or more separators, which is 513 or more components,
// is rejected, so 512 components is the deepest accepted.
std::vector<std::string> splitPath(std::string_view path) {
  if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
  if (size_t(std::count(path.begin(), path.end(), '\\')) >= kMaxKeyDepth) return {};
  std::vector<std::string> parts;
  for (std::string_view part : splitOn(path, '\\')) {
    // An empty path gives a single empty piece and is rejected here, so parts[0] below always
    // exists.
    if (part.empty()) return {};
    parts.emplace_back(part);
  }
  auto root =
      std::find_if(kRoots.begin(), kRoots.end(), [&](std::string_view r) { return sameName(r, parts[0]); });
  if (root == kRoots.end()) return {};
  // "hkey_users\\X" gives "HKEY_USERS" followed by "X".
  parts[0] = std::string(*root);
  return parts;
}

// The five roots always exist, so even an empty tree serializes as five key lines between the
// header and "end".
Tree::Tree() {
  for (std::string_view root : kRoots) top_.addSubkey(root);
}

Tree Tree::copy() const {
  Tree tree;
  copyKey(top_, tree.top_);
  return tree;
}

// Returns a mutable Key from a const tree, which RegistryBatch uses to edit the copy it owns.
Key* Tree::find(const std::vector<std::string>& parts) const {
  if (parts.empty()) return nullptr;
  const Key* key = &top_;
  for (const auto& part : parts) {
    key = key->subkey(part);
    if (!key) return nullptr;
  }
  return const_cast<Key*>(key);
}

Key* Tree::findOrCreate(const std::vector<std::string>& parts) {
  if (parts.empty()) return nullptr;
  Key* key = &top_;
  for (const auto& part : parts) key = key->addSubkey(part);
  return key;
}

// An empty tree gives the header line, five root key lines and "end", each followed by a line
// break.
std::string Tree::serialize() const {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& root : top_.subkeys) serializeKey(*root, root->name, out);
  out += std::string(kEnd) + "\n";
  return out;
}

// The reset comes first, so a text that fails to parse still leaves whatever it managed to read.
bool Tree::parse(std::string_view text) {
  *this = Tree();
  if (text.empty()) return true;  // a new, empty file
  std::vector<std::string_view> lines = splitOn(text, '\n');
  // A line that the file's end cut off (no line break after it) may hold half a value: it is not
  // read. A whole file ends with a line break, which leaves an empty piece.
  const bool cutShort = !lines.back().empty();
  // "header\nend\n" splits into header, "end" and "", and only the empty piece is removed.
  // "header\nend" loses "end" itself, so ended stays false and the parse fails.
  lines.pop_back();
  for (std::string_view& line : lines)
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Without the header, parse reads nothing further and leaves only the five roots.
  if (lines.empty() || lines[0] != kHeader) return false;
  bool whole = !cutShort;
  bool ended = false;
  Key* current = nullptr;
  std::string name, data;
  for (size_t i = 1; i < lines.size(); ++i) {
    // Any line after "end" marks the text as not whole and stops the reading.
    if (ended) {
      whole = false;  // records after the end
      break;
    }
    if (lines[i] == kEnd) {
      ended = true;
      continue;
    }
    std::vector<std::string_view> fields = splitOn(lines[i], '\t');
    if (fields[0] == "key" && fields.size() == 2) {
      // A key that cannot be read takes its values with it.
      std::string path;
      // An unreadable path sets current to null, so the value lines below it are skipped at the
      // next check.
      current = unescape(fields[1], path) ? findOrCreate(splitPath(path)) : nullptr;
      if (!current) whole = false;
      continue;
    }
    uint32_t type = 0;
    // Also catches unknown record kinds and value lines that come before any key line.
    if (fields[0] != "value" || fields.size() != 4 || !current) {
      whole = false;
      continue;
    }
    // The whole field must be decimal digits that fit in 32 bits, so "12x" or an overflowing
    // number skips the line.
    auto [end, ec] = std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), type);
    if (ec != std::errc() || end != fields[1].data() + fields[1].size() || !unescape(fields[2], name) ||
        !unescape(fields[3], data)) {
      whole = false;
      continue;
    }
    // A later line for the same name, compared without regard to case, overwrites the earlier
    // value.
    current->setValue(name, Value{type, std::vector<uint8_t>(data.begin(), data.end())});
  }
  return whole && ended;
}

}  // namespace registry::detail

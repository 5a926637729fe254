// The in-memory form of the store and its file format.
//
// File format (UTF-8 text, one record per line, fields separated by tabs):
//   orabel-registry 1
//   key    <full path, keys joined with "\">
//   value  <type code in decimal>  <name>  <data bytes>
//   end
// A value line belongs to the key line above it. Names and data are written with %XX escapes for
// '%', tab, line breaks and other control bytes, so any bytes survive. A file that does not follow
// this format is read as far as it can be (see Tree::parse).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "registry/registry_store.h"

namespace registry::detail {

// Key and value names compare without regard to letter case (ASCII fast path, Unicode otherwise).
bool sameName(std::string_view a, std::string_view b);

struct Key {
  std::string name;
  std::vector<std::pair<std::string, Value>> values;
  std::vector<std::unique_ptr<Key>> subkeys;

  Key* subkey(std::string_view n) const;
  Key* addSubkey(std::string_view n);
  const Value* value(std::string_view n) const;
  void setValue(std::string_view n, const Value& v);
  bool eraseValue(std::string_view n);
  bool eraseSubkey(std::string_view n);
};

// The most components a path may have, its root included: deeper trees cost every reader (and the
// recursive writer) stack in proportion.
inline constexpr size_t kMaxKeyDepth = 512;

// The components of a path, the first being the root's canonical name; empty when the path is
// malformed (empty component, unknown root, deeper than kMaxKeyDepth).
std::vector<std::string> splitPath(std::string_view path);

class Tree {
 public:
  Tree();
  Key* find(const std::vector<std::string>& parts) const;
  Key* findOrCreate(const std::vector<std::string>& parts);
  Key& top() { return top_; }
  // A tree of its own with the same keys and values.
  Tree copy() const;

  std::string serialize() const;
  // Replaces the tree with what can be read of the file: CR LF line ends count as LF; a record that
  // cannot be read is skipped (a key's values with it), and so is a last line that the file's end
  // cut off. True when the whole text was read: header, records, closing "end" and nothing after
  // it (an empty text is an empty store). A text without the header reads as an empty tree.
  bool parse(std::string_view text);

 private:
  Key top_;  // its subkeys are the roots
};

}  // namespace registry::detail

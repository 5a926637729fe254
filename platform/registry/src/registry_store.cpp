#include "registry/registry_store.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "core/atomic_file.h"
#include "core/file_lock.h"
#include "registry_tree.h"

namespace registry {
namespace {

using detail::Key;
using detail::Tree;

std::filesystem::path lockFileOf(const std::filesystem::path& file) {
  return std::filesystem::path(file.string() + ".lock");
}

Tree load(const std::filesystem::path& file) {
  Tree tree;
  if (auto text = core::readWholeFile(file)) tree.parse(*text);
  return tree;
}

// Reads the tree under a shared lock and hands it to `read`.
template <typename F>
auto withTree(const std::filesystem::path& file, F read) {
  core::FileLock lock(lockFileOf(file), core::FileLock::Mode::Shared);
  Tree tree = load(file);
  return read(tree);
}

// Loads, changes and rewrites the tree under the exclusive lock; nothing is written when `change`
// answers false.
template <typename F>
bool mutate(const std::filesystem::path& file, F change) {
  core::FileLock lock(lockFileOf(file), core::FileLock::Mode::Exclusive);
  if (!lock.locked()) return false;
  Tree tree = load(file);
  if (!change(tree)) return false;
  return core::writeFileAtomically(file, tree.serialize());
}

std::filesystem::path userStoreFile() {
  if (const char* store = std::getenv("REGISTRY_STORE"); store && *store) return store;
  std::filesystem::path data;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    data = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    data = std::filesystem::path(home) / ".local" / "share";
  } else {
    data = std::filesystem::temp_directory_path();
  }
  return data / "orabel" / "registry.store";
}

std::vector<uint8_t> bytesOf(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

RegistryStore& RegistryStore::user() {
  // One store object per file, never destroyed, so a reference handed out stays good when
  // $REGISTRY_STORE later names another file (as each test of a whole test run does).
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<RegistryStore>> stores;
  std::filesystem::path file = userStoreFile();
  std::lock_guard lock(mutex);
  auto& store = stores[file];
  if (!store) store = std::make_unique<RegistryStore>(std::move(file));
  return *store;
}

bool RegistryStore::keyExists(std::string_view path) const {
  return withTree(file_, [&](Tree& tree) { return tree.find(detail::splitPath(path)) != nullptr; });
}

bool RegistryStore::createKey(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.empty()) return false;
  // An existing key needs no rewrite.
  if (keyExists(path)) return true;
  return mutate(file_, [&](Tree& tree) { return tree.findOrCreate(parts) != nullptr; });
}

bool RegistryStore::deleteKey(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.size() < 2) return false;  // roots stay
  return mutate(file_, [&](Tree& tree) {
    Key* key = tree.find(parts);
    if (!key || !key->subkeys.empty()) return false;
    parts.pop_back();
    return tree.find(parts)->eraseSubkey(key->name);
  });
}

bool RegistryStore::deleteTree(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.size() < 2) return false;
  return mutate(file_, [&](Tree& tree) {
    Key* key = tree.find(parts);
    if (!key) return false;
    parts.pop_back();
    return tree.find(parts)->eraseSubkey(key->name);
  });
}

std::vector<std::string> RegistryStore::subKeys(std::string_view path) const {
  return withTree(file_, [&](Tree& tree) {
    std::vector<std::string> names;
    if (Key* key = tree.find(detail::splitPath(path)))
      for (const auto& sub : key->subkeys) names.push_back(sub->name);
    return names;
  });
}

std::vector<std::string> RegistryStore::valueNames(std::string_view path) const {
  return withTree(file_, [&](Tree& tree) {
    std::vector<std::string> names;
    if (Key* key = tree.find(detail::splitPath(path)))
      for (const auto& entry : key->values) names.push_back(entry.first);
    return names;
  });
}

std::optional<Value> RegistryStore::value(std::string_view path, std::string_view name) const {
  return withTree(file_, [&](Tree& tree) -> std::optional<Value> {
    Key* key = tree.find(detail::splitPath(path));
    if (!key) return std::nullopt;
    const Value* v = key->value(name);
    if (!v) return std::nullopt;
    return *v;
  });
}

bool RegistryStore::setValue(std::string_view path, std::string_view name, const Value& value) {
  auto parts = detail::splitPath(path);
  return mutate(file_, [&](Tree& tree) {
    Key* key = tree.find(parts);
    if (!key) return false;
    key->setValue(name, value);
    return true;
  });
}

bool RegistryStore::deleteValue(std::string_view path, std::string_view name) {
  auto parts = detail::splitPath(path);
  return mutate(file_, [&](Tree& tree) {
    Key* key = tree.find(parts);
    return key && key->eraseValue(name);
  });
}

std::optional<std::string> RegistryStore::stringValue(std::string_view path, std::string_view name) const {
  auto v = value(path, name);
  if (!v || v->type != kRegSz) return std::nullopt;
  std::string text(v->data.begin(), v->data.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

bool RegistryStore::setString(std::string_view path, std::string_view name, std::string_view text) {
  Value v{kRegSz, bytesOf(text)};
  v.data.push_back(0);
  return setValue(path, name, v);
}

std::optional<uint32_t> RegistryStore::dwordValue(std::string_view path, std::string_view name) const {
  auto v = value(path, name);
  if (!v || v->type != kRegDword || v->data.size() != 4) return std::nullopt;
  return static_cast<uint32_t>(v->data[0]) | static_cast<uint32_t>(v->data[1]) << 8 |
         static_cast<uint32_t>(v->data[2]) << 16 | static_cast<uint32_t>(v->data[3]) << 24;
}

bool RegistryStore::setDword(std::string_view path, std::string_view name, uint32_t value) {
  Value v{kRegDword,
          {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
           static_cast<uint8_t>(value >> 24)}};
  return setValue(path, name, v);
}

}  // namespace registry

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

std::vector<std::string> valueNamesIn(const Tree& tree, std::string_view path) {
  std::vector<std::string> names;
  if (Key* key = tree.find(detail::splitPath(path)))
    for (const auto& entry : key->values) names.push_back(entry.first);
  return names;
}

// A REG_SZ with its closing NUL.
Value stringOf(std::string_view text) {
  Value v{kRegSz, {text.begin(), text.end()}};
  v.data.push_back(0);
  return v;
}

// The key holding the key at `parts` (which has at least a root and one key below it).
Key* parentOf(Tree& tree, std::vector<std::string> parts) {
  parts.pop_back();
  return tree.find(parts);
}

}  // namespace

bool RegistryBatch::keyExists(std::string_view path) const {
  return tree_.find(detail::splitPath(path)) != nullptr;
}

std::vector<std::string> RegistryBatch::valueNames(std::string_view path) const {
  return valueNamesIn(tree_, path);
}

bool RegistryBatch::createKey(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.empty()) return false;
  if (tree_.find(parts)) return true;
  changed_ = true;
  return tree_.findOrCreate(parts) != nullptr;
}

bool RegistryBatch::deleteKey(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.size() < 2) return false;  // roots stay
  Key* key = tree_.find(parts);
  if (!key || !key->subkeys.empty()) return false;
  changed_ = true;
  return parentOf(tree_, parts)->eraseSubkey(key->name);
}

bool RegistryBatch::deleteTree(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.size() < 2) return false;
  Key* key = tree_.find(parts);
  if (!key) return false;
  changed_ = true;
  return parentOf(tree_, parts)->eraseSubkey(key->name);
}

bool RegistryBatch::setValue(std::string_view path, std::string_view name, const Value& value) {
  Key* key = tree_.find(detail::splitPath(path));
  if (!key) return false;
  key->setValue(name, value);
  changed_ = true;
  return true;
}

bool RegistryBatch::deleteValue(std::string_view path, std::string_view name) {
  Key* key = tree_.find(detail::splitPath(path));
  if (!key || !key->eraseValue(name)) return false;
  changed_ = true;
  return true;
}

bool RegistryBatch::setString(std::string_view path, std::string_view name, std::string_view text) {
  return setValue(path, name, stringOf(text));
}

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

bool RegistryStore::change(const std::function<bool(RegistryBatch&)>& changes) {
  core::FileLock lock(lockFileOf(file_), core::FileLock::Mode::Exclusive);
  if (!lock.locked()) return false;
  Tree tree = load(file_);
  RegistryBatch batch(tree);
  if (!changes(batch)) return false;
  return !batch.changed_ || core::writeFileAtomically(file_, tree.serialize());
}

bool RegistryStore::createKey(std::string_view path) {
  // An existing key needs no rewrite, nor the writers' lock.
  if (!detail::splitPath(path).empty() && keyExists(path)) return true;
  return change([&](RegistryBatch& batch) { return batch.createKey(path); });
}

bool RegistryStore::deleteKey(std::string_view path) {
  return change([&](RegistryBatch& batch) { return batch.deleteKey(path); });
}

bool RegistryStore::deleteTree(std::string_view path) {
  return change([&](RegistryBatch& batch) { return batch.deleteTree(path); });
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
  return withTree(file_, [&](Tree& tree) { return valueNamesIn(tree, path); });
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
  return change([&](RegistryBatch& batch) { return batch.setValue(path, name, value); });
}

bool RegistryStore::deleteValue(std::string_view path, std::string_view name) {
  return change([&](RegistryBatch& batch) { return batch.deleteValue(path, name); });
}

std::optional<std::string> RegistryStore::stringValue(std::string_view path, std::string_view name) const {
  auto v = value(path, name);
  if (!v || v->type != kRegSz) return std::nullopt;
  std::string text(v->data.begin(), v->data.end());
  if (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

bool RegistryStore::setString(std::string_view path, std::string_view name, std::string_view text) {
  return change([&](RegistryBatch& batch) { return batch.setString(path, name, text); });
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

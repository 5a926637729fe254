#include "registry/registry_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>

#include "core/atomic_file.h"
#include "core/file_lock.h"
#include "core/user_folders.h"
#include "registry_tree.h"
#include "store_snapshots.h"

namespace registry {
namespace {

using detail::Key;
using detail::lockFileOf;
using detail::Tree;

void warn(const std::string& message) {
  std::fprintf(stderr, "registry: %s\n", message.c_str());
}

// A file the user made read-only keeps its contents (a rename would replace it regardless).
bool isReadOnly(const std::filesystem::path& file) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(file.c_str(), W_OK) != 0;
}

// Keeps a store that could not be read whole as "<file>.broken-<time>" (a copy: a second name of
// the same file would get the rewrite too), so a rewrite from what could be read loses nothing.
// The kept name, or nothing.
std::optional<std::filesystem::path> setAside(const std::filesystem::path& file) {
  char stamp[32];
  const time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = file.string() + ".broken-" + stamp;
  for (int n = 0; n < 100; ++n) {
    const std::string name = n == 0 ? base : base + "-" + std::to_string(n);
    std::error_code error;
    if (std::filesystem::copy_file(file, name, error)) return std::filesystem::path(name);
    if (error != std::errc::file_exists) break;
  }
  return std::nullopt;
}

std::filesystem::path userStoreFile() {
  if (const char* store = std::getenv("REGISTRY_STORE"); store && *store) return store;
  const std::filesystem::path file = core::userDataFolder() / "orabel" / "registry.store";
  // A relative $XDG_DATA_HOME used to be taken as it stood: a store made there is still used
  // until there is one in the data folder.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data && *data != '/') {
    const std::filesystem::path earlier = std::filesystem::path(data) / "orabel" / "registry.store";
    std::error_code error;
    if (!std::filesystem::exists(file, error) && std::filesystem::exists(earlier, error)) return earlier;
  }
  return file;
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

RegistryBatch::RegistryBatch(const Tree& tree) : base_(tree) {}

RegistryBatch::~RegistryBatch() = default;

const Tree& RegistryBatch::tree() const {
  if (own_) return *own_;
  return base_;
}

Tree& RegistryBatch::own() {
  changed_ = true;
  if (!own_) own_ = std::make_unique<Tree>(base_.copy());
  return *own_;
}

bool RegistryBatch::keyExists(std::string_view path) const {
  return tree().find(detail::splitPath(path)) != nullptr;
}

std::vector<std::string> RegistryBatch::valueNames(std::string_view path) const {
  return valueNamesIn(tree(), path);
}

bool RegistryBatch::createKey(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.empty()) return false;
  if (tree().find(parts)) return true;
  return own().findOrCreate(parts) != nullptr;
}

bool RegistryBatch::deleteKey(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.size() < 2) return false;  // roots stay
  Key* key = tree().find(parts);
  if (!key || !key->subkeys.empty()) return false;
  const std::string name = key->name;
  return parentOf(own(), parts)->eraseSubkey(name);
}

bool RegistryBatch::deleteTree(std::string_view path) {
  auto parts = detail::splitPath(path);
  if (parts.size() < 2) return false;
  Key* key = tree().find(parts);
  if (!key) return false;
  const std::string name = key->name;
  return parentOf(own(), parts)->eraseSubkey(name);
}

bool RegistryBatch::setValue(std::string_view path, std::string_view name, const Value& value) {
  const auto parts = detail::splitPath(path);
  const Key* key = tree().find(parts);
  if (!key) return false;
  const Value* held = key->value(name);
  if (held && held->type == value.type && held->data == value.data) return true;  // nothing to change
  own().find(parts)->setValue(name, value);
  return true;
}

bool RegistryBatch::deleteValue(std::string_view path, std::string_view name) {
  const auto parts = detail::splitPath(path);
  const Key* key = tree().find(parts);
  if (!key || !key->value(name)) return false;
  return own().find(parts)->eraseValue(name);
}

bool RegistryBatch::setString(std::string_view path, std::string_view name, std::string_view text) {
  return setValue(path, name, stringOf(text));
}

RegistryStore::RegistryStore(std::filesystem::path file, std::chrono::milliseconds lockPatience)
    : file_(std::move(file)),
      lockPatience_(lockPatience),
      snapshots_(std::make_unique<detail::StoreSnapshots>(file_)) {}

RegistryStore::~RegistryStore() = default;

// Hands the tree of the file as it is now to `read`.
template <typename F>
auto RegistryStore::withTree(F read) const {
  const std::shared_ptr<const detail::StoreSnapshot> snapshot = snapshots_->current(lockPatience_);
  return read(snapshot->tree);
}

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
  return withTree([&](const Tree& tree) { return tree.find(detail::splitPath(path)) != nullptr; });
}

bool RegistryStore::change(const std::function<bool(RegistryBatch&)>& changes) {
  core::FileLock lock(lockFileOf(file_), core::FileLock::Mode::Exclusive, lockPatience_);
  if (lock.timedOut()) {
    warn(file_.string() + " stays locked by another program; the change was not written");
    return false;
  }
  if (!lock.locked()) return false;
  // Under the writers' lock no other writer can replace the file meanwhile.
  const std::shared_ptr<const detail::StoreSnapshot> loaded = snapshots_->current(std::nullopt);
  RegistryBatch batch(loaded->tree);
  if (!changes(batch)) return false;
  if (!batch.changed_) return true;
  if (isReadOnly(file_)) {
    warn(file_.string() + " is read-only; the change was not written");
    return false;
  }
  std::string bytes = batch.tree().serialize();
  // Changes that undo each other (a key deleted and made again as it was) leave the file as it is.
  if (loaded->whole && bytes == loaded->bytes) return true;
  if (!loaded->whole) {
    const auto kept = setAside(file_);
    if (!kept) {
      warn(file_.string() + " could not be read whole nor kept aside; the change was not written");
      return false;
    }
    warn(file_.string() + " could not be read whole; it is kept as " + kept->string() +
         " and the store is written again from what could be read");
  }
  return core::writeFileAtomically(file_, bytes);
}

bool RegistryStore::createKey(std::string_view path) {
  // Under the writers' lock even when the key is there: a key seen without it may be one another
  // program is deleting that moment, and the value written into it next would fail. An existing
  // key costs no rewrite.
  return change([&](RegistryBatch& batch) { return batch.createKey(path); });
}

bool RegistryStore::deleteKey(std::string_view path) {
  return change([&](RegistryBatch& batch) { return batch.deleteKey(path); });
}

bool RegistryStore::deleteTree(std::string_view path) {
  return change([&](RegistryBatch& batch) { return batch.deleteTree(path); });
}

std::vector<std::string> RegistryStore::subKeys(std::string_view path) const {
  return withTree([&](const Tree& tree) {
    std::vector<std::string> names;
    if (Key* key = tree.find(detail::splitPath(path)))
      for (const auto& sub : key->subkeys) names.push_back(sub->name);
    return names;
  });
}

std::vector<std::string> RegistryStore::valueNames(std::string_view path) const {
  return withTree([&](const Tree& tree) { return valueNamesIn(tree, path); });
}

std::optional<Value> RegistryStore::value(std::string_view path, std::string_view name) const {
  return withTree([&](const Tree& tree) -> std::optional<Value> {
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

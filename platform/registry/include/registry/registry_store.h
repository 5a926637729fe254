// The registry store: a tree of keys with typed values, kept in one file so that every process
// of the system sees the same keys. Key names compare without regard to letter case and keep the
// case they were created with. Paths separate keys with "\" and start with a root name such as
// "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace registry {

namespace detail {
class Tree;
class StoreSnapshots;
}

// Value type codes as stored; they are the platform's numbers, so callers can pass them through.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;

struct Value {
  uint32_t type = kRegNone;
  std::vector<uint8_t>
      data;  // exactly the bytes written (a REG_SZ keeps its closing NUL if written with one)
};

class RegistryStore;

// Changes made inside one RegistryStore::change: they see each other and reach the file together,
// in one rewrite, or not at all. The operations answer as the store's own do.
class RegistryBatch {
 public:
  bool keyExists(std::string_view path) const;
  std::vector<std::string> valueNames(std::string_view path) const;

  bool createKey(std::string_view path);
  bool deleteKey(std::string_view path);
  bool deleteTree(std::string_view path);
  bool setValue(std::string_view path, std::string_view name, const Value& value);
  bool deleteValue(std::string_view path, std::string_view name);
  bool setString(std::string_view path, std::string_view name, std::string_view text);

  ~RegistryBatch();

 private:
  friend class RegistryStore;
  explicit RegistryBatch(const detail::Tree& tree);

  const detail::Tree& tree() const;
  // The batch's own copy of the tree, made at its first change: a batch that changes nothing
  // copies nothing.
  detail::Tree& own();

  const detail::Tree& base_;
  std::unique_ptr<detail::Tree> own_;
  bool changed_ = false;
};

class RegistryStore {
 public:
  // How long a call waits for another process's lock: a writer then gives up with a line on
  // stderr, a reader reads without the lock.
  static constexpr std::chrono::milliseconds kLockPatience{10000};

  // The store file; every call reads or rewrites it under a lock, and a rewrite goes through a
  // temporary file and a rename so an interrupted write leaves the previous file whole. Reads in a
  // row parse the file once: while it stays the same file, with the same size and change times,
  // they reuse what was read, without the lock. A change that leaves the file's bytes as they were
  // does not rewrite it. A file
  // that cannot be read whole (damaged, cut short) reads as far as it can; the first rewrite first
  // keeps it as "<file>.broken-<time>" and says so on stderr, or is refused when it cannot. A
  // read-only file is never rewritten.
  explicit RegistryStore(std::filesystem::path file, std::chrono::milliseconds lockPatience = kLockPatience);
  ~RegistryStore();

  // The store of this user: $REGISTRY_STORE, else orabel/registry.store in the user's data folder
  // ($XDG_DATA_HOME, by default ~/.local/share), as the environment names it at the call.
  static RegistryStore& user();

  const std::filesystem::path& file() const { return file_; }

  bool keyExists(std::string_view path) const;
  // Creates every missing key along the path.
  bool createKey(std::string_view path);
  // Deletes a key that has no subkeys (its values go with it); false when it has subkeys or is missing.
  bool deleteKey(std::string_view path);
  // Deletes a key with everything below it.
  bool deleteTree(std::string_view path);

  // Names of the direct subkeys and of the values, in the order they were created.
  std::vector<std::string> subKeys(std::string_view path) const;
  std::vector<std::string> valueNames(std::string_view path) const;

  // "" names the key's default value. Setting a value on a missing key fails.
  std::optional<Value> value(std::string_view path, std::string_view name) const;
  bool setValue(std::string_view path, std::string_view name, const Value& value);
  bool deleteValue(std::string_view path, std::string_view name);

  // Conveniences: strings are stored as REG_SZ with a closing NUL; reading one drops a trailing NUL.
  std::optional<std::string> stringValue(std::string_view path, std::string_view name) const;
  bool setString(std::string_view path, std::string_view name, std::string_view text);
  std::optional<uint32_t> dwordValue(std::string_view path, std::string_view name) const;
  bool setDword(std::string_view path, std::string_view name, uint32_t value);

  // Makes the changes of `changes` in one rewrite of the file, under the lock, so a process killed
  // meanwhile leaves all of them or none. Nothing is written when `changes` answers false or changed
  // nothing; the answer is `changes`' answer, or false when the rewrite failed.
  bool change(const std::function<bool(RegistryBatch&)>& changes);

 private:
  template <typename F>
  auto withTree(F read) const;

  std::filesystem::path file_;
  std::chrono::milliseconds lockPatience_;
  std::unique_ptr<detail::StoreSnapshots> snapshots_;
};

}  // namespace registry

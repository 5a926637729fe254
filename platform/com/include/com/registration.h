// Writing a server's keys under HKEY_CLASSES_ROOT in the registry store so that a failure half-way
// leaves nothing behind, and removing keys together with the parents that removal leaves empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "registry/registry_store.h"

namespace com {

inline constexpr std::string_view kClassesRoot = "HKEY_CLASSES_ROOT";
// "HKEY_CLASSES_ROOT\" + the given relative path.
std::string classesRootPath(std::string_view relative);

class RegistrationWriter {
 public:
  explicit RegistrationWriter(registry::RegistryStore& store) : store_(store) {}

  // Each write creates the missing keys of its path. After the first failure nothing more is
  // written and ok() is false.
  bool createKey(std::string_view path);
  bool setString(std::string_view path, std::string_view name, std::string_view value);
  bool ok() const { return ok_; }
  // Undoes every write of this writer, newest first: created keys go, changed values return.
  void rollback();

 private:
  struct UndoStep {
    std::string path;
    std::optional<std::string> valueName;  // nothing: the key was created
    std::optional<registry::Value> previous;
  };
  registry::RegistryStore& store_;
  std::vector<UndoStep> undo_;
  bool ok_ = true;
};

// Deletes the key with everything below it, then each parent up to `keepAbove` (exclusive) that
// is left with neither subkeys nor values. False when the key is still there (the store could not
// be written).
bool deleteTreeAndEmptyParents(registry::RegistryStore& store, std::string_view path,
                               std::string_view keepAbove);

}  // namespace com

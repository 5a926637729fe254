/*
 * Writes registry entries under the classes root through RegistrationWriter, which logs an undo
 * entry for every key it creates and every value it sets, so rollback can restore the store after
 * a failed registration. A failed store call clears ok_, after which createKey and setString
 * refuse further writes; callers can issue a run of writes and check ok() once.
 * deleteTreeAndEmptyParents does the removal, pruning parents left empty below a kept root.
 */
#include "com/registration.h"

namespace com {
namespace {

std::string parentOf(std::string_view path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string_view::npos ? std::string() : std::string(path.substr(0, cut));
}

}  // namespace

std::string classesRootPath(std::string_view relative) {
  return std::string(kClassesRoot) + "\\" + std::string(relative);
}

bool RegistrationWriter::createKey(std::string_view path) {
  if (!ok_) return false;
  // Record every key along the path that does not exist yet, outermost first.
  std::vector<std::string> missing;
  // The walk goes upward through parentOf, which cuts at the last backslash. For R\A\B with only R
  // present, missing becomes R\A\B, then R\A. The walk also ends once no backslash remains.
  for (std::string key(path); !key.empty() && !store_.keyExists(key); key = parentOf(key)) missing.push_back(key);
  if (!store_.createKey(path)) return ok_ = false;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) undo_.push_back({*it, std::nullopt, std::nullopt});
  return true;
}

bool RegistrationWriter::setString(std::string_view path, std::string_view name, std::string_view value) {
  if (!createKey(path)) return false;
  std::optional<registry::Value> previous = store_.value(path, name);
  if (!store_.setString(path, name, value)) return ok_ = false;
  undo_.push_back({std::string(path), std::string(name), std::move(previous)});
  return true;
}

void RegistrationWriter::rollback() {
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) {
    if (!it->valueName) store_.deleteTree(it->path);
    else if (it->previous) store_.setValue(it->path, *it->valueName, *it->previous);
    else store_.deleteValue(it->path, *it->valueName);
  }
  undo_.clear();
}

bool deleteTreeAndEmptyParents(registry::RegistryStore& store, std::string_view path,
                               std::string_view keepAbove) {
  if (!store.deleteTree(path) && store.keyExists(path)) return false;
  for (std::string key = parentOf(path); key.size() > keepAbove.size(); key = parentOf(key)) {
    if (!store.subKeys(key).empty() || !store.valueNames(key).empty()) break;
    store.deleteKey(key);
  }
  return true;
}

}  // namespace com

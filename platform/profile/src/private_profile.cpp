/*
 * Reads and writes private-profile values through a ProfileBatch, which keeps its writes as a list
 * of changes. Reads use one in-memory copy of the file, loaded on the first read with the pending
 * changes replayed onto it. commit loads the file again under an exclusive lock on its folder,
 * replays the changes, stores it and keeps the result as the copy. getPrivateProfileString and
 * writePrivateProfileString are batches of a single call.
 */
#include "profile/private_profile.h"

#include <unistd.h>

#include <optional>

#include "core/file_lock.h"
#include "core/link_target.h"
#include "ini_file.h"
#include "profile/profile_batch.h"

namespace profile {
namespace {

namespace fs = std::filesystem;

QString stripQuotes(const QString& value) {
  // A quote is removed only when the same quote ends the value, so "\"open" stays whole and "''"
  // gives an empty value.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    return value.mid(1, value.size() - 2);
  return value;
}

QString cutTo(QString text, int bufferSize) {
  if (bufferSize <= 0) return {};
  // The buffer is treated like a C buffer with room for a terminator: 255 keeps 254 units, and 1
  // or 0 give nothing. A cut that ends on a high surrogate loses that unit too, which leaves one
  // unit fewer.
  if (text.size() > bufferSize - 1) {
    text.truncate(bufferSize - 1);
    if (!text.isEmpty() && text.back().isHighSurrogate()) text.chop(1);  // never half a character
  }
  return text;
}

bool hasLineBreak(const QString& text) {
  return text.contains('\n') || text.contains('\r');
}

}  // namespace

ProfileBatch::ProfileBatch(fs::path file) : file_(std::move(file)) {}
ProfileBatch::~ProfileBatch() = default;

QString ProfileBatch::getString(const QString& section, const QString& key, const QString& defaultValue,
                                int bufferSize) {
  if (!copy_) {
    copy_ = std::make_unique<detail::IniFile>(detail::IniFile::load(file_));
    // Replaying the pending changes lets reads see writes made before the first read.
    for (const Change& change : changes_) copy_->setValue(change.section, change.key, change.value);
  }
  const auto value = copy_->value(section, key);
  return cutTo(value ? stripQuotes(*value) : defaultValue, bufferSize);
}

bool ProfileBatch::setString(const QString& section, const QString& key, const QString& value) {
  // A line break, a ']' in the section or a '=' in the key would make the stored line parse back
  // as something else.
  if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) || section.contains(']') ||
      key.contains('='))
    return false;
  changes_.push_back({section, key, value});
  if (copy_) copy_->setValue(section, key, value);
  return true;
}

bool ProfileBatch::commit() {
  // With nothing pending there is no lock and no file access.
  if (changes_.empty()) return true;
  // Written through to the file a link leads to, also one not made yet.
  const std::optional<fs::path> linked = core::followLinks(file_);
  if (!linked) return false;
  const fs::path& target = *linked;
  std::error_code ec;
  fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  // The folder is locked rather than the file: the rename replaces the file, but not its folder.
  // A missing folder is not made: the write fails as it would with no place to write to.
  if (!fs::is_directory(folder, ec)) return false;
  core::FileLock lock(folder, core::FileLock::Mode::Exclusive);
  if (!lock.locked()) return false;
  if (fs::exists(target, ec) && ::access(target.c_str(), W_OK) != 0) return false;  // a read-only file stays

  detail::IniFile ini = detail::IniFile::load(target);
  for (const Change& change : changes_) ini.setValue(change.section, change.key, change.value);
  // When the store fails, changes_ and copy_ keep their earlier state, so the batch still holds
  // its changes.
  if (!ini.store(target)) return false;
  changes_.clear();
  // The copy now also holds what other writers had stored before the commit.
  copy_ = std::make_unique<detail::IniFile>(std::move(ini));
  return true;
}

QString getPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                int bufferSize, const fs::path& file) {
  return ProfileBatch(file).getString(section, key, defaultValue, bufferSize);
}

bool writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const fs::path& file) {
  ProfileBatch batch(file);
  return batch.setString(section, key, value) && batch.commit();
}

}  // namespace profile

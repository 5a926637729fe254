// Many values of one private-profile file for the price of one read and one write: the file is
// read once, at the first read, and every read answers from that copy; writes change the copy and
// wait for commit(), which rewrites the file once under the same lock and with the same rules as
// writePrivateProfileString, applying the writes in the order they were made.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>
#include <vector>

namespace profile {

namespace detail {
class IniFile;
}

class ProfileBatch {
 public:
  explicit ProfileBatch(std::filesystem::path file);
  ~ProfileBatch();
  ProfileBatch(const ProfileBatch&) = delete;
  ProfileBatch& operator=(const ProfileBatch&) = delete;

  const std::filesystem::path& file() const { return file_; }

  // As getPrivateProfileString, with the writes made so far in this batch.
  QString getString(const QString& section, const QString& key, const QString& defaultValue, int bufferSize);
  // False, and nothing kept, for what writePrivateProfileString refuses by its text (a line break,
  // a "]" in the section, a "=" in the key).
  bool setString(const QString& section, const QString& key, const QString& value);
  // Writes the kept changes: the file as it is now, with each change made in order, written once.
  // False when the file cannot be written (see writePrivateProfileString); the changes are then
  // still kept. True at once when there is nothing to write.
  bool commit();

 private:
  struct Change {
    QString section, key, value;
  };
  std::filesystem::path file_;
  std::unique_ptr<detail::IniFile> copy_;  // read at the first read
  std::vector<Change> changes_;
};

}  // namespace profile

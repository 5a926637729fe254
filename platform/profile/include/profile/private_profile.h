// Private-profile (ini) files: "[section]" lines, then "key=value" lines. Section and key names
// compare without regard to letter case; spaces around names and values are not part of them.
// Files are read with the system text codec (UTF-8, Windows-1252 fallback, UTF-16LE after FF FE)
// and every write rewrites the whole file through a temporary file and a rename, under a lock on
// its folder, so a reader never sees half a file. ProfileBatch (profile_batch.h) reads and writes
// many values with one read and one write.
#pragma once

#include <QString>
#include <filesystem>

namespace profile {

// The value of `key` in `section` of `file`, or `defaultValue` when the file, the section or the
// key is missing. Like a fixed buffer of `bufferSize` characters with its closing NUL, the result
// holds at most bufferSize - 1 characters. A value enclosed in matching quotes loses them.
QString getPrivateProfileString(const QString& section, const QString& key, const QString& defaultValue,
                                int bufferSize, const std::filesystem::path& file);

// Sets `key` in `section` to `value`, adding the section, the key or the file as needed. False
// when the file cannot be written (missing or read-only folder, read-only file) or when a name or
// the value holds a line break, which would split it into lines of their own.
bool writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const std::filesystem::path& file);

// How often this process has read and rewritten a private-profile file, for tests that count them.
struct FileAccesses {
  int reads = 0;
  int writes = 0;
};
FileAccesses fileAccesses();

}  // namespace profile

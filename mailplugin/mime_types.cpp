/*
 * Finds a file's MIME type from its extension. A key in the registry store for the extension wins
 * when it exists. Otherwise a table read from a mime.types-style file is consulted, and a type
 * found there is written back to the store. The table is one static MimeList guarded by its mutex
 * and read on first lookup; setMimeTypesFile changes the file and marks the table unloaded, so the
 * next lookup reads it again.
 */
#include "mime_types.h"

#include <mutex>
#include <sstream>
#include <unordered_map>

#include <core/atomic_file.h>
#include <registry/registry_store.h>

#include "mail_text.h"

namespace smtp {

namespace {

constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT\\";
constexpr const char* kContentTypeValue = "Content Type";

struct MimeList {
  std::mutex mutex;
  std::filesystem::path file = "/etc/mime.types";
  bool loaded = false;
  std::unordered_map<std::string, std::string> typeOfExtension;  // lower-case extension without dot
};

MimeList& mimeList() {
  static MimeList list;
  return list;
}

// Lines "type ext1 ext2 ..."; "#" starts a comment. The first type named for an extension wins.
void loadList(MimeList& list) {
  // Set before reading, so a missing or unreadable file (read as "") leaves an empty table that is
  // not read again until setMimeTypesFile is called.
  list.loaded = true;
  list.typeOfExtension.clear();
  std::istringstream in(core::readWholeFile(list.file).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    // A line holding only a type names no extension and adds nothing.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    std::string type, extension;
    if (!(words >> type)) continue;
    while (words >> extension) list.typeOfExtension.emplace(lowerCase(extension), type);
  }
}

std::string typeFromList(const std::string& extensionWithDot) {
  MimeList& list = mimeList();
  std::lock_guard lock(list.mutex);
  if (!list.loaded) loadList(list);
  // MimeTypeOfFile passes at least two characters; substr(1) drops the dot, so ".TXT" looks up
  // "txt".
  auto found = list.typeOfExtension.find(lowerCase(extensionWithDot.substr(1)));
  return found == list.typeOfExtension.end() ? std::string() : found->second;
}

}  // namespace

void setMimeTypesFile(const std::filesystem::path& file) {
  MimeList& list = mimeList();
  std::lock_guard lock(list.mutex);
  list.file = file;
  list.loaded = false;
}

std::string MimeTypeOfFile(std::string_view fileName) {
  std::string extension = extractFileExt(fileName);
  // A "\" would reach into other keys of the store.
  if (extension.size() < 2 || extension.find('\\') != std::string::npos) return kDefaultMimeType;
  registry::RegistryStore& store = registry::RegistryStore::user();
  std::string key = kClassesRoot + extension;
  // An existing key wins even when its value is missing or empty; that gives the default, not the
  // list's type.
  if (store.keyExists(key)) {
    std::optional<std::string> type = store.stringValue(key, kContentTypeValue);
    return type && !type->empty() ? *type : kDefaultMimeType;
  }
  std::string type = typeFromList(extension);
  if (type.empty()) return kDefaultMimeType;
  // The list's type is returned even when the key cannot be created.
  if (store.createKey(key)) store.setString(key, kContentTypeValue, type);
  return type;
}

}  // namespace smtp

// The MIME type of an attachment's file, from the "Content Type" of HKEY_CLASSES_ROOT\.<extension> in
// the registry store. An extension the store does not know yet is looked up in the system's MIME type
// list and, when found there, written to the store, so the store can be edited to override it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace smtp {

inline constexpr const char* kDefaultMimeType = "application/octet-stream";

// "application/octet-stream" when neither the store nor the list gives a type.
std::string MimeTypeOfFile(std::string_view fileName);

// The list the store is seeded from; "/etc/mime.types" unless changed (tests use their own).
void setMimeTypesFile(const std::filesystem::path& file);

}  // namespace smtp

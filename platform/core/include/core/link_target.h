// The file a name stands for: its symbolic links followed, each to its end, so that a file written
// under the name reaches the file the user keeps, and the link stays a link.
#pragma once

#include <filesystem>
#include <optional>

namespace core {

// Where `name` leads once every symbolic link on the way is followed; a relative link is read from
// the folder the link is in. The last name need not exist (a link to a file not made yet leads to
// the name of that file). nullopt with errno set when a link cannot be read or the links go round
// in a circle (ELOOP), or EACCES for a link that the system's rule for shared folders forbids to
// follow: one in a sticky folder that others may write (/tmp), owned by neither the user nor the
// folder's owner (applied whatever the system's own setting of that rule is).
std::optional<std::filesystem::path> followLinks(const std::filesystem::path& name);

}  // namespace core

// Turns the active rules into a JSGF grammar for PocketSphinx. Rule names in the text are made
// here; the words come from the caller and must already be checked (plain vocabulary words).
#pragma once

#include <string>
#include <vector>

#include <recognition/backend.h>

namespace recognition {

// "" when no rule has a path that ends.
std::string toJsgf(const std::vector<RuleGraph>& rules);

}  // namespace recognition

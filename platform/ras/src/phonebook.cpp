/*
 * Turns ini-style text into phonebook entries line by line, and reads that text from the file
 * named by RAS_PHONEBOOK.
 */
#include "ras/phonebook.h"

#include <core/ascii.h>
#include <core/atomic_file.h>

#include <cstdlib>
#include <optional>
#include <sstream>

namespace ras {

std::vector<PhonebookEntry> parsePhonebook(const std::string& text) {
  std::vector<PhonebookEntry> entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = std::string(core::trimmed(line));
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    // A bracketed line starts a new entry; a second section with the same name makes a second
    // entry, not a merge.
    if (line.front() == '[' && line.back() == ']') {
      entries.push_back({});
      entries.back().name = line.substr(1, line.size() - 2);
      continue;
    }
    auto eq = line.find('=');
    // Key lines before the first section or without '=' are dropped, and unknown keys fall through
    // every branch below.
    if (entries.empty() || eq == std::string::npos) continue;
    const std::string_view key = core::trimmed(std::string_view(line).substr(0, eq));
    const std::string value(core::trimmed(std::string_view(line).substr(eq + 1)));
    PhonebookEntry& e = entries.back();
    if (core::sameAsciiText(key, "password")) {
      e.password = value;
    } else if (core::sameAsciiText(key, "states")) {
      std::istringstream list(value);
      std::string item;
      // Base 0 takes decimal and 0x hex, and strtoul skips leading spaces, so "0, 2,0x2000" gives
      // 0, 2 and 8192; an unparsable item becomes 0.
      while (std::getline(list, item, ','))
        e.states.push_back(std::uint32_t(std::strtoul(item.c_str(), nullptr, 0)));
    } else if (core::sameAsciiText(key, "error")) {
      e.error = std::uint32_t(std::strtoul(value.c_str(), nullptr, 0));
    } else if (core::sameAsciiText(key, "ip")) {
      e.ip = value;
    } else if (core::sameAsciiText(key, "active")) {
      // Only the exact text 1 marks an entry active.
      e.active = value == "1";
    } else if (core::sameAsciiText(key, "stepms")) {
      e.stepMs = std::atoi(value.c_str());
    }
  }
  return entries;
}

std::vector<PhonebookEntry> loadPhonebook() {
  const char* path = std::getenv("RAS_PHONEBOOK");
  if (!path || !*path) return {};
  const std::optional<std::string> text = core::readWholeFile(path);
  return text ? parsePhonebook(*text) : std::vector<PhonebookEntry>{};
}

}  // namespace ras

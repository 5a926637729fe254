#include "ras/phonebook.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace ras {
namespace {

std::string trim(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return "";
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(begin, end - begin + 1);
}

bool sameKey(const std::string& a, const char* b) {
  std::string lower;
  for (char c : a) lower.push_back(char(c >= 'A' && c <= 'Z' ? c + 32 : c));
  return lower == b;
}

}  // namespace

std::vector<PhonebookEntry> parsePhonebook(const std::string& text) {
  std::vector<PhonebookEntry> entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    line = trim(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      entries.push_back({});
      entries.back().name = line.substr(1, line.size() - 2);
      continue;
    }
    auto eq = line.find('=');
    if (entries.empty() || eq == std::string::npos) continue;
    std::string key = trim(line.substr(0, eq));
    std::string value = trim(line.substr(eq + 1));
    PhonebookEntry& e = entries.back();
    if (sameKey(key, "password")) {
      e.password = value;
    } else if (sameKey(key, "states")) {
      std::istringstream list(value);
      std::string item;
      while (std::getline(list, item, ','))
        e.states.push_back(std::uint32_t(std::strtoul(item.c_str(), nullptr, 0)));
    } else if (sameKey(key, "error")) {
      e.error = std::uint32_t(std::strtoul(value.c_str(), nullptr, 0));
    } else if (sameKey(key, "ip")) {
      e.ip = value;
    } else if (sameKey(key, "active")) {
      e.active = value == "1";
    } else if (sameKey(key, "stepms")) {
      e.stepMs = std::atoi(value.c_str());
    }
  }
  return entries;
}

std::vector<PhonebookEntry> loadPhonebook() {
  const char* path = std::getenv("RAS_PHONEBOOK");
  if (!path || !*path) return {};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  std::stringstream text;
  text << file.rdbuf();
  return parsePhonebook(text.str());
}

}  // namespace ras

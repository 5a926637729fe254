// Shared by the mail tests: a fixed MIME type list, and helpers for wire text.
#pragma once

#include <string>
#include <string_view>

#include "mail_text.h"
#include "mime_types.h"

namespace smtp::testing {

// Every test of the binary looks MIME types up in the fixture list, never in the system's.
inline const bool kFixtureMimeTypes = (setMimeTypesFile(ORABEL_TEST_DATA_DIR "/mime.types"), true);

inline std::string dataPath(std::string_view name) {
  return std::string(ORABEL_TEST_DATA_DIR "/") + std::string(name);
}

// What an SMTP server hands on: the transparency dot of every line that begins with "." removed.
inline std::string unstuff(std::string_view wire) {
  std::string text;
  bool lineStart = true;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (lineStart && wire[i] == '.') {
      lineStart = false;
      continue;
    }
    text += wire[i];
    lineStart = wire[i] == '\n';
  }
  return text;
}

}  // namespace smtp::testing

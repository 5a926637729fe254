// Shared by the mail tests: a fixed MIME type list, and helpers for wire text.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "mail_attachment.h"
#include "mail_message.h"
#include "mail_text.h"
#include "mime_types.h"

namespace smtp::testing {

// Every test of the binary looks MIME types up in the fixture list, never in the system's.
inline const bool kFixtureMimeTypes = (setMimeTypesFile(ORABEL_TEST_DATA_DIR "/mime.types"), true);

inline std::string dataPath(std::string_view name) {
  return std::string(ORABEL_TEST_DATA_DIR "/") + std::string(name);
}

// An attachment named `fileName` (its type and encoding looked up in the fixture list) holding `data`.
inline std::unique_ptr<TvxAttItem> attachment(const std::string& fileName, const std::string& data) {
  (void)kFixtureMimeTypes;
  auto item = std::make_unique<TvxAttItem>();
  item->SetFileName(fileName);
  item->Data() = data;
  return item;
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

// The text without its Date and Message-ID lines, which differ from one encoding to the next.
inline std::string withoutStampLines(std::string_view wire) {
  std::string text;
  for (std::size_t start = 0; start < wire.size();) {
    std::size_t end = wire.find('\n', start);
    end = end == std::string_view::npos ? wire.size() : end + 1;
    std::string_view line = wire.substr(start, end - start);
    if (!line.starts_with("Date: ") && !line.starts_with("Message-ID: ")) text += line;
    start = end;
  }
  return text;
}

// The wire text the encoder writes for the message the send function makes of these values, without
// its Date and Message-ID lines.
inline std::string sentText(const std::string& from, const std::string& to, const std::string& subject,
                            const std::string& body) {
  TvxMessage message;
  message.Sender().SetAddress(from);
  message.Recipients().AddAddress(to, "");
  message.SetSubject(subject);
  message.SetBody(splitLines(body));
  std::ostringstream wire;
  message.EncodeToStream(wire);
  return withoutStampLines(wire.str());
}

}  // namespace smtp::testing

/*
 * Feeds arbitrary bytes to the base64 line decoder, where only EMailError may be thrown and is
 * ignored.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mail_errors.h"
#include "mime_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  try {
    smtp::Base64DecodeLine(line);
  } catch (const smtp::EMailError&) {
  }
  // Cut to kBase64ChunkSize bytes, as the encoder is fed one line at a time; any throw here
  // escapes and fails the run.
  smtp::Base64DecodeLine(smtp::Base64EncodeLine(line.substr(0, smtp::kBase64ChunkSize)));
  return 0;
}

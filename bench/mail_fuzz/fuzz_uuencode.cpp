/*
 * Feeds arbitrary bytes to the uuencode line decoder and its begin-line and file-name helpers;
 * only the first decode may throw EMailError.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mail_errors.h"
#include "uu_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  try {
    smtp::UUDecodeLine(line);
  } catch (const smtp::EMailError&) {
  }
  smtp::IsUUBeginLine(line);
  smtp::UUFileName(line);
  // Cut to kUUChunkSize bytes before encoding; unlike the first decode, a throw here fails the
  // run.
  smtp::UUDecodeLine(smtp::UUEncodeLine(line.substr(0, smtp::kUUChunkSize)));
  return 0;
}

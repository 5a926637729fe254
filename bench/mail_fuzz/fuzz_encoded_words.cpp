/*
 * Runs the header-word decoders on arbitrary text; only DecodeEncodedWords may throw EMailError.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mail_errors.h"
#include "mime_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    smtp::DecodeEncodedWords(text);
  } catch (const smtp::EMailError&) {
  }
  // These three run outside any try, so an exception from them fails the run.
  smtp::DecodeQText(text);
  smtp::DecodeWordsBetweenBlanks(text);
  smtp::DecodeEncodedWord(text);
  return 0;
}

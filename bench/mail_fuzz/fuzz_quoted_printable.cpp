/*
 * Decodes arbitrary text as quoted-printable lines, then round-trips the same text through
 * EncodeText and DecodeLines.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mail_errors.h"
#include "mail_text.h"
#include "quoted_printable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    smtp::TQuotedPrintable::DecodeLines(smtp::splitLines(text));
  } catch (const smtp::EMailError&) {
  }
  // A separate try block, so the round trip runs even when the plain decode throws.
  try {
    smtp::TQuotedPrintable::DecodeLines(smtp::TQuotedPrintable::EncodeText(text));
  } catch (const smtp::EMailError&) {
  }
  return 0;
}

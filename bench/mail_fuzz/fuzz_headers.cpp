/*
 * Splits arbitrary text into header lines, then looks up, parses and deletes headers; the lookups
 * and parsers may throw EMailError, while the parameter, token and quote helpers run unguarded.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "address_list.h"
#include "mail_errors.h"
#include "mail_headers.h"
#include "mail_utils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  smtp::TvxHeaders headers(smtp::splitLines(text));
  smtp::TStringList values;
  try {
    headers.GetHeader("Subject");
    headers.GetHeader("Content-Type");
    headers.GetHeaderValues("To", values);
    for (const auto& value : values) {
      smtp::TvxMailAddress address;
      smtp::ParseAddress(value, address);
    }
  } catch (const smtp::EMailError&) {
  }
  // A separate try block, so a throw in the first group still lets the list parsers run.
  try {
    for (const auto& value : headers.FieldBodies("To")) smtp::ParseAddressList(value);
    smtp::ParseAddressList(text);
  } catch (const smtp::EMailError&) {
  }
  smtp::GetHeaderParam("boundary", text);
  smtp::GetHeaderParam("filename", text);
  smtp::GetHeaderToken(text);
  smtp::StripQuotes(text);
  // Deleted last, after every read of the To header has been made.
  headers.DeleteHeader("To");
  return 0;
}

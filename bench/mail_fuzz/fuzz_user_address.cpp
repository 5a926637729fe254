#include <cstddef>
#include <cstdint>
#include <string_view>

#include "header_words.h"
#include "mailbox.h"

// An address as the host hands it over: whatever is accepted must be one mailbox, and its name
// must make a header phrase without a line break.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto address = smtp::ParseUserAddress(text)) {
    if (!smtp::IsMailbox(address->Address())) __builtin_trap();
    const std::string phrase = smtp::EncodePhrase(address->Name(), smtp::csUSASCII);
    if (phrase.find_first_of("\r\n") != std::string::npos) __builtin_trap();
  }
  smtp::HeaderParameter("filename", text, smtp::csUSASCII);
  return 0;
}

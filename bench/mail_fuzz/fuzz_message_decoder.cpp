/*
 * Decodes arbitrary bytes as a whole message from a stream; EMailError is ignored, and any other
 * exception fails the run.
 */
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "mail_errors.h"
#include "mail_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  smtp::TvxMessage message;
  try {
    message.DecodeFromStream(in);
  } catch (const smtp::EMailError&) {
  }
  return 0;
}

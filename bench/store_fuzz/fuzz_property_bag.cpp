// A property bag file: any bytes either load or are refused; a bag that loads saves and loads
// again to the same names.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "com/property_bag.h"

namespace {

void writeFile(const std::string& path, const uint8_t* data, size_t size) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string in = "/tmp/store_fuzz_bag." + std::to_string(getpid());
  static const std::string out = in + ".saved";
  writeFile(in, data, size);
  com::PropertyBag* bag = com::PropertyBag::create();
  std::string problem;
  if (bag->loadFromFile(in, &problem)) {
    if (!bag->saveToFile(out, &problem)) std::abort();
    com::PropertyBag* again = com::PropertyBag::create();
    if (!again->loadFromFile(out, &problem) || again->names() != bag->names()) std::abort();
    again->Release();
  } else if (problem.empty()) {
    std::abort();  // a refusal always says why
  }
  bag->Release();
  return 0;
}

// A property bag file: any bytes either load or are refused; a bag that loads saves and loads
// again to the same names.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "com/property_bag.h"
#include "fuzz_scratch_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bench::FuzzScratchFile input("store_fuzz_bag"), saved("store_fuzz_bag_saved");
  const std::string &in = input.path(), &out = saved.path();
  input.write(data, size);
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

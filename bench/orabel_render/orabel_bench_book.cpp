// Writes the text every speech benchmark renders to standard output, so that a script can hand
// the same book to the speech program and to espeak-ng.
#include <cstdio>
#include <cstdlib>

#include "bench_text.h"

int main(int argc, char** argv) {
  const int words = argc > 1 ? std::atoi(argv[1]) : 20000;
  const std::string text = bench::makeText(words);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

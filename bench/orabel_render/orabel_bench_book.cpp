// Writes the text every speech benchmark renders to standard output, so that a script can hand
// the same book to the speech program and to espeak-ng:
//   orabel_bench_book [words] [layout: lines (default), book, tagged]
#include <cstdio>
#include <cstdlib>

#include "bench_text.h"

int main(int argc, char** argv) {
  const int words = argc > 1 ? std::atoi(argv[1]) : 20000;
  const auto layout = bench::layoutNamed(argc > 2 ? argv[2] : "lines");
  if (!layout) {
    std::fprintf(stderr, "unknown layout: %s (lines, book, tagged)\n", argv[2]);
    return 2;
  }
  const std::string text = bench::makeBook(words, *layout);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

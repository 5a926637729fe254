// Times the mail codecs on one input file, the way the encoder and decoder use them: base64 in
// 57-byte chunks to 76-character lines and back line by line, quoted-printable over the whole text.
// Message pumping is off (no pump installed). Prints "<operation> <processor seconds>" lines.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>

#include "mail_text.h"
#include "mime_codec.h"
#include "quoted_printable.h"

namespace {

// Processor time of this process, so a busy machine slows neither side of the comparison.
double cpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

template <typename Work>
double seconds(Work work) {
  const double start = cpuSeconds();
  work();
  return cpuSeconds() - start;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s INPUT\n", argv[0]);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  smtp::TStringList base64Lines;
  double base64Encode = seconds([&] {
    base64Lines.reserve(data.size() / smtp::kBase64ChunkSize + 1);
    for (std::size_t pos = 0; pos < data.size(); pos += smtp::kBase64ChunkSize) {
      base64Lines.push_back(
          smtp::Base64EncodeLine(std::string_view(data).substr(pos, smtp::kBase64ChunkSize)));
    }
  });
  std::string base64Decoded;
  double base64Decode = seconds([&] {
    base64Decoded.reserve(data.size());
    for (const std::string& line : base64Lines) base64Decoded += smtp::Base64DecodeLine(line);
  });

  smtp::TStringList qpLines;
  double qpEncode = seconds([&] { qpLines = smtp::TQuotedPrintable::EncodeText(data); });
  std::string qpDecoded;
  double qpDecode = seconds([&] { qpDecoded = smtp::TQuotedPrintable::DecodeLines(qpLines); });

  if (base64Decoded != data) {
    std::fprintf(stderr, "base64 round trip differs\n");
    return 1;
  }
  std::printf("base64-encode %.6f\nbase64-decode %.6f\nqp-encode %.6f\nqp-decode %.6f\n", base64Encode,
              base64Decode, qpEncode, qpDecode);
  return 0;
}

// Random, mutated and truncated inputs for every parser of received text: each must either give a
// result or raise an error of the plug-in's family, never crash, hang or raise anything else.
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "mail_errors.h"
#include "mail_headers.h"
#include "mail_test_support.h"
#include "mail_utils.h"
#include "message_decoder.h"
#include "mime_codec.h"
#include "quoted_printable.h"
#include "uu_codec.h"

namespace smtp {
namespace {

// Bytes that matter to the parsers come up often.
std::string randomText(std::mt19937& random, std::size_t maxSize) {
  // Two draws in three come from this pool of encoded-word markers, line ends, blanks, address
  // punctuation, base64 letters and two bytes above 127; the third is any byte at all, NUL and
  // control bytes included.
  static const std::string kInteresting = "=?QqBb_-\r\n\t \"<>(),:;`!.MAa0/+\xFF\xE9";
  std::uniform_int_distribution<std::size_t> size(0, maxSize);
  // The size runs from 0 to maxSize inclusive, so empty input is tried too.
  std::string text(size(random), '\0');
  for (char& c : text) {
    c = random() % 3 ? kInteresting[random() % kInteresting.size()] : static_cast<char>(random());
  }
  return text;
}

// Makes zero to five edits: overwrite one byte, erase up to 15 bytes (erase stops at the end), or
// insert up to 12 random bytes. The loop stops once the text is empty, since random() %
// text.size() would then divide by zero.
std::string mutate(std::mt19937& random, std::string text) {
  for (int i = 0, n = static_cast<int>(random() % 6); i < n && !text.empty(); ++i) {
    std::size_t at = random() % text.size();
    switch (random() % 3) {
      case 0:
        text[at] = static_cast<char>(random());
        break;
      case 1:
        text.erase(at, random() % 16);
        break;
      default:
        text.insert(at, randomText(random, 12));
        break;
    }
  }
  return text;
}

template <typename Parse>
void survives(const std::string& input, Parse parse) {
  // A return or an EMailError passes. Any other std::exception is recorded with the input's size,
  // and the loop goes on. An exception outside std::exception is not caught and ends the test.
  try {
    parse(input);
  } catch (const EMailError&) {
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected " << e.what() << " for input of " << input.size() << " bytes";
  }
}

void decodeMessage(const std::string& input) {
  TvxMessage message;
  std::istringstream in(input);
  message.DecodeFromStream(in);
}

std::vector<std::string> seedMessages() {
  std::vector<std::string> seeds;
  for (const char* name : {"plain.eml", "multipart.eml", "nested_alternative.eml", "uuencoded.eml"}) {
    // Reading in binary mode keeps the seeds' CR LF line ends as stored.
    std::ifstream in(testing::dataPath(name), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

TEST(Robustness, LineCodecsOnRandomLines) {
  // Fixed seeds (1, 2, 3) give every run the same inputs, so a failure repeats.
  std::mt19937 random(1);
  for (int i = 0; i < 3000; ++i) {
    std::string line = randomText(random, 120);
    survives(line, [](const std::string& s) { Base64DecodeLine(s); });
    survives(line, [](const std::string& s) { UUDecodeLine(s); });
    survives(line, [](const std::string& s) {
      UUFileName(s);
      IsUUBeginLine(s);
    });
    survives(line, [](const std::string& s) { TQuotedPrintable::DecodeLines(splitLines(s)); });
    survives(line, [](const std::string& s) { DecodeEncodedWords(s); });
  }
}

TEST(Robustness, HeaderAndAddressParsers) {
  std::mt19937 random(2);
  for (int i = 0; i < 2000; ++i) {
    std::string text = randomText(random, 200);
    survives(text, [](const std::string& s) {
      TvxHeaders headers(splitLines(s));
      TStringList values;
      headers.GetHeader("To");
      headers.GetHeader("Content-Type");
      headers.GetHeaderValues("To", values);
      headers.DeleteHeader("To");
      GetHeaderParam("boundary", s);
      GetHeaderToken(s);
    });
    survives(text, [](const std::string& s) {
      TvxMailAddress address;
      ParseAddress(s, address);
    });
  }
}

TEST(Robustness, MessageDecoderOnMutatedAndTruncatedMessages) {
  (void)testing::kFixtureMimeTypes;
  std::mt19937 random(3);
  for (const std::string& seed : seedMessages()) {
    // Tries each prefix whose length is a multiple of 7, from empty upward; the whole seed is
    // among them only when its size is a multiple of 7.
    for (std::size_t cut = 0; cut <= seed.size(); cut += 7) survives(seed.substr(0, cut), decodeMessage);
    for (int i = 0; i < 300; ++i) survives(mutate(random, seed), decodeMessage);
  }
  // Random text with no message structure at all, up to 400 bytes.
  for (int i = 0; i < 300; ++i) survives(randomText(random, 400), decodeMessage);
}

}  // namespace
}  // namespace smtp

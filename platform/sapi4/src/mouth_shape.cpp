/*
 * Maps a phone's flite features to a mouth height and width on a 0 to 255 scale. Pauses and lip
 * consonants close the mouth, vowels open it by their height and narrow it when rounded, and other
 * consonants open it slightly.
 */
#include "mouth_shape.h"

namespace sapi4 {
namespace {

constexpr uint8_t kClosed = 0;
constexpr uint8_t kLipsOnTeeth = 30;
constexpr uint8_t kConsonantOpen = 60;
constexpr uint8_t kHighVowel = 110;
constexpr uint8_t kMidVowel = 170;
constexpr uint8_t kLowVowel = 240;
constexpr uint8_t kNarrow = 60;
constexpr uint8_t kRelaxed = 128;
constexpr uint8_t kSpread = 180;

}  // namespace

MouthShape mouthShape(const PhoneFeatures& phone) {
  if (phone.name == "pau") return {kClosed, kRelaxed};
  if (phone.vowel == "+") {
    uint8_t height = kMidVowel;
    // A height other than "1" or "3", including an empty one, counts as mid.
    if (phone.vowelHeight == "1") height = kHighVowel;
    if (phone.vowelHeight == "3") height = kLowVowel;
    return {height, phone.vowelRounded == "+" ? kNarrow : kSpread};
  }
  if (phone.consonantPlace == "l") return {kClosed, kRelaxed};
  if (phone.consonantPlace == "b") return {kLipsOnTeeth, kRelaxed};
  return {kConsonantOpen, kRelaxed};
}

}  // namespace sapi4

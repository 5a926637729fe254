// Mouth height and width for a phoneme, from flite's phone features.
#pragma once

#include <cstdint>
#include <string>

namespace sapi4 {

struct PhoneFeatures {
  std::string name;            // "pau" is silence
  std::string vowel;           // "+" for a vowel
  std::string vowelHeight;     // "1" high, "2" mid, "3" low
  std::string vowelRounded;    // "+" for rounded lips
  std::string consonantPlace;  // "l" lips, "b" lip and teeth, others inside the mouth
};

struct MouthShape {
  uint8_t height = 0;
  uint8_t width = 0;
};

MouthShape mouthShape(const PhoneFeatures& phone);

}  // namespace sapi4

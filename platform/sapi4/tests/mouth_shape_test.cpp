#include "mouth_shape.h"

#include <gtest/gtest.h>

namespace sapi4 {
namespace {

TEST(MouthShape, OpensWithVowelHeightAndClosesOnLips) {
  struct Case {
    PhoneFeatures phone;
    int height;
    int width;
  } cases[] = {
      {{"pau", "-", "0", "0", "0"}, 0, 128},
      {{"iy", "+", "1", "-", "0"}, 110, 180},  // high vowel, spread lips
      {{"ax", "+", "2", "-", "0"}, 170, 180},
      {{"aa", "+", "3", "-", "0"}, 240, 180},  // low vowel: widest open
      {{"uw", "+", "1", "+", "0"}, 110, 60},   // rounded lips are narrow
      {{"m", "-", "0", "0", "l"}, 0, 128},     // lips closed
      {{"f", "-", "0", "0", "b"}, 30, 128},
      {{"t", "-", "0", "0", "a"}, 60, 128},
  };
  for (const Case& c : cases) {
    const MouthShape shape = mouthShape(c.phone);
    EXPECT_EQ(shape.height, c.height) << c.phone.name;
    EXPECT_EQ(shape.width, c.width) << c.phone.name;
  }
}

}  // namespace
}  // namespace sapi4

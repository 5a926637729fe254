// What a part folder may hold for a new render of its output to take it over: the numbered parts of
// that title and the temporary files a killed render of it leaves, and nothing else.
#include <gtest/gtest.h>

#include "controller/render_names.h"

namespace {

TEST(RenderNamesTest, APartFolderIsTakenOverOnlyForThePartsAndTemporariesOfItsTitle) {
  // clang-format off
  struct Case { const char* fileName; bool part; bool temporary; };
  const Case cases[] = {
      {"001_book.mp3",                       true,  false},
      {"1000_book.WAV",                      true,  false},
      {"002_book (2).wav",                   true,  false},
      {"01_book.mp3",                        false, false},
      {"001_book.txt",                       false, false},
      {"001_other.mp3",                      false, false},
      {"001_book.mp3.bak",                   false, false},
      {"notes.txt",                          false, false},
      {"orabel_temp_book_Ab12cd.wav",        false, true},
      {"orabel_temp_003_book_Ab12cd.wav",    false, true},
      {"orabel_temp_003_book_Ab12cd.mp3",    false, true},
      {"orabel_SAPI4_temp_book_Ab12cd.wav",  false, true},
      {"orabel_temp_003_other_Ab12cd.wav",   false, false},
      {"orabel_temp_Ab12cd.wav",             false, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(RenderNames::isPartOf(QString::fromUtf8(c.fileName), "book"), c.part) << c.fileName;
    EXPECT_EQ(RenderNames::isTemporaryOf(QString::fromUtf8(c.fileName), "book"), c.temporary) << c.fileName;
  }
  // A title is matched as it stands, its signs included.
  EXPECT_TRUE(RenderNames::isPartOf("001_a.b (c).mp3", "a.b (c)"));
  EXPECT_FALSE(RenderNames::isPartOf("001_aXb (c).mp3", "a.b (c)"));
  EXPECT_EQ(RenderNames::temporaryPrefix("003_book"), "orabel_temp_003_book_");
}

}  // namespace

// Result code texts: every row of the table from one fixture file, and codes it does not hold.
#include "mrm_er_msg.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>

namespace mrm {
namespace {

TEST(MrmErMsg, EveryCodeOfTheTableGivesItsLine) {
  QFile file(ORABEL_TEST_DATA_DIR "/error_messages.txt");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int rows = 0;
  QTextStream in(&file);
  in.setEncoding(QStringConverter::Utf8);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    bool ok = false;
    const uint32_t code = line.left(8).toUInt(&ok, 16);
    ASSERT_TRUE(ok) << line.toStdString();
    EXPECT_EQ(GetErrorMessage(int32_t(code)), line);
    ++rows;
  }
  EXPECT_EQ(rows, 114);
}

TEST(MrmErMsg, CodesOutsideTheTableAreUnknown) {
  // clang-format off
  const struct { uint32_t code; const char* text; } cases[] = {
      {0x80045058, "80045058 - Unknown Error"},
      {0x80045018, "80045018 - Unknown Error"},
      {0x00045018, "00045018 - The word or the pronunciation/POS pair being added is already in lexicon."},
      {0x0000ABCD, "0000ABCD - Unknown Error"},
      {0xFFFFFFFF, "FFFFFFFF - Unknown Error"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(GetErrorMessage(int32_t(c.code)), c.text);
}

}  // namespace
}  // namespace mrm

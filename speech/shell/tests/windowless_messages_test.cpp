#include "shell/windowless_messages.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QByteArray written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  QByteArray bytes;
  char buffer[256];
  while (const size_t got = std::fread(buffer, 1, sizeof buffer, file)) bytes.append(buffer, qsizetype(got));
  return bytes;
}

TEST(WindowlessMessagesTest, BoxesOfARunWithoutAWindowAlsoGoToStderrOnOneLine) {
  forms::ScriptedDialogs boxes;
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  bool windowless = true;
  {
    WindowlessMessages messages([&] { return windowless; }, err);
    boxes.answerMessageBox(forms::kIdNo);
    EXPECT_EQ(forms::msgBox("\"rec.wav\" is the document itself.\r\n\r\nNothing was written.",
                            forms::kMbYesNo, "Orabel"),
              forms::kIdNo)
        << "the box is still asked, and its answer counts";
    windowless = false;
    forms::msgBox("Shown in the window only");
    windowless = true;
    forms::msgBox("Some audio was kept:\n/a.wav -> /b.wav\n");
  }
  EXPECT_EQ(written(err),
            "orabel: \"rec.wav\" is the document itself. Nothing was written.\n"
            "orabel: Some audio was kept: /a.wav -> /b.wav\n");
  EXPECT_EQ(boxes.boxRequests.size(), 3u);
  EXPECT_EQ(&forms::dialogs(), &boxes) << "the service in use before comes back";
  std::fclose(err);
}

}  // namespace

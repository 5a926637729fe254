/*
 * Checks how WindowlessMessages routes message boxes. While the predicate it is given returns
 * true, each msgBox is written to the given stream as one "orabel: " line and returns its default
 * answer, and file dialogs are not accepted. While the predicate returns false, the dialog service
 * in use before, here a ScriptedDialogs, gets the box. Destroying it at the end of the inner scope
 * brings that service back.
 */
#include "shell/windowless_messages.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Flushes first so buffered output reaches the file, and rewinds so reading starts at its first
// byte. It reads 256-byte chunks until fread returns 0.
QByteArray written(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  QByteArray bytes;
  char buffer[256];
  while (const size_t got = std::fread(buffer, 1, sizeof buffer, file)) bytes.append(buffer, qsizetype(got));
  return bytes;
}

// Nobody is there to click: the box goes to stderr and takes its default answer at once, never
// shown, also on a desktop.
TEST(WindowlessMessagesTest, BoxesOfARunWithoutAWindowGoToStderrOnOneLineAndAnswerTheirDefault) {
  forms::ScriptedDialogs boxes;
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  // The lambda reads this flag by reference at each box, so flipping it inside the scope switches
  // where the next box goes.
  bool windowless = true;
  {
    WindowlessMessages messages([&] { return windowless; }, err);
    boxes.answerMessageBox(forms::kIdNo);
    // kMbDefaultButton2 makes No the default, so this returns No without touching the queued
    // answer. That answer is still waiting for the box shown in the window.
    EXPECT_EQ(forms::msgBox("\"rec.wav\" is the document itself.\r\n\r\nNothing was written.",
                            forms::kMbYesNo | forms::kMbDefaultButton2, "Orabel"),
              forms::kIdNo);
    EXPECT_EQ(forms::msgBox("Replace it?", forms::kMbYesNo, "Orabel"), forms::kIdYes);
    EXPECT_FALSE(forms::dialogs().fileDialog({}).accepted) << "no file dialog waits either";
    windowless = false;
    EXPECT_EQ(forms::msgBox("Shown in the window only", forms::kMbYesNo), forms::kIdNo)
        << "the queued answer";
    windowless = true;
    forms::msgBox("Some audio was kept:\n/a.wav -> /b.wav\n");
  }
  // Line breaks, even "\r\n\r\n" or a trailing "\n", become at most one space, so each box stays
  // on one line.
  EXPECT_EQ(written(err),
            "orabel: \"rec.wav\" is the document itself. Nothing was written.\n"
            "orabel: Replace it?\n"
            "orabel: Some audio was kept: /a.wav -> /b.wav\n");
  EXPECT_EQ(boxes.boxRequests.size(), 1u) << "only the box of the window was shown";
  EXPECT_EQ(&forms::dialogs(), &boxes) << "the service in use before comes back";
  std::fclose(err);
}

}  // namespace

/*
 * Checks the message box and file dialog services. With no script, msgBox answers at once with the
 * style's default button and the file dialog is declined. A ScriptedDialogs in scope hands out its
 * queued answers in order, records each request, and when it is destroyed the platform's service
 * answers again.
 */
#include <gtest/gtest.h>

#include "forms/dialogs.h"

namespace {

using namespace forms;

TEST(Dialogs, HeadlessRunAnswersWithTheDefaultButtonWithoutBlocking) {
  const struct {
    int style;
    int answer;
  } rows[] = {{kMbOkOnly, kIdOk},
              {kMbYesNo | kMbIconQuestion, kIdYes},
              {kMbYesNo | kMbDefaultButton2, kIdNo},
              {kMbYesNoCancel | kMbDefaultButton3, kIdCancel},
              {kMbAbortRetryIgnore | kMbDefaultButton2, kIdRetry},
              {kMbOkCancel | kMbDefaultButton3, kIdOk}};
  for (const auto& r : rows) EXPECT_EQ(msgBox("Restart now?", r.style, "Ora-bel"), r.answer) << r.style;
  EXPECT_FALSE(dialogs().fileDialog({}).accepted);
}

TEST(Dialogs, ScriptAnswersInOrderAndRecordsRequests) {
  {
    ScriptedDialogs script;
    script.answerMessageBox(kIdNo);
    script.answerFileDialog({true, {"/tmp/a.txt"}, 2});
    EXPECT_EQ(msgBox("Replace?", kMbYesNo, "T"), kIdNo);
    EXPECT_EQ(msgBox("Again?", kMbYesNo), kIdYes);  // queue empty: the default button
    FileDialogRequest request;
    request.title = "Open";
    FileDialogAnswer a = dialogs().fileDialog(request);
    EXPECT_TRUE(a.accepted);
    EXPECT_EQ(a.files, QStringList{"/tmp/a.txt"});
    EXPECT_EQ(a.filterIndex, 2);
    EXPECT_FALSE(dialogs().fileDialog(request).accepted);
    ASSERT_EQ(script.boxRequests.size(), 2u);
    EXPECT_EQ(script.boxRequests[0].title, "T");
    EXPECT_EQ(script.fileRequests[0].title, "Open");
  }
  EXPECT_EQ(msgBox("x", kMbYesNo | kMbDefaultButton2), kIdNo);  // the platform's service again
}

}  // namespace

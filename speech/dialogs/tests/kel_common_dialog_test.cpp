/*
 * Drives KelCommonDialog through forms::ScriptedDialogs. Each queued answer is used by the next
 * file dialog the code opens, and `fileRequests` records what each dialog was asked to show. The
 * tests check four things: a multi-select open returns every chosen path with a count; the chosen
 * filter index comes back to the caller; Cancel or an oversized selection gives an empty result;
 * and the single-file dialogs return one path and pass the owner window through.
 */
#include "dialogs/kel_common_dialog.h"

#include <gtest/gtest.h>

#include <forms/dialogs.h>
#include <QWidget>

namespace {

using forms::FileDialogAnswer;

// Each description and each pattern list ends with a NUL character, giving two pairs, so the
// request should hold two filters: the first with patterns "*.txt;*.text" and the second described
// as "Sound (*.wav)".
const QString kFilter = QString("Text (*.txt)") + QChar(0) + "*.txt;*.text" + QChar(0) + "Sound (*.wav)" +
                        QChar(0) + "*.wav" + QChar(0);

// Each row gives the paths the scripted user picks, the count OpenFileEx should return and the
// list expected in `out`.
TEST(KelCommonDialog, SeveralFilesComeBackAsFolderAndNames) {
  forms::ScriptedDialogs script;
  KelCommonDialog dialog;
  const struct {
    QStringList chosen;
    int16_t count;
    QStringList expected;
  } rows[] = {
      {{"/home/u/a.txt"}, 1, {"/home/u/a.txt"}},
      {{"/home/u/a.txt", "/home/u/b c.txt", "/home/u/d.txt"},
       3,
       {"/home/u/a.txt", "/home/u/b c.txt", "/home/u/d.txt"}},
      {{"/a.txt", "/b.txt"}, 2, {"/a.txt", "/b.txt"}},  // the root gets no second "/"
  };
  for (const auto& r : rows) {
    // The answer means accepted, these paths, filter 2, so the index the caller passed as 1 must
    // come back as 2.
    script.answerFileDialog({true, r.chosen, 2});
    // The "stale" entry checks that the result replaces the list instead of appending to it.
    QStringList out{"stale"};
    int16_t index = 1;
    EXPECT_EQ(dialog.OpenFileEx(out, 0, "Open", kFilter, index, "", "txt", "/home/u"), r.count);
    EXPECT_EQ(out, r.expected);
    EXPECT_EQ(index, 2);
  }
  // Every row passes the same arguments, so checking only the last request covers them all.
  const forms::FileDialogRequest& asked = script.fileRequests.back();
  EXPECT_TRUE(asked.multiSelect);
  EXPECT_TRUE(asked.fileMustExist);
  EXPECT_FALSE(asked.save);
  ASSERT_EQ(asked.filters.size(), 2);
  EXPECT_EQ(asked.filters[0].patterns, "*.txt;*.text");
  EXPECT_EQ(asked.filters[1].description, "Sound (*.wav)");
  EXPECT_EQ(asked.defaultExtension, "txt");
  EXPECT_EQ(asked.startDirectory, "/home/u");
}

TEST(KelCommonDialog, CancelAndOverflowGiveNothing) {
  forms::ScriptedDialogs script;
  KelCommonDialog dialog;
  QStringList many;
  // 300 names of 30 to 32 characters each come to roughly 9,500 characters in all.
  for (int i = 0; i < 300; ++i) many << QString("/tmp/some-long-file-name-%1.txt").arg(i);
  script.answerFileDialog({});               // Cancel
  script.answerFileDialog({true, many, 1});  // does not fit the platform's buffer
  script.answerFileDialog({});               // Cancel of the single dialogs
  script.answerFileDialog({});
  QStringList out{"stale"};
  int16_t index = 0;
  // The queued answers are used in call order: SaveFileEx, OpenFileEx, OpenFile, then SaveFile.
  EXPECT_EQ(dialog.SaveFileEx(out, 0, "", "", index, "", "", ""), 0);
  EXPECT_TRUE(out.isEmpty());
  EXPECT_EQ(index, 1);  // 0 means the first filter, also after Cancel
  // The answer here is accepted but too large, and it must still give a count of 0 and an empty
  // list.
  EXPECT_EQ(dialog.OpenFileEx(out, 0, "", "", index, "", "", ""), 0);
  EXPECT_TRUE(out.isEmpty());
  QString single = "stale";
  dialog.OpenFile(single, 0, "", "", index, "", "", "");
  EXPECT_EQ(single, "");
  single = "stale";
  dialog.SaveFile(single, 0, "", "", index, "", "", "");
  EXPECT_EQ(single, "");

  // The first request comes from SaveFileEx with an empty filter string and an index of 0.
  const forms::FileDialogRequest& first = script.fileRequests[0];
  EXPECT_TRUE(first.save);
  ASSERT_EQ(first.filters.size(), 1);  // an empty filter offers all files
  EXPECT_EQ(first.filters[0].description, "All files (*.*)");
  EXPECT_EQ(first.filters[0].patterns, "*.*");
  EXPECT_EQ(first.filterIndex, 1);
}

TEST(KelCommonDialog, SingleDialogsReturnThePathAndPassTheOwner) {
  forms::ScriptedDialogs script;
  KelCommonDialog dialog;
  QWidget owner;
  msgwin::Hwnd hwnd = msgwin::attachWidget(&owner);
  script.answerFileDialog({true, {"/tmp/out.mp3"}, 2});
  QString path;
  int16_t index = 1;
  dialog.SaveFile(path, hwnd, "Save", kFilter, index, "speech.mp3", "mp3", "");
  EXPECT_EQ(path, "/tmp/out.mp3");
  EXPECT_EQ(index, 2);
  const forms::FileDialogRequest& asked = script.fileRequests.back();
  EXPECT_EQ(asked.owner, &owner);
  EXPECT_FALSE(asked.multiSelect);
  EXPECT_FALSE(asked.fileMustExist);
  EXPECT_EQ(asked.defaultFileName, "speech.mp3");
}

}  // namespace

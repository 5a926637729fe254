/*
 * Tests the address dialog's fixed layout and TvxMailAddress::Edit, which shows the dialog
 * modally. Return or Enter keeps the typed texts, cut to 255 characters, while Escape keeps the
 * old ones.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "address_dialog.h"

namespace smtp {
namespace {

// Answers the next modal dialog once it shows: types into both boxes, then presses `key`.
void answerDialog(const QString& name, const QString& address, Qt::Key key) {
  // A zero-delay timer fires only once control is back in an event loop, which is the modal loop
  // Edit runs, so answerDialog must be called before Edit.
  QTimer::singleShot(0, [=] {
    auto* dialog = qobject_cast<TMailAddressDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // Selecting first makes the typed text replace what the box holds instead of being added to
    // it.
    dialog->NameEdit->selectAll();
    QTest::keyClicks(dialog->NameEdit, name);
    dialog->AddressEdit->selectAll();
    QTest::keyClicks(dialog->AddressEdit, address);
    QTest::keyClick(dialog->AddressEdit, key);
  });
}

TEST(AddressDialog, Layout) {
  TMailAddressDlg dialog;
  TvxMailAddress address("a@x", "Ann");
  dialog.SetAddress(address);
  EXPECT_EQ(dialog.windowTitle(), "Address");
  EXPECT_EQ(dialog.size(), QSize(240, 124));
  EXPECT_EQ(dialog.NameEdit->text(), "Ann");
  EXPECT_EQ(dialog.AddressEdit->text(), "a@x");
  EXPECT_EQ(dialog.NameEdit->geometry(), QRect(64, 16, 161, 21));
  EXPECT_EQ(dialog.OKButton->geometry(), QRect(64, 88, 75, 25));
  EXPECT_TRUE(dialog.OKButton->isDefault());
}

TEST(AddressDialog, EnterTakesTheEditsAndEscapeKeepsTheAddress) {
  TvxMailAddress address("old@x", "Old");
  answerDialog("New Name", "new@x", Qt::Key_Return);
  EXPECT_TRUE(address.Edit());
  EXPECT_EQ(address.Name(), "New Name");
  EXPECT_EQ(address.Address(), "new@x");

  // Escape cancels, so Edit gives false and the address keeps the first answer.
  answerDialog("Other", "other@x", Qt::Key_Escape);
  EXPECT_FALSE(address.Edit());
  EXPECT_EQ(address.Name(), "New Name");
  EXPECT_EQ(address.Address(), "new@x");
}

TEST(AddressDialog, LongTextsAreCutTo255Characters) {
  TvxMailAddress address;
  answerDialog(QString(300, 'n'), QString(300, 'a'), Qt::Key_Enter);
  EXPECT_TRUE(address.Edit());
  EXPECT_EQ(address.Name(), std::string(255, 'n'));
  EXPECT_EQ(address.Address(), std::string(255, 'a'));
}

}  // namespace
}  // namespace smtp

/*
 * Tests keyboard routing on a KeyForm with a text box plus default and cancel buttons. With
 * KeyPreview on, the form's KeyDown sees a key before the control and can swallow it by zeroing
 * the code. KeyPress handlers can drop or replace characters, Enter and Esc click the default and
 * cancel buttons while these are enabled, and key codes convert between Qt and virtual-key values.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "forms/form.h"
#include "forms/screen.h"

namespace {

using namespace forms;

class KeyForm : public Form {
 public:
  KeyForm() : Form("KeyForm") {
    edit = &add<TextBox>("Text1");
    ok = &add<CommandButton>("CommandOk");
    ok->setDefault(true);
    cancel = &add<CommandButton>("CommandCancel");
    cancel->setCancel(true);
    ok->onClick = [this] { log << "ok"; };
    cancel->onClick = [this] { log << "cancel"; };
  }
  void Form_KeyDown(int& keyCode, int& shift) override {
    log << QStringLiteral("form down %1/%2").arg(keyCode).arg(shift);
    // Zeroing the code keeps F5 from reaching the focused control.
    if (keyCode == kVkF1 + 4) keyCode = 0;  // F5 is the form's
  }
  TextBox* edit;
  CommandButton* ok;
  CommandButton* cancel;
  QStringList log;
};

TEST(Keys, PreviewSeesKeysFirstAndHandlersSwallowOrReplace) {
  KeyForm form;
  form.load();
  form.show();
  form.activateWindow();
  form.edit->setFocus();
  doEvents();
  QWidget* box = form.edit->widget();
  form.edit->keys().keyDown = [&](int& keyCode, int&) {
    form.log << QStringLiteral("box down %1").arg(keyCode);
  };
  form.edit->keys().keyPress = [&](int& keyAscii) {
    if (keyAscii == 'x') keyAscii = 0;
    if (keyAscii == 'a') keyAscii = 'b';
  };

  QTest::keyClick(box, Qt::Key_F5);
  EXPECT_EQ(form.log, (QStringList{"box down 116"}));  // no preview yet
  form.log.clear();
  form.setKeyPreview(true);
  QTest::keyClick(box, Qt::Key_F5);
  EXPECT_EQ(form.log, (QStringList{"form down 116/0"}));  // swallowed before the box saw it
  form.log.clear();
  QTest::keyClick(box, Qt::Key_X, Qt::ShiftModifier);
  // Shift+X makes two key-downs, Shift (16) then X (88), each seen by the form first, with a shift
  // mask of 1.
  EXPECT_EQ(form.log, (QStringList{"form down 16/1", "box down 16", "form down 88/1", "box down 88"}));
  QTest::keyClicks(box, "xaq");
  // x is dropped, a becomes b, q passes unchanged.
  EXPECT_EQ(form.edit->text(), "bq");
}

TEST(Keys, EnterAndEscPressTheDefaultAndCancelButtons) {
  KeyForm form;
  form.load();
  form.show();
  form.edit->setFocus();
  doEvents();
  QTest::keyClick(form.edit->widget(), Qt::Key_Return);
  QTest::keyClick(form.edit->widget(), Qt::Key_Escape);
  EXPECT_EQ(form.log, (QStringList{"ok", "cancel"}));
  form.ok->setEnabled(false);
  QTest::keyClick(form.edit->widget(), Qt::Key_Return);
  // A disabled default button ignores Enter.
  EXPECT_EQ(form.log.size(), 2);
}

TEST(Keys, CodesMapBothWays) {
  const struct {
    int qt;
    int vk;
  } rows[] = {{Qt::Key_F3, 0x72},   {Qt::Key_F12, 0x7B},  {Qt::Key_A, 'A'}, {Qt::Key_7, '7'},
              {Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_Up, 38}, {Qt::Key_Menu, 0x5D}};
  for (const auto& r : rows) {
    EXPECT_EQ(vkFromQtKey(r.qt), r.vk);
    EXPECT_EQ(qtKeyFromVk(r.vk), r.qt);
  }
  // Keypad Enter maps to the same code as Return, so this direction is checked alone.
  EXPECT_EQ(vkFromQtKey(Qt::Key_Enter), kVkReturn);
  EXPECT_EQ(shiftMaskFromModifiers(Qt::ControlModifier | Qt::AltModifier), kCtrlMask | kAltMask);
}

}  // namespace

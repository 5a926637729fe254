// The Find and Replace windows as a keyboard user meets them: Ctrl+F, Ctrl+R and the Edit menu
// open them active with the keyboard in the search box, Esc goes back to the editor, the labels'
// access keys reach their fields, and every caption fits in English and in each shipped language.
#include <forms/caption_fit.h>
#include <window_screenshot.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>

#include "dialogs/form_find.h"
#include "dialogs/form_replace.h"
#include "shell_fixture.h"
#include "support/multi_lang.h"

namespace {

class FindReplaceWindowsTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    edit("one two three\r\ntwo again", 0);
    form->controls().Text1->SetFocus();
  }
  void TearDown() override {
    MultiLang::LoadLanguageFile("/nonexistent/none.lng");
    ShellTest::TearDown();
  }

  static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
  }
  static void type(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }

  // Waits for the window to be the active one, as a user's typing then goes there.
  static bool active(QWidget& window) { return QTest::qWaitForWindowActive(&window, 30000); }
  static bool focused(QWidget* widget) {
    return QTest::qWaitFor(
        [&] {
          QWidget* focus = QApplication::focusWidget();
          return focus && (focus == widget || widget->isAncestorOf(focus));
        },
        30000);
  }
  static bool focused(forms::Control& control) { return focused(control.widget()); }
};

TEST_F(FindReplaceWindowsTest, CtrlFTakesTheKeyboardAndEscGivesItBack) {
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(form->FindWindow.isLoaded());
  FormFind& find = *form->FindWindow;
  ASSERT_TRUE(active(find));
  ASSERT_TRUE(focused(find.TextFind));
  type("two");
  EXPECT_EQ(text(), "one two three\r\ntwo again") << "typing went into the document";
  EXPECT_EQ(find.TextFind.text(), "two");
  press(Qt::Key_Return);  // Find Next is the default button
  EXPECT_EQ(caret(), 4);
  EXPECT_EQ(selected(), "two");
  press(Qt::Key_Return);
  EXPECT_EQ(caret(), 15);

  press(Qt::Key_Escape);
  EXPECT_FALSE(find.isVisible());
  ASSERT_TRUE(active(*form));
  ASSERT_TRUE(focused(form->controls().Text1));

  // Opened again: the old search text is selected, so typing replaces it.
  press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_TRUE(active(find));
  ASSERT_TRUE(focused(find.TextFind));
  type("again");
  EXPECT_EQ(find.TextFind.text(), "again");
  EXPECT_EQ(text(), "one two three\r\ntwo again");
}

TEST_F(FindReplaceWindowsTest, CtrlRAndTheEditMenuOpenReplaceWithTheKeyboardInIt) {
  press(Qt::Key_R, Qt::ControlModifier);
  ASSERT_TRUE(form->ReplaceWindow.isLoaded());
  FormReplace& replace = *form->ReplaceWindow;
  ASSERT_TRUE(active(replace));
  ASSERT_TRUE(focused(replace.TextFind));
  type("two");
  press(Qt::Key_P, Qt::AltModifier);  // "Re&place with:"
  ASSERT_TRUE(focused(replace.TextReplace));
  type("2");
  press(Qt::Key_A, Qt::AltModifier);  // "Replace &All", clicked as the button is drawn pressed
  EXPECT_TRUE(QTest::qWaitFor([&] { return text() == "one 2 three\r\n2 again"; }, 30000))
      << text().toStdString();
  press(Qt::Key_N, Qt::AltModifier);  // "Fi&nd what:"
  EXPECT_TRUE(focused(replace.TextFind));
  press(Qt::Key_Escape);
  EXPECT_FALSE(replace.isVisible());
  ASSERT_TRUE(active(*form));

  form->controls().menuFind->click();
  FormFind& find = *form->FindWindow;
  ASSERT_TRUE(active(find));
  ASSERT_TRUE(focused(find.TextFind));
  press(Qt::Key_C, Qt::AltModifier);  // "Match &case"
  ASSERT_TRUE(focused(find.CheckMatchCase));
  press(Qt::Key_N, Qt::AltModifier);
  EXPECT_TRUE(focused(find.TextFind));
  form->controls().menuReplace->click();
  ASSERT_TRUE(active(replace));
  EXPECT_TRUE(focused(replace.TextFind));
}

// Every caption of the window shown whole, and no label standing on its field; the labels show
// their access key underlined, not as an "&".
void expectCaptionsFit(forms::Form& window) {
  for (int i = 0; i < window.controlCount(); ++i) {
    forms::Control& control = window.control(i);
    QWidget* widget = control.widget();
    if (!widget) continue;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      EXPECT_NE(label->buddy(), nullptr) << control.name().toStdString() << " has no access key";
      EXPECT_LE(QFontMetrics(label->font()).height(), label->height()) << control.name().toStdString();
    }
    EXPECT_LE(forms::captionWidthNeeded(control), widget->width())
        << window.name().toStdString() << "." << control.name().toStdString() << " cuts "
        << control.caption().toStdString();
    EXPECT_TRUE(window.rect().contains(widget->geometry())) << control.name().toStdString();
    for (int j = i + 1; j < window.controlCount(); ++j) {
      const QWidget* other = window.control(j).widget();
      EXPECT_FALSE(other && widget->geometry().intersects(other->geometry()))
          << control.name().toStdString() << " and " << window.control(j).name().toStdString();
    }
  }
}

TEST_F(FindReplaceWindowsTest, CaptionsFitInEveryShippedLanguage) {
  QStringList languages{QString()};
  for (const QString& file : QDir(QCoreApplication::applicationDirPath()).entryList({"*.lng"}))
    languages << QCoreApplication::applicationDirPath() + "/" + file;
  ASSERT_GT(languages.size(), 1) << "no language file beside the tests";
  for (const QString& language : languages) {
    SCOPED_TRACE(language.toStdString());
    MultiLang::LoadLanguageFile(language.isEmpty() ? "/nonexistent/none.lng" : language);
    const QString suffix = language.isEmpty() ? QString() : "_" + QFileInfo(language).baseName();
    form->controls().menuFind->click();
    expectCaptionsFit(*form->FindWindow);
    EXPECT_FALSE(testmain::keepScreenshot(*form->FindWindow, "find" + suffix).isEmpty());
    form->controls().menuReplace->click();
    expectCaptionsFit(*form->ReplaceWindow);
    EXPECT_FALSE(testmain::keepScreenshot(*form->ReplaceWindow, "replace" + suffix).isEmpty());
    // The next language translates fresh windows.
    form->FindWindow.unload();
    form->ReplaceWindow.unload();
  }
}

}  // namespace

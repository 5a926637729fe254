// The menu bar as the user sees it: order, captions with their padding, separators and check marks.
#include <gtest/gtest.h>
#include <sapi/engine.h>

#include <QMenu>
#include <QMenuBar>
#include <memory>

#include "shell/form1.h"

namespace {

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The engine is chosen before the Form1 is built, so the form is constructed against the fake
    // engine and not a real one; each test gets a fresh form.
    sapi::selectEngine(sapi::EngineKind::Fake);
    form = std::make_unique<Form1>();
  }
  // The captions of an item's submenu as shown, top to bottom, joined by "|".
  static std::string shown(forms::MenuItem& item) {
    QStringList captions;
    // A separator has no caption worth comparing, so it becomes "-", which lets an expected string
    // mark where separators sit, as in "Shortcut &List|-|Support With &Donation...".
    for (QAction* action : item.submenu()->actions())
      captions << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return captions.join('|').toStdString();
  }
  // Joins with the same "|" as shown(), so expected lists and actual submenus compare as plain
  // strings.
  static std::string joined(const QStringList& captions) { return captions.join('|').toStdString(); }
  std::unique_ptr<Form1> form;
};

TEST_F(MainMenuTest, TheBarHoldsFourMenusInOrder) {
  QStringList bar;
  // These four are the top-level menus; a null parentItem is what marks an item as standing on the
  // bar and not inside another menu.
  for (forms::MenuItem* item : {form->controls().menuFile, form->controls().menuEdit,
                                form->controls().menuOptions, form->controls().menuAbout}) {
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parentItem(), nullptr);
    bar << item->caption();
  }
  EXPECT_EQ(joined(bar), "&File|&Edit|&Options|&Help");
}

TEST_F(MainMenuTest, FileAndHelpMenusInOrderWithPaddedShortcutHints) {
  EXPECT_EQ(shown(*form->controls().menuFile),
            joined({"Ne&w" + QString(46, ' ') + "Ctrl+W", "&Open..." + QString(40, ' ') + "Ctrl+O",
                    "A&ppend...", "&Batch Conversion...", "-", "S&ave text file",
                    "Sa&ve text file as..." + QString(23, ' ') + "Ctrl+S", "-",
                    "&Save wav or mp3 as..." + QString(7, ' ') + "Ctrl+Shift+S", "-", "E&xit"}));
  EXPECT_EQ(shown(*form->controls().menuAbout), "Shortcut &List|-|Support With &Donation...|-|A&bout Orabel");
}

TEST_F(MainMenuTest, SubmenusNestAndStartWithTheirDesignedChecks) {
  EXPECT_EQ(form->controls().menuSplitWavOrMp3->parentItem(), form->controls().menuAudioBookOptions);
  EXPECT_EQ(form->controls().menuAudioBookOptions->parentItem(), form->controls().menuOptions);
  // Exactly six split sizes are expected, and the loop below relies on that count.
  ASSERT_EQ(form->controls().menuSplitSize.size(), 6u);
  for (size_t i = 0; i < form->controls().menuSplitSize.size(); ++i) {
    // The controls() array and a lookup by name and index must yield the same object for each
    // split size.
    EXPECT_EQ(form->controls().menuSplitSize[i], form->find<forms::MenuItem>("menuSplitSize", int(i)));
    EXPECT_EQ(form->controls().menuSplitSize[i]->parentItem(), form->controls().menuSplitWavOrMp3);
    // Only index 0 starts checked; each of the other five starts unchecked.
    EXPECT_EQ(form->controls().menuSplitSize[i]->checked(), i == 0);
  }
  EXPECT_TRUE(form->controls().menuBalanced->checked());
  EXPECT_FALSE(form->controls().menuOptimizeSize->checked());
  EXPECT_EQ(form->controls().menuVerbose->parentItem(), form->controls().menuAccessibilityOptions);
  // The English entry is index 0 of the menuMultiLanguageFiles array; it is found by name because
  // controls() does not list it.
  auto* english = form->find<forms::MenuItem>("menuMultiLanguageFiles", 0);
  ASSERT_NE(english, nullptr);
  EXPECT_EQ(english->parentItem(), form->controls().menuLanguageSelection);
  EXPECT_EQ(english->caption(), "&English (Default)");
  EXPECT_EQ(shown(*form->controls().menuMp3Format), "Optimize &Size|&Balanced|Optimize &Quality");
}

TEST_F(MainMenuTest, FontFrameOffersTheFixedSizes) {
  ASSERT_NE(form->controls().ComboFontSize, nullptr);
  QStringList sizes;
  for (int i = 0; i < form->controls().ComboFontSize->listCount(); ++i)
    sizes << form->controls().ComboFontSize->list(i);
  // The size list is fixed and in this order; index 3 ("14") is what the option menu tests select.
  EXPECT_EQ(joined(sizes), "8|10|12|14|16|18|20|40");
  EXPECT_EQ(form->controls().ComboFonts->geometry()->left, 120);
}

}  // namespace

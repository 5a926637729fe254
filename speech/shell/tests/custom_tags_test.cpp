// The custom tag list: which lines become groups and items, and the menu built from it.
#include <QMenu>

#include "shell/custom_tag_file.h"
#include "shell_fixture.h"

namespace {

using CustomTagFile::Group;
using CustomTagFile::Item;

// Items are pairs of the trimmed caption and the line as read. Lines of one character and blank
// lines are skipped. Only a line starting with '[' opens a group. Items before any group stay
// ungrouped. A lone CR ends a line, and a last line without a break still counts.
TEST(CustomTagFileTest, LinesBecomeGroupsAndItems) {
  const auto contents = CustomTagFile::Parse(
      "<EMPH>\r\n"
      "x\r\n"  // one character: skipped
      " \r\n"
      "  [Group]\r"  // leading blanks: an item, not a group
      "[Pauses]\r\n"
      "#WAIT 2\r\n"
      "  #WAIT 5  ");
  const std::vector<Item> ungrouped = {{"<EMPH>", "<EMPH>"}, {"[Group]", "  [Group]"}};
  const std::vector<Group> groups = {{"Pauses", {{"#WAIT 2", "#WAIT 2"}, {"#WAIT 5", "  #WAIT 5  "}}}};
  EXPECT_EQ(contents.ungrouped, ungrouped);
  EXPECT_EQ(contents.groups, groups);
}

// Only ten groups are kept. The eleventh header ends the read, so its item is not added to G10.
TEST(CustomTagFileTest, ReadingStopsAtTheEleventhGroup) {
  QByteArray file;
  for (int i = 1; i <= 11; ++i) file += QStringLiteral("[G%1]\r\nitem %1\r\n").arg(i).toUtf8();
  const auto contents = CustomTagFile::Parse(file);
  ASSERT_EQ(contents.groups.size(), 10u);
  EXPECT_EQ(contents.groups.back().name, "G10");
  EXPECT_EQ(contents.groups.back().items, (std::vector<Item>{{"item 10", "item 10"}}));
}

class CustomTagsTest : public ShellTest {
 protected:
  forms::MenuItem* item(const QString& array, int index) { return form->find<forms::MenuItem>(array, index); }
};

// Groups fill the numbered slots of SubMenuInsertCustomTAG, and group N's items go in
// SubMenuInsertCustomTAG<N>Item. Ungrouped items go in SubMenuInsertCustomTAGItem.
TEST_F(CustomTagsTest, MenuShowsGroupsThenItemsAndInsertsTheLineAsRead) {
  writeProgramFile("CustomTAG.TXT", "<EMPH>\r\n[Pauses]\r\n#WAIT 2\r\n  #WAIT 5  \r\n[Empty]\r\n");
  form->contextMenu().LoadCustomTags();

  EXPECT_TRUE(form->contextMenu().menuInsertCustomTAG->visible());
  EXPECT_EQ(item("SubMenuInsertCustomTAG", 0)->caption(), "Pauses");
  EXPECT_TRUE(item("SubMenuInsertCustomTAG", 0)->visible());
  EXPECT_EQ(item("SubMenuInsertCustomTAG", 1)->caption(), "Empty");
  // A group with no items still shows, with one empty item.
  EXPECT_EQ(item("SubMenuInsertCustomTAG1Item", 0)->caption(), "");
  // Unused group slots are hidden.
  EXPECT_FALSE(item("SubMenuInsertCustomTAG", 2)->visible());
  EXPECT_EQ(item("SubMenuInsertCustomTAGItem", 0)->caption(), "<EMPH>");
  ASSERT_EQ(form->controlArray("SubMenuInsertCustomTAG0Item").size(), 2u);
  EXPECT_EQ(item("SubMenuInsertCustomTAG0Item", 1)->caption(), "#WAIT 5");

  // Group submenus first, then the ungrouped items.
  const QList<QAction*> actions = form->contextMenu().menuInsertCustomTAG->submenu()->actions();
  // The ungrouped items follow the tenth group slot, so all ten slots exist even when hidden.
  EXPECT_EQ(actions.indexOf(item("SubMenuInsertCustomTAG", 9)->action()) + 1,
            actions.indexOf(item("SubMenuInsertCustomTAGItem", 0)->action()));

  // The item replaces the selection with its line, blanks included.
  edit("one two three", 4, 3);
  item("SubMenuInsertCustomTAG0Item", 1)->click();
  EXPECT_EQ(text(), "one   #WAIT 5   three");
}

// The menu shows only when the file gives at least one group or item.
TEST_F(CustomTagsTest, MenuHidesWhatHasNoEntries) {
  form->contextMenu().LoadCustomTags();  // no file
  EXPECT_FALSE(form->contextMenu().menuInsertCustomTAG->visible());

  // A fresh window each time, so nothing loaded earlier carries over.
  form = std::make_unique<Form1>();
  writeProgramFile("CustomTAG.TXT", "");
  form->contextMenu().LoadCustomTags();
  EXPECT_FALSE(form->contextMenu().menuInsertCustomTAG->visible());

  form = std::make_unique<Form1>();
  // A lone group header is enough to show the menu, while the unused ungrouped slot stays hidden.
  writeProgramFile("CustomTAG.TXT", "[Only]\r\n");
  form->contextMenu().LoadCustomTags();
  EXPECT_TRUE(form->contextMenu().menuInsertCustomTAG->visible());
  EXPECT_TRUE(item("SubMenuInsertCustomTAG", 0)->visible());
  EXPECT_FALSE(item("SubMenuInsertCustomTAGItem", 0)->visible());
}

}  // namespace

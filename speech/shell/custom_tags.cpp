// The Insert custom TAG submenu of the editor's context menu, filled from CustomTAG.TXT of the
// program folder: ten group submenus, hidden until a group line names one, then the items that
// belong to no group. Every item array starts with one empty item 0 that its first entry fills.
#include <QFile>

#include "settings/kel_app_ex.h"
#include "settings/kel_path_manager.h"
#include "shell/custom_tag_file.h"
#include "shell/editor_context_menu.h"
#include "shell/form1.h"

namespace {

// The control-array names of the group submenus and of the ungrouped items; each group's items
// have a name of their own.
const QString kGroupMenus = QStringLiteral("SubMenuInsertCustomTAG");
const QString kUngroupedItems = QStringLiteral("SubMenuInsertCustomTAGItem");

// Group 3 gives "SubMenuInsertCustomTAG3Item".
QString groupItemsName(int group) {
  return QStringLiteral("SubMenuInsertCustomTAG%1Item").arg(group);
}

// Group -1 stands for the items that belong to no group.
QString itemArrayName(int group) {
  return group < 0 ? kUngroupedItems : groupItemsName(group);
}

}  // namespace

// Builds ten hidden group submenus, each with an empty item 0, plus an empty ungrouped item 0;
// each click handler captures its group and index so it can find its item later.
void EditorContextMenu::buildCustomTagMenus() {
  for (int group = 0; group < CustomTagFile::kMaxGroups; ++group) {
    auto& submenu = window_.add<forms::MenuItem>(kGroupMenus, group, menuInsertCustomTAG);
    submenu.setVisible(false);
    window_.add<forms::MenuItem>(groupItemsName(group), 0, &submenu).onClick = [this, group] {
      InsertCustomTag(group, 0);
    };
  }
  window_.add<forms::MenuItem>(kUngroupedItems, 0, menuInsertCustomTAG).onClick = [this] {
    InsertCustomTag(-1, 0);
  };
}

// A missing or unreadable file leaves the contents empty, so only the hiding at the end takes
// effect.
void EditorContextMenu::LoadCustomTags() {
  const QString path = KelAppEx::AppPathWithSlash() + QStringLiteral("CustomTAG.TXT");
  CustomTagFile::Contents contents;
  if (KelPathManager().ExistPath(path)) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) contents = CustomTagFile::Parse(file.readAll());
  }

  auto addItems = [this](int group, const std::vector<CustomTagFile::Item>& items) {
    const QString name = itemArrayName(group);
    for (const CustomTagFile::Item& entry : items) {
      // The first entry fills the empty item 0; each later one adds an item whose index is the
      // array's current size, under the same parent. Three entries use indices 0, 1 and 2.
      auto* item = window_.find<forms::MenuItem>(name, 0);
      if (!item->caption().isEmpty()) {
        const int index = static_cast<int>(window_.controlArray(name).size());
        item = &window_.add<forms::MenuItem>(name, index, item->parentItem());
        item->onClick = [this, group, index] { InsertCustomTag(group, index); };
      }
      item->setCaption(entry.caption);
      item->setTag(entry.text);
    }
  };
  addItems(-1, contents.ungrouped);
  for (size_t group = 0; group < contents.groups.size(); ++group) {
    // Groups fill submenus from index 0 upward, and each one named in the file is captioned and
    // shown.
    auto* submenu = window_.find<forms::MenuItem>(kGroupMenus, static_cast<int>(group));
    submenu->setCaption(contents.groups[group].name);
    submenu->setVisible(true);
    addItems(static_cast<int>(group), contents.groups[group].items);
  }

  auto* firstUngrouped = window_.find<forms::MenuItem>(kUngroupedItems, 0);
  // Submenu 0 is hidden only when there are no groups. With no groups and no ungrouped items, the
  // whole submenu is hidden; with groups but no ungrouped items, only the empty item 0 is hidden.
  if (!window_.find<forms::MenuItem>(kGroupMenus, 0)->visible() && firstUngrouped->caption().isEmpty())
    menuInsertCustomTAG->setVisible(false);
  else if (firstUngrouped->caption().isEmpty())
    firstUngrouped->setVisible(false);
}

void EditorContextMenu::InsertCustomTag(int group, int index) {
  // An index with no item inserts nothing; otherwise the tag, which is the raw line, goes into the
  // editor.
  if (auto* item = window_.find<forms::MenuItem>(itemArrayName(group), index))
    window_.controls().Text1->Insert(item->tag());
}

// The nineteen language menus of the editor's pop-up menu: which voices each one lists, with the
// caption and Tag of every item. The main window builds its menus from this model.
#pragma once

#include <QString>
#include <array>
#include <vector>

#include "voices/voice_info.h"

namespace voices {

inline constexpr int kLanguageMenuCount = 19;

struct LanguageMenu {
  const char* menuName;   // the language menu, e.g. "menuItalian"
  const char* caption;    // interface text, translated with the window's captions
  const char* arrayName;  // its voice item array, e.g. "subMenuItalian"
};

// In the order the pop-up shows them; the last one is "Other Countries".
extern const std::array<LanguageMenu, kLanguageMenuCount> kLanguageMenus;
inline constexpr int kOtherCountriesMenu = kLanguageMenuCount - 1;

// The language menu (index into kLanguageMenus) of a voice's language id, exact comparison against
// both the hexadecimal and the decimal ids; every other text goes to "Other Countries".
int languageMenuFor(const QString& language);

struct QuickSelectItem {
  QString caption;
  QString tag;  // the voice's index in the table, as decimal text
};

class QuickSelectMenus {
 public:
  QuickSelectMenus();

  // Every array back to its single blank item 0.
  void clear();
  // Places the voice with table index k; voices are placed in increasing order of k.
  void place(int k, const VoiceInfo& voice);
  // Clears and places every voice of the table.
  void rebuild(const std::vector<VoiceInfo>& table);

  const std::vector<QuickSelectItem>& items(int menu) const { return arrays_[menu]; }
  // A language menu shows exactly while item 0 of its array has a caption.
  bool visible(int menu) const { return !arrays_[menu][0].caption.isEmpty(); }

 private:
  std::array<std::vector<QuickSelectItem>, kLanguageMenuCount> arrays_;
};

}  // namespace voices

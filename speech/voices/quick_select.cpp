/*
 * Sorts voices into the pop-up's language menus by their language id. A fixed table lists the ids
 * of each language's item array; languageMenuFor looks the id up there and turns the array name
 * into the menu's index in kLanguageMenus. QuickSelectMenus keeps one item array per menu, each
 * starting with a blank item 0 that the first placed voice takes over, and tags each item with the
 * voice's table index.
 */
#include "voices/quick_select.h"

#include <QStringList>

namespace voices {

const std::array<LanguageMenu, kLanguageMenuCount> kLanguageMenus = {{
    {"menuItalian", "Italian", "subMenuItalian"},
    {"menuEnglishUS", "English (USA)", "subMenuEnglishUS"},
    {"menuEnglishGB", "English (GB)", "subMenuEnglishGB"},
    {"menuSpanish", "Spanish (Spain)", "subMenuSpanish"},
    {"menuSpanishMexico", "Spanish (Mexico)", "subMenuSpanishMexico"},
    {"menuSpanishArgentine", "Spanish (Argentine)", "subMenuSpanishArgentine"},
    {"menuSpanishChile", "Spanish (Chile)", "subMenuSpanishChile"},
    {"menuPortuguese", "Portuguese (Portugal)", "subMenuPortuguese"},
    {"menuPortugueseBrazil", "Portuguese (Brazil)", "subMenuPortugueseBrazil"},
    {"menuCatalan", "Catalan", "subMenuCatalan"},
    {"menuGerman", "German", "subMenuGerman"},
    {"menuFrench", "French", "subMenuFrench"},
    {"MenuGreek", "Greek", "subMenuGreek"},
    {"menuDutch", "Dutch", "subMenuDutch"},
    {"menuSwedish", "Swedish", "subMenuSwedish"},
    {"menuRussian", "Russian", "subMenuRussian"},
    {"menuChina", "Chinese", "subMenuChina"},
    {"menuJapanese", "Japanese", "subMenuJapanese"},
    {"menuOtherCountries", "Other Countries", "subMenuOtherCountries"},
}};

namespace {

// Language ids of each menu; several languages are known to SAPI 5 only, so SAPI 4 voices of
// those languages land under "Other Countries".
struct LanguageIds {
  const char* arrayName;
  QStringList ids;
};

// Built once on first use. No row names the Other Countries array, and ids are compared
// case-sensitively, so an id written in another case falls to that menu.
const std::vector<LanguageIds>& languageIdTable() {
  static const std::vector<LanguageIds> table = {
      {"subMenuItalian", {"410", "1040"}},
      {"subMenuRussian", {"419", "1049"}},
      {"subMenuGerman", {"407", "1031"}},
      {"subMenuFrench", {"40c", "1036"}},
      {"subMenuGreek", {"408", "1032"}},
      {"subMenuEnglishUS", {"409", "1033"}},
      {"subMenuEnglishGB", {"809", "2057"}},
      {"subMenuSpanish", {"40a", "1034"}},
      {"subMenuSpanishMexico", {"80a"}},
      {"subMenuSpanishArgentine", {"2c0a"}},
      {"subMenuSpanishChile", {"340a"}},
      {"subMenuPortuguese", {"816", "2070"}},
      {"subMenuPortugueseBrazil", {"416", "1046"}},
      {"subMenuCatalan", {"403"}},
      {"subMenuDutch", {"413", "1043"}},
      {"subMenuSwedish", {"41d", "1053"}},
      {"subMenuJapanese", {"411"}},
      {"subMenuChina", {"804", "404"}},
  };
  return table;
}

int menuOfArray(const char* arrayName) {
  for (int i = 0; i < kLanguageMenuCount; ++i)
    if (qstrcmp(kLanguageMenus[i].arrayName, arrayName) == 0) return i;
  // Reached only when a table row names an array that kLanguageMenus lacks.
  return kOtherCountriesMenu;
}

}  // namespace

int languageMenuFor(const QString& language) {
  for (const LanguageIds& row : languageIdTable())
    if (row.ids.contains(language, Qt::CaseSensitive)) return menuOfArray(row.arrayName);
  return kOtherCountriesMenu;
}

QuickSelectMenus::QuickSelectMenus() {
  clear();
}

void QuickSelectMenus::clear() {
  // assign(1, ...) leaves exactly one blank item, which keeps items(menu)[0] and visible() valid
  // for every menu.
  for (auto& array : arrays_) array.assign(1, QuickSelectItem{});
}

void QuickSelectMenus::place(int k, const VoiceInfo& voice) {
  const int menu = languageMenuFor(voice.Language);
  auto& array = arrays_[menu];
  // A blank item 0 is taken over; so a voice without a name leaves the place to the next voice.
  QuickSelectItem& item = array[0].caption.isEmpty() ? array[0] : array.emplace_back();
  // Only Other Countries items add the language id in parentheses, since that menu mixes
  // languages; such a caption is never empty, so it always keeps its place.
  item.caption = menu == kOtherCountriesMenu ? voice.Name + " (" + voice.Language + ")" : voice.Name;
  item.tag = QString::number(k);
}

void QuickSelectMenus::rebuild(const std::vector<VoiceInfo>& table) {
  clear();
  for (size_t k = 0; k < table.size(); ++k) place(int(k), table[k]);
}

}  // namespace voices

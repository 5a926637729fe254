/*
 * Checks how engine data becomes voice records and how those records fill the quick-select
 * language menus. SAPI 5 cases register fixture tokens under a test category and read them back
 * with readSapi5Voices, while SAPI 4 cases give fake engine descriptions to readSapi4Voices. Each
 * record is checked field by field and through voiceBoxEntryText. The menu cases map language
 * strings with languageMenuFor, find the expected menu by its array name, and rebuild
 * QuickSelectMenus from small tables to check captions, tags and visibility.
 */
#include <gtest/gtest.h>

#include <sapi/token.h>
#include <sapi4/fake_engine_control.h>

#include "voices/quick_select.h"
#include "voices/voice_table.h"

namespace voices {
namespace {

constexpr char kFixtureCategory[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\OrabelTests\\Voices";

struct TokenRow {
  const char* tokenName;
  const char* name;
  const char* gender;
  const char* vendor;
  const char* language;
  const char* description;
};

// Registers one token per row and returns the category's tokens as enumerated. Because the
// category is cleared first, the result holds only this call's rows.
std::vector<sapi::SpObjectToken> fixtureTokens(const std::vector<TokenRow>& rows) {
  sapi::clearTokens(kFixtureCategory);
  for (const TokenRow& row : rows) {
    sapi::TokenData data;
    data.description = row.description;
    auto put = [&](const char* key, const char* value) {
      if (value) data.attributes[key] = value;  // nullptr: the token lacks the attribute
    };
    put("Name", row.name);
    put("Gender", row.gender);
    put("Vendor", row.vendor);
    put("Language", row.language);
    sapi::registerToken(kFixtureCategory, row.tokenName, data);
  }
  return sapi::enumerateTokens(kFixtureCategory);
}

// The rows cover each way an attribute can be odd: underscores in a name, mixed-case gender, a
// vendor with commas or a leading comma, a language list joined by a semicolon, missing
// attributes, and an empty name.
TEST(VoiceTableTest, Sapi5TokensGiveTheExactRecordsAndVoiceBoxTexts) {
  auto tokens = fixtureTokens({
      {"T1", "Acme_Anna", "Female", "Acme", "409", "Acme Anna - English"},
      {"T2", "Anna", "fEmAlE", "Acme, Speech Division, Inc.", "40C;409", "Anna French"},
      {"T3", "Bruno", nullptr, ",Leading comma", "410", "Bruno"},
      {"T4", "Zed_the_voice", "Male", nullptr, nullptr, ""},
      {"T5", "", "Male", "Solo", "2C0A", "nameless"},
  });
  auto table = readSapi5Voices(tokens);
  ASSERT_EQ(table.size(), 5u);
  struct Expected {
    QString name, gender, vendor, language, description, boxText;
  };
  // Traced from the rows: Acme_Anna becomes "Acme Anna"; gender fEmAlE becomes FEMALE; the vendor
  // keeps only the text before its first comma, so ",Leading comma" gives an empty vendor;
  // "40C;409" keeps 40c; a null attribute gives an empty field. The box texts show the vendor put
  // before a name that does not already begin with it, so Anna shows as "Acme Anna" and the
  // nameless row as "Solo ".
  const Expected expected[] = {
      {"Acme Anna", "FEMALE", "Acme", "409", "Acme Anna - English", "Acme Anna"},
      {"Anna", "FEMALE", "Acme", "40c", "Anna French", "Acme Anna"},
      {"Bruno", "", "", "410", "Bruno", "Bruno"},
      {"Zed the voice", "MALE", "", "", "", "Zed the voice"},
      {"", "MALE", "Solo", "2c0a", "nameless", "Solo "},
  };
  for (size_t i = 0; i < table.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(table[i].Name, expected[i].name);
    EXPECT_EQ(table[i].Gender, expected[i].gender);
    EXPECT_EQ(table[i].Vendor, expected[i].vendor);
    EXPECT_EQ(table[i].Language, expected[i].language);
    EXPECT_EQ(table[i].Description, expected[i].description);
    // SAPI 5 records leave the engine value, picture, volume, speed and pitch at these defaults.
    EXPECT_TRUE(table[i].EngineValue.isEmpty());
    EXPECT_EQ(table[i].PictureIndex, -1);
    EXPECT_EQ(table[i].Volume, 0);
    EXPECT_EQ(table[i].Speed, 0);
    EXPECT_EQ(table[i].Pitch, 0);
    EXPECT_EQ(voiceBoxEntryText(table[i], false), expected[i].boxText);
  }
  // An empty token list gives an empty table.
  EXPECT_TRUE(readSapi5Voices({}).empty());
}

TEST(VoiceTableTest, Sapi4EnginesGiveRecordsNumberedFromOne) {
  sapi4::FakeEngines engines;
  auto engine = [](int gender, std::string maker, int rate, int lcid, std::string mode, std::string speaker) {
    sapi4::FakeEngine e;
    e.info = {gender, std::move(maker), rate, lcid, std::move(mode), std::move(speaker)};
    return e;
  };
  // The two descriptive strings are split by length: the shorter becomes Name and the longer
  // Description, so Kal and Mary become names. When the lengths are equal, Paolo, the speaker, is
  // the name.
  engines.engines = {
      engine(sapi4::kGenderMale, "Acme", 8000, 1033, "Acme Kal US English", "Kal"),
      engine(sapi4::kGenderFemale, "Acme", 16000, 1036, "Mary", "Acme Mary French"),  // first is shorter
      engine(sapi4::kGenderNeutral, "Lab", 11025, 1040, "Paola", "Paolo"),            // equal length
  };
  auto control = engines.factory()();
  auto table = readSapi4Voices(control.get());
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].Name, "Kal");
  EXPECT_EQ(table[0].Description, "Acme Kal US English");
  EXPECT_EQ(table[0].Gender, "MALE");
  EXPECT_EQ(table[0].Language, "1033");
  // The engine's rate becomes EngineValue as text, and the language id is written in decimal.
  EXPECT_EQ(table[0].EngineValue, "8000");
  EXPECT_EQ(table[1].Name, "Mary");
  EXPECT_EQ(table[1].Description, "Acme Mary French");
  EXPECT_EQ(table[1].Gender, "FEMALE");
  // When the flag is true, the name is followed by the maker.
  EXPECT_EQ(voiceBoxEntryText(table[1], true), "Mary Acme");
  EXPECT_EQ(table[2].Name, "Paolo");
  EXPECT_EQ(table[2].Description, "Paola");
  // A neutral engine is recorded as MALE.
  EXPECT_EQ(table[2].Gender, "MALE");
  EXPECT_EQ(table[2].Language, "1040");

  // When the engine count cannot be read, the table is empty, just as it is with no control at
  // all.
  engines.failing.insert("engineCount");
  EXPECT_TRUE(readSapi4Voices(control.get()).empty());
  EXPECT_TRUE(readSapi4Voices(nullptr).empty());
}

VoiceInfo voice(QString name, QString language) {
  VoiceInfo v;
  v.Name = std::move(name);
  v.Language = std::move(language);
  return v;
}

// Gives the position of the menu whose array name matches, or -1 when no menu has it.
int menuNamed(const char* arrayName) {
  for (int i = 0; i < kLanguageMenuCount; ++i)
    if (QString(kLanguageMenus[i].arrayName) == arrayName) return i;
  return -1;
}

TEST(QuickSelectTest, LanguageIdsFollowTheTableWithItsGaps) {
  struct Row {
    const char* language;
    const char* array;
  };
  // Most languages are listed in both a hex and a decimal form that reach the same menu. The gaps
  // go to Other Countries: 40C in upper case, 2058, 1027, 1041, 2052, c0a and the empty string.
  // Their partners 40c, 80a, 403, 411 and 804 each have a menu of their own.
  const Row rows[] = {
      {"410", "subMenuItalian"},
      {"1040", "subMenuItalian"},
      {"419", "subMenuRussian"},
      {"1049", "subMenuRussian"},
      {"407", "subMenuGerman"},
      {"1031", "subMenuGerman"},
      {"40c", "subMenuFrench"},
      {"1036", "subMenuFrench"},
      {"40C", "subMenuOtherCountries"},
      {"408", "subMenuGreek"},
      {"1032", "subMenuGreek"},
      {"409", "subMenuEnglishUS"},
      {"1033", "subMenuEnglishUS"},
      {"809", "subMenuEnglishGB"},
      {"2057", "subMenuEnglishGB"},
      {"40a", "subMenuSpanish"},
      {"1034", "subMenuSpanish"},
      {"80a", "subMenuSpanishMexico"},
      {"2058", "subMenuOtherCountries"},
      {"2c0a", "subMenuSpanishArgentine"},
      {"340a", "subMenuSpanishChile"},
      {"816", "subMenuPortuguese"},
      {"2070", "subMenuPortuguese"},
      {"416", "subMenuPortugueseBrazil"},
      {"1046", "subMenuPortugueseBrazil"},
      {"403", "subMenuCatalan"},
      {"1027", "subMenuOtherCountries"},
      {"413", "subMenuDutch"},
      {"1043", "subMenuDutch"},
      {"41d", "subMenuSwedish"},
      {"1053", "subMenuSwedish"},
      {"411", "subMenuJapanese"},
      {"1041", "subMenuOtherCountries"},
      {"804", "subMenuChina"},
      {"404", "subMenuChina"},
      {"2052", "subMenuOtherCountries"},
      {"c0a", "subMenuOtherCountries"},
      {"", "subMenuOtherCountries"},
  };
  for (const Row& row : rows) EXPECT_EQ(languageMenuFor(row.language), menuNamed(row.array)) << row.language;
  // This pins Greek to position 12 of the menu table.
  EXPECT_EQ(QString(kLanguageMenus[12].menuName), "MenuGreek");
  EXPECT_EQ(QString(kLanguageMenus[kOtherCountriesMenu].caption), "Other Countries");
}

TEST(QuickSelectTest, ItemsKeepTableOrderAndTagsHoldTheIndex) {
  // The table indices are the tags the menu items are expected to hold: Paola is 1, Hana 3, Hans 6
  // and Silvia 7.
  std::vector<VoiceInfo> table = {
      voice("Anna", "409"), voice("Paola", "410"), voice("Kyoko", "411"), voice("Hana", "1041"),
      voice("Luca", "410"), voice("", "407"),      voice("Hans", "407"),  voice("Silvia", "1040"),
  };
  QuickSelectMenus menus;
  menus.rebuild(table);
  const int italian = menuNamed("subMenuItalian");
  ASSERT_EQ(menus.items(italian).size(), 3u);
  const char* italianItems[][2] = {{"Paola", "1"}, {"Luca", "4"}, {"Silvia", "7"}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(menus.items(italian)[i].caption, italianItems[i][0]);
    EXPECT_EQ(menus.items(italian)[i].tag, italianItems[i][1]);
  }
  EXPECT_EQ(menus.items(menuNamed("subMenuJapanese"))[0].caption, "Kyoko");
  // A voice placed in Other Countries shows its language in parentheses after its name.
  EXPECT_EQ(menus.items(kOtherCountriesMenu)[0].caption, "Hana (1041)");
  EXPECT_EQ(menus.items(kOtherCountriesMenu)[0].tag, "3");
  // A nameless first voice leaves item 0 blank; the next voice of that language takes it over.
  const int german = menuNamed("subMenuGerman");
  ASSERT_EQ(menus.items(german).size(), 1u);
  EXPECT_EQ(menus.items(german)[0].caption, "Hans");
  EXPECT_EQ(menus.items(german)[0].tag, "6");

  int visible = 0;
  for (int m = 0; m < kLanguageMenuCount; ++m) visible += menus.visible(m);
  EXPECT_EQ(visible, 5);  // English USA, Italian, Japanese, German, Other Countries

  // With an empty table, every menu is hidden and keeps a single item with no tag.
  menus.rebuild({});
  for (int m = 0; m < kLanguageMenuCount; ++m) {
    EXPECT_FALSE(menus.visible(m));
    ASSERT_EQ(menus.items(m).size(), 1u);
    EXPECT_TRUE(menus.items(m)[0].tag.isEmpty());
  }
}

}  // namespace
}  // namespace voices

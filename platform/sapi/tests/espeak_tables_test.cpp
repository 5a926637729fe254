// The tables the espeak-ng engine stands on: the voice table resolved against an espeak-ng that
// names its voices otherwise, and the filter of the characters the installed espeak-ng misreads.
#include <gtest/gtest.h>

#include <QChar>
#include <string>

#include "espeak_character_filter.h"
#include "espeak_voice_catalog.h"
#include "espeak_voice_table.h"

namespace sapi {
namespace {

// An espeak-ng whose voices go by other names than Debian 12's: no "fr-fr", no Dutch, no "f2".
EspeakVoiceCatalog otherEspeak() {
  return EspeakVoiceCatalog(EspeakVoiceList{
      {
          {"gmw/en", "English (Great Britain)", {{"en-gb", 2}, {"en", 2}}},
          {"gmw/en-GB-x-rp", "English (Received Pronunciation)", {{"en-gb-x-rp", 5}, {"en-gb", 4}}},
          {"gmw/en-US", "English (America)", {{"en-us", 2}, {"en", 3}}},
          {"roa/fr", "French", {{"fr", 5}}},
          {"roa/it", "Italian", {{"it", 5}}},
          {"gmw/de", "German", {{"de", 5}}},
          {"roa/es", "Spanish (Spain)", {{"es", 5}}},
          {"roa/pt-BR", "Portuguese (Brazil)", {{"pt-br", 5}, {"pt", 6}}},
      },
      {{"m2", "male2", VoiceGender::Male},
       {"f3", "female3", VoiceGender::Female},
       {"f4", "female4", VoiceGender::Female}}});
}

TEST(EspeakVoiceCatalog, ResolvesTheTableAgainstWhatTheEngineOffers) {
  struct Case {
    const char* languageVariant;
    VoiceGender gender;
    const char* resolved;  // nullptr: no such voice
  };
  // clang-format off
  const Case cases[] = {
      {"en-us",             VoiceGender::Male,   "gmw/en-US"},     // a language of the voice
      {"en-us+f3",          VoiceGender::Female, "gmw/en-US+f3"},
      {"en-gb",             VoiceGender::Male,   "gmw/en"},        // the best priority of two voices
      {"en-gb+f2",          VoiceGender::Female, "gmw/en+f3"},     // a missing variant: the first female one
      {"fr-fr",             VoiceGender::Male,   "roa/fr"},        // only the primary language is there
      {"fr-fr+f2",          VoiceGender::Female, "roa/fr+f3"},
      {"EN-US+F4",          VoiceGender::Female, "gmw/en-US+f4"},  // any letter case
      {"it+female4",        VoiceGender::Female, "roa/it+f4"},     // a variant by its name
      {"en-gb+m9",          VoiceGender::Male,   "gmw/en"},        // a male voice does without its variant
      {"gmw/en-US",         VoiceGender::Male,   "gmw/en-US"},     // an identifier
      {"en-US",             VoiceGender::Unknown, "gmw/en-US"},
      {"English_(America)", VoiceGender::Male,   "gmw/en-US"},     // a name as the command line writes it
      {"nl",                VoiceGender::Male,   nullptr},         // no Dutch here
      {"xx-yy+f3",          VoiceGender::Female, nullptr},
      {"",                  VoiceGender::Male,   nullptr},
  };
  // clang-format on
  const EspeakVoiceCatalog catalog = otherEspeak();
  for (const Case& c : cases) {
    const auto resolved = catalog.resolve(c.languageVariant, c.gender);
    if (c.resolved)
      EXPECT_EQ(resolved.value_or("(none)"), c.resolved) << c.languageVariant;
    else
      EXPECT_FALSE(resolved) << c.languageVariant << " gave " << *resolved;
  }
  // A female voice of an espeak-ng without female variants has no match.
  const EspeakVoiceCatalog noFemales(
      EspeakVoiceList{{{"roa/it", "Italian", {{"it", 5}}}}, {{"m2", "male2", VoiceGender::Male}}});
  EXPECT_FALSE(noFemales.resolve("it+f3", VoiceGender::Female));
  EXPECT_EQ(noFemales.resolve("it", VoiceGender::Male).value_or(""), "roa/it");
}

TEST(EspeakVoiceCatalog, EveryEntryOfTheTableResolvesOnAnEspeakThatNamesItsVoicesOtherwise) {
  const EspeakVoiceCatalog catalog = otherEspeak();
  for (const EspeakTableVoice& voice : espeakVoiceTable()) {
    if (std::string(voice.languageVariant) == "nl") continue;  // the one language this espeak-ng lacks
    const VoiceGender gender =
        std::string(voice.gender) == "Female" ? VoiceGender::Female : VoiceGender::Male;
    EXPECT_TRUE(catalog.resolve(voice.languageVariant, gender)) << voice.name;
  }
}

char32_t replacementOf(char32_t c) {
  const int digit = QChar::digitValue(c);
  return digit >= 0 && digit <= 9 ? char32_t(U'0' + digit) : U' ';
}

TEST(EspeakCharacterFilter, ReplacesEveryCharacterTheScanFound) {
  ASSERT_FALSE(unsafeCharacters().empty());
  for (const UnsafeRange& range : unsafeCharacters()) {
    // The language with a variant, and a language the scan did not cover (which takes them all).
    const EspeakCharacterFilter& own =
        EspeakCharacterFilter::forLanguageVariant(std::string(range.language) + "+f2");
    const EspeakCharacterFilter& unscanned = EspeakCharacterFilter::forLanguageVariant("xx-unscanned");
    for (char32_t c = range.first; c <= range.last; ++c) {
      EXPECT_EQ(own(c), replacementOf(c)) << range.language << " U+" << std::hex << unsigned(c);
      EXPECT_EQ(unscanned(c), replacementOf(c)) << "U+" << std::hex << unsigned(c);
    }
  }
}

// A language reads what its own scan found safe; where its scan did not reach, it is kept from what
// any language found, also where the finds of two languages overlap.
TEST(EspeakCharacterFilter, OutsideItsOwnScanALanguageIsKeptFromWhatAnyLanguageFound) {
  // clang-format off
  const UnsafeRange scanned[] = {
      {"aa", 0x0080, 0xFFFF}, {"aa", 0x10000, 0x1FFFF},
      {"bb", 0x0080, 0x2FFF}, {"bb", 0x10000, 0x3FFFF},
  };
  const UnsafeRange found[] = {
      {"aa", 0x0BE7, 0x0BE7}, {"aa", 0x3400, 0x3400}, {"aa", 0x1F600, 0x1F64F},
      {"bb", 0x0AFE, 0x0AFE}, {"bb", 0x1F610, 0x1F612}, {"bb", 0x20000, 0x20010},
  };
  const struct { const char* language; char32_t in, out; } cases[] = {
      {"aa", 0x0BE7, U'1'},    {"bb", 0x0BE7, 0x0BE7},   {"cc", 0x0BE7, U'1'},    // a digit one found
      {"aa", 0x0AFE, 0x0AFE},  {"bb", 0x0AFE, U' '},     {"cc", 0x0AFE, U' '},
      {"aa", 0x3400, U' '},    {"bb", 0x3400, U' '},     {"cc", 0x3400, U' '},    // beyond bb's scan
      {"aa", 0x1F620, U' '},   {"bb", 0x1F620, 0x1F620}, {"cc", 0x1F620, U' '},   // finds that overlap
      {"aa", 0x1F611, U' '},   {"bb", 0x1F611, U' '},    {"cc", 0x1F64F, U' '},
      {"aa", 0x20005, U' '},   {"bb", 0x20011, 0x20011}, {"cc", 0x20005, U' '},   // beyond aa's scan
      {"cc", 0x1F650, 0x1F650}, {"cc", 0x1F5FF, 0x1F5FF},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(EspeakCharacterFilter(c.language, scanned, found)(c.in), c.out)
        << c.language << " U+" << std::hex << unsigned(c.in);
}

TEST(EspeakCharacterFilter, DigitsBecomeAsciiDigitsAndOtherCharactersPass) {
  const EspeakCharacterFilter& english = EspeakCharacterFilter::forLanguageVariant("en-us");
  // clang-format off
  const struct { char32_t in, out; } cases[] = {
      {U'A', U'A'}, {U'7', U'7'}, {U'\u00E9', U'\u00E9'}, {U'\u4E2D', U'\u4E2D'}, {U'\U0001F600', U'\U0001F600'},
      {U'\u0BE7', U'1'}, {U'\u0BE8', U'2'},  // Tamil digits
      {U'\u0AFE', U' '},                     // a Gujarati sign
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(english(c.in), c.out) << "U+" << std::hex << unsigned(c.in);
  // Where the scan covered a language, it reads what only other languages misread.
  auto listedFor = [](const std::string& language, char32_t c) {
    return std::any_of(unsafeCharacters().begin(), unsafeCharacters().end(), [&](const UnsafeRange& r) {
      return r.language == language && r.first <= c && c <= r.last;
    });
  };
  for (const UnsafeRange& scanned : scannedRanges()) {
    for (const UnsafeRange& other : unsafeCharacters()) {
      if (other.first < scanned.first || other.first > scanned.last ||
          listedFor(scanned.language, other.first))
        continue;
      EXPECT_EQ(EspeakCharacterFilter::forLanguageVariant(scanned.language)(other.first), other.first);
    }
  }
}

}  // namespace
}  // namespace sapi

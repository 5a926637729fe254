// Token categories with result codes, the install switch, and voices installed whole.
#include "sapi/token_category.h"

#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include "registry/registry_store.h"
#include "sapi/engine.h"
#include "sapi/stream.h"
#include "sapi/voice.h"
#include "voice_test_support.h"

namespace sapi {
namespace {

// Each test gets its own token store, the fake engine and installation switched on. TearDown
// switches installation back on so a test that turned it off does not hand that setting to
// whatever runs next in the process.
class TokenCategoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::isolate();
    selectEngine(EngineKind::Fake);
    setTokenInstallation(true);
  }
  void TearDown() override { setTokenInstallation(true); }

  // Calls Next until it stops returning S_OK, so the enumeration is used up by the time this
  // returns. A token without a Name attribute shows as "?".
  static std::vector<QString> names(SpObjectTokenEnum tokens) {
    std::vector<QString> out;
    SpObjectToken t;
    while (tokens.Next(&t) == S_OK) out.push_back(t.GetAttribute("Name").value_or("?"));
    return out;
  }
  // Opens the voices category without asking for it to be created and lists it with no required or
  // optional attributes. With installation on, the first such call in a test is the one that
  // installs the engine's voices.
  static std::vector<QString> voiceNames() {
    SpObjectTokenCategory category;
    SpObjectTokenEnum tokens;
    EXPECT_EQ(category.SetId(kCategoryVoices, false), S_OK);
    EXPECT_EQ(category.EnumTokens({}, {}, &tokens), S_OK);
    return names(tokens);
  }
};

// The espeak token registered under OTHER never appears in either list, although it sits in the
// same category.
TEST_F(TokenCategoryTest, VoicesCategoryInstallsAndListsTheEnginesVoicesOnly) {
  TokenData other{"An espeak voice", {{"Name", "Espeak"}}, {{"Engine", "espeak-ng"}}};
  registerToken(kCategoryVoices, "OTHER", other);
  SpObjectTokenCategory category;
  SpObjectTokenEnum tokens;
  EXPECT_EQ(category.EnumTokens({}, {}, &tokens), SPERR_UNINITIALIZED);
  ASSERT_EQ(category.SetId(kCategoryVoices, false), S_OK);
  // Language=410 is a required attribute: of the three fake voices only Bruno and Carla_Rossi
  // carry it, in the same order as in the full list.
  ASSERT_EQ(category.EnumTokens("Language=410", {}, &tokens), S_OK);
  unsigned long count = 0;
  EXPECT_EQ(tokens.GetCount(&count), S_OK);
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(names(tokens), (std::vector<QString>{"Bruno", "Carla_Rossi"}));
  EXPECT_EQ(voiceNames(), (std::vector<QString>{"Anna", "Bruno", "Carla_Rossi"}));

  // With create false a missing key gives SPERR_NOT_FOUND. With create true the same id succeeds
  // and enumerates as an empty category.
  EXPECT_EQ(category.SetId("HKEY_LOCAL_MACHINE\\SOFTWARE\\Nowhere", false), SPERR_NOT_FOUND);
  EXPECT_EQ(category.SetId("HKEY_LOCAL_MACHINE\\SOFTWARE\\Nowhere", true), S_OK);
  EXPECT_EQ(category.EnumTokens({}, {}, &tokens), S_OK);
  EXPECT_EQ(tokens.GetCount(&count), S_OK);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(tokens.GetCount(nullptr), E_POINTER);
}

// Nothing is installed here: the voices category was never written, so SetId fails. The output
// category, seeded by hand with only an empty Tokens key, lists nothing.
TEST_F(TokenCategoryTest, WithInstallationOffASeededStoreIsReadAsItIs) {
  setTokenInstallation(false);
  registry::RegistryStore::user().createKey(std::string(kCategoryAudioOutput) + "\\Tokens");
  SpObjectTokenCategory voices;
  EXPECT_EQ(voices.SetId(kCategoryVoices, false), SPERR_NOT_FOUND);
  SpObjectTokenCategory outputs;
  SpObjectTokenEnum tokens;
  ASSERT_EQ(outputs.SetId(kCategoryAudioOutput, false), S_OK);
  ASSERT_EQ(outputs.EnumTokens({}, {}, &tokens), S_OK);
  // Starting at 1 proves that GetCount actually wrote the 0.
  unsigned long count = 1;
  tokens.GetCount(&count);
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(audioOutputTokens().empty());
}

TEST_F(TokenCategoryTest, AFirstStartInstallsEveryVoiceInOneStoreChange) {
  // A start killed between two store changes would leave some of the voices for good.
  int rewrites = 0;
  // The hook runs on each atomic store write, so rewrites counts the store changes made while
  // voiceNames installs all three voices. It is cleared before the checks so that no later write
  // is counted.
  core::setAtomicWriteInterruptForTests([&](const std::filesystem::path&) { ++rewrites; });
  const auto names = voiceNames();
  core::setAtomicWriteInterruptForTests(nullptr);
  EXPECT_EQ(names, (std::vector<QString>{"Anna", "Bruno", "Carla_Rossi"}));
  EXPECT_EQ(rewrites, 1);
}

TEST_F(TokenCategoryTest, AFirstStartStoppedHalfWayEndsWithEveryVoiceAtTheNextStart) {
  // What a start killed half-way left: Anna whole but renamed by the user, Bruno without his
  // attributes and engine value, Carla not at all.
  registerToken(kCategoryVoices, "FAKE_Anna",
                {"Anna as the user named her", {{"Name", "Anna"}, {"Language", "409"}}, {{"Engine", "fake"}}});
  // A bare key with no description, attributes or values stands for a token that was created but
  // never filled.
  registry::RegistryStore::user().createKey(std::string(kCategoryVoices) + "\\Tokens\\FAKE_Bruno");
  EXPECT_EQ(voiceNames(), (std::vector<QString>{"Anna", "Bruno", "Carla_Rossi"}));
  SpVoice voice;
  auto voices = voice.GetVoices();
  ASSERT_EQ(voices.size(), 3u);
  // The user's description survives, while the missing Gender attribute is added. Anna is
  // completed, not overwritten.
  EXPECT_EQ(voices[0].GetDescription(), "Anna as the user named her");
  EXPECT_EQ(voices[0].GetAttribute("Gender"), "Female");
  // Bruno's empty key gets both his attributes and his VoiceSpec value.
  EXPECT_EQ(voices[1].GetAttribute("Language"), "410");
  EXPECT_EQ(voices[1].GetStringValue("VoiceSpec"), "Bruno");
}

// Reading from an empty stream into a 4-byte buffer yields 0. An empty write adds nothing, and a
// 2-byte write grows the data to exactly 2.
TEST(MemoryStreamTest, EmptyStreamReadsAndWritesNothingSafely) {
  SpMemoryStream stream;
  uint8_t buffer[4] = {};
  EXPECT_EQ(stream.Read(buffer), 0);
  EXPECT_EQ(stream.Write(std::span<const uint8_t>()), 0);
  EXPECT_EQ(stream.Write(std::span<const uint8_t>(buffer, 2)), 2);
  EXPECT_EQ(stream.GetData().size(), 2u);
}

}  // namespace
}  // namespace sapi

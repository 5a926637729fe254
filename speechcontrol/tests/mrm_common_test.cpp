// Lookups on a seeded token store.
#include "control_fixture.h"
#include "mrm_common.h"

namespace mrm {
namespace {

using testing::ControlTest;

class MrmCommon : public ControlTest {};

std::vector<QString> descriptions(const TokenList& list) {
  std::vector<QString> out;
  for (const auto& item : list) out.push_back(item.description);
  return out;
}

TEST_F(MrmCommon, EnumTokensListsTheMatchingTokensWithTheirIds) {
  // The stale entry must vanish, which shows that EnumTokens replaces the list instead of
  // appending to it.
  TokenList list{{"stale", "x"}};
  // Language=809 matches Ben, whose language is "409;809", as well as Clara, so a token matches
  // when any of its listed languages matches.
  EXPECT_EQ(EnumTokens(sapi::kCategoryVoices, "Language=809", {}, list), 0);
  EXPECT_EQ(descriptions(list), (std::vector<QString>{"Ben (US, GB)", "Clara (GB)"}));
  EXPECT_EQ(list[1].tokenId, testing::voiceId("V_CLARA").toUtf8());
  EXPECT_EQ(EnumTokens(sapi::kCategoryVoices, {}, {}, list), 0);
  EXPECT_EQ(list.size(), 4u);
  // An unmatched language still answers 0, with an empty list; only a missing category answers
  // kSpErrNotFound.
  EXPECT_EQ(EnumTokens(sapi::kCategoryVoices, "Language=999", {}, list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(EnumTokens("HKEY_LOCAL_MACHINE\\SOFTWARE\\Nothing", {}, {}, list), kSpErrNotFound);
}

// V_EMPTY sorts after the four seeded voices and before V_LAST. The enumeration fails at V_EMPTY,
// keeps the four before it and never reaches V_LAST.
TEST_F(MrmCommon, ATokenFailingHalfWayKeepsTheItemsBeforeIt) {
  // A token without a description, registered between the others.
  registry::RegistryStore::user().createKey(testing::voiceId("V_EMPTY").toStdString() + "\\Attributes");
  registry::RegistryStore::user().setString(testing::voiceId("V_EMPTY").toStdString(), "Engine", "fake");
  sapi::registerToken(sapi::kCategoryVoices, "V_LAST", {"Last", {{"Language", "409"}}, {{"Engine", "fake"}}});
  TokenList list;
  EXPECT_EQ(EnumTokens(sapi::kCategoryVoices, {}, {}, list), kSpErrNotFound);
  EXPECT_EQ(list.size(), 4u);
}

TEST_F(MrmCommon, InstalledLanguagesAreTheDistinctFirstLanguages) {
  // A voice without a Language attribute adds nothing to the list.
  sapi::registerToken(sapi::kCategoryVoices, "V_NOLANG", {"No language", {{"Name", "X"}}, {{"Engine", "fake"}}});
  QStringList languages{"stale"};
  GetInstalledLanguages(languages);
  // Ben adds only his first language, 409, which is already present; 809 comes from Clara.
  // Languages keep the order of their first appearance.
  EXPECT_EQ(languages, (QStringList{"409", "809", "410"}));
}

TEST_F(MrmCommon, AnIdWithoutTheRootIsLookedUpAsItStands) {
  // The HKEY_LOCAL_MACHINE prefix is dropped and \Attributes is appended.
  EXPECT_EQ(attributesKeyOf("HKEY_LOCAL_MACHINE\\SOFTWARE\\V"), "SOFTWARE\\V\\Attributes");
  EXPECT_EQ(attributesKeyOf("SOFTWARE\\V"), "SOFTWARE\\V\\Attributes");
}

}  // namespace
}  // namespace mrm

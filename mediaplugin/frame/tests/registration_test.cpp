/*
 * Tests the registrar class. registerClasses writes six registry entries, each a class and
 * interface pair, into the host's registry cache, and adds their values through the host's modlet
 * dictionary. loadIcon reads the plug-in's icon resources by name. The fixture helpers create the
 * registrar, run a full registration and look values up by interface and key. The tests cover
 * entry order and values, the scripting method table text, icons hidden from the library, and
 * dictionaries the host refuses.
 */
#include <cstring>

#include "frame/classes.h"
#include "frame/registration.h"
#include "frame/tests/cinebox_host_fixture.h"

namespace {

using namespace cinebox;
using cineboxtest::CineboxHost;

struct CineboxRegistration : CineboxHost {
  // Creates a fresh registrar on each call and releases it before returning what registerClasses
  // gave.
  modlet::Result registerAll() {
    auto* registration =
        createInterface<modlet::Registration>(kClsidModletRegistrar, modlet::kIidRegistration);
    const modlet::Result r =
        registration->ops->registerClasses(registration, host.registryCache(), host.modletDictionary());
    registration->ops->release(registration);
    return r;
  }
  // Returns the first value with this key in any entry for this interface, or nullptr when no
  // entry has it.
  const host::RegistryValue* find(const modlet::Guid& iid, const std::string& key) const {
    for (const host::RegistryEntry& entry : host.registryEntries())
      if (entry.interfaceId == iid)
        for (const host::RegistryValue& value : entry.values)
          if (value.key == key) return &value;
    return nullptr;
  }
};

TEST_F(CineboxRegistration, StartupAssetScriptingAndSoundEntriesInThatOrder) {
  ASSERT_EQ(modlet::kOk, registerAll());
  const std::vector<host::RegistryEntry>& entries = host.registryEntries();
  const modlet::Guid expected[][2] = {
      {kClsidLifetimeKeeper, modlet::kIidStartupShutdown},
      {kClsidLifetimeKeeper, modlet::kIidStartupNothing},
      {kClsidLifetimeKeeper, modlet::kIidStartupLoad},
      {kClsidQuickTimeAsset, kIidAsset},
      {kClsidQuicktimeSupportObject, modlet::kIidScripting},
      {kClsidMixEngine, modlet::kIidSoundEngine},
  };
  ASSERT_EQ(std::size(expected), entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(expected[i][0], entries[i].classId) << i;
    EXPECT_EQ(expected[i][1], entries[i].interfaceId) << i;
  }
  // The three start-up entries share one class, and only the third carries keys.
  EXPECT_TRUE(entries[0].values.empty()) << "keys go into the third start-up entry only";
  EXPECT_EQ((std::vector<std::uint8_t>{0x36, 0xF0, 0x00, 0x00}), find(kIidAsset, "assetCaps")->bytes);
  // Each icon resource is written as a 1322-byte value.
  EXPECT_EQ(1322u, find(kIidAsset, "colorIcon")->bytes.size());
  EXPECT_EQ(1322u, find(kIidAsset, "BWIcon")->bytes.size());
  const host::RegistryValue* table = find(modlet::kIidScripting, "msgTable");
  ASSERT_NE(nullptr, table);
  // The table is stored with its terminating zero byte.
  EXPECT_EQ(std::string(kScriptingMethodTable) + '\0', std::string(table->bytes.begin(), table->bytes.end()));
  // Every resource use that the registration opened has been closed again.
  EXPECT_EQ(0, host.resourceUsesOpen());
}

TEST_F(CineboxRegistration, TheMethodTableIsEightLinesEachEndedByALineFeed) {
  const std::string text = kScriptingMethodTable;
  EXPECT_EQ(8, std::count(text.begin(), text.end(), '\n'));
  EXPECT_EQ('\n', text.back());
  EXPECT_EQ(std::string::npos, text.find('\r'));
  // The text must begin with exactly these lines.
  EXPECT_EQ(0u, text.find("modlet QuicktimeSupport\nnew object me\n* QuickTimeVersion -- "));
}

TEST_F(CineboxRegistration, MissingIconsLeaveTheirKeysOutAndTheRegistrationSucceeds) {
  // With the library's resources hidden, the icon keys are left out but other asset keys such as
  // FileExts are still written.
  host.hideLibraryResources(true);
  EXPECT_EQ(modlet::kOk, registerAll());
  EXPECT_EQ(nullptr, find(kIidAsset, "colorIcon"));
  EXPECT_EQ(nullptr, find(kIidAsset, "BWIcon"));
  EXPECT_NE(nullptr, find(kIidAsset, "FileExts"));

  host.hideLibraryResources(false);
  auto* registration = createInterface<modlet::Registration>(kClsidModletRegistrar, modlet::kIidRegistration);
  // An unknown icon name gives kBadArgument.
  EXPECT_EQ(modlet::kBadArgument, registration->ops->loadIcon(registration, nullptr, "noSuchIcon", 1));
  EXPECT_EQ(modlet::kOk, registration->ops->loadIcon(registration, nullptr, "QTMLMODLETCOLORICON", 1))
      << "names match without regard to case";
  registration->ops->release(registration);
  EXPECT_EQ(0, host.resourceUsesOpen());
}

TEST_F(CineboxRegistration, MissingDictionaries) {
  // No dictionary for the third start-up entry: nothing written for it, the rest still registers.
  host.refuseDictionaryForEntry(2);
  EXPECT_EQ(modlet::kOk, registerAll());
  EXPECT_EQ(6u, host.registryEntries().size());
  // Entry 2, the third start-up entry, is still listed but holds no values.
  EXPECT_TRUE(host.registryEntries()[2].values.empty());
  EXPECT_NE(nullptr, find(modlet::kIidSoundEngine, "KivSoundEngine_Name"));
}

TEST_F(CineboxRegistration, NoDictionaryForTheSoundEngineIsAnAllocationFailure) {
  // A refused dictionary for entry 5, the sound engine, makes the whole registration fail with
  // kOutOfMemory. A refused start-up entry does not.
  host.refuseDictionaryForEntry(5);
  EXPECT_EQ(modlet::kOutOfMemory, registerAll());
}

}  // namespace

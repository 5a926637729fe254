#include "registry/registry_store.h"

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "core/atomic_file.h"

namespace registry {
namespace {

namespace fs = std::filesystem;

class RegistryStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testmain::scratch("store");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "registry.store";
  }
  void writeRaw(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }

  fs::path dir_;
  fs::path file_;
};

TEST_F(RegistryStoreTest, KeysCompareWithoutCaseAndKeepTheirCase) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\Orabel.Document\\Shell"));
  EXPECT_TRUE(store.keyExists("hkey_classes_root\\ORABEL.document\\shell"));
  EXPECT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\ORABEL.DOCUMENT"));
  EXPECT_EQ(store.subKeys("HKEY_CLASSES_ROOT"), std::vector<std::string>{"Orabel.Document"});
  ASSERT_TRUE(store.createKey("HKEY_CURRENT_USER\\Ärger"));
  EXPECT_TRUE(store.keyExists("HKEY_CURRENT_USER\\äRGER"));
}

TEST_F(RegistryStoreTest, PathsAreCheckedBeforeUse) {
  struct Case {
    const char* path;
    bool valid;
  } cases[] = {
      {"HKEY_LOCAL_MACHINE", true},
      {"HKEY_LOCAL_MACHINE\\A\\", true},
      {"", false},
      {"\\", false},
      {"HKEY_NOWHERE\\A", false},
      {"A\\B", false},
      {"HKEY_LOCAL_MACHINE\\\\A", false},
      {"\\HKEY_LOCAL_MACHINE\\A", false},
  };
  RegistryStore store(file_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(store.createKey(c.path), c.valid);
    EXPECT_EQ(store.keyExists(c.path), c.valid);
  }
}

TEST_F(RegistryStoreTest, DeleteKeyRefusesKeysWithSubkeysAndRoots) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\a\\b\\c"));
  EXPECT_FALSE(store.deleteKey("HKEY_CLASSES_ROOT\\a\\b"));
  EXPECT_TRUE(store.keyExists("HKEY_CLASSES_ROOT\\a\\b\\c"));
  EXPECT_TRUE(store.deleteKey("HKEY_CLASSES_ROOT\\A\\B\\C"));
  EXPECT_TRUE(store.deleteKey("HKEY_CLASSES_ROOT\\a\\b"));
  EXPECT_FALSE(store.deleteKey("HKEY_CLASSES_ROOT\\a\\b"));
  EXPECT_FALSE(store.deleteKey("HKEY_CLASSES_ROOT"));
  EXPECT_FALSE(store.deleteTree("HKEY_CLASSES_ROOT"));

  ASSERT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\a\\x\\y"));
  ASSERT_TRUE(store.setString("HKEY_CLASSES_ROOT\\a\\x\\y", "", "v"));
  EXPECT_TRUE(store.deleteTree("HKEY_CLASSES_ROOT\\a"));
  EXPECT_FALSE(store.keyExists("HKEY_CLASSES_ROOT\\a"));
  EXPECT_TRUE(store.keyExists("HKEY_CLASSES_ROOT"));
}

TEST_F(RegistryStoreTest, ValuesKeepTypeAndBytes) {
  RegistryStore store(file_);
  const std::string key = "HKEY_CURRENT_USER\\Software\\Orabel";
  EXPECT_FALSE(store.setString(key, "Name", "x")) << "a value needs an existing key";
  ASSERT_TRUE(store.createKey(key));

  ASSERT_TRUE(store.setString(key, "", "Orabel.Document"));
  ASSERT_TRUE(store.setString(key, "Empty", ""));
  ASSERT_TRUE(store.setDword(key, "Count", 0x12345678));
  const Value binary{kRegBinary, {0, '\t', '\n', '\r', '%', 0xff, 0x80, '\\'}};
  ASSERT_TRUE(store.setValue(key, "Tab\tand%", binary));
  const Value bare{kRegSz, {'a', 'b'}};
  ASSERT_TRUE(store.setValue(key, "Bare", bare));

  RegistryStore again(file_);  // everything comes back from the file
  EXPECT_EQ(again.stringValue(key, ""), "Orabel.Document");
  EXPECT_EQ(again.value(key, "")->data.size(), 16u) << "closing NUL is stored";
  EXPECT_EQ(again.stringValue(key, "empty"), "");
  EXPECT_EQ(again.value(key, "Empty")->data, std::vector<uint8_t>{0});
  EXPECT_EQ(again.dwordValue(key, "COUNT"), 0x12345678u);
  EXPECT_EQ(again.value(key, "Count")->data, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(again.value(key, "tab\tAND%")->data, binary.data);
  EXPECT_EQ(again.value(key, "tab\tAND%")->type, kRegBinary);
  EXPECT_EQ(again.stringValue(key, "Bare"), "ab");
  EXPECT_EQ(again.stringValue(key, "Count"), std::nullopt) << "not a string";
  EXPECT_EQ(again.dwordValue(key, "Bare"), std::nullopt) << "not a number";
  EXPECT_EQ(again.value(key, "Missing"), std::nullopt);
  EXPECT_EQ(again.valueNames(key), (std::vector<std::string>{"", "Empty", "Count", "Tab\tand%", "Bare"}));

  ASSERT_TRUE(again.setString(key, "EMPTY", "now set"));
  EXPECT_EQ(again.valueNames(key).size(), 5u) << "same name, any case, is the same value";
  EXPECT_TRUE(again.deleteValue(key, "count"));
  EXPECT_FALSE(again.deleteValue(key, "count"));
  EXPECT_EQ(again.dwordValue(key, "Count"), std::nullopt);
}

TEST_F(RegistryStoreTest, SubkeysListInCreationOrder) {
  RegistryStore store(file_);
  for (const char* name : {"zeta", "Alpha", "mid"}) store.createKey(std::string("HKEY_USERS\\k\\") + name);
  EXPECT_EQ(RegistryStore(file_).subKeys("HKEY_USERS\\K"),
            (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  EXPECT_TRUE(store.subKeys("HKEY_USERS\\missing").empty());
}

TEST_F(RegistryStoreTest, DamagedFileReadsAsEmptyAndCanBeWrittenAgain) {
  const std::string good = "orabel-registry 1\nkey\tHKEY_USERS\\k\nvalue\t1\tn\tv%00\nend\n";
  struct Case {
    const char* what;
    std::string bytes;
    bool readable;
  } cases[] = {
      {"whole", good, true},
      {"empty", "", false},
      {"truncated", good.substr(0, good.size() - 4), false},
      {"no final line break", good.substr(0, good.size() - 1), false},
      {"other header", "orabel-registry 9\nend\n", false},
      {"garbage", std::string("\x00\xff\x12garbage\n", 12), false},
      {"bad escape", "orabel-registry 1\nkey\tHKEY_USERS\\k\nvalue\t1\tn\tv%0\nend\n", false},
      {"value before key", "orabel-registry 1\nvalue\t1\tn\tv\nend\n", false},
      {"unknown root", "orabel-registry 1\nkey\tHKEY_X\\k\nend\n", false},
      {"bad type", "orabel-registry 1\nkey\tHKEY_USERS\\k\nvalue\tx1\tn\tv\nend\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeRaw(c.bytes);
    RegistryStore store(file_);
    EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n").has_value(), c.readable);
    EXPECT_EQ(store.keyExists("HKEY_USERS\\k"), c.readable);
    EXPECT_TRUE(store.createKey("HKEY_USERS\\after"));
    EXPECT_TRUE(store.keyExists("HKEY_USERS\\after"));
  }
}

TEST_F(RegistryStoreTest, UnwritableLocationAnswersFalse) {
  RegistryStore store("/dev/null/orabel/registry.store");
  EXPECT_FALSE(store.createKey("HKEY_USERS\\k"));
  EXPECT_FALSE(store.keyExists("HKEY_USERS\\k"));
  EXPECT_TRUE(store.keyExists("HKEY_USERS"));
}

TEST_F(RegistryStoreTest, InterruptedWriteLeavesPreviousFileWhole) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_USERS\\k"));
  ASSERT_TRUE(store.setString("HKEY_USERS\\k", "n", "old"));
  auto before = core::readWholeFile(file_);

  // The child dies after writing the new contents to the temporary file, before the rename.
  EXPECT_EXIT(
      {
        core::setAtomicWriteInterruptForTests([](const fs::path&) { _exit(7); });
        store.setString("HKEY_USERS\\k", "n", "new");
      },
      ::testing::ExitedWithCode(7), "");

  EXPECT_EQ(core::readWholeFile(file_), before);
  EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n"), "old");
  EXPECT_TRUE(store.setString("HKEY_USERS\\k", "n", "new"));
  EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n"), "new");
}

TEST_F(RegistryStoreTest, ABatchReachesTheFileInOneRewriteOrNotAtAll) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_USERS\\k"));
  ASSERT_TRUE(store.setString("HKEY_USERS\\k", "n", "old"));
  const auto before = core::readWholeFile(file_);
  int rewrites = 0;
  core::setAtomicWriteInterruptForTests([&](const fs::path&) { ++rewrites; });

  // Changes see each other inside the batch; one refused change keeps all of them out of the file.
  EXPECT_FALSE(store.change([](RegistryBatch& batch) {
    EXPECT_TRUE(batch.createKey("HKEY_USERS\\k\\a"));
    EXPECT_TRUE(batch.setString("HKEY_USERS\\k\\a", "v", "1"));
    EXPECT_EQ(batch.valueNames("HKEY_USERS\\k\\a"), std::vector<std::string>{"v"});
    return batch.setString("HKEY_USERS\\missing", "v", "1");
  }));
  EXPECT_EQ(rewrites, 0);
  EXPECT_EQ(core::readWholeFile(file_), before);

  // A batch that changes nothing writes nothing.
  EXPECT_TRUE(store.change([](RegistryBatch& batch) { return batch.createKey("HKEY_USERS\\k"); }));
  EXPECT_EQ(rewrites, 0);

  EXPECT_TRUE(store.change([](RegistryBatch& batch) {
    bool ok = batch.deleteValue("HKEY_USERS\\k", "n");
    for (int i = 0; i < 20; ++i) {
      const std::string key = "HKEY_USERS\\k\\" + std::to_string(i);
      ok = batch.createKey(key) && batch.setString(key, "i", std::to_string(i)) && ok;
    }
    return ok && batch.deleteTree("HKEY_USERS\\k\\19") && batch.keyExists("HKEY_USERS\\k\\18");
  }));
  core::setAtomicWriteInterruptForTests(nullptr);
  EXPECT_EQ(rewrites, 1);
  EXPECT_EQ(store.subKeys("HKEY_USERS\\k").size(), 19u);
  EXPECT_EQ(store.stringValue("HKEY_USERS\\k\\18", "i"), "18");
  EXPECT_FALSE(store.value("HKEY_USERS\\k", "n"));
}

TEST_F(RegistryStoreTest, ConcurrentWritersLoseNothing) {
  constexpr int kWriters = 4;
  constexpr int kEach = 15;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([this, w] {
      RegistryStore store(file_);  // one store object per writer, as separate processes would have
      for (int i = 0; i < kEach; ++i) {
        std::string key = "HKEY_USERS\\w" + std::to_string(w) + "\\" + std::to_string(i);
        store.createKey(key);
        store.setDword(key, "i", static_cast<uint32_t>(i));
      }
    });
  }
  for (auto& t : writers) t.join();
  RegistryStore store(file_);
  for (int w = 0; w < kWriters; ++w)
    EXPECT_EQ(store.subKeys("HKEY_USERS\\w" + std::to_string(w)).size(), static_cast<size_t>(kEach));
}

TEST(RegistryStoreUser, FollowsRegistryStoreVariable) {
  const char* expected = std::getenv("REGISTRY_STORE");
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(RegistryStore::user().file(), fs::path(expected));
}

}  // namespace
}  // namespace registry

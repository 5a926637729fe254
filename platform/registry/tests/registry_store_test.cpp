/*
 * Tests of RegistryStore, a file-backed tree of keys and typed values. They cover how paths are
 * checked and compared without regard to case, how values keep their type and bytes across a
 * reopen, how a damaged file is read as far as it can be and kept aside before a rewrite, and how
 * writers use a lock and an atomic rename. They also cover how batches reach the file, how readers
 * notice file changes, and where the user's store lies. Fixture tests often plant raw bytes with
 * writeRaw and then open a store, or open a second store object to prove that data came from the
 * file. Stderr is captured around writes that are expected to warn.
 */
#include "registry/registry_store.h"

#include <file_reads.h>
#include <gtest/gtest.h>
#include <scoped_environment.h>
#include <scratch_files.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "core/atomic_file.h"
#include "core/file_lock.h"

namespace registry {
namespace {

namespace fs = std::filesystem;

// Each fixture test works on its own scratch directory and store path; the store file itself is
// only created by the code under test or by writeRaw.
class RegistryStoreTest : public ::testing::Test {
 protected:
  // Wipes and recreates the directory so files from an earlier run, including kept-aside copies,
  // cannot change what keptAside counts.
  void SetUp() override {
    dir_ = testmain::scratch("store");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "registry.store";
  }
  // Truncates and writes the bytes exactly, in binary mode, bypassing the store's writer, so a
  // test can plant any content, damaged or not.
  void writeRaw(const std::string& bytes) { std::ofstream(file_, std::ios::binary) << bytes; }

  fs::path dir_;
  fs::path file_;
};

// Comparison ignores case, also for the non-ASCII letter Ä, while the spelling given first is the
// one kept.
TEST_F(RegistryStoreTest, KeysCompareWithoutCaseAndKeepTheirCase) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\Orabel.Document\\Shell"));
  EXPECT_TRUE(store.keyExists("hkey_classes_root\\ORABEL.document\\shell"));
  EXPECT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\ORABEL.DOCUMENT"));
  EXPECT_EQ(store.subKeys("HKEY_CLASSES_ROOT"), std::vector<std::string>{"Orabel.Document"});
  ASSERT_TRUE(store.createKey("HKEY_CURRENT_USER\\Ärger"));
  EXPECT_TRUE(store.keyExists("HKEY_CURRENT_USER\\äRGER"));
}

// A trailing backslash is accepted. An empty path, a lone separator, an unknown root, a path not
// starting at a root, an empty middle segment and a leading separator are all refused.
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
  // keyExists must agree with createKey for each path, so a refused path also never reads as
  // existing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(store.createKey(c.path), c.valid);
    EXPECT_EQ(store.keyExists(c.path), c.valid);
  }
}

// deleteKey removes only a key without subkeys; deleteTree removes a whole subtree with its
// values; neither removes a root.
TEST_F(RegistryStoreTest, DeleteKeyRefusesKeysWithSubkeysAndRoots) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\a\\b\\c"));
  EXPECT_FALSE(store.deleteKey("HKEY_CLASSES_ROOT\\a\\b"));
  EXPECT_TRUE(store.keyExists("HKEY_CLASSES_ROOT\\a\\b\\c"));
  // Deleting the leaf in other case still finds it, after which its parent has no subkeys and can
  // go.
  EXPECT_TRUE(store.deleteKey("HKEY_CLASSES_ROOT\\A\\B\\C"));
  EXPECT_TRUE(store.deleteKey("HKEY_CLASSES_ROOT\\a\\b"));
  // The key is already gone, so a second delete answers false.
  EXPECT_FALSE(store.deleteKey("HKEY_CLASSES_ROOT\\a\\b"));
  EXPECT_FALSE(store.deleteKey("HKEY_CLASSES_ROOT"));
  EXPECT_FALSE(store.deleteTree("HKEY_CLASSES_ROOT"));

  ASSERT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\a\\x\\y"));
  ASSERT_TRUE(store.setString("HKEY_CLASSES_ROOT\\a\\x\\y", "", "v"));
  EXPECT_TRUE(store.deleteTree("HKEY_CLASSES_ROOT\\a"));
  EXPECT_FALSE(store.keyExists("HKEY_CLASSES_ROOT\\a"));
  EXPECT_TRUE(store.keyExists("HKEY_CLASSES_ROOT"));
}

// Every value is written through one store and read back through a fresh one, so each check tests
// the file format too.
TEST_F(RegistryStoreTest, ValuesKeepTypeAndBytes) {
  RegistryStore store(file_);
  const std::string key = "HKEY_CURRENT_USER\\Software\\Orabel";
  EXPECT_FALSE(store.setString(key, "Name", "x")) << "a value needs an existing key";
  ASSERT_TRUE(store.createKey(key));

  ASSERT_TRUE(store.setString(key, "", "Orabel.Document"));
  ASSERT_TRUE(store.setString(key, "Empty", ""));
  ASSERT_TRUE(store.setDword(key, "Count", 0x12345678));
  // The data holds NUL, tab, line feed, CR, percent, high bytes and a backslash, and the name
  // holds a tab and a percent sign: characters a line-based file format must escape.
  const Value binary{kRegBinary, {0, '\t', '\n', '\r', '%', 0xff, 0x80, '\\'}};
  ASSERT_TRUE(store.setValue(key, "Tab\tand%", binary));
  // A kRegSz value stored without a closing NUL still reads back as the string "ab".
  const Value bare{kRegSz, {'a', 'b'}};
  ASSERT_TRUE(store.setValue(key, "Bare", bare));

  RegistryStore again(file_);  // everything comes back from the file
  EXPECT_EQ(again.stringValue(key, ""), "Orabel.Document");
  // Orabel.Document is 15 characters, so with the closing NUL the data is 16 bytes.
  EXPECT_EQ(again.value(key, "")->data.size(), 16u) << "closing NUL is stored";
  EXPECT_EQ(again.stringValue(key, "empty"), "");
  // An empty string is stored as a single NUL byte.
  EXPECT_EQ(again.value(key, "Empty")->data, std::vector<uint8_t>{0});
  EXPECT_EQ(again.dwordValue(key, "COUNT"), 0x12345678u);
  // The DWORD is stored little-endian: 0x12345678 becomes the bytes 78 56 34 12.
  EXPECT_EQ(again.value(key, "Count")->data, (std::vector<uint8_t>{0x78, 0x56, 0x34, 0x12}));
  EXPECT_EQ(again.value(key, "tab\tAND%")->data, binary.data);
  EXPECT_EQ(again.value(key, "tab\tAND%")->type, kRegBinary);
  EXPECT_EQ(again.stringValue(key, "Bare"), "ab");
  // Typed readers answer nullopt when the stored type does not match, rather than converting.
  EXPECT_EQ(again.stringValue(key, "Count"), std::nullopt) << "not a string";
  EXPECT_EQ(again.dwordValue(key, "Bare"), std::nullopt) << "not a number";
  EXPECT_EQ(again.value(key, "Missing"), std::nullopt);
  // Names come back in the order they were set, in their first spelling, with the default value as
  // the empty name.
  EXPECT_EQ(again.valueNames(key), (std::vector<std::string>{"", "Empty", "Count", "Tab\tand%", "Bare"}));

  // Setting EMPTY replaces the value Empty instead of adding a sixth one.
  ASSERT_TRUE(again.setString(key, "EMPTY", "now set"));
  EXPECT_EQ(again.valueNames(key).size(), 5u) << "same name, any case, is the same value";
  EXPECT_TRUE(again.deleteValue(key, "count"));
  EXPECT_FALSE(again.deleteValue(key, "count"));
  EXPECT_EQ(again.dwordValue(key, "Count"), std::nullopt);
}

// Subkeys are listed in creation order, not sorted, and a freshly opened store shows the same
// order, so the order is kept in the file.
TEST_F(RegistryStoreTest, SubkeysListInCreationOrder) {
  RegistryStore store(file_);
  for (const char* name : {"zeta", "Alpha", "mid"}) store.createKey(std::string("HKEY_USERS\\k\\") + name);
  EXPECT_EQ(RegistryStore(file_).subKeys("HKEY_USERS\\K"),
            (std::vector<std::string>{"zeta", "Alpha", "mid"}));
  // A missing key has no subkeys rather than an error.
  EXPECT_TRUE(store.subKeys("HKEY_USERS\\missing").empty());
}

// Files named "<store>.broken-..." beside the store.
std::vector<fs::path> keptAside(const fs::path& store) {
  // rfind(prefix, 0) == 0 is a starts-with test on each file name in the store's directory.
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(store.parent_path()))
    if (entry.path().filename().string().rfind(store.filename().string() + ".broken-", 0) == 0)
      kept.push_back(entry.path());
  return kept;
}

// Each case plants bytes and then checks what reads back before and after the first write, and
// whether a copy was kept aside.
TEST_F(RegistryStoreTest, DamagedFileReadsAsFarAsItCanAndIsKeptBeforeARewrite) {
  // A whole file: a header line, one key record, one value record of tab-separated fields and an
  // end line. The cases below cut or bend this text.
  const std::string good = "orabel-registry 1\nkey\tHKEY_USERS\\k\nvalue\t1\tn\tv%00\nend\n";
  std::string crlf = good;
  // Puts a CR before each LF; stepping two past the found position skips both the inserted CR and
  // its LF, so the same break is never found again.
  for (size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  struct Case {
    const char* what;
    std::string bytes;
    bool key, value;  // what reads back, before and after a rewrite
    bool whole;       // no copy is kept aside
  };
  // clang-format off
  const Case cases[] = {
      {"whole",                good,                                                                    true,  true,  true},
      {"empty",                "",                                                                      false, false, true},
      {"CR LF line ends",      crlf,                                                                    true,  true,  true},
      {"cut before the end",   good.substr(0, good.size() - 4),                                         true,  true,  false},
      {"cut inside a value",   good.substr(0, good.find("%00")),                                        true,  false, false},
      {"no final line break",  good.substr(0, good.size() - 1),                                         true,  true,  false},
      {"other header",         "orabel-registry 9\nend\n",                                              false, false, false},
      {"garbage",              std::string("\x00\xff\x12garbage\n", 12),                                false, false, false},
      {"bad escape",           "orabel-registry 1\nkey\tHKEY_USERS\\k\nvalue\t1\tn\tv%0\nend\n",       true,  false, false},
      {"value before key",     "orabel-registry 1\nvalue\t1\tx\tv\nkey\tHKEY_USERS\\k\nvalue\t1\tn\tv\nend\n", true, true, false},
      {"unknown root",         "orabel-registry 1\nkey\tHKEY_X\\k\nvalue\t1\tn\tv\nend\n",             false, false, false},
      {"bad type",             "orabel-registry 1\nkey\tHKEY_USERS\\k\nvalue\tx1\tn\tv\nend\n",        true,  false, false},
      {"bad line between",     "orabel-registry 1\nkey\tHKEY_USERS\\j\nbad\nkey\tHKEY_USERS\\k\nvalue\t1\tn\tv\nend\n", true, true, false},
      {"records after the end", good + "key\tHKEY_USERS\\z\n",                                          true,  true,  false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes copies kept by the previous case, so each case counts only its own.
    for (const auto& old : keptAside(file_)) fs::remove(old);
    writeRaw(c.bytes);
    // Opening and reading alone keeps nothing aside; the first write after a damaged read is what
    // keeps the copy and warns.
    RegistryStore store(file_);
    EXPECT_EQ(store.keyExists("HKEY_USERS\\k"), c.key);
    EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n").has_value(), c.value);

    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(store.createKey("HKEY_USERS\\after"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(store.keyExists("HKEY_USERS\\after"));
    // The rewrite keeps exactly what could be read: nothing readable is lost and nothing
    // unreadable comes back.
    EXPECT_EQ(store.keyExists("HKEY_USERS\\k"), c.key);
    EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n").has_value(), c.value);
    const auto kept = keptAside(file_);
    if (c.whole) {
      EXPECT_TRUE(kept.empty());
      EXPECT_EQ(said, "");
      continue;
    }
    // Exactly one copy, identical to the planted bytes, and the warning on stderr names its path.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(core::readWholeFile(kept[0]), c.bytes) << "the damaged file is kept byte for byte";
    EXPECT_NE(said.find(kept[0].string()), std::string::npos) << said;
    // The rewritten store is whole again: the next write keeps nothing more aside.
    EXPECT_TRUE(store.createKey("HKEY_USERS\\again"));
    EXPECT_EQ(keptAside(file_).size(), 1u);
  }
}

// Seventy keys each with a default value; one foreign line is inserted before the record of
// Server35.
TEST_F(RegistryStoreTest, ABadLineCostsNoOtherProgramsKeys) {
  RegistryStore store(file_);
  for (int i = 0; i < 70; ++i) {
    const std::string key = "HKEY_CLASSES_ROOT\\Server" + std::to_string(i);
    ASSERT_TRUE(store.createKey(key));
    ASSERT_TRUE(store.setString(key, "", "value " + std::to_string(i)));
  }
  std::string text = *core::readWholeFile(file_);
  // The key is found by its record form in the file, key, a tab and its path, so the bad line sits
  // between two good records.
  text.insert(text.find("key\tHKEY_CLASSES_ROOT\\Server35"), "a line no program wrote\n");
  writeRaw(text);

  ::testing::internal::CaptureStderr();
  // This write rewrites the damaged file; its warning is captured and ignored, since only the keys
  // are checked here.
  ASSERT_TRUE(store.setString("HKEY_CLASSES_ROOT\\Server0", "", "changed"));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(store.subKeys("HKEY_CLASSES_ROOT").size(), 70u);
  // The loop starts at 1 because Server0 was changed by the write above.
  for (int i = 1; i < 70; ++i)
    EXPECT_EQ(store.stringValue("HKEY_CLASSES_ROOT\\Server" + std::to_string(i), ""),
              "value " + std::to_string(i));
}

// The deepest path accepted has 512 segments, counting the root.
TEST_F(RegistryStoreTest, KeysNestAtMostTheLimit) {
  // Depth counts the root: for example, depth 3 gives HKEY_USERS\k\k.
  auto pathOfDepth = [](size_t depth) {
    std::string path = "HKEY_USERS";
    for (size_t i = 1; i < depth; ++i) path += "\\k";
    return path;
  };
  RegistryStore store(file_);
  EXPECT_TRUE(store.createKey(pathOfDepth(512)));
  EXPECT_FALSE(store.createKey(pathOfDepth(513)));
  EXPECT_TRUE(store.keyExists(pathOfDepth(512)));

  // A file with a key a million deep: that key is not read, the others are, and nothing crashes.
  writeRaw("orabel-registry 1\nkey\tHKEY_USERS\\kept\nkey\t" + pathOfDepth(1000000) + "\nend\n");
  // The store object was made before the file was planted and still sees the new content.
  EXPECT_TRUE(store.keyExists("HKEY_USERS\\kept"));
  // A key made from any prefix of the deep path would make HKEY_USERS\k exist, so the whole record
  // is dropped.
  EXPECT_FALSE(store.keyExists("HKEY_USERS\\k"));
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(store.createKey("HKEY_USERS\\after"));
  ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(store.keyExists("HKEY_USERS\\kept"));
}

TEST_F(RegistryStoreTest, ReadOnlyStoreIsNotReplaced) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_USERS\\k"));
  const auto before = core::readWholeFile(file_);
  // Only read permission is left for everyone, so replacing the file must fail.
  fs::permissions(file_, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(store.setString("HKEY_USERS\\k", "n", "v"));
  EXPECT_FALSE(store.createKey("HKEY_USERS\\new"));
  const std::string said = ::testing::internal::GetCapturedStderr();
  // The failure is reported on stderr with the word read-only, and the file keeps its bytes.
  EXPECT_NE(said.find("read-only"), std::string::npos) << said;
  EXPECT_EQ(core::readWholeFile(file_), before);
  // createKey answers true for a key that already exists even though nothing could be written.
  EXPECT_TRUE(store.createKey("HKEY_USERS\\k")) << "an existing key needs no write";
  EXPECT_TRUE(store.keyExists("HKEY_USERS\\k"));
}

TEST_F(RegistryStoreTest, AWriterGivesUpOnALockHeldTooLong) {
  // The second argument bounds how long a writer waits for the lock, here 100 ms.
  RegistryStore store(file_, std::chrono::milliseconds(100));
  ASSERT_TRUE(store.createKey("HKEY_USERS\\k"));
  {
    // The lock is a file beside the store named after it with .lock appended; holding it
    // exclusively blocks the store's writers.
    core::FileLock held(file_.string() + ".lock", core::FileLock::Mode::Exclusive);
    ASSERT_TRUE(held.locked());
    ::testing::internal::CaptureStderr();
    // The writer waits for the timeout, then answers false and reports locked on stderr.
    EXPECT_FALSE(store.setString("HKEY_USERS\\k", "n", "v"));
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("locked"), std::string::npos) << said;
    EXPECT_TRUE(store.keyExists("HKEY_USERS\\k")) << "a reader reads without the lock";
  }
  // Once the lock scope has ended, the same write goes through.
  EXPECT_TRUE(store.setString("HKEY_USERS\\k", "n", "v"));
}

TEST_F(RegistryStoreTest, UnwritableLocationAnswersFalse) {
  // Nothing can be created under /dev/null, so no file can exist or be written there.
  RegistryStore store("/dev/null/orabel/registry.store");
  EXPECT_FALSE(store.createKey("HKEY_USERS\\k"));
  EXPECT_FALSE(store.keyExists("HKEY_USERS\\k"));
  // Roots exist without any file.
  EXPECT_TRUE(store.keyExists("HKEY_USERS"));
}

// The hook passed to setAtomicWriteInterruptForTests runs once the temporary file holds the new
// contents and before the rename; in the child of EXPECT_EXIT it exits with code 7.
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

  // The child's exit left the store file untouched, and the parent's store object still reads the
  // old value.
  EXPECT_EQ(core::readWholeFile(file_), before);
  EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n"), "old");
  // A later write succeeds even though the interrupted one left its work unfinished.
  EXPECT_TRUE(store.setString("HKEY_USERS\\k", "n", "new"));
  EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n"), "new");
}

TEST_F(RegistryStoreTest, ABatchReachesTheFileInOneRewriteOrNotAtAll) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_USERS\\k"));
  ASSERT_TRUE(store.setString("HKEY_USERS\\k", "n", "old"));
  const auto before = core::readWholeFile(file_);
  int rewrites = 0;
  // Here the hook only counts: it runs once for each atomic rewrite of the file.
  core::setAtomicWriteInterruptForTests([&](const fs::path&) { ++rewrites; });

  // Changes see each other inside the batch; one refused change keeps all of them out of the file.
  EXPECT_FALSE(store.change([](RegistryBatch& batch) {
    EXPECT_TRUE(batch.createKey("HKEY_USERS\\k\\a"));
    EXPECT_TRUE(batch.setString("HKEY_USERS\\k\\a", "v", "1"));
    EXPECT_EQ(batch.valueNames("HKEY_USERS\\k\\a"), std::vector<std::string>{"v"});
    // The last change names a missing key, so the batch answers false and none of its earlier
    // changes reach the file.
    return batch.setString("HKEY_USERS\\missing", "v", "1");
  }));
  EXPECT_EQ(rewrites, 0);
  EXPECT_EQ(core::readWholeFile(file_), before);

  // A batch that changes nothing writes nothing, nor one whose changes leave the store as it was.
  EXPECT_TRUE(store.change([](RegistryBatch& batch) { return batch.createKey("HKEY_USERS\\k"); }));
  // Setting the value it already holds, under a name in other case, answers true without a
  // rewrite.
  EXPECT_TRUE(store.setString("HKEY_USERS\\k", "N", "old")) << "the value it holds";
  // Deleting and rebuilding the key with the same value leaves the content equal, so still no
  // rewrite.
  EXPECT_TRUE(store.change([](RegistryBatch& batch) {
    return batch.deleteTree("HKEY_USERS\\k") && batch.createKey("HKEY_USERS\\k") &&
           batch.setString("HKEY_USERS\\k", "n", "old");
  }));
  EXPECT_EQ(rewrites, 0);
  EXPECT_EQ(core::readWholeFile(file_), before);

  EXPECT_TRUE(store.change([](RegistryBatch& batch) {
    bool ok = batch.deleteValue("HKEY_USERS\\k", "n");
    for (int i = 0; i < 20; ++i) {
      const std::string key = "HKEY_USERS\\k\\" + std::to_string(i);
      // ok comes last in the chain so every create and set runs even after an earlier failure.
      ok = batch.createKey(key) && batch.setString(key, "i", std::to_string(i)) && ok;
    }
    // Removing subkey 19 leaves 19 subkeys, 0 to 18, and later calls in the batch see that.
    return ok && batch.deleteTree("HKEY_USERS\\k\\19") && batch.keyExists("HKEY_USERS\\k\\18");
  }));
  // Clears the hook so later writes are not counted.
  core::setAtomicWriteInterruptForTests(nullptr);
  // About forty changes reach the file in a single rewrite.
  EXPECT_EQ(rewrites, 1);
  EXPECT_EQ(store.subKeys("HKEY_USERS\\k").size(), 19u);
  EXPECT_EQ(store.stringValue("HKEY_USERS\\k\\18", "i"), "18");
  EXPECT_FALSE(store.value("HKEY_USERS\\k", "n"));
}

TEST_F(RegistryStoreTest, ReadsInARowReadTheFileOnce) {
  RegistryStore store(file_);
  ASSERT_TRUE(store.createKey("HKEY_USERS\\k"));
  ASSERT_TRUE(store.setString("HKEY_USERS\\k", "n", std::string(100000, 'x')));
  testmain::waitPastLastChange(file_);
  ASSERT_EQ(store.stringValue("HKEY_USERS\\k", "n")->size(), 100000u);
  // Fifty reads must together read less than one copy of the 100000-byte value, proving the file
  // was not parsed again.
  const uint64_t before = testmain::bytesReadSoFar();
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(store.stringValue("HKEY_USERS\\k", "n"));
  EXPECT_LT(testmain::bytesReadSoFar() - before, 100000u)
      << "the file was read again although it stayed the same";
}

TEST_F(RegistryStoreTest, AReaderSeesEveryChangeOfTheFile) {
  const std::string one = "orabel-registry 1\nkey\tHKEY_USERS\\k\nvalue\t1\tn\tone%00\nend\n";
  // one and two have equal length, so both files have the same size, which the in-place case
  // relies on.
  const std::string two = "orabel-registry 1\nkey\tHKEY_USERS\\k\nvalue\t1\tn\ttwo%00\nend\n";
  struct Case {
    const char* what;
    std::function<void()> change;
    std::optional<std::string> after;
  };
  const Case cases[] = {
      {"set by another store object", [&] { RegistryStore(file_).setString("HKEY_USERS\\k", "n", "two"); },
       "two"},
      {"replaced by rename", [&] { core::writeFileAtomically(file_, two); }, "two"},
      // In place with as many bytes: the same file, the same size, perhaps the same time stamps.
      {"rewritten in place", [&] { writeRaw(two); }, "two"},
      {"removed", [&] { fs::remove(file_); }, std::nullopt},
  };
  // The change comes at once, perhaps in the clock tick of the first read, or in a later tick.
  for (const bool later : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (later ? ", later" : ", at once"));
      writeRaw(one);
      RegistryStore store(file_);
      EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n"), "one");
      // In the later run the reader first reads again after waitPastLastChange, then the change
      // comes.
      if (later) {
        testmain::waitPastLastChange(file_);
        EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n"), "one");
      }
      c.change();
      // After the file is removed, the value reads as absent.
      EXPECT_EQ(store.stringValue("HKEY_USERS\\k", "n"), c.after);
      // A writer starts from what is in the file now, not from what was read before.
      EXPECT_TRUE(store.createKey("HKEY_USERS\\other"));
      // A fresh store confirms that the write kept the changed content, and that after a removal
      // it did not bring back the key it had read before.
      EXPECT_EQ(RegistryStore(file_).stringValue("HKEY_USERS\\k", "n"), c.after);
    }
}

// Four threads each create fifteen keys with their own store objects; every key must survive, so
// no writer may overwrite another's keys with what it read earlier.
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

// The test environment must set REGISTRY_STORE; user() then answers a store at exactly that path.
TEST(RegistryStoreUser, FollowsRegistryStoreVariable) {
  const char* expected = std::getenv("REGISTRY_STORE");
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(RegistryStore::user().file(), fs::path(expected));
}

// Without $REGISTRY_STORE the store lies in the user's data folder; a store made where a relative
// $XDG_DATA_HOME pointed, before such a path was passed over, is still found until there is one
// in the data folder.
TEST(RegistryStoreUser, LiesInTheDataFolderAndStillFindsAStoreUnderARelativeDataHome) {
  // Four cases use XDG_DATA_HOME: absolute, empty or relative. A relative value is passed over
  // unless a store already exists under it, and a store in the data folder wins.
  const fs::path work = testmain::scratch("work");
  const fs::path home = testmain::scratch("home");
  const fs::path inHome = home / ".local/share/orabel/registry.store";
  const fs::path underRelative = work / "relative/orabel/registry.store";
  const fs::path previous = fs::current_path();
  fs::create_directories(work);
  // Working inside work makes the relative data home resolve to work/relative.
  fs::current_path(work);
  // clang-format off
  const struct {
    const char* name;
    const char* dataHome;
    std::vector<fs::path> existing;
    fs::path store;
  } cases[] = {
      {"absolute data home",                   nullptr,    {},                      work / "data/orabel/registry.store"},
      {"no data home",                         "",         {},                      inHome},
      {"relative, nothing there yet",          "relative", {},                      inHome},
      {"relative, a store only there",         "relative", {underRelative},         "relative/orabel/registry.store"},
      {"relative, a store in the data folder", "relative", {underRelative, inHome}, inHome},
  };
  // clang-format on
  ScopedEnvironment store("REGISTRY_STORE", "");
  // HOME points at a scratch folder, so the data folder is home/.local/share.
  ScopedEnvironment homeVariable("HOME", QString::fromStdString(home.string()));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(home);
    fs::remove_all(work / "relative");
    for (const fs::path& file : c.existing) {
      fs::create_directories(file.parent_path());
      // An empty file is enough, because only its presence is tested.
      std::ofstream(file) << "";
    }
    const QString dataHome =
        c.dataHome ? QString::fromLatin1(c.dataHome) : QString::fromStdString((work / "data").string());
    ScopedEnvironment dataHomeVariable("XDG_DATA_HOME", dataHome);
    // A store found under a relative data home is answered as the relative path, as the case table
    // expects.
    EXPECT_EQ(RegistryStore::user().file(), c.store);
  }
  // Restores the working directory for later tests.
  fs::current_path(previous);
}

}  // namespace
}  // namespace registry

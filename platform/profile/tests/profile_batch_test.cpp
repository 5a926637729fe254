#include "profile/profile_batch.h"

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <filesystem>

#include "core/atomic_file.h"
#include "profile/private_profile.h"

namespace profile {
namespace {

namespace fs = std::filesystem;

struct Write {
  const char* section;
  const char* key;
  const char* value;
};

class ProfileBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testmain::scratch("batch");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  fs::path dir_;
};

// A batch leaves exactly the file that the same writes made one by one leave, whatever the file
// held: the order, the stored spelling of keys, blank lines, line ends and the codec all match.
TEST_F(ProfileBatchTest, WritesTheSameFileAsOneWriteAtATime) {
  const std::vector<Write> writes = {
      {"Settings", "Volume", "50"},      {"settings", "VOLUME", "60"},
      {"Settings", "Voice", "Anna"},     {"Other", "Key", "v"},
      {"Settings", "Empty", ""},         {"New Section", "a", "1"},
      {"Settings", "Quoted", "\"q q\""}, {"Other", "key", "w"},
  };
  const std::string starts[] = {
      "",
      "[Settings]\r\nvolume = 1\r\nKeep=me\r\n\r\n[Other]\r\nx=y\r\n",
      "; comment\n[Settings]\nVoice=Old\n\n\n[Tail]\nz=1\n",
      std::string("\xFF\xFE[\0S\0e\0t\0t\0i\0n\0g\0s\0]\0\r\0\n\0", 26),
  };
  for (const std::string& start : starts) {
    const fs::path single = dir_ / "single.ini";
    const fs::path batched = dir_ / "batched.ini";
    for (const fs::path& file : {single, batched}) {
      fs::remove(file);
      if (!start.empty()) {
        ASSERT_TRUE(core::writeFileAtomically(file, start));
      }
    }
    ProfileBatch batch(batched);
    for (const Write& w : writes) {
      ASSERT_TRUE(writePrivateProfileString(w.section, w.key, w.value, single));
      ASSERT_TRUE(batch.setString(w.section, w.key, w.value));
    }
    ASSERT_TRUE(batch.commit());
    EXPECT_EQ(core::readWholeFile(batched), core::readWholeFile(single)) << start;
  }
}

// Start-up reads many keys and shutdown writes many: one file read for all the reads, one read and
// one write for all the writes.
TEST_F(ProfileBatchTest, ManyValuesCostOneReadAndOneWrite) {
  const fs::path file = dir_ / "orabel.ini";
  ASSERT_TRUE(core::writeFileAtomically(file, "[Settings]\nA=1\nB=\"two\"\n"));
  const FileAccesses before = fileAccesses();
  ProfileBatch reading(file);
  EXPECT_EQ(reading.getString("Settings", "a", "-", 255), "1");
  EXPECT_EQ(reading.getString("SETTINGS", "B", "-", 255), "two");
  EXPECT_EQ(reading.getString("Settings", "C", "default", 4), "def");
  for (int i = 0; i < 100; ++i) reading.getString("Settings", QString("K%1").arg(i), "", 255);
  EXPECT_EQ(fileAccesses().reads - before.reads, 1);
  EXPECT_TRUE(reading.commit());  // nothing to write
  EXPECT_EQ(fileAccesses().writes, before.writes);

  ProfileBatch writing(file);
  for (int i = 0; i < 100; ++i)
    ASSERT_TRUE(writing.setString("Settings", QString("K%1").arg(i), QString::number(i)));
  EXPECT_EQ(fileAccesses().reads - before.reads, 1);
  ASSERT_TRUE(writing.commit());
  EXPECT_EQ(fileAccesses().reads - before.reads, 2);
  EXPECT_EQ(fileAccesses().writes - before.writes, 1);
  EXPECT_EQ(getPrivateProfileString("Settings", "K99", "", 255, file), "99");
  EXPECT_EQ(getPrivateProfileString("Settings", "A", "", 255, file), "1");
}

// The batch's reads see its own writes; the file sees them at commit, merged with what another
// writer changed in between; what a single write refuses, the batch refuses too.
TEST_F(ProfileBatchTest, ReadsSeeTheBatchAndCommitKeepsOtherWriters) {
  const fs::path file = dir_ / "orabel.ini";
  ASSERT_TRUE(core::writeFileAtomically(file, "[Settings]\nA=1\n"));
  ProfileBatch batch(file);
  EXPECT_TRUE(batch.setString("Settings", "A", "2"));
  EXPECT_EQ(batch.getString("Settings", "A", "", 255), "2");
  EXPECT_EQ(getPrivateProfileString("Settings", "A", "", 255, file), "1");
  ASSERT_TRUE(writePrivateProfileString("Settings", "Other", "theirs", file));
  for (const Write& refused :
       std::vector<Write>{{"S", "k", "two\nlines"}, {"S]", "k", "v"}, {"S", "k=", "v"}})
    EXPECT_FALSE(batch.setString(refused.section, refused.key, refused.value)) << refused.key;
  ASSERT_TRUE(batch.commit());
  EXPECT_EQ(core::readWholeFile(file), "[Settings]\nA=2\nOther=theirs\n");

  ProfileBatch nowhere(dir_ / "missing" / "orabel.ini");
  EXPECT_TRUE(nowhere.setString("Settings", "A", "1"));
  EXPECT_FALSE(nowhere.commit());
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

}  // namespace
}  // namespace profile

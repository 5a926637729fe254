// A file replaced under a name that is a link, or under one of several names: the file the user
// keeps gets the new contents, links stay links, and a write stopped by a full disk (the file size
// limit here) leaves every name as it was and no file behind.
#include <gtest/gtest.h>
#include <scratch_files.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/atomic_file.h"

namespace core {
namespace {

namespace fs = std::filesystem;

const std::string kOld = "Alpha line one.\n";
const std::string kNew = std::string(48, 'n') + "Beta line two.\n";

// A name in a case's folder: a file with the old contents, a symbolic link (as written), or a
// second name of a file made before it.
struct Entry {
  enum Kind { File, Symlink, Hardlink } kind;
  const char* name;
  const char* to = "";
};

// Lowers the file size limit for the writes of a test, with the signal that would kill the
// program at the limit ignored, so that a write there fails as on a full disk.
class FileSizeLimit {
 public:
  FileSizeLimit() {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  void set(rlim_t bytes) {
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

void make(const fs::path& root, const Entry& entry) {
  const fs::path path = root / entry.name;
  fs::create_directories(path.parent_path());
  switch (entry.kind) {
    case Entry::File:
      ASSERT_TRUE(writeFileAtomically(path, kOld));
      break;
    case Entry::Symlink:
      fs::create_symlink(entry.to, path);
      break;
    case Entry::Hardlink:
      fs::create_hard_link(root / entry.to, path);
      break;
  }
}

// Every name under `root` (links not followed) with what reading it gives.
std::map<std::string, std::optional<std::string>> seen(const fs::path& root) {
  std::map<std::string, std::optional<std::string>> names;
  std::error_code error;  // a link that goes round in a circle is a name like any other
  for (const auto& entry : fs::recursive_directory_iterator(root))
    if (!entry.is_directory(error))
      names[entry.path().lexically_relative(root).string()] = readWholeFile(entry.path());
  return names;
}

// The two ways a file is replaced: from bytes, and from a complete file written elsewhere first
// (as a render writes its output), which is renamed into place where it can be.
struct Writer {
  const char* label;
  bool copiesOnlyIntoSeveralNames;  // otherwise a rename puts it in place: no write to fail
  std::function<bool(const fs::path& root, const fs::path& name, int* error)> write;
};

// Beside the case's folder, so that the folder holds only the case's names.
fs::path completeFileOf(const fs::path& root) {
  return root.string() + ".rendered";
}

bool fromCompleteFile(const fs::path& root, const fs::path& name, int* error) {
  const fs::path complete = completeFileOf(root);
  if (!fs::exists(complete)) return false;
  const bool ok = replaceFileWith(complete, name, error);
  // The caller keeps a complete file that could not take the target's place.
  EXPECT_EQ(fs::exists(complete), !ok);
  return ok;
}

const Writer kWriters[] = {
    {"bytes", false,
     [](const fs::path&, const fs::path& name, int* error) {
       return writeFileAtomically(name, kNew, error);
     }},
    {"complete file", true, fromCompleteFile},
};

// Before the limit falls: the complete file a writer of that kind starts from.
void prepare(const Writer& writer, const fs::path& root) {
  if (writer.copiesOnlyIntoSeveralNames) {
    ASSERT_TRUE(writeFileAtomically(completeFileOf(root), kNew));
  }
}

// clang-format off
const struct Case {
  const char* label;
  std::vector<Entry> layout;
  const char* written;                // the name the write is given
  std::vector<const char*> targets;   // the names that must see the new contents
  bool severalNames() const {
    for (const Entry& entry : layout)
      if (entry.kind == Entry::Hardlink) return true;
    return false;
  }
} kCases[] = {
  {"plain file",          {{Entry::File, "doc.txt"}},                                                            "doc.txt",       {"doc.txt"}},
  {"symbolic link",       {{Entry::File, "real.txt"}, {Entry::Symlink, "link.txt", "real.txt"}},                 "link.txt",      {"link.txt", "real.txt"}},
  {"chain of links",      {{Entry::File, "real.txt"}, {Entry::Symlink, "mid.txt", "real.txt"},
                           {Entry::Symlink, "link.txt", "mid.txt"}},                                             "link.txt",      {"link.txt", "mid.txt", "real.txt"}},
  {"relative link from another folder",
                          {{Entry::File, "store/real.txt"}, {Entry::Symlink, "home/link.txt", "../store/real.txt"}},
                                                                                                                 "home/link.txt", {"home/link.txt", "store/real.txt"}},
  {"absolute link",       {{Entry::File, "store/real.txt"}, {Entry::Symlink, "home/link.txt", "@store/real.txt"}}, "home/link.txt", {"home/link.txt", "store/real.txt"}},
  {"link to a file not made yet",
                          {{Entry::Symlink, "link.txt", "sub/real.txt"}, {Entry::File, "sub/other.txt"}},        "link.txt",      {"link.txt", "sub/real.txt"}},
  {"two hard links",      {{Entry::File, "real2.txt"}, {Entry::Hardlink, "hard2.txt", "real2.txt"}},             "hard2.txt",     {"hard2.txt", "real2.txt"}},
  {"link to one of two hard links",
                          {{Entry::File, "real2.txt"}, {Entry::Hardlink, "hard2.txt", "real2.txt"},
                           {Entry::Symlink, "link.txt", "hard2.txt"}},                                           "link.txt",      {"link.txt", "hard2.txt", "real2.txt"}},
};
// clang-format on

// "@" starts a link written as an absolute path into the case's folder.
std::vector<Entry> rooted(const fs::path& root, std::vector<Entry> layout, std::vector<std::string>& keep) {
  keep.reserve(layout.size());
  for (Entry& entry : layout) {
    if (entry.kind != Entry::Symlink || entry.to[0] != '@') continue;
    keep.push_back((root / (entry.to + 1)).string());
    entry.to = keep.back().c_str();
  }
  return layout;
}

TEST(FileReplacementThroughLinks, EveryNameSeesTheNewContentsAndLinksStayLinks) {
  int n = 0;
  for (const Case& c : kCases) {
    for (const Writer& writer : kWriters) {
      SCOPED_TRACE(std::string(c.label) + ", written from " + writer.label);
      const fs::path root = testmain::scratch("ok" + std::to_string(n++));
      std::vector<std::string> keep;
      const std::vector<Entry> layout = rooted(root, c.layout, keep);
      for (const Entry& entry : layout) make(root, entry);
      const bool existed = fs::exists(root / c.written);
      if (existed) ::chmod((root / c.written).c_str(), 0604);
      prepare(writer, root);
      auto expected = seen(root);

      int error = -1;
      ASSERT_TRUE(writer.write(root, root / c.written, &error));
      EXPECT_EQ(error, -1) << "no error is told on success";
      for (const char* name : c.targets) expected[name] = kNew;
      EXPECT_EQ(seen(root), expected) << "every name sees the new contents, and nothing else is left";
      for (const Entry& entry : layout) {
        if (entry.kind == Entry::Symlink) {
          EXPECT_TRUE(fs::is_symlink(root / entry.name)) << entry.name;
        }
      }
      struct stat info {};
      ASSERT_EQ(::stat((root / c.written).c_str(), &info), 0);
      if (existed) {
        EXPECT_EQ(info.st_mode & 0777, 0604u) << "the file keeps its permissions";
      }
    }
  }
}

TEST(FileReplacementThroughLinks, AFullDiskLeavesEveryNameAsItWasAndNoFileBehind) {
  int n = 0;
  for (const Case& c : kCases) {
    for (const Writer& writer : kWriters) {
      if (writer.copiesOnlyIntoSeveralNames && !c.severalNames()) continue;
      SCOPED_TRACE(std::string(c.label) + ", written from " + writer.label);
      const fs::path root = testmain::scratch("full" + std::to_string(n++));
      std::vector<std::string> keep;
      for (const Entry& entry : rooted(root, c.layout, keep)) make(root, entry);
      prepare(writer, root);
      const auto before = seen(root);

      int error = 0;
      {
        FileSizeLimit limit;
        limit.set(kNew.size() / 2);
        EXPECT_FALSE(writer.write(root, root / c.written, &error));
      }
      EXPECT_EQ(error, EFBIG);
      EXPECT_EQ(seen(root), before);
    }
  }
}

// The disk fills while the new contents are being written into a file of several names: the old
// contents, kept aside, are written back, and go once they are.
TEST(FileReplacementThroughLinks, AFileOfSeveralNamesFilledUpMidwayGetsItsOldContentsBack) {
  const fs::path root = testmain::scratch("midway");
  make(root, {Entry::File, "real2.txt"});
  make(root, {Entry::Hardlink, "hard2.txt", "real2.txt"});
  const auto before = seen(root);
  FileSizeLimit limit;
  setAtomicWriteInterruptForTests([&limit](const fs::path&) { limit.set(kNew.size() / 2); });
  int error = 0;
  EXPECT_FALSE(writeFileAtomically(root / "hard2.txt", kNew, &error));
  setAtomicWriteInterruptForTests({});
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(seen(root), before);
}

// The names in `folder` that start with `prefix`.
std::vector<std::string> namesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().rfind(prefix, 0) == 0)
      names.push_back(entry.path().filename().string());
  return names;
}

// A kill while a file of several names is being saved. Before its copy aside takes its ".old." name,
// the file is whole under every name and no ".old." file is there (what is left is a temporary file,
// which a later write removes once stale). Once the file is being changed, the ".old." copy beside it
// is whole, and every later write of the file says on stderr that it is there.
TEST(FileReplacementThroughLinks, AKillWhileAFileOfSeveralNamesIsSavedLeavesNoPartialCopyAside) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.label);
    const fs::path root = testmain::scratch(std::string("killed ") + writer.label);
    make(root, {Entry::File, "real2.txt"});
    make(root, {Entry::Hardlink, "hard2.txt", "real2.txt"});
    prepare(writer, root);
    EXPECT_EXIT(
        {
          setCopyAsideInterruptForTests([](const fs::path&) { _exit(9); });
          writer.write(root, root / "hard2.txt", nullptr);
        },
        ::testing::ExitedWithCode(9), "");
    EXPECT_EQ(readWholeFile(root / "real2.txt"), kOld);
    EXPECT_EQ(readWholeFile(root / "hard2.txt"), kOld);
    EXPECT_EQ(namesStartingWith(root, "hard2.txt.old.").size(), 0u);
    EXPECT_EQ(namesStartingWith(root, "hard2.txt.tmp.").size(), writer.copiesOnlyIntoSeveralNames ? 1u : 2u)
        << "the unfinished copy and (from bytes) the new contents are temporary files";

    prepare(writer, root);
    EXPECT_EXIT(
        {
          setAtomicWriteInterruptForTests([](const fs::path&) { _exit(9); });
          writer.write(root, root / "hard2.txt", nullptr);
        },
        ::testing::ExitedWithCode(9), "");
    const std::vector<std::string> copies = namesStartingWith(root, "hard2.txt.old.");
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(readWholeFile(root / copies[0]), kOld);

    prepare(writer, root);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(writer.write(root, root / "hard2.txt", nullptr));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find(copies[0]), std::string::npos) << said;
    EXPECT_EQ(readWholeFile(root / "real2.txt"), kNew);
  }
}

// A render's file finished on another file system takes no rename: its bytes are copied into place
// through the link, and it goes.
TEST(FileReplacementThroughLinks, AFileFinishedOnAnotherFileSystemIsCopiedIntoPlace) {
  const fs::path root = testmain::scratch("other disk");
  make(root, {Entry::File, "store/real.wav"});
  make(root, {Entry::Symlink, "home/link.wav", "../store/real.wav"});
  std::string name = "/dev/shm/rendered.XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) GTEST_SKIP() << "no second file system at /dev/shm";
  ::close(fd);
  struct stat there {
  }, here{};
  ::stat(name.c_str(), &there);
  ::stat(root.c_str(), &here);
  if (there.st_dev == here.st_dev) {
    ::unlink(name.c_str());
    GTEST_SKIP() << "/dev/shm is on the scratch folder's file system";
  }
  ASSERT_TRUE(writeFileAtomically(name, kNew));
  int error = 0;
  EXPECT_TRUE(replaceFileWith(name, root / "home/link.wav", &error)) << error;
  EXPECT_EQ(readWholeFile(root / "store/real.wav"), kNew);
  EXPECT_TRUE(fs::is_symlink(root / "home/link.wav"));
  EXPECT_FALSE(fs::exists(name)) << "the finished file goes once copied";
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "store"), fs::directory_iterator()), 1)
      << "no temporary file is left beside the target";
}

// A link that leads into a missing folder, or round in a circle, fails with the reason and
// changes nothing.
TEST(FileReplacementThroughLinks, ALinkThatLeadsNowhereFailsWithItsReason) {
  const fs::path root = testmain::scratch("nowhere");
  // clang-format off
  const struct { std::vector<Entry> layout; int error; } cases[] = {
    {{{Entry::Symlink, "link.txt", "missing/real.txt"}},                                       ENOENT},
    {{{Entry::Symlink, "link.txt", "file/real.txt"}, {Entry::File, "file"}},                   ENOTDIR},
    {{{Entry::Symlink, "link.txt", "other.txt"}, {Entry::Symlink, "other.txt", "link.txt"}},  ELOOP},
  };
  // clang-format on
  int n = 0;
  for (const auto& c : cases) {
    const fs::path folder = root / std::to_string(n++);
    for (const Entry& entry : c.layout) make(folder, entry);
    const auto before = seen(folder);
    for (const Writer& writer : kWriters) {
      SCOPED_TRACE(std::string(c.layout.front().to) + ", written from " + writer.label);
      prepare(writer, folder);
      int error = 0;
      EXPECT_FALSE(writer.write(folder, folder / "link.txt", &error));
      EXPECT_EQ(error, c.error);
      EXPECT_EQ(seen(folder), before);
    }
  }
}

// A link in a sticky folder that everyone may write (as /tmp) is followed only when it belongs to
// the user or to the folder's owner: another user's link planted there, leading to the user's own
// file, is refused with EACCES and nothing changes.
TEST(FileReplacementThroughLinks, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a link to another user";
  constexpr uid_t kNobody = 65534;
  // clang-format off
  const struct { const char* label; mode_t folderMode; uid_t folderOwner, linkOwner; bool followed; } cases[] = {
    {"another user's link in a shared folder",         01777, 0,       kNobody, false},
    {"the user's own link there",                       01777, 0,       0,       true},
    {"a link of the folder's owner",                    01777, kNobody, kNobody, true},
    {"another user's link, folder not sticky",          00777, 0,       kNobody, true},
    {"another user's link, folder writable by its group", 01775, 0,     kNobody, true},
  };
  // clang-format on
  int n = 0;
  for (const auto& c : cases) {
    for (const Writer& writer : kWriters) {
      SCOPED_TRACE(std::string(c.label) + ", written from " + writer.label);
      const fs::path root = testmain::scratch("shared" + std::to_string(n++));
      make(root, {Entry::File, "home/real.txt"});
      make(root, {Entry::Symlink, "shared/x.txt", "../home/real.txt"});
      ASSERT_EQ(::chmod((root / "shared").c_str(), c.folderMode), 0);
      ASSERT_EQ(::chown((root / "shared").c_str(), c.folderOwner, 0), 0);
      ASSERT_EQ(::lchown((root / "shared/x.txt").c_str(), c.linkOwner, 0), 0);
      if (writer.copiesOnlyIntoSeveralNames) {
        ASSERT_TRUE(writeFileAtomically(completeFileOf(root), kNew));
      }
      const auto before = seen(root);
      int error = 0;
      EXPECT_EQ(writer.write(root, root / "shared/x.txt", &error), c.followed);
      if (c.followed) {
        EXPECT_EQ(readWholeFile(root / "home/real.txt"), kNew);
        EXPECT_TRUE(fs::is_symlink(root / "shared/x.txt"));
      } else {
        EXPECT_EQ(error, EACCES);
        EXPECT_EQ(seen(root), before);
      }
    }
  }
}

// Where the user may (here, as the superuser), the replaced file keeps its owner and group.
TEST(FileReplacementThroughLinks, TheFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the superuser may give a file to another user";
  const fs::path root = testmain::scratch("owner");
  make(root, {Entry::File, "real.txt"});
  make(root, {Entry::Symlink, "link.txt", "real.txt"});
  ASSERT_EQ(::chown((root / "real.txt").c_str(), 4321, 4322), 0);
  ASSERT_TRUE(writeFileAtomically(root / "link.txt", kNew));
  struct stat info {};
  ASSERT_EQ(::stat((root / "real.txt").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 4322u);
}

}  // namespace
}  // namespace core

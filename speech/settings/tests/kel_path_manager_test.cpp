/*
 * Tests KelPathManager's string handling of paths and command lines, plus a few file-system checks
 * in a scratch folder. Each test gets a new KelPathManager from the fixture. The table-driven
 * cases pin the results for trailing slashes, dotted folders, hidden files, blanks, quotes and
 * embedded NULs.
 */
#include "settings/kel_path_manager.h"

#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QDir>
#include <QFile>
#include <cstdlib>

namespace {

class KelPathManagerTest : public ::testing::Test {
 protected:
  KelPathManager pm;
};

TEST_F(KelPathManagerTest, EmptyPathGivesEmptyResults) {
  EXPECT_EQ(pm.GetExtension(""), "");
  EXPECT_EQ(pm.RemoveExtension(""), "");
  EXPECT_EQ(pm.GetFileName(""), "");
  EXPECT_EQ(pm.GetRoot(""), "");
  EXPECT_EQ(pm.GetPath(""), "");
  EXPECT_EQ(pm.GetUpperPath(""), "");
  EXPECT_EQ(pm.BuildPathAndArguments("", ""), "");
  // Each out-parameter starts as "x" so the test can show that an empty input overwrites it with
  // "".
  QString root = "x", medium = "x", name = "x", path = "x", args = "x";
  pm.PathSplit("", root, medium, name);
  EXPECT_EQ(root + medium + name, "");
  pm.GetPathAndArguments("", path, args);
  EXPECT_EQ(path + args, "");
  EXPECT_FALSE(pm.ExistPath(""));
  EXPECT_FALSE(pm.ExistFile(""));
  QStringList list{"kept"};
  // Unlike the other outs, the list is left as it was when nothing is found.
  EXPECT_EQ(pm.SplitPathArguments("", list), 0);
  EXPECT_EQ(list, QStringList{"kept"});
}

TEST_F(KelPathManagerTest, PathsTakenApart) {
  struct Case {
    QString path;
    QString extension, withoutExtension, fileName, folder, root, upper;
  } cases[] = {
      {"/docs/letter.TXT", ".TXT", "/docs/letter", "letter.TXT", "/docs/", "/", "/docs"},
      {"/docs.old/letter", "", "/docs.old/letter", "letter", "/docs.old/", "/", "/docs.old"},
      {"archive.tar.gz", ".gz", "archive.tar", "archive.tar.gz", "", "", "archive.tar.gz"},
      {"letter.txt", ".txt", "letter", "letter.txt", "", "", "letter.txt"},
      {"/docs/sub/", "", "/docs/sub/", "sub/", "/docs/", "/", "/docs"},
      {"/docs/sub", "", "/docs/sub", "sub", "/docs/", "/", "/docs"},
      {"/docs", "", "/docs", "docs", "/", "/", ""},
      {"/", "", "/", "/", "", "/", "/"},
      {"/my docs/a file.txt", ".txt", "/my docs/a file", "a file.txt", "/my docs/", "/", "/my docs"},
      {"/docs/name.with blank", "", "/docs/name.with blank", "name.with blank", "/docs/", "/", "/docs"},
      {"/home/ann/.profile", ".profile", "/home/ann/", ".profile", "/home/ann/", "/", "/home/ann"},
      {QString::fromLatin1("/docs/a.txt\0.wav", 16), ".txt", "/docs/a", "a.txt", "/docs/", "/", "/docs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // The extension is the text from the last dot after the last slash: "/docs.old/letter" has
    // none, "archive.tar.gz" gives ".gz", ".profile" counts whole as the extension, and "name.with
    // blank" has none because of the blank.
    EXPECT_EQ(pm.GetExtension(c.path), c.extension);
    EXPECT_EQ(pm.RemoveExtension(c.path), c.withoutExtension);
    // A trailing slash stays with the name ("sub/"), and "/" gives "/".
    EXPECT_EQ(pm.GetFileName(c.path), c.fileName);
    // In the NUL case, GetExtension, RemoveExtension, GetFileName and GetRoot stop at the embedded
    // NUL and read "/docs/a.txt"; GetPath and GetUpperPath are not checked for it.
    if (!c.path.contains(QChar(0))) {
      EXPECT_EQ(pm.GetPath(c.path), c.folder);
      // GetUpperPath drops the last component and ignores a trailing slash: "/docs/sub/" and
      // "/docs/sub" both give "/docs", "/docs" gives "", "/" stays "/", and a name without a slash
      // comes back whole.
      EXPECT_EQ(pm.GetUpperPath(c.path), c.upper);
    }
    // The root is "/" for an absolute path and "" for a relative one.
    EXPECT_EQ(pm.GetRoot(c.path), c.root);
  }
}

TEST_F(KelPathManagerTest, PathSplitJoinsBackToThePath) {
  struct Case {
    QString path, root, medium, name;
  } cases[] = {
      {"/music/old/song.mp3", "/", "music/old/", "song.mp3"},
      {"song.mp3", "", "", "song.mp3"},
      {"music/song.mp3", "", "music/", "song.mp3"},
      {"/song.mp3", "/", "", "song.mp3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    QString root, medium, name;
    pm.PathSplit(c.path, root, medium, name);
    EXPECT_EQ(root, c.root);
    EXPECT_EQ(medium, c.medium);
    EXPECT_EQ(name, c.name);
    // Root, the folders between (each with its slash) and the name rebuild the path exactly.
    EXPECT_EQ(root + medium + name, c.path);
  }
}

TEST_F(KelPathManagerTest, CommandLinesBuiltAndSplit) {
  // A path containing a blank is quoted only when there are no arguments; with arguments it is
  // joined to them by one space, unquoted.
  EXPECT_EQ(pm.BuildPathAndArguments("/my records/take1.wav", ""), "\"/my records/take1.wav\"");
  EXPECT_EQ(pm.BuildPathAndArguments("/records/take1.wav", "-x"), "/records/take1.wav -x");
  // The built line is cut to kMaxPath characters.
  EXPECT_EQ(pm.BuildPathAndArguments(QString(5000, 'a'), "").size(), KelPathManager::kMaxPath);

  struct Case {
    QString line, path, arguments;
  } cases[] = {
      {"notepad", "notepad", ""},
      {"\"/my files/prog\" -a  \"b c\"", "/my files/prog", "-a  \"b c\""},
      {"/my files/prog -a", "/my", "files/prog -a"},
      {"prog ", "prog", ""},
      {"\"/a b/c.wav\"", "/a b/c.wav", ""},
      {"\"", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    QString path = "old", arguments = "old";
    // A quoted first word gives the path without quotes and keeps the rest as written, inner
    // quotes and double blanks included. An unquoted path ends at the first blank, so "/my
    // files/prog -a" gives "/my". A trailing blank is dropped, and a lone quote gives two empty
    // strings.
    pm.GetPathAndArguments(c.line, path, arguments);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(arguments, c.arguments);
  }
}

TEST_F(KelPathManagerTest, SplitPathArguments) {
  struct Case {
    QString line;
    QStringList arguments;
  } cases[] = {
      {"  one  two   three  ", {"one", "two", "three"}},
      {"/play \"/my music/take 1.wav\"", {"/play", "/my music/take 1.wav"}},
      {"a\"b c\"d", {"ab cd"}},
      {"a \"\" b", {"a", "b"}},
      {"a \"\"", {"a", ""}},
      {"a \"b  c", {"a", "b  c"}},
      {"a\tb", {"a\tb"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    QStringList arguments{"old", "old"};
    // The answer is the argument count, and the old list is replaced. Blanks separate only outside
    // quotes, quotes join the text around them ("a\"b c\"d" gives "ab cd"), an unclosed quote runs
    // to the end, and a tab does not separate. An empty "" pair is dropped in the middle but kept
    // as "" at the end.
    EXPECT_EQ(pm.SplitPathArguments(c.line, arguments), c.arguments.size());
    EXPECT_EQ(arguments, c.arguments);
  }
  QStringList untouched{"old"};
  // A line of blanks answers 0 and, unlike the cases above, leaves the list as it was.
  EXPECT_EQ(pm.SplitPathArguments("    ", untouched), 0);
  EXPECT_EQ(untouched, QStringList{"old"});
}

TEST_F(KelPathManagerTest, FilesAndFolders) {
  const QString folder = testmain::scratchPath("a folder");
  const QString file = folder + "/take.wav";
  QDir().mkpath(folder);
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();

  EXPECT_TRUE(pm.ExistPath(folder));
  EXPECT_TRUE(pm.ExistDirectory(folder));
  // ExistPath is true for both the folder and the file; ExistFile and ExistDirectory tell them
  // apart.
  EXPECT_FALSE(pm.ExistFile(folder));
  EXPECT_TRUE(pm.ExistPath(file));
  EXPECT_TRUE(pm.ExistFile(file));
  EXPECT_FALSE(pm.ExistDirectory(file));
  EXPECT_FALSE(pm.ExistPath(folder + "/missing.wav"));

  // KillFile refuses a folder, removes a file once, and answers false when the file is already
  // gone.
  EXPECT_FALSE(pm.KillFile(folder));
  EXPECT_TRUE(pm.KillFile(file));
  EXPECT_FALSE(pm.KillFile(file));
  EXPECT_FALSE(pm.ExistPath(file));
}

TEST_F(KelPathManagerTest, TrailingSlashes) {
  // clang-format off
  struct Case {
    QString path, added, removed;
  } cases[] = {
      {"",       "",       ""},
      {"/docs",  "/docs/", "/docs"},
      {"/docs/", "/docs/", "/docs"},
      {"/",      "/",      "/"},
      {"a",      "a/",     "a"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    QString added = c.path, removed = c.path;
    // AddBackSlash adds a slash only when one is missing and leaves "" empty; RemoveBackSlash
    // drops one trailing slash but keeps a lone "/".
    pm.AddBackSlash(added);
    pm.RemoveBackSlash(removed);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(removed, c.removed);
  }
}

TEST_F(KelPathManagerTest, EnvironmentAndMasks) {
  setenv("ORABEL_FOLDER", "/srv/sounds", 1);
  // "%NAME%" is replaced by the variable's value; unknown names and a lone '%' stay as written.
  EXPECT_EQ(pm.GetPathFromPathWithEnvironment("%ORABEL_FOLDER%/a.wav"), "/srv/sounds/a.wav");
  EXPECT_EQ(pm.GetPathFromPathWithEnvironment("%NO_SUCH_ORABEL_VAR%/a"), "%NO_SUCH_ORABEL_VAR%/a");
  EXPECT_EQ(pm.GetPathFromPathWithEnvironment("100%"), "100%");
  setenv("ORABEL_LONG", std::string(KelPathManager::kMaxPath - 2, 'x').c_str(), 1);
  // "/" plus a value of kMaxPath-2 characters gives kMaxPath-1 characters and is still returned;
  // one more "/" reaches kMaxPath and gives "".
  EXPECT_EQ(pm.GetPathFromPathWithEnvironment("/%ORABEL_LONG%").size(), KelPathManager::kMaxPath - 1);
  EXPECT_EQ(pm.GetPathFromPathWithEnvironment("//%ORABEL_LONG%"), "");

  // Masks are matched against the file name without case; ';' separates masks, with blanks allowed
  // after it; '?' stands for exactly one character; "*.*" also matches a name without a dot.
  EXPECT_TRUE(pm.ValidatePathMask("/docs/a.TXT", "*.txt"));
  EXPECT_TRUE(pm.ValidatePathMask("take.wav", "*.mp3; *.wav"));
  EXPECT_FALSE(pm.ValidatePathMask("take.wav", "*.mp3"));
  EXPECT_TRUE(pm.ValidatePathMask("a.wav", "?.wav"));
  EXPECT_FALSE(pm.ValidatePathMask("ab.wav", "?.wav"));
  EXPECT_TRUE(pm.ValidatePathMask("anything", "*.*"));
}

}  // namespace

#include "core/process.h"

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace core {
namespace {

using namespace std::chrono_literals;

TEST(Process, RunsFromAnArgumentVectorAndReportsTheExitCode) {
  // Arguments reach the program as written: no shell splits or expands them.
  const std::string out = testmain::scratch("args.txt").string();
  auto child = ChildProcess::start(
      {"sh", "-c", "printf '%s|' \"$@\" > \"$0\"; exit 3", out, "a b", "$HOME", "*", "'q'"});
  ASSERT_TRUE(child);
  EXPECT_GT(child->pid(), 0);
  EXPECT_EQ(child->wait(), 3);
  std::ifstream in(out);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "a b|$HOME|*|'q'|");
  EXPECT_FALSE(child->running());
}

TEST(Process, StandardOutputGoesToTheNamedFile) {
  StartOptions options;
  options.standardOutputFile = testmain::scratch("out.txt").string();
  {
    std::ofstream old(options.standardOutputFile);
    old << "an older and longer content";
  }
  auto child = ChildProcess::start({"printf", "%s", "only this"}, options);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->wait(), 0);
  std::ifstream in(options.standardOutputFile);
  std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, "only this");

  options.standardOutputFile = testmain::scratch("no/such/folder/out.txt").string();
  EXPECT_FALSE(ChildProcess::start({"printf", "x"}, options));
}

TEST(Process, StandardErrorGoesToItsOwnFileBesideTheOutput) {
  StartOptions options;
  options.standardOutputFile = testmain::scratch("both-out.txt").string();
  options.standardErrorFile = testmain::scratch("both-err.txt").string();
  auto child = ChildProcess::start({"/bin/sh", "-c", "printf said; printf 'went wrong' >&2"}, options);
  ASSERT_TRUE(child);
  EXPECT_EQ(child->wait(), 0);
  auto contents = [](const std::string& path) {
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  };
  EXPECT_EQ(contents(options.standardOutputFile), "said");
  EXPECT_EQ(contents(options.standardErrorFile), "went wrong");

  options.standardErrorFile = testmain::scratch("no/such/folder/err.txt").string();
  EXPECT_FALSE(ChildProcess::start({"printf", "x"}, options));
}

TEST(Process, MissingProgramStartsNothing) {
  EXPECT_FALSE(ChildProcess::start({"/nonexistent/program"}));
  EXPECT_FALSE(ChildProcess::start({"no-such-program-anywhere"}));
  EXPECT_FALSE(ChildProcess::start({}));
}

TEST(Process, WaitKeepsTheEventLoopRunningAndKillEndsIt) {
  int argc = 1;
  char name[] = "test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);

  auto child = ChildProcess::start({"sleep", "30"});
  ASSERT_TRUE(child);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (++ticks == 3) child->kill();  // as an Abort button would, from inside the wait
  });
  timer.start(20);
  EXPECT_EQ(child->wait(), 128 + 9);  // killed, not ended by itself
  EXPECT_GE(ticks, 3);                // a loaded machine may fire once more before the wait sees the exit
}

TEST(Process, WaitWithoutEventLoopCallsThePump) {
  // The child ends only once the pump has run twice (or after a minute, a fault's limit).
  const std::string gate = testmain::scratch("pumped").string();
  std::filesystem::remove(gate);
  auto child = ChildProcess::start(
      {"sh", "-c",
       "i=0; while [ ! -e \"$0\" ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; [ -e \"$0\" ]",
       gate});
  ASSERT_TRUE(child);
  int pumps = 0;
  EXPECT_EQ(child->wait([&] {
    if (++pumps == 2) std::ofstream{gate};
  }),
            0);
  EXPECT_GE(pumps, 2);
}

// A parent started with standard streams closed holds its own descriptors on 0-2: the child still
// reads its input, writes its output where asked, and inherits nothing else of the parent's.
TEST(Process, TheChildGetsItsStreamsWhateverDescriptorsTheParentHolds) {
  struct Case {
    const char* name;
    std::vector<int> closed;  // in the parent, before anything is opened
  };
  const Case cases[] = {
      {"0-2 closed", {0, 1, 2}}, {"1-2 closed", {1, 2}}, {"2 closed", {2}}, {"none closed", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string output = testmain::scratch("streams.txt").string();
    const std::string inherited = testmain::scratch("inherited.txt").string();
    EXPECT_EXIT(
        {
          for (int fd : c.closed) ::close(fd);
          int ends[2];
          if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) _exit(3);
          std::FILE* kept = std::fopen(inherited.c_str(), "w");  // not close-on-exec
          StartOptions options;
          options.standardInput = ends[0];
          options.standardOutputFile = output;
          // The child writes its input to its output, and its open descriptors beside it.
          auto child = ChildProcess::start(
              {"sh", "-c", "cat; echo; ls /proc/self/fd | sort -n | tr '\\n' ' '; echo error >&2"}, options);
          if (!child) _exit(3);
          const char sample[] = "sample bytes";
          if (::write(ends[1], sample, sizeof sample - 1) != sizeof sample - 1) _exit(3);
          ::close(ends[1]);
          if (child->wait() != 0) _exit(5);
          std::fclose(kept);
          std::ifstream in(output);
          std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          // ls's own descriptor for the folder it lists is the 3.
          _exit(written == "sample bytes\n0 1 2 3 " ? 4 : 6);
        },
        ::testing::ExitedWithCode(4), "");
  }
}

TEST(Process, FindsProgramsInTheFolderFirstThenOnPath) {
  namespace fs = std::filesystem;
  const fs::path folder = testmain::scratch("bin");
  fs::create_directories(folder);
  const fs::path local = folder / "sh";
  std::ofstream(local) << "#!/bin/sh\n";
  fs::permissions(local, fs::perms::owner_all);
  std::ofstream(folder / "notexec") << "x";

  EXPECT_EQ(findProgram("sh", folder), local.string());
  EXPECT_EQ(findProgram("sleep", folder), findProgram("sleep", ""));
  EXPECT_NE(findProgram("sleep", ""), "");
  EXPECT_EQ(findProgram("notexec", folder), "");
  EXPECT_EQ(findProgram("no-such-program-anywhere", folder), "");
  EXPECT_EQ(findProgram(local.string(), ""), local.string());
}

}  // namespace
}  // namespace core

// The plug-in in a host started as cron jobs and daemons start programs: standard streams closed,
// the host logging to them and starting programs of its own while a message goes out.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <scratch_files.h>

#include <core/atomic_file.h>

#include "closed_streams_run.h"
#include "loopback_peer.h"
#include "mail_test_support.h"

namespace smtp {
namespace {

using testing::ClosedStreamsRun;
using testing::LoopbackPeer;
using namespace std::chrono_literals;

constexpr const char* kBody = "Hello,\r\n.\r\n.leading dot\r\nBye";

std::vector<std::string> sendArgs(const LoopbackPeer& peer, std::vector<std::string> options) {
  std::vector<std::string> argv = {"./pfl_host"};
  argv.insert(argv.end(), options.begin(), options.end());
  for (const char* a : {"libsmtp.so", "qlSend"}) argv.push_back(a);
  argv.push_back(peer.server());
  for (const char* a : {"me@example.org", "you@example.net", "Greetings", kBody, "Status"}) argv.push_back(a);
  return argv;
}

// A host that logs on every pass of its event loop, with its streams closed: its lines go nowhere,
// the server gets exactly the commands and the message, and the host learns the truth.
TEST(ClosedStreamsHost, LogLinesOfTheHostNeverReachTheServer) {
  struct Case {
    const char* name;
    std::vector<int> closed;
  };
  // clang-format off
  const Case cases[] = {
    {"stdin, stdout and stderr closed", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}},
    {"stdout and stderr closed",        {STDOUT_FILENO, STDERR_FILENO}},
    {"stdin closed",                    {STDIN_FILENO}},
  };
  // clang-format on
  // The text as encoded, with the empty line the plug-in sends after it.
  const std::string expected =
      testing::sentText("me@example.org", "you@example.net", "Greetings", kBody) + "\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "250 queued", "221 bye"});
    const std::filesystem::path transcript = testmain::scratch("transcript.txt");
    std::filesystem::remove(transcript);
    ClosedStreamsRun host(sendArgs(peer, {"--transcript", transcript.string(), "--chatter", "0"}), c.closed);
    ASSERT_GT(host.pid(), 0);
    EXPECT_EQ(host.wait(60s), 0);
    EXPECT_EQ(core::readWholeFile(transcript),
              "variable Status = \"\"\nvariable Status = \"Message sent\"\nresult 1\n");
    const std::vector<std::string> commands = peer.transcript();
    ASSERT_FALSE(commands.empty());
    EXPECT_TRUE(commands[0].starts_with("HELO ")) << commands[0];
    EXPECT_EQ(std::vector<std::string>(commands.begin() + 1, commands.end()),
              (std::vector<std::string>{"MAIL FROM:<me@example.org>", "RCPT TO:<you@example.net>", "DATA",
                                        ".", "QUIT"}));
    EXPECT_EQ(testing::withoutStampLines(peer.data()), expected);
  }
}

// Everything a program of the host's gets through its fifo: what it writes until it ends.
std::string readUntilEnd(int fifo, std::chrono::milliseconds limit) {
  std::string text;
  const auto until = std::chrono::steady_clock::now() + limit;
  pollfd readable{fifo, POLLIN, 0};
  while (std::chrono::steady_clock::now() < until) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (::poll(&readable, 1, int(left.count()) + 1) <= 0) continue;
    char block[4096];
    const ssize_t n = ::read(fifo, block, sizeof block);
    if (n > 0) text.append(block, std::size_t(n));
    if (n == 0) break;
  }
  return text;
}

// A program the host starts in the middle of a send sees nothing of the message: the spooled
// text is not among the descriptors it inherits, whether the host's standard streams are open
// (the spool then lies above them) or closed (it must still be closed on exec when moved).
TEST(ClosedStreamsHost, AProgramStartedDuringASendDoesNotInheritTheMessage) {
  const std::filesystem::path temporary = testmain::scratch("spool"), runtime = testmain::scratch("runtime"),
                              fifo = testmain::scratch("descriptors"), program = testmain::scratch("list.sh");
  for (const auto& folder : {temporary, runtime}) std::filesystem::create_directories(folder);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::ofstream(program) << "#!/bin/sh\nexec ls -l /proc/self/fd/ >'" << fifo.string() << "'\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  for (const std::vector<int>& closed : {std::vector<int>{}, {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}}) {
    SCOPED_TRACE(closed.empty() ? "standard streams open" : "standard streams closed");
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    LoopbackPeer peer({"220 hi", "250 ok", "250 ok", "250 ok", "354 go", "<stall>"});
    ClosedStreamsRun host(sendArgs(peer, {"--on-usr1", program.string()}), closed,
                          {{"TMPDIR", temporary.string()}, {"XDG_RUNTIME_DIR", runtime.string()}});
    ASSERT_GT(host.pid(), 0);
    ASSERT_TRUE(peer.waitForStall(60s));
    ASSERT_EQ(::kill(host.pid(), SIGUSR1), 0);
    const std::string descriptors = readUntilEnd(reader, 60s);
    ::close(reader);
    ASSERT_NE(descriptors.find(" 1 -> " + fifo.string()), std::string::npos) << descriptors;
    EXPECT_EQ(descriptors.find(temporary.string()), std::string::npos) << descriptors;
  }
}

}  // namespace
}  // namespace smtp

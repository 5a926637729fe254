// The blocks under the transport: the line stream, the temporary file stream, the time counter,
// the Winsock binding and the string table.
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include <file_size_limit.h>
#include <gtest/gtest.h>
#include <scratch_files.h>
#include <QtGlobal>

#include <msgwin/msgwin.h>

#include "ky_exceptions.h"
#include "ky_winsock.h"
#include "line_stream.h"
#include "string_table.h"
#include "temp_file_stream.h"
#include "time_counter.h"

namespace smtp {
namespace {

std::vector<std::string> allLines(const std::string& text, std::uint16_t blockSize = 16384) {
  TLineStream stream;
  stream.setBlockSize(blockSize);
  stream << text;
  stream.Reset();
  std::vector<std::string> lines;
  std::string line;
  for (int guard = 0; guard < 1000; ++guard) {
    stream.ReadLine(line);
    if (line == TLineStream::kEndMarker) break;
    lines.push_back(line);
  }
  EXPECT_TRUE(stream.EndOfInput());
  return lines;
}

TEST(LineStream, HandsOutLinesThenTheEndMarker) {
  struct {
    std::string text;
    std::uint16_t block;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb", 16384, {"a", "b"}},
      {"", 16384, {}},
      {"one\rtwo\nthree\r\n\r\nfive\r\n", 16384, {"one", "two", "three", "", "five"}},
      // Blocks cut inside a line: the partial line is read again with the next block.
      {"alpha\r\nbeta\r\ngamma\r\ndelta", 8, {"alpha", "beta", "gamma", "delta"}},
      // A line longer than a block is handed out whole, not lost.
      {"short\nthis line is longer than the block\nend\n",
       8,
       {"short", "this line is longer than the block", "end"}},
  };
  for (auto& c : cases) EXPECT_EQ(allLines(c.text, c.block), c.lines) << c.text;
}

TEST(LineStream, ResetStartsOver) {
  TLineStream stream;
  stream << "x\r\ny\r\n";
  stream.Reset();
  std::string line;
  stream.ReadLine(line);
  stream.ReadLine(line);
  stream.Reset();
  stream.ReadLine(line);
  EXPECT_EQ(line, "x");
  EXPECT_FALSE(stream.EndOfInput());
}

// The spooled message has no name in the temporary folder at any time, so a killed process leaves
// nothing of it behind.
TEST(TempFileStream, HoldsWhatIsWrittenWithoutANameInTheTemporaryFolder) {
  const std::filesystem::path folder = testmain::scratch("spool");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const bool wasSet = qEnvironmentVariableIsSet("TMPDIR");
  const QByteArray previous = qgetenv("TMPDIR");
  qputenv("TMPDIR", QByteArray::fromStdString(folder.string()));
  {
    TTempFileStream stream;
    stream << "hello";
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    stream.seekg(0);
    std::string word;
    stream >> word;
    EXPECT_EQ(word, "hello");
  }
  if (wasSet) {
    qputenv("TMPDIR", previous);
  } else {
    qunsetenv("TMPDIR");
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// The spool knows when the file did not take the whole message, and then hands none of it back.
TEST(TempFileStream, AWriteTheFileRefusesFailsTheWholeSpool) {
  // clang-format off
  struct { rlim_t limit; std::size_t written; bool whole; } cases[] = {
      {4096,  3000,  true},
      {2048,  3000,  false},  // refused in the last flush only
      {20000, 30000, false},  // refused while writing
      {0,     1,     false},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.written) + " bytes under a limit of " + std::to_string(c.limit));
    const std::string text(c.written, 'a');
    TTempFileStream stream;
    {
      testmain::FileSizeLimit limit(c.limit);
      stream.write(text.data(), std::streamsize(text.size()));
      if (c.whole) {
        EXPECT_NO_THROW(stream.Complete());
      } else {
        EXPECT_THROW(stream.Complete(), ESpoolError);
      }
    }
    stream.clear();
    stream.seekg(0);
    const std::string back{std::istreambuf_iterator<char>(stream), {}};
    EXPECT_EQ(back, c.whole ? text : "");
  }
}

// Reading and writing share one position, as in any file stream.
TEST(TempFileStream, AWriteAfterAReadGoesWhereTheReadEnded) {
  TTempFileStream stream;
  stream << "hello world";
  stream.seekg(0);
  char first[5];
  stream.read(first, 5);
  stream << "XY";
  stream.seekg(0);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), "helloXYorld");
  EXPECT_NO_THROW(stream.CheckFile());
}

TEST(TimeCounter, ExpiresAfterTimeOutTicksAndStaysExpired) {
  TTimeCounter counter;
  counter.setTickInterval(5);
  counter.TimeOut = 3;
  counter.Start();
  int ticksSeen = 0;
  while (!counter.Expired && ticksSeen < 200) {
    msgwin::waitMessage(20);
    ++ticksSeen;
  }
  EXPECT_TRUE(counter.Expired);
  EXPECT_EQ(counter.remaining(), 0);
  counter.Stop();
  msgwin::waitMessage(20);
  EXPECT_TRUE(counter.Expired);
  EXPECT_FALSE(counter.active());
}

TEST(Winsock, AvailableLeavesTheBindingAsItFoundIt) {
  TkyWinsock binding;
  EXPECT_TRUE(binding.Available());
  EXPECT_FALSE(binding.IsLoaded());
  binding.Load();
  EXPECT_TRUE(binding.Available());
  EXPECT_TRUE(binding.IsLoaded());
  EXPECT_EQ(binding.htons(0x0102), 0x0201);

  TkyWinsock missing;
  missing.setLibraryName("libno_such_winsock.so");
  EXPECT_FALSE(missing.Available());
  EXPECT_FALSE(missing.IsLoaded());
  try {
    missing.Load();
    FAIL();
  } catch (const EWinsockDLLError& e) {
    EXPECT_STREQ(e.what(), "Winsock not found");
  }
}

TEST(Winsock, CallsNeedTheLibraryAndEachFunction) {
  TkyWinsock binding;
  try {
    binding.WSAGetLastError();
    FAIL();
  } catch (const EWinsockDLLError& e) {
    EXPECT_STREQ(e.what(), "Winsock is not loaded");
  }
  // A library that lacks the Winsock functions: any shared library of ours will do.
  binding.setLibraryName("librasapi32.so");
  binding.Load();
  try {
    binding.WSAStartup(0x0101, nullptr);
    FAIL();
  } catch (const EWinsockDLLError& e) {
    EXPECT_STREQ(e.what(), "Function WSAStartup not found");
  }
}

TEST(StringTable, TransportAndWinsockTexts) {
  EXPECT_EQ(LoadStr(57000), "Operation timed out");
  EXPECT_EQ(LoadStr(10061), "[10061] Connection refused");
  EXPECT_EQ(LoadStr(10000), "[0] No Error");
  EXPECT_FALSE(FindStr(12345).has_value());
  int winsockTexts = 0;
  for (int id = 10000; id < 12000; ++id) winsockTexts += FindStr(id).has_value();
  EXPECT_EQ(winsockTexts, 52);
}

}  // namespace
}  // namespace smtp

// A file being written when its process forks: the child's exit() flushes every stream it has, and
// must not write the parent's unwritten bytes into the parent's file a second time.
#include "audio/wav_sink.h"

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using testmain::scratch;

std::vector<uint8_t> contentOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileWavSink, AForkedChildLeavesTheParentsUnwrittenBytesToTheParent) {
  const auto path = scratch("parent.wav");
  audio::FileWavSink sink;
  ASSERT_TRUE(sink.open(path));
  std::vector<uint8_t> bytes(3000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + 1);
  ASSERT_TRUE(sink.append(bytes));  // still in the stream's buffer
  const pid_t child = ::fork();
  if (child == 0) {
    std::fflush(nullptr);  // what the child's exit() does with every stream
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(sink.append(bytes));
  ASSERT_TRUE(sink.close());
  std::vector<uint8_t> twice = bytes;
  twice.insert(twice.end(), bytes.begin(), bytes.end());
  EXPECT_EQ(contentOf(path), twice);
}

}  // namespace

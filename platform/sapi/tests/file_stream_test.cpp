// A file stream that cannot write all it is given tells so, at the write and at the close: a WAV
// that is not whole must never pass for one.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <vector>

#include "audio/audio_format.h"
#include "sapi/constants.h"
#include "sapi/stream.h"
#include "scratch_files.h"

namespace sapi {
namespace {

// The file-size limit of a child process stands in for a disk that fills up after `limit` bytes.
// The child's exit code: 0 when the stream answered as expected.
void writeUnderLimit(rlim_t limit, bool expectOpen, bool expectWriteFailed, bool expectWhole) {
  const rlimit fileSize{limit, limit};
  ::setrlimit(RLIMIT_FSIZE, &fileSize);
  ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of ending the process
  SpFileStream stream;
  stream.Format.Type = audio::kFormat22kHz16BitMono;
  const bool opened =
      stream.Open(QString::fromStdString(testmain::scratch("out.wav").string()), SSFMCreateForWrite);
  if (opened != expectOpen) std::_Exit(1);
  const std::vector<uint8_t> samples(40000, 0x11);  // the ten writes fill the buffer several times
  for (int i = 0; opened && i < 10; ++i) stream.Write(samples);
  if (stream.writeFailed() != expectWriteFailed) std::_Exit(2);
  std::_Exit(stream.Close() == expectWhole ? 0 : 3);
}

TEST(FileStreamTest, AShortWriteOrCloseMakesAStreamThatIsNotWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // clang-format off
  // The last bytes sit in the stream's buffer until the close writes them.
  struct Case { const char* name; rlim_t limit; bool opens; bool writeFails; bool whole; };
  const Case cases[] = {
      {"room for everything",    RLIM_INFINITY, true,  false, true},
      {"room for the header",    100,           true,  true,  false},
      {"full within the data",   200000,        true,  true,  false},
      {"full at the last bytes", 400040,        true,  false, false},
      {"no room for the header", 20,            false, false, true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(writeUnderLimit(c.limit, c.opens, c.writeFails, c.whole), ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace sapi

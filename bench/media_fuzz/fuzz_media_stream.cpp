// Stored member data read back from a document: the typed reader never reads past its buffers,
// whatever the lengths and numbers in the stream say.
#include <cstdint>
#include <string>

#include <host/modlet_host.h>

#include "fuzz_scratch_file.h"
#include "member/media_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bench::FuzzScratchFile input("media_fuzz_stream");
  input.write(data, size);
  host::ModletHost host;
  modlet::HostStream* stream = host.newFileStream(input.path());
  stream->ops->open(stream, modlet::kStreamRead, 0);
  {
    cinebox::MediaStream media(stream, size % 2 == 0);
    std::int32_t i = 0;
    std::int16_t s = 0;
    double d = 0;
    std::string text;
    while (media.firstError() == modlet::kOk)
      media.readInt32(i).readShortText(text).readFixedDouble(d).readInt16(s);
  }
  stream->ops->release(stream);
  return 0;
}

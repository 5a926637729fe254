// Stored member data from a document: any bytes are read into a fresh member, which must then
// write a complete record again.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <host/modlet_host.h>

#include "frame/startup.h"
#include "fuzz_scratch_file.h"
#include "member/member_media.h"
#include "member/stored_member_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bench::FuzzScratchFile input("media_fuzz_stored");
  static host::ModletHost host;  // one for the whole run: each input only opens streams
  const std::string& path = input.path();
  for (int hostKind : {0, 1}) {
    input.write(data, size);
    cinebox::MemberMedia member(cinebox::Plugin(), nullptr);
    cinebox::StoredReadContext context;
    context.host.hostKind = hostKind;
    modlet::HostStream* stream = host.newFileStream(path);
    cinebox::ReadStoredData(&member, stream, context);
    stream->ops->release(stream);
    stream = host.newFileStream(path);
    if (cinebox::WriteStoredData(&member, stream, true) != modlet::kOk ||
        std::filesystem::file_size(path) != std::uintmax_t(cinebox::kStoredSize))
      std::abort();
    stream->ops->release(stream);
  }
  return 0;
}

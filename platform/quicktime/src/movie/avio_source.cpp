#include "avio_source.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cstdio>
#include <memory>

#include "avformat_movie.h"

namespace qt {
namespace {

constexpr int kBufferBytes = 64 * 1024;

struct Reader {
  const ByteSource* source;
  uint64_t position = 0;
};

int readPacket(void* opaque, uint8_t* into, int wanted) {
  auto& reader = *static_cast<Reader*>(opaque);
  const uint64_t size = reader.source->size();
  if (reader.position >= size) return AVERROR_EOF;
  const size_t length = size_t(std::min<uint64_t>(uint64_t(std::max(wanted, 0)), size - reader.position));
  if (!reader.source->read(reader.position, into, length)) return AVERROR(EIO);
  reader.position += length;
  return int(length);
}

int64_t seekTo(void* opaque, int64_t offset, int whence) {
  auto& reader = *static_cast<Reader*>(opaque);
  const int64_t size = int64_t(reader.source->size());
  int64_t target = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      return size;
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = int64_t(reader.position) + offset;
      break;
    case SEEK_END:
      target = size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (target < 0) return AVERROR(EINVAL);
  reader.position = uint64_t(target);
  return target;
}

// A demuxer that asks for another file (a playlist's parts, a movie's external references) gets none.
int refuseOtherFiles(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
  return AVERROR(EPERM);
}

void freeContext(AVIOContext** io) {
  if (!*io) return;
  delete static_cast<Reader*>((*io)->opaque);
  av_freep(&(*io)->buffer);
  avio_context_free(io);
}

}  // namespace

int openSourceInput(AVFormatContext** format, const ByteSource& source) {
  quietFfmpegLog();
  *format = avformat_alloc_context();
  auto reader = std::make_unique<Reader>(Reader{&source});
  auto* buffer = *format ? static_cast<uint8_t*>(av_malloc(kBufferBytes)) : nullptr;
  AVIOContext* io =
      buffer ? avio_alloc_context(buffer, kBufferBytes, 0, reader.get(), readPacket, nullptr, seekTo)
             : nullptr;
  if (!io) {
    av_free(buffer);
    avformat_free_context(*format);
    *format = nullptr;
    return AVERROR(ENOMEM);
  }
  reader.release();  // the I/O context holds it now
  (*format)->pb = io;
  (*format)->flags |= AVFMT_FLAG_CUSTOM_IO;
  (*format)->io_open = refuseOtherFiles;
  // A QuickTime reader that made an index entry of every edit would let a small file with a long
  // edit list take gigabytes: the edits are ours to follow, the samples are indexed as stored.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "ignore_editlist", "1", 0);
  // On failure libavformat frees the context but leaves the I/O context to its maker.
  const int result = avformat_open_input(format, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (result < 0) freeContext(&io);
  return result;
}

void closeSourceInput(AVFormatContext** format) {
  if (!*format) return;
  AVIOContext* io = (*format)->pb;
  avformat_close_input(format);
  freeContext(&io);
}

}  // namespace qt

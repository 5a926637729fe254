/*
 * Opens a movie with libavformat, decodes its best video stream on one thread and converts each
 * picture to BGRA with libswscale before passing it to the callback. Reader owns every FFmpeg
 * object for one call and frees them in its destructor, so each early return releases whatever was
 * opened so far. Each packet of the chosen stream is sent to the decoder, and takeFrames drains
 * every picture ready after that send. A final null packet flushes the pictures the decoder still
 * holds.
 */
#include "reference_decode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <vector>

namespace qt::fixture {
namespace {

struct Reader {
  AVFormatContext* format = nullptr;
  AVCodecContext* decoder = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* convert = nullptr;
  std::vector<uint8_t> pixels;
  int frames = 0;
  ~Reader() {
    sws_freeContext(convert);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
  }

  template <typename Take>
  void takeFrames(const Take& take) {
    while (avcodec_receive_frame(decoder, frame) == 0) {
      // The cached context is reused while size and source format stay the same, and rebuilt when
      // a picture changes either.
      convert = sws_getCachedContext(convert, frame->width, frame->height, AVPixelFormat(frame->format),
                                     frame->width, frame->height, AV_PIX_FMT_BGRA, SWS_POINT, nullptr,
                                     nullptr, nullptr);
      // libswscale writes whole blocks of pixels: rows with room past the picture's width, aligned.
      const int rowBytes = (frame->width + 64) * 4;
      // One spare row past the height; a 160 x 120 picture gives 896 bytes per row and 121 rows,
      // 108416 bytes in all.
      pixels.resize(size_t(rowBytes) * (frame->height + 1));
      uint8_t* planes[4] = {pixels.data()};
      int strides[4] = {rowBytes};
      sws_scale(convert, frame->data, frame->linesize, 0, frame->height, planes, strides);
      take(pixels.data(), frame->width, frame->height, rowBytes);
      ++frames;
      // Releases the picture's buffers so the next receive can fill the same frame.
      av_frame_unref(frame);
    }
  }
};

}  // namespace

int decodeToBgra(
    const std::string& path,
    const std::function<void(const uint8_t* pixels, int width, int height, int rowBytes)>& take) {
  Reader r;
  if (avformat_open_input(&r.format, path.c_str(), nullptr, nullptr) < 0) return -1;
  // Containers without a header (MPEG) make their streams only while reading, as ffmpeg finds them.
  if (avformat_find_stream_info(r.format, nullptr) < 0) return -1;
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(r.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (stream < 0) return -1;
  r.decoder = avcodec_alloc_context3(codec);
  r.decoder->thread_count = 1;
  if (avcodec_parameters_to_context(r.decoder, r.format->streams[stream]->codecpar) < 0 ||
      avcodec_open2(r.decoder, codec, nullptr) < 0)
    return -1;
  while (av_read_frame(r.format, r.packet) >= 0) {
    if (r.packet->stream_index == stream && avcodec_send_packet(r.decoder, r.packet) >= 0) r.takeFrames(take);
    av_packet_unref(r.packet);
  }
  avcodec_send_packet(r.decoder, nullptr);
  r.takeFrames(take);
  return r.frames;
}

}  // namespace qt::fixture

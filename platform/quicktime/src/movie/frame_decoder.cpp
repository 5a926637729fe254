#include "quicktime/frame_decoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <memory>
#include <vector>

#include "avformat_movie.h"
#include "quicktime/movie.h"
#include "quicktime/region.h"

namespace qt {

struct FrameDecoder::State {
  Movie* movie = nullptr;
  Track* track = nullptr;
  AVCodecContext* context = nullptr;
  AVFrame* frame = nullptr;
  AVFrame* scratch = nullptr;
  AVPacket* packet = nullptr;
  long lastFed = -1;      // index of the last sample sent to the decoder
  long frameSample = -1;  // sample whose picture `frame` holds
  ~State() {
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_frame_free(&scratch);
    av_packet_free(&packet);
  }
};

namespace {

AVCodecParameters* codecParametersForTrack(const std::string& path, uint32_t trackId, bool byStreamIndex) {
  AVFormatContext* format = nullptr;
  if (openLocalInput(&format, path) < 0) return nullptr;
  // Containers without a header (MPEG) make their streams only while reading.
  if (byStreamIndex && avformat_find_stream_info(format, nullptr) < 0) {
    avformat_close_input(&format);
    return nullptr;
  }
  AVCodecParameters* found = nullptr;
  for (unsigned i = 0; i < format->nb_streams && !found; ++i) {
    AVStream* stream = format->streams[i];
    uint32_t id = byStreamIndex ? i + 1 : uint32_t(stream->id);
    if (id != trackId) continue;
    found = avcodec_parameters_alloc();
    if (found) avcodec_parameters_copy(found, stream->codecpar);
  }
  avformat_close_input(&format);
  return found;
}

}  // namespace

AVCodecContext* openTrackDecoder(Movie& movie, Track& track, bool* uncompressed) {
  const MovieDescription& description = movie.description();
  AVCodecParameters* parameters = codecParametersForTrack(
      track.description().dataFile.empty() ? description.path : track.description().dataFile, track.id(),
      !description.fromAtoms);
  if (!parameters) return nullptr;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* context = codec ? avcodec_alloc_context3(codec) : nullptr;
  const bool ok = context && avcodec_parameters_to_context(context, parameters) >= 0;
  if (uncompressed) *uncompressed = av_get_bits_per_sample(parameters->codec_id) > 0;
  avcodec_parameters_free(&parameters);
  if (!ok || avcodec_open2(context, codec, nullptr) < 0) {
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

FrameDecoder::FrameDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
FrameDecoder::~FrameDecoder() = default;

std::unique_ptr<FrameDecoder> FrameDecoder::create(Movie& movie, Track& track) {
  auto state = std::make_unique<State>();
  state->context = openTrackDecoder(movie, track);
  if (!state->context) return nullptr;
  state->frame = av_frame_alloc();
  state->scratch = av_frame_alloc();
  state->packet = av_packet_alloc();
  if (!state->frame || !state->scratch || !state->packet) return nullptr;
  state->movie = &movie;
  state->track = &track;
  return std::unique_ptr<FrameDecoder>(new FrameDecoder(std::move(state)));
}

const AVFrame* FrameDecoder::frameAt(TimeValue mediaTime) {
  State& s = *state_;
  const auto& samples = s.track->description().samples;
  long target = s.track->media().sampleAt(mediaTime);
  if (target < 0) return nullptr;
  if (target == s.frameSample) return s.frame;
  long sync = target;
  while (sync > 0 && !samples[sync].sync) --sync;
  // Keep decoding forward when the target lies ahead within the same run; otherwise start over.
  long next = s.lastFed + 1;
  if (s.lastFed < 0 || target <= s.frameSample || sync > s.lastFed || target <= s.lastFed) {
    avcodec_flush_buffers(s.context);
    next = sync;
  }
  const int64_t wantedPts = samples[target].decodeTime + samples[target].compositionOffset;
  const ByteSource* source = s.movie->dataSourceFor(s.track->description());
  auto receive = [&]() {
    while (avcodec_receive_frame(s.context, s.scratch) == 0) {
      bool hit = s.scratch->best_effort_timestamp == wantedPts || s.scratch->pts == wantedPts;
      if (hit) {
        av_frame_unref(s.frame);
        av_frame_move_ref(s.frame, s.scratch);
        s.frameSample = target;
        return true;
      }
      av_frame_unref(s.scratch);
    }
    return false;
  };
  for (long index = next; source && index < long(samples.size()); ++index) {
    const Sample& sample = samples[index];
    if (av_new_packet(s.packet, int(sample.size)) < 0) return nullptr;
    if (!source->read(sample.offset, s.packet->data, sample.size)) {
      av_packet_unref(s.packet);
      s.lastFed = -1;
      return nullptr;
    }
    s.packet->dts = sample.decodeTime;
    s.packet->pts = sample.decodeTime + sample.compositionOffset;
    s.packet->duration = sample.duration;
    if (sample.sync) s.packet->flags |= AV_PKT_FLAG_KEY;
    int sent = avcodec_send_packet(s.context, s.packet);
    bool found = receive();
    // A full decoder takes the packet once its frames are out.
    if (sent == AVERROR(EAGAIN)) avcodec_send_packet(s.context, s.packet);
    av_packet_unref(s.packet);
    s.lastFed = index;
    if (found || receive()) return s.frame;
    if (index > target + 32) break;  // the picture never came out
  }
  avcodec_send_packet(s.context, nullptr);
  bool found = receive();
  avcodec_flush_buffers(s.context);
  s.lastFed = -1;
  return found ? s.frame : nullptr;
}

bool FrameDecoder::draw(const AVFrame& frame, const PixelTarget& target, const Rect& dest,
                        const Region* clip) {
  if (!target.valid() || emptyRect(&dest) || frame.width <= 0 || frame.height <= 0) return false;
  AVPixelFormat outFormat = target.depth == 32 ? AV_PIX_FMT_BGRA : AV_PIX_FMT_RGB555;
  // One scaler per thread, made again only when the sizes or formats change (playback keeps them).
  static thread_local std::unique_ptr<SwsContext, decltype(&sws_freeContext)> cached{nullptr,
                                                                                     &sws_freeContext};
  SwsContext* scaler = sws_getCachedContext(cached.release(), frame.width, frame.height,
                                            AVPixelFormat(frame.format), rectWidth(dest), rectHeight(dest),
                                            outFormat, SWS_POINT, nullptr, nullptr, nullptr);
  cached.reset(scaler);
  if (!scaler) return false;
  const int bytesPerPixel = target.depth / 8;
  std::vector<uint8_t> scaled(size_t(rectWidth(dest)) * rectHeight(dest) * bytesPerPixel);
  uint8_t* planes[4] = {scaled.data()};
  int strides[4] = {rectWidth(dest) * bytesPerPixel};
  sws_scale(scaler, frame.data, frame.linesize, 0, frame.height, planes, strides);
  // Copy what falls inside the target (and the clip).
  Rect visible = commonRect(dest, Rect{0, 0, int16_t(target.height), int16_t(target.width)});
  for (int y = visible.top; y < visible.bottom; ++y) {
    const uint8_t* from = scaled.data() + (size_t(y - dest.top) * rectWidth(dest)) * bytesPerPixel;
    uint8_t* to = target.base + std::ptrdiff_t(y) * target.rowBytes;  // rows may run bottom-up
    if (!clip) {
      std::copy_n(from + (visible.left - dest.left) * bytesPerPixel, rectWidth(visible) * bytesPerPixel,
                  to + visible.left * bytesPerPixel);
      continue;
    }
    for (int x = visible.left; x < visible.right; ++x)
      if (clip->contains(y, x))
        std::copy_n(from + (x - dest.left) * bytesPerPixel, bytesPerPixel, to + x * bytesPerPixel);
  }
  return true;
}

}  // namespace qt

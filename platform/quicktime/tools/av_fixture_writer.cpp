/*
 * Writes test movies and single encoded pictures with libavformat and libavcodec. writeAvMovie
 * opens a muxer and sets up one Encoder per requested stream with openVideo and openSound. It then
 * writes the header and pushes every video frame through drain before any sound, flushing each
 * encoder with a null frame. Pictures start as RGB24, from barsFrame or the spec's callback, and
 * makePicture converts them to the encoder's pixel format; the sound is a generated sine.
 * encodePicture reuses pictureFormatFor and makePicture without a muxer and keeps only its first
 * packet.
 */
#include "av_fixture_writer.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <memory>

#include "fixture_frames.h"

namespace qt::fixture {
namespace {

// Holds a codec context that it frees when destroyed, and a stream that belongs to the output
// format context and is never freed here.
struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&context); }
};

// Returns false so that callers can write `return fail(...)` on any failure path.
bool fail(const std::string& what) {
  std::fprintf(stderr, "qt_fixture: %s\n", what.c_str());
  return false;
}

// Prefers RGB24 so the RGB input needs no colour change. Otherwise it takes the encoder's first
// listed format, or YUV420P when the encoder lists none.
AVPixelFormat pictureFormatFor(const AVCodec* codec) {
  if (!codec->pix_fmts) return AV_PIX_FMT_YUV420P;
  for (const AVPixelFormat* format = codec->pix_fmts; *format != AV_PIX_FMT_NONE; ++format)
    if (*format == AV_PIX_FMT_RGB24) return AV_PIX_FMT_RGB24;
  return codec->pix_fmts[0];
}

// Sends `frame` (null: flush) and writes every packet that comes out.
bool drain(AVFormatContext* out, Encoder& encoder, AVFrame* frame) {
  // A refused frame fails at once and no packet is read.
  if (avcodec_send_frame(encoder.context, frame) < 0) return false;
  AVPacket* packet = av_packet_alloc();
  int got;
  // Receiving stops when the encoder wants more input (EAGAIN) or is fully drained (EOF); both
  // count as success. Any other error, or a failed write forced to -1, makes the result false.
  while ((got = avcodec_receive_packet(encoder.context, packet)) == 0) {
    // Encoders that reorder frames leave the last packets without a duration: a picture lasts one frame.
    if (packet->duration == 0 && encoder.context->has_b_frames > 0) packet->duration = 1;
    // Codec timestamps count frames, because the time base is 1/fps; for example pts 3 at 1/30
    // becomes 60 at 1/600.
    av_packet_rescale_ts(packet, encoder.context->time_base, encoder.stream->time_base);
    packet->stream_index = encoder.stream->index;
    if (av_interleaved_write_frame(out, packet) < 0) got = -1;
    if (got < 0) break;
  }
  av_packet_free(&packet);
  return got == AVERROR(EAGAIN) || got == AVERROR_EOF;
}

// The RGB rows are read tightly packed at width * 3 bytes and converted at the same size with
// point sampling, so only the pixel format changes. The caller owns and frees the returned frame.
AVFrame* makePicture(AVPixelFormat format, int width, int height, const std::vector<uint8_t>& rgb) {
  AVFrame* frame = av_frame_alloc();
  frame->format = format;
  frame->width = width;
  frame->height = height;
  av_frame_get_buffer(frame, 0);
  SwsContext* convert = sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, format, SWS_POINT,
                                       nullptr, nullptr, nullptr);
  const uint8_t* planes[1] = {rgb.data()};
  int strides[1] = {width * 3};
  sws_scale(convert, planes, strides, 0, height, frame->data, frame->linesize);
  sws_freeContext(convert);
  return frame;
}

bool openVideo(AVFormatContext* out, const VideoSpec& wanted, Encoder& encoder) {
  const AVCodec* codec = avcodec_find_encoder_by_name(wanted.encoder);
  if (!codec) return fail(std::string("no encoder ") + wanted.encoder);
  encoder.stream = avformat_new_stream(out, nullptr);
  encoder.context = avcodec_alloc_context3(codec);
  AVCodecContext* c = encoder.context;
  c->width = wanted.width;
  c->height = wanted.height;
  c->pix_fmt = pictureFormatFor(codec);
  // With a time base of 1/fps, frame n is given pts n by the caller.
  c->time_base = {1, wanted.framesPerSecond};
  c->framerate = {wanted.framesPerSecond, 1};
  // A key frame interval of 0 falls back to one key frame per second of frames.
  c->gop_size = wanted.keyFrameInterval > 0 ? wanted.keyFrameInterval : wanted.framesPerSecond;
  c->max_b_frames = wanted.bFrames;
  // Muxers that want codec setup in the container header get it as extradata rather than inside
  // the packets.
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (std::string(wanted.encoder) == "libx264") av_opt_set(c->priv_data, "preset", "veryfast", 0);
  if (avcodec_open2(c, codec, nullptr) < 0) return fail(std::string("cannot open ") + wanted.encoder);
  // This is only a request made before the header is written; drain reads the stream's time base
  // again for every packet, so it follows whatever the header leaves.
  encoder.stream->time_base = {1, wanted.timeScale};
  avcodec_parameters_from_context(encoder.stream->codecpar, c);
  if (wanted.rotation != 0) {
    auto* matrix = reinterpret_cast<int32_t*>(
        av_stream_new_side_data(encoder.stream, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t)));
    if (!matrix) return fail("no display matrix");
    // The side data is filled only for a nonzero rotation; a zero rotation writes no display
    // matrix.
    av_display_rotation_set(matrix, wanted.rotation);
  }
  return true;
}

// Sets up one channel at the spec's rate in the encoder's first sample format, or S16 when none is
// listed. Both time bases are 1/sampleRate, so timestamps count samples.
bool openSound(AVFormatContext* out, const SoundSpec& wanted, Encoder& encoder) {
  const AVCodec* codec = avcodec_find_encoder_by_name(wanted.encoder);
  if (!codec) return fail(std::string("no encoder ") + wanted.encoder);
  encoder.stream = avformat_new_stream(out, nullptr);
  encoder.context = avcodec_alloc_context3(codec);
  AVCodecContext* c = encoder.context;
  c->sample_rate = wanted.sampleRate;
  c->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
  av_channel_layout_default(&c->ch_layout, 1);
  c->time_base = {1, wanted.sampleRate};
  c->bit_rate = 64000;
  if (out->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(c, codec, nullptr) < 0) return fail(std::string("cannot open ") + wanted.encoder);
  encoder.stream->time_base = {1, wanted.sampleRate};
  avcodec_parameters_from_context(encoder.stream->codecpar, c);
  return true;
}

// A quiet tone of `hertz` from `delay` seconds to the end of the video.
bool writeSound(AVFormatContext* out, Encoder& encoder, double seconds, double delay, double hertz) {
  AVCodecContext* c = encoder.context;
  // Encoders with a fixed frame size get exactly that many samples per frame except the last;
  // encoders reporting 0 get 1024.
  int perFrame = c->frame_size > 0 ? c->frame_size : 1024;
  const auto first = int64_t(delay * c->sample_rate);
  // For example, 3 s at 44100 Hz with a 1.0 s delay gives first = 44100 and total = 88200: 87
  // frames, the last one of 136 samples. A delay at or past the end makes total ≤ 0, so only the
  // flush runs.
  int64_t total = int64_t(seconds * c->sample_rate) - first;
  for (int64_t at = 0; at < total; at += perFrame) {
    AVFrame* frame = av_frame_alloc();
    frame->format = c->sample_fmt;
    frame->nb_samples = int(std::min<int64_t>(perFrame, total - at));
    av_channel_layout_copy(&frame->ch_layout, &c->ch_layout);
    frame->sample_rate = c->sample_rate;
    av_frame_get_buffer(frame, 0);
    for (int i = 0; i < frame->nb_samples; ++i) {
      // The phase uses the sample's index across all frames, so the tone stays continuous from
      // frame to frame; 0.25 keeps it well below full scale.
      double value = 0.25 * std::sin(2 * M_PI * hertz * double(at + i) / c->sample_rate);
      // There is one channel, so data[0] holds every sample in both planar and packed layouts.
      // Float formats take the value directly and all others are written as 16-bit integers.
      if (c->sample_fmt == AV_SAMPLE_FMT_FLTP || c->sample_fmt == AV_SAMPLE_FMT_FLT)
        reinterpret_cast<float*>(frame->data[0])[i] = float(value);
      else
        reinterpret_cast<int16_t*>(frame->data[0])[i] = int16_t(value * 32767);
    }
    // Offsetting pts by `first` makes the sound begin delay seconds into the movie.
    frame->pts = first + at;
    bool ok = drain(out, encoder, frame);
    av_frame_free(&frame);
    if (!ok) return fail("sound encoding failed");
  }
  return drain(out, encoder, nullptr);
}

}  // namespace

bool writeAvMovie(const std::string& path, const char* format, const VideoSpec& video, const SoundSpec& sound,
                  const char* options) {
  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, format, path.c_str()) < 0) return fail("no muxer");
  // On every return the guard closes the file if it was opened and frees the format context. The
  // Encoders are declared after it, so they are destroyed first.
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> guard(out, [](AVFormatContext* f) {
    if (f->pb) avio_closep(&f->pb);
    avformat_free_context(f);
  });
  Encoder picture, tone;
  // A null encoder name skips that stream. Both streams must exist before the header is written.
  if (video.encoder && !openVideo(out, video, picture)) return false;
  if (sound.encoder && !openSound(out, sound, tone)) return false;
  if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write " + path);
  AVDictionary* muxerOptions = nullptr;
  if (options && av_dict_parse_string(&muxerOptions, options, "=", ":", 0) < 0)
    return fail(std::string("bad muxer options ") + options);
  // The header call takes the options it recognises; whatever is left in the dictionary is freed
  // unused.
  const int started = avformat_write_header(out, &muxerOptions);
  av_dict_free(&muxerOptions);
  if (started < 0) return fail("cannot start " + path);
  for (int n = 0; video.encoder && n < video.frames; ++n) {
    AVFrame* frame = makePicture(picture.context->pix_fmt, video.width, video.height,
                                 (video.picture ? video.picture : barsFrame)(video.width, video.height, n));
    frame->pts = n;
    bool ok = drain(out, picture, frame);
    av_frame_free(&frame);
    if (!ok) return fail("video encoding failed");
  }
  if (video.encoder && !drain(out, picture, nullptr)) return fail("video flush failed");
  // The sound's length comes from the video fields even without a video encoder: 120 frames at 30
  // fps gives 4 s.
  if (sound.encoder && !writeSound(out, tone, double(video.frames) / video.framesPerSecond,
                                   sound.delaySeconds, sound.toneHertz))
    return false;
  // A failed trailer still returns false, through fail's result.
  return av_write_trailer(out) >= 0 || fail("cannot finish " + path);
}

std::vector<uint8_t> encodeStill(const char* encoder, int width, int height, int frameNumber) {
  return encodePicture(encoder, width, height, barsFrame(width, height, frameNumber));
}

std::vector<uint8_t> encodePicture(const char* encoder, int width, int height,
                                   const std::vector<uint8_t>& rgb) {
  const AVCodec* codec = avcodec_find_encoder_by_name(encoder);
  if (!codec) return {};
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = width;
  c->height = height;
  c->pix_fmt = pictureFormatFor(codec);
  c->time_base = {1, 25};
  std::vector<uint8_t> bytes;
  if (avcodec_open2(c, codec, nullptr) >= 0) {
    AVFrame* frame = makePicture(c->pix_fmt, width, height, rgb);
    AVPacket* packet = av_packet_alloc();
    // Flushing right after the single frame makes encoders that hold frames back release the first
    // packet. Only that packet is kept, and any error leaves the result empty.
    if (avcodec_send_frame(c, frame) >= 0 && avcodec_send_frame(c, nullptr) >= 0 &&
        avcodec_receive_packet(c, packet) == 0)
      bytes.assign(packet->data, packet->data + packet->size);
    av_packet_free(&packet);
    av_frame_free(&frame);
  }
  avcodec_free_context(&c);
  return bytes;
}

}  // namespace qt::fixture

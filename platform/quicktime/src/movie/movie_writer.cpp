#include "quicktime/movie_writer.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string_view>

#include "core/atomic_file.h"
#include "core/write_all.h"
#include "quicktime/atom_reader.h"
#include "quicktime/time_math.h"

namespace qt {
namespace {

class AtomWriter {
 public:
  void u8(uint8_t v) { bytes_.push_back(v); }
  void u16(uint16_t v) { put(v, 2); }
  void u32(uint32_t v) { put(v, 4); }
  void u64(uint64_t v) { put(v, 8); }
  void raw(const std::vector<uint8_t>& v) { bytes_.insert(bytes_.end(), v.begin(), v.end()); }
  void zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // Writes an atom whose body `fill` appends; the size is patched afterwards.
  template <typename Fill>
  void atom(OSType type, Fill fill) {
    size_t start = bytes_.size();
    u32(0);
    u32(type);
    fill();
    uint64_t size = bytes_.size() - start;
    for (int i = 0; i < 4; ++i) bytes_[start + i] = uint8_t(size >> (24 - 8 * i));
  }
  std::vector<uint8_t>& bytes() { return bytes_; }

 private:
  void put(uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) bytes_.push_back(uint8_t(v >> (8 * i)));
  }
  std::vector<uint8_t> bytes_;
};

void writeMatrix(AtomWriter& w, const MatrixRecord& matrix) {
  for (auto& row : matrix.m)
    for (Fixed value : row) w.u32(uint32_t(value));
}

void writeUserData(AtomWriter& w, const UserData& userData) {
  if (userData.empty()) return;
  w.atom(fourCharCode("udta"), [&] {
    for (auto& [type, bytes] : userData.items()) w.atom(type, [&w, &bytes = bytes] { w.raw(bytes); });
  });
}

// Appends `count` to the last run when it has `value`, else starts a run.
void addRun(std::vector<std::pair<uint32_t, uint32_t>>& runs, uint32_t count, uint32_t value) {
  if (!runs.empty() && runs.back().second == value && runs.back().first <= UINT32_MAX - count)
    runs.back().first += count;
  else
    runs.emplace_back(count, value);
}

void writeRuns(AtomWriter& w, const std::vector<std::pair<uint32_t, uint32_t>>& runs) {
  w.u32(0);
  w.u32(uint32_t(runs.size()));
  for (auto [count, value] : runs) w.u32(count), w.u32(value);
}

// Samples that follow each other in the file with one description share a chunk, so the tables
// stay as compact as the file they were read from.
struct Chunk {
  uint64_t offset;
  uint32_t samples, descriptionIndex;
};

std::vector<Chunk> chunksOf(const std::vector<Sample>& samples) {
  std::vector<Chunk> chunks;
  uint64_t end = 0;
  for (const Sample& s : samples) {
    if (!chunks.empty() && s.offset == end && s.descriptionIndex == chunks.back().descriptionIndex &&
        chunks.back().samples <= UINT32_MAX - s.count)
      chunks.back().samples += s.count;
    else
      chunks.push_back({s.offset, s.count, s.descriptionIndex});
    end = s.offset + s.size;
  }
  return chunks;
}

void writeSampleTable(AtomWriter& w, const TrackDescription& track) {
  const auto& samples = track.samples;
  w.atom(fourCharCode("stsd"), [&] {
    w.u32(0);
    w.u32(uint32_t(track.descriptions.size()));
    for (auto& description : track.descriptions) w.raw(description.bytes);
  });
  // An entry holding a run of sound frames is written back as its frames.
  auto eachSize = [](const Sample& s) { return s.size / std::max<uint32_t>(s.count, 1); };
  w.atom(fourCharCode("stts"), [&] {
    std::vector<std::pair<uint32_t, uint32_t>> runs;
    for (auto& s : samples) addRun(runs, s.count, s.duration / std::max<uint32_t>(s.count, 1));
    writeRuns(w, runs);
  });
  if (std::any_of(samples.begin(), samples.end(), [](auto& s) { return s.compositionOffset != 0; })) {
    w.atom(fourCharCode("ctts"), [&] {
      std::vector<std::pair<uint32_t, uint32_t>> runs;
      for (auto& s : samples) addRun(runs, s.count, uint32_t(s.compositionOffset));
      writeRuns(w, runs);
    });
  }
  if (std::any_of(samples.begin(), samples.end(), [](auto& s) { return !s.sync; })) {
    w.atom(fourCharCode("stss"), [&] {
      std::vector<uint32_t> numbers;
      uint32_t number = 1;
      for (auto& s : samples) {
        if (s.sync) numbers.push_back(number);
        number += s.count;
      }
      w.u32(0);
      w.u32(uint32_t(numbers.size()));
      for (uint32_t n : numbers) w.u32(n);
    });
  }
  const std::vector<Chunk> chunks = chunksOf(samples);
  w.atom(fourCharCode("stsc"), [&] {
    std::vector<std::array<uint32_t, 3>> runs;  // first chunk, samples per chunk, description
    for (size_t i = 0; i < chunks.size(); ++i)
      if (runs.empty() || runs.back()[1] != chunks[i].samples || runs.back()[2] != chunks[i].descriptionIndex)
        runs.push_back({uint32_t(i + 1), chunks[i].samples, chunks[i].descriptionIndex});
    w.u32(0);
    w.u32(uint32_t(runs.size()));
    for (auto& run : runs) w.u32(run[0]), w.u32(run[1]), w.u32(run[2]);
  });
  w.atom(fourCharCode("stsz"), [&] {
    // A size of 0 in the header means "one size each", so samples of no bytes get a table.
    const bool uniform = !samples.empty() && eachSize(samples.front()) != 0 &&
                         std::all_of(samples.begin(), samples.end(),
                                     [&](auto& s) { return eachSize(s) == eachSize(samples.front()); });
    uint64_t total = 0;
    for (auto& s : samples) total += s.count;
    w.u32(0);
    w.u32(uniform ? eachSize(samples.front()) : 0);
    w.u32(uint32_t(total));
    if (!uniform)
      for (auto& s : samples)
        for (uint32_t i = 0; i < s.count; ++i) w.u32(eachSize(s));
  });
  bool wide = std::any_of(chunks.begin(), chunks.end(), [](auto& c) { return c.offset > UINT32_MAX; });
  w.atom(wide ? fourCharCode("co64") : fourCharCode("stco"), [&] {
    w.u32(0);
    w.u32(uint32_t(chunks.size()));
    for (auto& c : chunks) wide ? w.u64(c.offset) : w.u32(uint32_t(c.offset));
  });
  for (auto& [type, body] : track.sampleGroups) w.atom(type, [&w, &body = body] { w.raw(body); });
}

void writeMediaInformation(AtomWriter& w, const TrackDescription& track) {
  w.atom(fourCharCode("minf"), [&] {
    if (track.mediaType == kVideoMedia) {
      w.atom(fourCharCode("vmhd"), [&] { w.u32(1), w.zeros(8); });
    } else if (track.mediaType == kSoundMedia) {
      w.atom(fourCharCode("smhd"), [&] { w.zeros(8); });
    } else {
      w.atom(fourCharCode("gmhd"),
             [&] { w.atom(fourCharCode("gmin"), [&] { w.u32(0), w.u16(0x40), w.zeros(10); }); });
    }
    w.atom(fourCharCode("dinf"), [&] {
      w.atom(fourCharCode("dref"), [&] {
        w.u32(0);
        w.u32(1);
        w.atom(fourCharCode("url "), [&] {
          if (track.dataFile.empty()) return w.u32(1);  // self-contained
          w.u32(0);
          w.raw(std::vector<uint8_t>(track.dataFile.begin(), track.dataFile.end()));
          w.u8(0);
        });
      });
    });
    w.atom(fourCharCode("stbl"), [&] { writeSampleTable(w, track); });
  });
}

// The track's length in movie time: its edits', or its media's when it has none.
int64_t trackLength(const TrackDescription& track, uint32_t movieScale) {
  if (!track.edits.empty()) {
    int64_t length = 0;
    for (auto& edit : track.edits) length = addTimes(length, edit.duration);
    return length;
  }
  return track.mediaTimeScale ? rescaleTime(track.mediaDuration, movieScale, track.mediaTimeScale)
                              : track.duration;
}

void writeTrack(AtomWriter& w, const TrackDescription& track, uint32_t movieScale) {
  w.atom(fourCharCode("trak"), [&] {
    const int64_t length = trackLength(track, movieScale);
    w.atom(fourCharCode("tkhd"), [&] {
      w.u8(1);
      w.u8(uint8_t(track.headerFlags >> 16)), w.u8(uint8_t(track.headerFlags >> 8)),
          w.u8(uint8_t(track.headerFlags));
      w.u64(0), w.u64(0);
      w.u32(track.id);
      w.u32(0);
      w.u64(uint64_t(length));
      w.zeros(8);
      w.u16(uint16_t(track.layer)), w.u16(0);
      w.u16(uint16_t(track.volume));
      w.u16(0);
      writeMatrix(w, track.matrix);
      w.u32(uint32_t(track.width)), w.u32(uint32_t(track.height));
    });
    if (!track.edits.empty()) {
      w.atom(fourCharCode("edts"), [&] {
        w.atom(fourCharCode("elst"), [&] {
          w.u32(0x01000000);  // version 1: 64-bit times
          w.u32(uint32_t(track.edits.size()));
          for (auto& edit : track.edits)
            w.u64(uint64_t(edit.duration)), w.u64(uint64_t(edit.mediaTime)), w.u32(uint32_t(edit.rate));
        });
      });
    }
    if (!track.chapterTrackIds.empty()) {
      w.atom(fourCharCode("tref"), [&] {
        w.atom(fourCharCode("chap"), [&] {
          for (uint32_t id : track.chapterTrackIds) w.u32(id);
        });
      });
    }
    w.atom(fourCharCode("mdia"), [&] {
      w.atom(fourCharCode("mdhd"), [&] {
        w.u32(0x01000000);
        w.u64(0), w.u64(0);
        w.u32(track.mediaTimeScale);
        w.u64(uint64_t(track.mediaDuration));
        w.u16(0), w.u16(0);
      });
      w.atom(fourCharCode("hdlr"), [&] {
        w.u32(0);
        w.u32(fourCharCode("mhlr"));
        w.u32(track.mediaType);
        w.zeros(12);
        w.u8(0);  // empty name
      });
      writeMediaInformation(w, track);
    });
    writeUserData(w, track.userData);
  });
}

// The longest track as the edits leave it; a movie without tracks keeps the length it has.
int64_t movieDuration(const MovieDescription& movie) {
  if (movie.tracks.empty()) return movie.duration;
  int64_t end = 0;
  for (auto& track : movie.tracks) end = std::max(end, trackLength(track, movie.timeScale));
  return end;
}

// The new file as pieces of the old one and new bytes, written in turn without holding the old one
// in memory.
struct Piece {
  uint64_t from = 0, size = 0;         // a range of the old file (or of `source`), or
  std::vector<uint8_t> bytes;          // these bytes when `size` is 0
  const ByteSource* source = nullptr;  // another file the range is read from
};

uint32_t atomWordAt(const ByteSource& file, uint64_t at) {
  uint8_t word[4] = {};
  if (!file.read(at, word, 4)) return 0;
  return uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
}

std::vector<uint8_t> atomHeader(uint32_t size, OSType type) {
  std::vector<uint8_t> header(8);
  for (int i = 0; i < 4; ++i) header[size_t(i)] = uint8_t(size >> (24 - 8 * i));
  for (int i = 0; i < 4; ++i) header[size_t(4 + i)] = uint8_t(type >> (24 - 8 * i));
  return header;
}

// The end of the space the movie resource at `offset` may take: its own atom and the free space
// right after it.
uint64_t endOfResourceSpace(const ByteSource& file, uint64_t offset, uint64_t size) {
  uint64_t end = offset + size;
  while (file.size() - end >= 8) {
    const uint32_t next = atomWordAt(file, end);
    const uint32_t type = atomWordAt(file, end + 4);
    if ((type != fourCharCode("free") && type != fourCharCode("skip")) || next < 8 ||
        next > file.size() - end)
      break;
    end += next;
  }
  return end;
}

bool isMovieResourceAt(const ByteSource& file, uint64_t offset, uint64_t size) {
  return size >= 8 && offset <= file.size() && size <= file.size() - offset &&
         atomWordAt(file, offset + 4) == fourCharCode("moov");
}

// The old file without its movie resource at `oldOffset`, and in `end` where new atoms go: the old
// resource is cut off when it is last in the file (with the free space after it), else it stays
// where it is as free space and `end` is the end of the file.
std::vector<Piece> withoutMovieResource(const ByteSource& file, uint64_t oldOffset, uint64_t oldSize,
                                        uint64_t& end) {
  const uint64_t total = file.size();
  end = total;
  if (!isMovieResourceAt(file, oldOffset, oldSize)) return {{0, total, {}}};
  if (endOfResourceSpace(file, oldOffset, oldSize) == total) {
    end = oldOffset;
    return {{0, oldOffset, {}}};
  }
  return {{0, oldOffset + 4, {}}, {0, 0, {'f', 'r', 'e', 'e'}}, {oldOffset + 8, total - oldOffset - 8, {}}};
}

// How the file becomes one with `resource` in place of the movie resource at `oldOffset`, and where
// it goes. It goes into the old one's space (with the free space after it) when it fits there,
// leaving the rest as free space; else the old one becomes free space and the new one is added at
// the end, over the old one when that was last. So saving again and again does not grow the file.
std::vector<Piece> placeMovieResource(const ByteSource& file, uint64_t oldOffset, uint64_t oldSize,
                                      std::vector<uint8_t> resource, uint64_t& offset) {
  const uint64_t total = file.size();
  if (isMovieResourceAt(file, oldOffset, oldSize)) {
    const uint64_t end = endOfResourceSpace(file, oldOffset, oldSize);
    const uint64_t space = end - oldOffset;
    const uint64_t length = resource.size();
    if (end != total &&
        (length == space || (length < space && space - length >= 8 && space - length <= UINT32_MAX))) {
      offset = oldOffset;
      std::vector<Piece> pieces{{0, oldOffset, {}}, {0, 0, std::move(resource)}};
      uint64_t rest = oldOffset + length;
      if (space > length) {
        pieces.push_back({0, 0, atomHeader(uint32_t(space - length), fourCharCode("free"))});
        rest += 8;
      }
      pieces.push_back({rest, total - rest, {}});
      return pieces;
    }
  }
  std::vector<Piece> pieces = withoutMovieResource(file, oldOffset, oldSize, offset);
  pieces.push_back({0, 0, std::move(resource)});
  return pieces;
}

// The tracks whose samples lie in another movie's file, pasted from there: a save copies their
// samples into a new 'mdat' of this movie's file and moves the tracks' offsets there. Until the file
// is written whole the old offsets are kept, to be put back when it is not.
class PastedMedia {
 public:
  explicit PastedMedia(MovieDescription& movie) : movie_(movie) {
    for (size_t i = 0; i < movie.tracks.size(); ++i)
      if (movie.tracks[i].sampleFile && movie.tracks[i].sampleFile != movie.file) tracks_.push_back(i);
  }
  bool empty() const { return tracks_.empty(); }

  // The 'mdat' at `at` as pieces; `end` is where it ends.
  std::vector<Piece> moveTo(uint64_t at, uint64_t& end) {
    uint64_t total = 0;
    for (size_t i : tracks_)
      for (const Sample& sample : movie_.tracks[i].samples) total += sample.size;
    const bool large = total > UINT32_MAX - 8;
    const uint64_t header = large ? 16 : 8;
    AtomWriter w;
    w.u32(large ? 1 : uint32_t(total + header)), w.u32(fourCharCode("mdat"));
    if (large) w.u64(total + header);
    std::vector<Piece> pieces{{0, 0, std::move(w.bytes())}};
    uint64_t offset = at + header;
    for (size_t i : tracks_) {
      TrackDescription& track = movie_.tracks[i];
      const ByteSource* source = track.sampleFile.get();
      auto& old = oldOffsets_.emplace_back();
      old.reserve(track.samples.size());
      for (Sample& sample : track.samples) {
        old.push_back(sample.offset);
        Piece& last = pieces.back();
        if (last.source == source && last.from + last.size == sample.offset)
          last.size += sample.size;
        else if (sample.size)
          pieces.push_back({sample.offset, sample.size, {}, source});
        sample.offset = offset;
        offset += sample.size;
      }
    }
    end = offset;
    return pieces;
  }
  void putBack() {
    for (size_t t = 0; t < oldOffsets_.size(); ++t) {
      auto& samples = movie_.tracks[tracks_[t]].samples;
      for (size_t s = 0; s < samples.size(); ++s) samples[s].offset = oldOffsets_[t][s];
    }
  }
  // The file is written: the copied tracks, and those copied by an earlier save, read it.
  void settle(std::shared_ptr<const ByteSource> saved) {
    for (size_t i : tracks_) movie_.tracks[i].sampleFile = saved;
    for (TrackDescription& track : movie_.tracks)
      if (track.sampleFile && track.sampleFile == movie_.file) track.sampleFile = saved;
    movie_.file = std::move(saved);
  }

 private:
  MovieDescription& movie_;
  std::vector<size_t> tracks_;
  std::vector<std::vector<uint64_t>> oldOffsets_;
};

// Copies the old file's ranges a megabyte at a time.
bool writePieces(const ByteSource& file, const std::vector<Piece>& pieces, core::FileReplacement& out) {
  constexpr uint64_t kCopyBytes = 1 << 20;
  std::vector<uint8_t> buffer;
  uint64_t written = 0;
  for (const Piece& piece : pieces) {
    if (piece.size == 0) {
      if (!core::writeAll(out.fd(), piece.bytes.data(), piece.bytes.size())) return false;
      written += piece.bytes.size();
      continue;
    }
    const ByteSource& from = piece.source ? *piece.source : file;
    for (uint64_t done = 0; done < piece.size;) {
      buffer.resize(size_t(std::min(kCopyBytes, piece.size - done)));
      if (!from.read(piece.from + done, buffer.data(), buffer.size()) ||
          !core::writeAll(out.fd(), buffer.data(), buffer.size()))
        return false;
      done += buffer.size();
      written += buffer.size();
      out.writeBehind(written);
    }
  }
  return true;
}

}  // namespace

std::vector<uint8_t> serializeMovieResource(const MovieDescription& movie) {
  AtomWriter w;
  w.atom(fourCharCode("moov"), [&] {
    w.atom(fourCharCode("mvhd"), [&] {
      w.u32(0x01000000);
      w.u64(0), w.u64(0);
      w.u32(movie.timeScale);
      w.u64(uint64_t(movieDuration(movie)));
      w.u32(kFixed1);  // preferred rate
      w.u16(0x100);    // volume 1.0
      w.zeros(10);
      writeMatrix(w, movie.matrix);
      w.zeros(8);  // preview time and duration
      w.u32(uint32_t(movie.posterTime));
      w.zeros(12);  // selection, current time
      uint32_t nextId = 1;
      for (auto& track : movie.tracks) nextId = std::max(nextId, track.id + 1);
      w.u32(nextId);
    });
    for (auto& track : movie.tracks) writeTrack(w, track, movie.timeScale);
    writeUserData(w, movie.userData);
  });
  return std::move(w.bytes());
}

MovieError writeMovieFile(const std::string& path, MovieDescription movie,
                          const std::vector<std::vector<std::vector<uint8_t>>>& bytes) {
  AtomWriter w;
  w.atom(fourCharCode("ftyp"), [&] { w.u32(fourCharCode("qt  ")), w.u32(0), w.u32(fourCharCode("qt  ")); });
  size_t mdatStart = w.bytes().size();
  w.u32(0), w.u32(fourCharCode("mdat"));
  for (size_t t = 0; t < movie.tracks.size(); ++t) {
    auto& samples = movie.tracks[t].samples;
    if (t >= bytes.size() || bytes[t].size() != samples.size()) return kParamErr;
    for (size_t s = 0; s < samples.size(); ++s) {
      samples[s].offset = w.bytes().size();
      samples[s].size = uint32_t(bytes[t][s].size());
      w.raw(bytes[t][s]);
    }
  }
  uint64_t mdatSize = w.bytes().size() - mdatStart;
  if (mdatSize > UINT32_MAX) return kParamErr;
  for (int i = 0; i < 4; ++i) w.bytes()[mdatStart + i] = uint8_t(mdatSize >> (24 - 8 * i));
  w.raw(serializeMovieResource(movie));
  auto& out = w.bytes();
  return core::writeFileAtomically(path,
                                   std::string_view(reinterpret_cast<const char*>(out.data()), out.size()))
             ? kNoErr
             : kPermissionErr;
}

MovieError updateMovieResource(const std::string& path, MovieDescription& movie) {
  const auto file = openFileSource(path);
  if (!file) return kFileNotFound;
  uint64_t newOffset = 0, newSize = 0;
  PastedMedia pasted(movie);
  std::vector<Piece> pieces;
  if (pasted.empty()) {
    auto resource = serializeMovieResource(movie);
    newSize = resource.size();
    pieces = placeMovieResource(*file, movie.moovOffset, movie.moovSize, std::move(resource), newOffset);
  } else {
    // The pasted media follow the old file, then the movie resource.
    uint64_t mediaAt = 0;
    pieces = withoutMovieResource(*file, movie.moovOffset, movie.moovSize, mediaAt);
    auto media = pasted.moveTo(mediaAt, newOffset);
    pieces.insert(pieces.end(), std::make_move_iterator(media.begin()), std::make_move_iterator(media.end()));
    pieces.push_back({0, 0, serializeMovieResource(movie)});
    newSize = pieces.back().bytes.size();
  }
  core::FileReplacement replacement(path);
  if (!replacement.ok() || !writePieces(*file, pieces, replacement) || !replacement.commit()) {
    pasted.putBack();
    return kPermissionErr;
  }
  movie.moovOffset = newOffset;
  movie.moovSize = newSize;
  if (!pasted.empty()) {
    // Should the new file not open, the tracks go on reading the files they came from.
    if (std::shared_ptr<const ByteSource> saved = openFileSource(path))
      pasted.settle(std::move(saved));
    else
      pasted.putBack();
  }
  return kNoErr;
}

MovieError writeReferenceMovie(const std::string& path, MovieDescription movie) {
  // Named relative to the new movie's folder: a movie reads data files only beside or below it.
  const std::filesystem::path source = std::filesystem::absolute(movie.path);
  const std::filesystem::path relative =
      source.lexically_relative(std::filesystem::absolute(path).parent_path());
  const bool below = !relative.empty() && *relative.begin() != "..";
  for (auto& track : movie.tracks)
    if (track.dataFile.empty()) track.dataFile = below ? relative.string() : source.string();
  movie.moovOffset = movie.moovSize = 0;
  auto resource = serializeMovieResource(movie);
  return core::writeFileAtomically(
             path, std::string_view(reinterpret_cast<const char*>(resource.data()), resource.size()))
             ? kNoErr
             : kPermissionErr;
}

}  // namespace qt

/*
 * Reads a QuickTime or MPEG-4 movie's atom structure into a MovieDescription. readMovieAtoms scans
 * the top-level atoms of a ByteSource (a descriptor read with pread, or a span in memory) for the
 * first 'moov' and every 'moof'. It then parses the movie resource: header, user data, fragment
 * defaults, and each track's header, edits, media and sample tables. A 'cmov' resource is inflated
 * with zlib and its inner 'moov' is parsed in its place. One ResourceRead is threaded through, so
 * the sample budget, expansion limit and 'mvex' defaults gathered from the resource also govern
 * the fragments read afterwards.
 */
#include "quicktime/atom_reader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "box_reader.h"
#include "core/regular_file.h"
#include "fragment_reader.h"
#include "sample_table.h"

namespace qt {
namespace {

// Owns the descriptor and closes it on destruction. Reads loop on pread until the whole length is
// in, retrying on EINTR and failing on an error or end of file.
class FileSource : public ByteSource {
 public:
  FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  uint64_t size() const override { return size_; }
  bool read(uint64_t offset, void* into, size_t length) const override {
    // Checks offset against size first, then length against what is left, so neither check can
    // overflow.
    if (offset > size_ || length > size_ - offset) return false;
    auto* bytes = static_cast<uint8_t*>(into);
    while (length > 0) {
      const ssize_t got = ::pread(fd_, bytes, length, off_t(offset));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return false;
      bytes += got, offset += uint64_t(got), length -= size_t(got);
    }
    return true;
  }

 private:
  int fd_;
  uint64_t size_;
};

class MemorySource : public ByteSource {
 public:
  // Holds a view only: the bytes must outlive the source.
  explicit MemorySource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  bool read(uint64_t offset, void* into, size_t length) const override {
    if (offset > bytes_.size() || length > bytes_.size() - offset) return false;
    if (length > 0) std::memcpy(into, bytes_.data() + offset, length);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
};

MatrixRecord readMatrix(BoxReader& reader) {
  MatrixRecord matrix;
  for (auto& row : matrix.m)
    for (Fixed& value : row) value = Fixed(reader.u32());
  return matrix;
}

// Version 1 headers carry 64-bit times; version 0 32-bit ones.
uint64_t readTime(BoxReader& reader, uint8_t version) {
  return version == 1 ? reader.u64() : reader.u32();
}

// A header's duration; all ones means "not known" (what a fragmented movie's live writer puts
// there), read as 0 so that the samples the fragments add give the length.
int64_t readDuration(BoxReader& reader, uint8_t version) {
  const uint64_t time = readTime(reader, version);
  const uint64_t unknown = version == 1 ? UINT64_MAX : UINT32_MAX;
  // Masking the top bit keeps a 64-bit value non-negative: 2^63 + 5 reads as 5.
  return time == unknown ? 0 : int64_t(time & INT64_MAX);
}

bool readUserData(std::span<const uint8_t> body, UserData& userData) {
  return forEachAtom(body, [&](OSType type, std::span<const uint8_t> item) {
    // Each child atom of 'udta' is copied and added with its type, in file order.
    userData.add(type, std::vector<uint8_t>(item.begin(), item.end()));
    return true;
  });
}

bool readMovieHeader(std::span<const uint8_t> body, MovieDescription& movie) {
  BoxReader reader(body);
  uint8_t version = reader.u8();
  // The 3 skipped bytes are the flags; the two times read next, and thrown away, are as wide as
  // the version says.
  reader.skip(3);
  readTime(reader, version);
  readTime(reader, version);
  movie.timeScale = reader.u32();
  movie.duration = readDuration(reader, version);
  reader.skip(4 + 2 + 10);  // preferred rate, volume, reserved
  movie.matrix = readMatrix(reader);
  // A header cut short after the matrix still opens, with poster time 0.
  if (reader.remaining() >= 12) {
    reader.skip(4 + 4);  // preview time and duration
    movie.posterTime = reader.u32();
  }
  // A header with time scale 0 is refused, as is one cut short before the matrix ends.
  return reader.ok() && movie.timeScale > 0;
}

bool readTrackHeader(std::span<const uint8_t> body, TrackDescription& track) {
  BoxReader reader(body);
  uint8_t version = reader.u8();
  // readUnsigned(3) takes the 24-bit flags that follow the version byte.
  track.headerFlags = uint32_t(reader.readUnsigned(3));
  readTime(reader, version);
  readTime(reader, version);
  track.id = reader.u32();
  reader.skip(4);
  track.duration = readDuration(reader, version);
  reader.skip(8);  // reserved
  track.layer = int16_t(reader.u16());
  reader.skip(2);  // alternate group
  track.volume = int16_t(reader.u16());
  reader.skip(2);
  track.matrix = readMatrix(reader);
  // Width and height stay in the Fixed form they are stored in.
  track.width = Fixed(reader.u32());
  track.height = Fixed(reader.u32());
  return reader.ok();
}

// An edit whose media time is neither an empty edit (-1) nor a time in the media sets `brokenEdits`.
bool readEditList(std::span<const uint8_t> edts, TrackDescription& track, bool& brokenEdits) {
  return forEachAtom(edts, [&](OSType type, std::span<const uint8_t> body) {
    if (type != fourCharCode("elst")) return true;
    BoxReader reader(body);
    uint8_t version = reader.u8();
    reader.skip(3);
    uint32_t count = reader.u32();
    size_t entryBytes = version == 1 ? 20 : 12;
    // A count that cannot fit in the body is refused before any entry is pushed: 100 bytes left
    // with 12-byte entries allow at most 8.
    if (!reader.ok() || count > reader.remaining() / entryBytes) return false;
    for (uint32_t i = 0; i < count; ++i) {
      EditEntry edit;
      edit.duration = int64_t(readTime(reader, version) & INT64_MAX);
      // In version 0 the media time is read as signed 32-bit, so 0xFFFFFFFF becomes -1, the empty
      // edit.
      edit.mediaTime = version == 1 ? int64_t(reader.u64()) : int64_t(int32_t(reader.u32()));
      edit.rate = Fixed(reader.u32());
      // An edit below -1 is flagged yet still kept in the list.
      if (edit.mediaTime < -1) brokenEdits = true;
      track.edits.push_back(edit);
    }
    return reader.ok();
  });
}

bool readDataReference(std::span<const uint8_t> dinf, TrackDescription& track) {
  return forEachAtom(dinf, [&](OSType type, std::span<const uint8_t> dref) {
    if (type != fourCharCode("dref")) return true;
    BoxReader reader(dref);
    // Skips the version, the flags and the entry count, then walks the entries as atoms.
    reader.skip(8);
    return reader.ok() && forEachAtom(reader.rest(), [&](OSType kind, std::span<const uint8_t> entry) {
             BoxReader fields(entry);
             uint32_t flags = fields.u32() & 0xFFFFFF;
             // Only a 'url ' entry without flag bit 0 and with text sets dataFile; the name is cut
             // at its first NUL.
             if (kind == fourCharCode("url ") && !(flags & 1) && fields.remaining() > 0) {
               auto text = fields.rest();
               track.dataFile.assign(text.begin(), text.end());
               if (auto end = track.dataFile.find('\0'); end != std::string::npos) track.dataFile.resize(end);
             }
             return fields.ok();
           });
  });
}

bool readSampleTable(std::span<const uint8_t> stbl, TrackDescription& track, SampleBudget& budget) {
  const auto atoms = collectSampleTableAtoms(stbl);
  if (!atoms || !buildSampleTable(*atoms, track, budget)) return false;
  // Kept for the writer: they number the samples, which editing never changes.
  forEachAtom(stbl, [&](OSType type, std::span<const uint8_t> body) {
    if (type == fourCharCode("sgpd") || type == fourCharCode("sbgp"))
      track.sampleGroups.emplace_back(type, std::vector<uint8_t>(body.begin(), body.end()));
    return true;
  });
  return true;
}

// A sample table that does not hold together sets `brokenTable` and leaves the rest readable.
bool readMedia(std::span<const uint8_t> mdia, TrackDescription& track, SampleBudget& budget,
               bool& brokenTable) {
  std::span<const uint8_t> minf;
  bool ok = forEachAtom(mdia, [&](OSType type, std::span<const uint8_t> body) {
    BoxReader reader(body);
    if (type == fourCharCode("mdhd")) {
      uint8_t version = reader.u8();
      reader.skip(3);
      readTime(reader, version);
      readTime(reader, version);
      track.mediaTimeScale = reader.u32();
      track.mediaDuration = readDuration(reader, version);
      return reader.ok() && track.mediaTimeScale > 0;
    }
    if (type == fourCharCode("hdlr")) {
      reader.skip(8);  // version, flags, component type
      track.mediaType = reader.u32();
      return reader.ok();
    }
    if (type == fourCharCode("minf")) minf = body;
    return true;
  });
  // Media without a header giving a nonzero scale, or without 'minf', fails the track.
  if (!ok || track.mediaTimeScale == 0 || minf.empty()) return false;
  bool haveTable = false;
  ok = forEachAtom(minf, [&](OSType type, std::span<const uint8_t> body) {
    if (type == fourCharCode("dinf")) return readDataReference(body, track);
    if (type != fourCharCode("stbl")) return true;
    // A broken sample table is recorded rather than failing the walk, so the track is left out
    // while the movie still opens. A 'minf' with no 'stbl' at all fails.
    haveTable = true;
    if (!readSampleTable(body, track, budget)) brokenTable = true;
    return true;
  });
  return ok && haveTable;
}

// A track whose tables or edits do not hold together gives the reason in `broken`; the others still play.
bool readTrack(std::span<const uint8_t> trak, TrackDescription& track, SampleBudget& budget,
               std::string& broken) {
  bool haveHeader = false, haveMedia = false, brokenTable = false, brokenEdits = false;
  // Each branch's result steers the walk: a failed header, edit list, media or user data read
  // stops it and fails the track.
  bool ok = forEachAtom(trak, [&](OSType type, std::span<const uint8_t> body) {
    if (type == fourCharCode("tkhd")) return haveHeader = readTrackHeader(body, track);
    if (type == fourCharCode("edts")) return readEditList(body, track, brokenEdits);
    if (type == fourCharCode("mdia")) return haveMedia = readMedia(body, track, budget, brokenTable);
    if (type == fourCharCode("udta")) return readUserData(body, track.userData);
    if (type == fourCharCode("tref")) {
      return forEachAtom(body, [&](OSType kind, std::span<const uint8_t> ids) {
        BoxReader reader(ids);
        // Only 'chap' references are kept, 4 bytes per track id; a tail shorter than 4 bytes is
        // ignored.
        while (kind == fourCharCode("chap") && reader.remaining() >= 4)
          track.chapterTrackIds.push_back(reader.u32());
        return true;
      });
    }
    return true;
  });
  // When both are broken, the edit-list reason is kept because it is written last.
  if (brokenTable) broken = "its sample tables do not hold together";
  if (brokenEdits) broken = "its edit list names a media time before the media";
  return ok && haveHeader && haveMedia;
}

// The fewest sample entries the track in `trak` will take, read from its tables before any is built.
uint64_t fewestEntriesOf(std::span<const uint8_t> trak) {
  // The walks' results are discarded, so malformed atoms just add nothing; the full read
  // afterwards decides whether the track holds.
  uint64_t entries = 0;
  forEachAtom(trak, [&](OSType type, std::span<const uint8_t> mdia) {
    if (type != fourCharCode("mdia")) return true;
    OSType mediaType = 0;
    std::span<const uint8_t> minf;
    forEachAtom(mdia, [&](OSType inner, std::span<const uint8_t> body) {
      if (inner == fourCharCode("hdlr")) {
        BoxReader reader(body);
        reader.skip(8);  // version, flags, component type
        mediaType = reader.u32();
      }
      if (inner == fourCharCode("minf")) minf = body;
      return true;
    });
    forEachAtom(minf, [&](OSType inner, std::span<const uint8_t> stbl) {
      const auto atoms = inner == fourCharCode("stbl") ? collectSampleTableAtoms(stbl) : std::nullopt;
      if (atoms) entries += fewestSampleEntries(*atoms, mediaType);
      return true;
    });
    return true;
  });
  return entries;
}

// Movie resources are stored compressed to a tenth or so: one expanding to more than this many
// times its file is refused, so what a small file can make us hold stays small.
constexpr uint64_t kMaxExpansionPerFileByte = 32;
// The floor on expansion: without it, a 1,000-byte file could expand to only 32,000 bytes.
constexpr uint64_t kExpansionOfAnyFile = 4u << 20;

std::optional<std::vector<uint8_t>> inflateMovieResource(std::span<const uint8_t> cmov, uint64_t largest) {
  std::span<const uint8_t> data;
  OSType method = 0;
  bool ok = forEachAtom(cmov, [&](OSType type, std::span<const uint8_t> body) {
    // A 'dcom' body shorter than 4 bytes leaves the method at 0, which is refused below.
    if (type == fourCharCode("dcom") && body.size() >= 4) method = BoxReader(body).u32();
    if (type == fourCharCode("cmvd")) data = body;
    return true;
  });
  BoxReader reader(data);
  uint32_t expanded = reader.u32();
  // The first 4 bytes of 'cmvd' give the expanded size, checked against the limit before the
  // buffer is allocated. With no 'cmvd', the reader fails here.
  if (!ok || method != fourCharCode("zlib") || !reader.ok() || expanded > largest) return std::nullopt;
  std::vector<uint8_t> out(expanded);
  uLongf outLength = expanded;
  auto packed = reader.rest();
  // The inflated length must equal the declared one exactly; a shorter result is refused.
  if (uncompress(out.data(), &outLength, packed.data(), uLong(packed.size())) != Z_OK ||
      outLength != expanded)
    return std::nullopt;
  return out;
}

// What one read of a movie resource shares: the sample budget, the most a compressed resource may
// expand to, and the fragment defaults of its 'mvex'.
struct ResourceRead {
  SampleBudget budget;
  // The default for parseMovieResource, which has no file size to scale by. readMovieAtoms sets
  // one from the file's size, never above this.
  uint64_t largestExpansion = kMaxMovieResourceBytes;
  MovieExtends extends;
};

std::optional<MovieDescription> parseMovieResourceAt(std::span<const uint8_t> body, MovieError& error,
                                                     int depth, ResourceRead& read);

std::optional<MovieDescription> parseCompressed(std::span<const uint8_t> cmov, MovieError& error, int depth,
                                                ResourceRead& read) {
  auto expanded = inflateMovieResource(cmov, read.largestExpansion);
  std::optional<MovieDescription> movie;
  // depth counts the compressed levels already entered. Starting from parseMovieResource, the
  // outer 'cmov' arrives with depth 0 and one inside its 'moov' with depth 1. One a level further
  // arrives with depth 2 and is refused.
  if (!expanded || depth > 1) return std::nullopt;
  // The expanded bytes are a whole 'moov' atom.
  bool ok = forEachAtom(*expanded, [&](OSType type, std::span<const uint8_t> inner) {
    // Each inner 'moov' replaces movie, so the last one counts; the inner parse sets error.
    if (type == fourCharCode("moov")) movie = parseMovieResourceAt(inner, error, depth + 1, read);
    return true;
  });
  return ok ? movie : std::nullopt;
}

std::optional<MovieDescription> parseMovieResourceAt(std::span<const uint8_t> body, MovieError& error,
                                                     int depth, ResourceRead& read) {
  SampleBudget& budget = read.budget;
  // Tables that together pass the budget are refused before memory is taken for any of them.
  uint64_t declared = 0;
  // Only tracks directly in this resource are counted; a 'cmov''s tracks are counted when its
  // inner resource is parsed.
  forEachAtom(body, [&](OSType type, std::span<const uint8_t> child) {
    if (type == fourCharCode("trak")) declared += fewestEntriesOf(child);
    return true;
  });
  // Passing the budget reports kMemFullErr, not an invalid movie.
  if (!budget.covers(declared)) {
    error = kMemFullErr;
    return std::nullopt;
  }
  MovieDescription movie;
  bool haveHeader = false;
  std::optional<MovieDescription> compressed;
  bool ok = forEachAtom(body, [&](OSType type, std::span<const uint8_t> child) {
    if (type == fourCharCode("cmov")) {
      compressed = parseCompressed(child, error, depth, read);
      return compressed.has_value();
    }
    if (type == fourCharCode("mvhd")) return haveHeader = readMovieHeader(child, movie);
    if (type == fourCharCode("udta")) return readUserData(child, movie.userData);
    if (type == fourCharCode("mvex")) return readMovieExtends(child, read.extends);
    if (type == fourCharCode("trak")) {
      TrackDescription track;
      std::string broken;
      if (!readTrack(child, track, budget, broken)) return false;
      // A left-out track is numbered by its place among all tracks read so far, from 1. The third
      // 'trak' is 3 whichever list the first two went to.
      if (!broken.empty())
        movie.tracksLeftOut.push_back({int(movie.tracks.size() + movie.tracksLeftOut.size() + 1), broken});
      else
        movie.tracks.push_back(std::move(track));
    }
    return true;
  });
  // Once a 'cmov' parses, its movie replaces everything read beside it, header and tracks
  // included.
  if (ok && compressed) return compressed;
  // A movie whose tracks were all left out is invalid, while one with no tracks at all still
  // opens.
  if (!ok || !haveHeader || (movie.tracks.empty() && !movie.tracksLeftOut.empty())) {
    error = kInvalidMovie;
    return std::nullopt;
  }
  return movie;
}

}  // namespace

bool forEachAtom(std::span<const uint8_t> bytes,
                 const std::function<bool(OSType type, std::span<const uint8_t> body)>& visit) {
  BoxReader reader(bytes);
  // Fewer than 8 bytes left end the walk as a success, so a short tail is passed over.
  while (reader.remaining() >= 8) {
    uint64_t size = reader.u32();
    OSType type = reader.u32();
    size_t header = 8;
    // Size 1 means a 64-bit size follows the type. Size 0 means the atom runs to the end: with 40
    // bytes left after the header, size becomes 48.
    if (size == 1) {
      size = reader.u64();
      header = 16;
      if (!reader.ok()) return false;
    } else if (size == 0) {
      size = reader.remaining() + header;
    }
    // Compares the body length with what is left instead of adding offsets, so no sum can
    // overflow.
    if (size < header || size - header > reader.remaining()) return false;
    // A visitor that answers false stops the walk and makes it fail.
    if (!visit(type, reader.take(size_t(size - header)))) return false;
  }
  return true;
}

std::unique_ptr<ByteSource> openFileSource(const std::string& path) {
  const int fd = core::openRegularFileForReading(path);
  return fd < 0 ? nullptr : fileSourceOf(fd);
}

// Takes over the descriptor: it is closed here when fstat fails and by the FileSource otherwise.
std::unique_ptr<ByteSource> fileSourceOf(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<FileSource>(fd, uint64_t(info.st_size));
}

std::unique_ptr<ByteSource> memorySource(std::span<const uint8_t> bytes) {
  return std::make_unique<MemorySource>(bytes);
}

std::optional<MovieDescription> parseMovieResource(std::span<const uint8_t> moovBody, MovieError& error) {
  ResourceRead read;
  return parseMovieResourceAt(moovBody, error, 0, read);
}

namespace {

struct AtomPlace {
  uint64_t offset = 0, size = 0, headerSize = 0;
};

bool readAtomBody(const ByteSource& file, const AtomPlace& atom, std::vector<uint8_t>& body) {
  // A body larger than kMaxMovieResourceBytes is refused before any allocation.
  if (atom.size - atom.headerSize > kMaxMovieResourceBytes) return false;
  body.resize(size_t(atom.size - atom.headerSize));
  return file.read(atom.offset + atom.headerSize, body.data(), body.size());
}

// Adds the fragments' samples to the movie read from the resource; false when one is malformed or
// the movie ends up with no sample at all (it would open valid and empty).
bool readFragments(const ByteSource& file, const std::vector<AtomPlace>& fragments, ResourceRead& read,
                   MovieDescription& movie) {
  std::vector<uint8_t> body;
  // Fragments are read in file order into one reused buffer; any malformed one fails the whole
  // movie.
  for (const AtomPlace& moof : fragments)
    if (!readAtomBody(file, moof, body) ||
        !readMovieFragment(body, moof.offset, read.extends, movie, read.budget))
      return false;
  finishFragmentedTracks(movie);
  return std::any_of(movie.tracks.begin(), movie.tracks.end(),
                     [](auto& track) { return !track.samples.empty(); });
}

}  // namespace

std::optional<MovieDescription> readMovieAtoms(const ByteSource& file, MovieError& error) {
  // Until a movie resource turns up, the file may simply be of another kind.
  error = kCantFindHandler;
  const uint64_t total = file.size();
  std::optional<AtomPlace> resource;
  std::vector<AtomPlace> fragments;
  // total - offset cannot underflow: offset grows only by an atom size already checked against
  // total - offset.
  for (uint64_t offset = 0; total - offset >= 8;) {
    uint8_t header[16];
    if (!file.read(offset, header, 8)) break;
    BoxReader reader({header, 8});
    AtomPlace atom{offset, reader.u32(), 8};
    const OSType type = reader.u32();
    if (atom.size == 1) {
      if (!file.read(offset + 8, header + 8, 8)) break;
      atom.size = BoxReader({header + 8, 8}).u64();
      atom.headerSize = 16;
    } else if (atom.size == 0) {
      atom.size = total - offset;
    }
    // Past the movie resource, an atom cut short ends the file (a recording that was stopped).
    if (atom.size < atom.headerSize || atom.size > total - offset) {
      // Before a 'moov' is found, a cut atom returns with kCantFindHandler still set.
      if (resource) break;
      return std::nullopt;
    }
    // Only the first 'moov' is taken; every 'moof' is recorded, before it or after it.
    if (type == fourCharCode("moov") && !resource) resource = atom;
    if (type == fourCharCode("moof")) fragments.push_back(atom);
    offset += atom.size;
  }
  if (!resource) return std::nullopt;
  // From here on, failures report kInvalidMovie.
  error = kInvalidMovie;
  std::vector<uint8_t> body;
  if (!readAtomBody(file, *resource, body)) return std::nullopt;
  // A 1,000,000-byte file may expand to 32,000,000 bytes. Any file under 131,072 bytes gets the 4
  // MiB floor. Either is then capped at kMaxMovieResourceBytes.
  ResourceRead read{
      SampleBudget::forFile(total),
      std::min(kMaxMovieResourceBytes, std::max(total * kMaxExpansionPerFileByte, kExpansionOfAnyFile)),
      {}};
  auto movie = parseMovieResourceAt(body, error, 0, read);
  if (!movie) return std::nullopt;
  // Fragments are read only when the resource had an 'mvex'; without one, 'moof' atoms are
  // ignored.
  if (read.extends.present && !readFragments(file, fragments, read, *movie)) {
    error = kInvalidMovie;
    return std::nullopt;
  }
  movie->moovOffset = resource->offset;
  movie->moovSize = resource->size;
  // dataEnd is the whole file's size, even when the scan stopped at a cut atom.
  movie->dataEnd = int64_t(total);
  error = kNoErr;
  return movie;
}

}  // namespace qt

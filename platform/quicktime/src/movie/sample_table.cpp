/*
 * Turns a track's QuickTime sample-table atoms into a list of samples. collectSampleTableAtoms()
 * picks out the child atoms, fewestSampleEntries() counts the entries they will give, and
 * buildSampleTable() reads the descriptions, then walks chunks in stsc order, taking each chunk's
 * file offset from stco or co64, sizes from stsz, durations from stts, composition offsets from
 * ctts and sync flags from stss. Each table's count is checked against the bytes its atom holds
 * before it is read. Uniform tiny sound samples are merged into entries of several frames, and
 * every entry is charged to the caller's SampleBudget.
 */
#include "sample_table.h"

#include <algorithm>

#include "box_reader.h"
#include "quicktime/atom_reader.h"

namespace qt {
namespace {

// Reads the version/flags word and an entry count no larger than the entries the atom can hold.
bool readTableHeader(BoxReader& reader, size_t entryBytes, uint32_t& count) {
  // The version/flags word is skipped unread.
  reader.u32();
  count = reader.u32();
  // Dividing the bytes left instead of multiplying the count keeps a huge count from overflowing;
  // example: 40 bytes left with 8-byte entries allow at most 5.
  return reader.ok() && count <= reader.remaining() / entryBytes;
}

bool readDescriptions(std::span<const uint8_t> stsd, TrackDescription& track) {
  BoxReader reader(stsd);
  uint32_t count = 0;
  // No description entry may be shorter than 16 bytes, so the count can be bounded before any
  // entry is read.
  if (!readTableHeader(reader, 16, count) || count == 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    // A second reader peeks at the entry's size without moving `reader`, which then takes the
    // whole entry.
    BoxReader entry(reader.rest());
    uint32_t size = entry.u32();
    if (size < 16 || size > reader.remaining()) return false;
    auto bytes = reader.take(size);
    SampleDescription description;
    description.bytes.assign(bytes.begin(), bytes.end());
    BoxReader fields(bytes);
    fields.skip(4);
    description.dataFormat = fields.u32();
    // Width and height are the 16-bit fields at bytes 32 and 34 of the entry, so shorter entries
    // leave them at SampleDescription's defaults.
    if (track.mediaType == kVideoMedia && size >= 36) {
      fields.skip(24);
      description.width = fields.u16();
      description.height = fields.u16();
    }
    track.descriptions.push_back(std::move(description));
  }
  return reader.ok();
}

// Run-length tables (stts, ctts) read as (count, value) pairs, walked one sample at a time.
class RunCursor {
 public:
  // `required`: a missing atom fails; otherwise an absent table gives value 0 to every sample.
  bool open(std::span<const uint8_t> atom, bool required) {
    if (atom.empty()) return !required;
    BoxReader reader(atom);
    uint32_t count = 0;
    if (!readTableHeader(reader, 8, count)) return false;
    runs_.reserve(count);
    for (uint32_t i = 0; i < count; ++i) runs_.push_back({reader.u32(), reader.u32()});
    return reader.ok();
  }
  // Samples left in the current run; 0 when the table has ended.
  uint64_t left() {
    while (next_ < runs_.size() && used_ >= runs_[next_].count) ++next_, used_ = 0;
    return next_ < runs_.size() ? runs_[next_].count - used_ : 0;
  }
  uint32_t value() { return left() ? runs_[next_].value : 0; }
  void advance(uint64_t samples) { used_ += samples; }

 private:
  struct Run {
    uint32_t count, value;
  };
  std::vector<Run> runs_;
  size_t next_ = 0;
  uint64_t used_ = 0;
};

bool readSyncSamples(std::span<const uint8_t> stss, std::vector<uint32_t>& numbers) {
  BoxReader reader(stss);
  uint32_t count = 0;
  if (!readTableHeader(reader, 4, count)) return false;
  numbers.resize(count);
  for (uint32_t& number : numbers) number = reader.u32();
  // Sorted so that binary_search can test each sample number, whatever order the atom lists them
  // in.
  std::sort(numbers.begin(), numbers.end());
  return reader.ok();
}

bool readChunkOffsets(const SampleTableAtoms& atoms, std::vector<uint64_t>& offsets) {
  // co64 is used whenever it is present, even alongside stco.
  bool wide = !atoms.co64.empty();
  BoxReader reader(wide ? atoms.co64 : atoms.stco);
  uint32_t count = 0;
  if (!readTableHeader(reader, wide ? 8 : 4, count)) return false;
  offsets.resize(count);
  for (uint64_t& offset : offsets) offset = wide ? reader.u64() : reader.u32();
  return reader.ok();
}

struct ChunkRun {
  uint32_t firstChunk, samplesPerChunk, descriptionIndex;
};

bool readChunkRuns(std::span<const uint8_t> stsc, size_t chunks, size_t descriptions,
                   std::vector<ChunkRun>& table) {
  BoxReader reader(stsc);
  uint32_t runs = 0;
  if (!readTableHeader(reader, 12, runs) || runs == 0) return false;
  table.resize(runs);
  for (ChunkRun& run : table) run = {reader.u32(), reader.u32(), reader.u32()};
  for (size_t r = 0; r < runs; ++r) {
    // A run covers chunks from its firstChunk up to the next run's, the last one up to the final
    // chunk; example: firsts 1 and 3 with 5 chunks cover chunks 1 to 2 and 3 to 5. Firsts must be
    // 1-based, non-decreasing and within the chunk count, and description indices must name a
    // description read.
    const uint64_t end = r + 1 < runs ? table[r + 1].firstChunk : uint64_t(chunks) + 1;
    if (table[r].firstChunk < 1 || end < table[r].firstChunk || end > chunks + 1) return false;
    if (table[r].descriptionIndex < 1 || table[r].descriptionIndex > descriptions) return false;
  }
  return reader.ok();
}

// The sizes of the samples in turn: one for all, or a table of one each.
class SizeCursor {
 public:
  bool open(std::span<const uint8_t> stsz) {
    reader_ = BoxReader(stsz);
    reader_.u32();
    uniform_ = reader_.u32();
    count_ = reader_.u32();
    // With a uniform size no table follows, so only a per-sample table needs its count checked
    // against the bytes left.
    return reader_.ok() && (uniform_ != 0 || count_ <= reader_.remaining() / 4);
  }
  uint32_t count() const { return count_; }
  uint32_t uniform() const { return uniform_; }
  uint32_t next() { return uniform_ ? uniform_ : reader_.u32(); }

 private:
  BoxReader reader_{{}};
  uint32_t uniform_ = 0, count_ = 0;
};

// Uncompressed sound stores one tiny sample per sound frame; a run of them in one chunk is kept as
// one entry of at most this many frames, so long movies take little memory and still start sound
// close to any time.
constexpr uint64_t kFramesPerSoundEntry = 1024;
constexpr uint32_t kLargestSoundFrame = 64;

bool holdsSoundFrames(const SampleTableAtoms& atoms, OSType mediaType, const SizeCursor& sizes) {
  // Sync and composition tables apply per sample, so frames are merged only when both are absent.
  return mediaType == kSoundMedia && sizes.uniform() != 0 && sizes.uniform() <= kLargestSoundFrame &&
         atoms.ctts.empty() && atoms.stss.empty();
}

}  // namespace

std::optional<SampleTableAtoms> collectSampleTableAtoms(std::span<const uint8_t> stbl) {
  SampleTableAtoms atoms;
  const bool ok = forEachAtom(stbl, [&](OSType type, std::span<const uint8_t> body) {
    if (type == fourCharCode("stsd"))
      atoms.stsd = body;
    else if (type == fourCharCode("stts"))
      atoms.stts = body;
    else if (type == fourCharCode("ctts"))
      atoms.ctts = body;
    else if (type == fourCharCode("stss"))
      atoms.stss = body;
    else if (type == fourCharCode("stsc"))
      atoms.stsc = body;
    else if (type == fourCharCode("stsz"))
      atoms.stsz = body;
    else if (type == fourCharCode("stco"))
      atoms.stco = body;
    else if (type == fourCharCode("co64"))
      atoms.co64 = body;
    return true;
  });
  if (!ok) return std::nullopt;
  return atoms;
}

uint64_t fewestSampleEntries(const SampleTableAtoms& atoms, OSType mediaType) {
  SizeCursor sizes;
  if (!sizes.open(atoms.stsz)) return 0;
  const uint64_t count = sizes.count();
  // Example: 2500 one-byte frames give (2500 + 1023) / 1024 = 3 entries.
  return holdsSoundFrames(atoms, mediaType, sizes) ? (count + kFramesPerSoundEntry - 1) / kFramesPerSoundEntry
                                                   : count;
}

bool buildSampleTable(const SampleTableAtoms& atoms, TrackDescription& track, SampleBudget& budget) {
  if (!readDescriptions(atoms.stsd, track)) return false;
  SizeCursor sizes;
  if (!sizes.open(atoms.stsz)) return false;
  const uint64_t count = sizes.count();
  // A track with no samples succeeds with its descriptions alone, before the other tables are
  // read.
  if (count == 0) return true;
  RunCursor durations, offsets;
  std::vector<uint32_t> syncNumbers;
  std::vector<uint64_t> chunkOffsets;
  std::vector<ChunkRun> chunkRuns;
  if (!durations.open(atoms.stts, true) || !offsets.open(atoms.ctts, false) ||
      (!atoms.stss.empty() && !readSyncSamples(atoms.stss, syncNumbers)) ||
      !readChunkOffsets(atoms, chunkOffsets) ||
      !readChunkRuns(atoms.stsc, chunkOffsets.size(), track.descriptions.size(), chunkRuns))
    return false;
  const bool soundFrames = holdsSoundFrames(atoms, track.mediaType, sizes);
  // Each sample is an entry of its own: the whole count is taken at once, before any memory is.
  if (!soundFrames && !budget.take(count)) return false;
  std::vector<Sample> samples;
  if (!soundFrames) samples.reserve(count);
  uint64_t number = 0;  // samples placed so far
  int64_t time = 0;
  for (size_t r = 0; r < chunkRuns.size() && number < count; ++r) {
    const uint64_t end = r + 1 < chunkRuns.size() ? chunkRuns[r + 1].firstChunk : chunkOffsets.size() + 1;
    for (uint64_t chunk = chunkRuns[r].firstChunk; chunk < end && number < count; ++chunk) {
      // readChunkRuns keeps every chunk number between 1 and the chunk count, so chunk - 1 is a
      // valid index.
      uint64_t offset = chunkOffsets[chunk - 1];
      // A chunk's stated count is clipped to the samples stsz still has, so tables claiming more
      // samples end the walk early.
      uint64_t inChunk = std::min<uint64_t>(chunkRuns[r].samplesPerChunk, count - number);
      while (inChunk > 0) {
        const uint64_t timed = durations.left();
        // Running out of stts runs before all samples are placed fails the table; merged sound
        // entries are charged one at a time as each is made.
        if (timed == 0 || (soundFrames && !budget.take(1))) return false;
        const uint32_t delta = durations.value();
        // Frames merge only when each lasts one time unit, and never past the chunk, the current
        // stts run or kFramesPerSoundEntry; example: a chunk of 3000 such frames gives entries of
        // 1024, 1024 and 952 frames.
        const uint64_t frames =
            soundFrames && delta == 1 ? std::min({inChunk, timed, kFramesPerSoundEntry}) : 1;
        Sample sample;
        sample.offset = offset;
        sample.size = frames > 1 ? uint32_t(sizes.uniform() * frames) : sizes.next();
        sample.decodeTime = time;
        sample.duration = uint32_t(delta * frames);
        sample.compositionOffset = int32_t(offsets.value());
        sample.descriptionIndex = chunkRuns[r].descriptionIndex;
        sample.count = uint32_t(frames);
        sample.sync = atoms.stss.empty() ||
                      std::binary_search(syncNumbers.begin(), syncNumbers.end(), uint32_t(number + 1));
        samples.push_back(sample);
        offset += sample.size;
        time += int64_t(sample.duration);
        number += frames;
        inChunk -= frames;
        durations.advance(frames);
        offsets.advance(frames);
      }
    }
  }
  // Fails when the chunks hold fewer samples than stsz counts.
  if (number != count) return false;
  track.samples = std::move(samples);
  return true;
}

}  // namespace qt

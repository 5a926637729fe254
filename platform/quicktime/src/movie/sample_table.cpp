#include "sample_table.h"

#include "box_reader.h"
#include "quicktime/atom_reader.h"

namespace qt {
namespace {

// Reads the version/flags word and an entry count no larger than the entries the atom can hold.
bool readTableHeader(BoxReader& reader, size_t entryBytes, uint32_t& count) {
  reader.u32();
  count = reader.u32();
  return reader.ok() && count <= reader.remaining() / entryBytes;
}

bool readDescriptions(std::span<const uint8_t> stsd, TrackDescription& track) {
  BoxReader reader(stsd);
  uint32_t count = 0;
  if (!readTableHeader(reader, 16, count) || count == 0) return false;
  for (uint32_t i = 0; i < count; ++i) {
    BoxReader entry(reader.rest());
    uint32_t size = entry.u32();
    if (size < 16 || size > reader.remaining()) return false;
    auto bytes = reader.take(size);
    SampleDescription description;
    description.bytes.assign(bytes.begin(), bytes.end());
    BoxReader fields(bytes);
    fields.skip(4);
    description.dataFormat = fields.u32();
    if (track.mediaType == kVideoMedia && size >= 36) {
      fields.skip(24);
      description.width = fields.u16();
      description.height = fields.u16();
    }
    track.descriptions.push_back(std::move(description));
  }
  return reader.ok();
}

bool assignTimes(const SampleTableAtoms& atoms, std::vector<Sample>& samples) {
  BoxReader stts(atoms.stts);
  uint32_t runs = 0;
  if (!readTableHeader(stts, 8, runs)) return false;
  size_t index = 0;
  int64_t time = 0;
  for (uint32_t run = 0; run < runs && index < samples.size(); ++run) {
    uint32_t count = stts.u32(), delta = stts.u32();
    for (uint32_t i = 0; i < count && index < samples.size(); ++i, ++index) {
      samples[index].decodeTime = time;
      samples[index].duration = delta;
      time += delta;
    }
  }
  if (index < samples.size()) return false;

  if (!atoms.ctts.empty()) {
    BoxReader ctts(atoms.ctts);
    if (!readTableHeader(ctts, 8, runs)) return false;
    index = 0;
    for (uint32_t run = 0; run < runs && index < samples.size(); ++run) {
      uint32_t count = ctts.u32();
      int32_t offset = int32_t(ctts.u32());
      for (uint32_t i = 0; i < count && index < samples.size(); ++i)
        samples[index++].compositionOffset = offset;
    }
  }
  if (!atoms.stss.empty()) {
    BoxReader stss(atoms.stss);
    uint32_t count = 0;
    if (!readTableHeader(stss, 4, count)) return false;
    for (Sample& sample : samples) sample.sync = false;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t number = stss.u32();
      if (number >= 1 && number <= samples.size()) samples[number - 1].sync = true;
    }
  }
  return true;
}

bool readChunkOffsets(const SampleTableAtoms& atoms, std::vector<uint64_t>& offsets) {
  bool wide = !atoms.co64.empty();
  BoxReader reader(wide ? atoms.co64 : atoms.stco);
  uint32_t count = 0;
  if (!readTableHeader(reader, wide ? 8 : 4, count)) return false;
  offsets.resize(count);
  for (uint64_t& offset : offsets) offset = wide ? reader.u64() : reader.u32();
  return reader.ok();
}

bool assignPlaces(const SampleTableAtoms& atoms, const std::vector<uint64_t>& chunkOffsets,
                  uint32_t descriptionCount, std::vector<Sample>& samples) {
  BoxReader stsc(atoms.stsc);
  uint32_t runs = 0;
  if (!readTableHeader(stsc, 12, runs) || runs == 0) return false;
  struct Run {
    uint32_t firstChunk, samplesPerChunk, descriptionIndex;
  };
  std::vector<Run> table(runs);
  for (Run& run : table) run = {stsc.u32(), stsc.u32(), stsc.u32()};
  size_t index = 0;
  for (uint32_t r = 0; r < runs; ++r) {
    uint32_t first = table[r].firstChunk;
    uint64_t end = r + 1 < runs ? table[r + 1].firstChunk : uint64_t(chunkOffsets.size()) + 1;
    if (first < 1 || end < first || end > chunkOffsets.size() + 1) return false;
    if (table[r].descriptionIndex < 1 || table[r].descriptionIndex > descriptionCount) return false;
    for (uint64_t chunk = first; chunk < end && index < samples.size(); ++chunk) {
      uint64_t offset = chunkOffsets[chunk - 1];
      for (uint32_t i = 0; i < table[r].samplesPerChunk && index < samples.size(); ++i, ++index) {
        samples[index].offset = offset;
        samples[index].descriptionIndex = table[r].descriptionIndex;
        offset += samples[index].size;
      }
    }
  }
  return index == samples.size();
}

}  // namespace

bool buildSampleTable(const SampleTableAtoms& atoms, TrackDescription& track) {
  if (!readDescriptions(atoms.stsd, track)) return false;
  BoxReader stsz(atoms.stsz);
  stsz.u32();
  uint32_t uniformSize = stsz.u32(), count = stsz.u32();
  if (!stsz.ok() || count > kMaxSamplesPerTrack) return false;
  if (uniformSize == 0 && count > stsz.remaining() / 4) return false;
  std::vector<Sample> samples(count);
  for (Sample& sample : samples) sample.size = uniformSize ? uniformSize : stsz.u32();
  if (count == 0) return true;

  std::vector<uint64_t> chunkOffsets;
  if (!assignTimes(atoms, samples) || !readChunkOffsets(atoms, chunkOffsets) ||
      !assignPlaces(atoms, chunkOffsets, uint32_t(track.descriptions.size()), samples))
    return false;
  track.samples = std::move(samples);
  return true;
}

}  // namespace qt

// Parts of a movie's data kept in memory (a media loaded into RAM): reads that fall inside them are
// answered from memory, all others from the file beneath, so loading one track never costs the
// whole file.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "quicktime/atom_reader.h"
#include "quicktime/movie_description.h"

namespace qt {

struct ByteRange {
  uint64_t offset = 0, size = 0;
};

// The byte ranges `samples` occupy, in file order, those that touch or overlap joined.
std::vector<ByteRange> rangesOf(const std::vector<const Sample*>& samples);

class LoadedRanges : public ByteSource {
 public:
  explicit LoadedRanges(std::unique_ptr<ByteSource> file) : file_(std::move(file)) {}
  uint64_t size() const override { return file_->size(); }
  bool read(uint64_t offset, void* into, size_t length) const override;
  // Keeps `ranges` in memory (those kept already stay); false when one cannot be read from the file.
  bool load(const std::vector<ByteRange>& ranges);
  uint64_t loadedBytes() const;

 private:
  struct Loaded {
    uint64_t offset;
    std::vector<uint8_t> bytes;
  };
  std::unique_ptr<ByteSource> file_;
  std::vector<Loaded> loaded_;  // by offset, apart
};

}  // namespace qt

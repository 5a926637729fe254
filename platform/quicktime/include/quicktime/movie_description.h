// What a movie file says about a movie, as plain data: the reader fills it from the atoms (or from
// libavformat's packets for other containers), the writer turns it back into atoms, and the
// movie calls answer from it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quicktime/matrix.h"
#include "quicktime/movie_types.h"

namespace qt {

class ByteSource;
class MovieFolder;
class TemporaryFile;
struct PacketIndex;

struct Sample {
  uint64_t offset = 0;  // in the media's data file
  uint32_t size = 0;
  int64_t decodeTime = 0;  // media time
  uint32_t duration = 0;
  int32_t compositionOffset = 0;
  uint32_t descriptionIndex = 1;  // 1-based into the track's descriptions
  bool sync = true;
  // How many of the file's samples this entry holds: a run of equal uncompressed sound frames is
  // kept as one entry, whose size and duration are the whole run's.
  uint32_t count = 1;
};

struct SampleDescription {
  OSType dataFormat = 0;
  std::vector<uint8_t> bytes;  // the whole entry as stored, header included
  uint16_t width = 0, height = 0;
};

// One edit: `duration` in movie time; `mediaTime` -1 is an empty edit (the track shows nothing).
struct EditEntry {
  int64_t duration = 0;
  int64_t mediaTime = 0;
  Fixed rate = kFixed1;
  friend bool operator==(const EditEntry&, const EditEntry&) = default;
};

// User data: items in file order, several of one type allowed.
class UserData {
 public:
  void add(OSType type, std::vector<uint8_t> bytes) { items_.emplace_back(type, std::move(bytes)); }
  // The index-th (1-based) item of `type`, or none.
  const std::vector<uint8_t>* find(OSType type, int index) const;
  const std::vector<std::pair<OSType, std::vector<uint8_t>>>& items() const { return items_; }
  bool empty() const { return items_.empty(); }

 private:
  std::vector<std::pair<OSType, std::vector<uint8_t>>> items_;
};

struct TrackDescription {
  uint32_t id = 0;
  uint32_t headerFlags = 0xF;  // tkhd flags: bit 0 enabled
  int64_t duration = 0;        // movie time, from tkhd
  MatrixRecord matrix = identityMatrix();
  Fixed width = 0, height = 0;
  int16_t layer = 0;  // tkhd: lower layers are in front
  int16_t volume = 0;
  std::vector<EditEntry> edits;  // empty: the media plays once from track time 0
  uint32_t mediaTimeScale = 0;
  int64_t mediaDuration = 0;
  OSType mediaType = 0;
  std::vector<SampleDescription> descriptions;
  std::vector<Sample> samples;
  UserData userData;
  std::vector<uint32_t> chapterTrackIds;  // tref 'chap'
  std::string dataFile;  // media data in another file (data reference), empty: the movie's own file
  // The sample offsets point into the movie's packet copies rather than into its file.
  bool samplesAreCopies = false;
  // The file holding the samples when it is not the movie's own: media pasted from another movie,
  // until a save copies them into the movie's file. Null: as `dataFile` says.
  std::shared_ptr<const ByteSource> sampleFile;
  // The sample table's sample groups ('sgpd', 'sbgp': an AAC track's priming roll), as stored.
  std::vector<std::pair<OSType, std::vector<uint8_t>>> sampleGroups;
};

struct MovieDescription {
  uint32_t timeScale = 600;
  int64_t duration = 0;
  int64_t posterTime = 0;  // movie time of the poster picture
  MatrixRecord matrix = identityMatrix();
  std::vector<TrackDescription> tracks;
  // The file's tracks whose sample tables or edit list did not hold together: left out.
  struct LeftOut {
    int number;       // 1-based, in file order
    std::string why;  // "its sample tables do not hold together", ...
  };
  std::vector<LeftOut> tracksLeftOut;
  UserData userData;
  std::string path;
  // The movie's own file, opened once when the movie was: its samples are read from here, never
  // through its name again. Null for a movie made in memory, which then opens `path` once.
  std::shared_ptr<const ByteSource> file;
  // Where the movie resource sits in the file, so an update can turn it into free space.
  uint64_t moovOffset = 0, moovSize = 0;
  bool fromAtoms = true;  // false: built from libavformat's packets
  int64_t dataEnd = 0;    // file size when read
  // The movie's own file loaded into memory: its samples are read from here.
  std::shared_ptr<const std::vector<uint8_t>> packetData;
  // Packets of a movie built from libavformat that do not lie whole in its file (tracks marked
  // samplesAreCopies).
  std::shared_ptr<const std::vector<uint8_t>> packetCopies;
  // Instead of those copies when they would not fit in memory: where libavformat gives each again.
  std::shared_ptr<const PacketIndex> packetIndex;
  // Tracks may read data files beside or below the movie's folder, held open here: only a local
  // movie file opened as such, never one fetched from a URL or taken from the scrap (null).
  std::shared_ptr<const MovieFolder> folder;
  // The downloaded copy `path` names for a movie fetched from a URL; removed with its last user.
  std::shared_ptr<const TemporaryFile> downloadedCopy;
};

}  // namespace qt

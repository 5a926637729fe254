/*
 * Builds a tiny in-memory movie, an 'ftyp' atom followed by a movie resource with one sampleless
 * track carrying just the chosen description, and lets libavformat open it to read that
 * description's codec parameters.
 */
#include "description_parameters.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <memory>
#include <vector>

#include "avio_source.h"
#include "quicktime/atom_reader.h"
#include "quicktime/movie_writer.h"

namespace qt {

AVCodecParameters* descriptionParameters(const TrackDescription& track, uint32_t index) {
  // The index is 1-based: 0, or any index past the last description, gives null.
  if (index < 1 || index > track.descriptions.size()) return nullptr;
  // A track without samples: the description and what it is read with (media type, time scale).
  MovieDescription lone;
  TrackDescription only;
  only.id = 1;
  only.mediaType = track.mediaType;
  only.mediaTimeScale = track.mediaTimeScale;
  only.width = track.width;
  only.height = track.height;
  only.descriptions.push_back(track.descriptions[index - 1]);
  lone.tracks.push_back(std::move(only));
  // A 20-byte 'ftyp' atom: size 20, major brand 'qt  ', minor version 0 and one compatible brand
  // 'qt  '.
  std::vector<uint8_t> file = {0,   0,   0, 20, 'f', 't', 'y', 'p', 'q', 't',
                               ' ', ' ', 0, 0,  0,   0,   'q', 't', ' ', ' '};
  const std::vector<uint8_t> moov = serializeMovieResource(lone);
  file.insert(file.end(), moov.begin(), moov.end());
  const std::unique_ptr<ByteSource> source = memorySource(file);
  AVFormatContext* format = nullptr;
  if (openSourceInput(&format, *source) < 0) return nullptr;
  AVCodecParameters* found = nullptr;
  // Null when the opened input has other than one stream; a failed copy frees what was allocated
  // and leaves null.
  if (format->nb_streams == 1 && (found = avcodec_parameters_alloc()) &&
      avcodec_parameters_copy(found, format->streams[0]->codecpar) < 0)
    avcodec_parameters_free(&found);
  closeSourceInput(&format);
  return found;
}

}  // namespace qt

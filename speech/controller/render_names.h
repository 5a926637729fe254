// The texts and names a render to audio files makes: the spoken part announcements, the numbered
// part files, and the WAV name an aborted MP3 render is kept under.
#pragma once

#include <QString>
#include <cstdint>

namespace RenderNames {

// Characters per part of the split choice `index` (0 renders one file; 5 splits only at BREAK).
// False for an index that is no split choice.
bool splitSizeForChoice(int index, int32_t& size);

// "2, book." with the number first, else "book, 2.".
QString announcement(int32_t partNumber, const QString& title, bool numberFirst);

// "003_book.mp3": the part number with at least three digits before the output's file name.
QString partFileName(int32_t partNumber, const QString& fileName);

// The output of an aborted MP3 render: "mp3" at the end (any case) becomes "wav", any other name
// gets ".wav" appended.
QString abortedMp3Name(const QString& path);

}  // namespace RenderNames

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

// The start of a temporary file's name for the audio of `partName` (an output's or a part's name
// without folder and extension): "orabel_temp_003_book_", so that a file left behind by a run that
// was killed says what it holds.
QString temporaryPrefix(const QString& partName);

// What a part folder of the output titled `title` may hold for a new render to replace: the numbered
// parts of that title ("001_book.mp3", a stand-in "001_book.wav" or "001_book (2).wav") and the
// temporary files a render of it leaves when it is killed.
bool isPartOf(const QString& fileName, const QString& title);
bool isTemporaryOf(const QString& fileName, const QString& title);

}  // namespace RenderNames

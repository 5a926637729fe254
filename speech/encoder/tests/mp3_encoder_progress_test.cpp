/*
 * Checks Mp3Encoder::LastProgressPercent against pieces of the encoder's standard error, alone and
 * joined as a reader could find them. Each case pairs an output with the percentage it must yield,
 * or with none when no whole progress line is in it yet.
 */
#include "encoder/mp3_encoder_progress.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// What the installed encoder (3.100) wrote to its standard error, piece by piece: its banner, the
// progress lines ended by CR, and, with an average bit rate, the bit-rate histogram drawn with
// terminal escapes after each progress line.
const QByteArray kBanner =
    "LAME 3.100 64bits (http://lame.sf.net)\n"
    "Using polyphase lowpass filter, transition band: 10403 Hz - 10669 Hz\n"
    "Encoding /tmp/tone.wav to /tmp/tone.mp3\n"
    "Encoding as 22.05 kHz single-ch MPEG-2 Layer III (8.8x) average 40 kbps qval=0\n"
    "    Frame          |  CPU time/estim | REAL time/estim | play/CPU |    ETA \n";
// Before the encoder knows its frame total, the other fields are blank but the percentage is
// already there, so this line counts as 0.
const QByteArray kUnknownTotal =
    "     0/       ( 0%)|    0:00/     :  |    0:00/     :  |         x|     :  \r";
const QByteArray kStart = "     0/2299   ( 0%)|    0:00/    0:00|    0:00/    0:00|   0.0000x|    0:00 \r";
const QByteArray k4 = "   100/2299   ( 4%)|    0:00/    0:01|    0:00/    0:04|   46.479x|    0:04 \r";
const QByteArray k48 = "  1100/2299   (48%)|    0:00/    0:01|    0:02/    0:06|   45.571x|    0:03 \r";
const QByteArray kDone =
    "  2299/2299  (100%)|    0:00/    0:00|    0:00/    0:00|   350.92x|    0:00 \n"
    "ReplayGain: +2.8dB\n";
// Here the progress line sits between cursor movements and histogram rows, and its 52% must still
// win over the 48% line before it.
const QByteArray kHistogram =
    "   19.4      100.0        99.7   0.2   "
    "0.1\x1b[K\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A"
    "\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\x1b[A\r  1200/2299   (52%)|    0:00/    0:01|    0:02/    0:04|   "
    "44.238x"
    "|    0:02 \n  8 [   0] \x1b[K\n 16 [ 719] *******************************\x1b[K\n"
    " 24 [ 408] ******************************************\x1b[K\n"
    "------------------------------------00:31--------------------------------------\x1b[K\n"
    "   kbps       mono %     long switch short %\x1b[K\n";

// A line counts once its CR or LF has arrived, so a last line still being written leaves the line
// before it in force: 48, not the partial "(5".
TEST(Mp3EncoderProgress, TheLastWholeProgressLineCounts) {
  const struct {
    const char* name;
    QByteArray output;
    std::optional<int> percent;
  } cases[] = {
      {"nothing written yet", "", std::nullopt},
      {"the banner and the column heads only", kBanner, std::nullopt},
      {"the total not known yet", kBanner + kUnknownTotal, 0},
      {"the first lines", kBanner + kUnknownTotal + kStart + k4, 4},
      {"half way", kBanner + kStart + k4 + k48, 48},
      {"a line still being written", kBanner + k48 + "  1200/2299   (5", 48},
      {"a line cut at the front by reading only the end", k48.mid(12) + k4, 4},
      {"only a cut line and one being written", k48.mid(12) + "  1200/2299   (5", std::nullopt},
      {"ended, a message after the last line", kBanner + k48 + kDone, 100},
      {"the bit-rate histogram around the lines", kBanner + k48 + kHistogram, 52},
  };
  // A line whose front was cut off, as k48.mid(12) drops its frame count, never counts. It gives
  // way to a later k4 and yields nothing on its own; SCOPED_TRACE names the failing case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Mp3Encoder::LastProgressPercent(c.output), c.percent);
  }
}

}  // namespace

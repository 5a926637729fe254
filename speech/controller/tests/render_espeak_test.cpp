// A long text rendered with the real engine: the file has the chosen format's exact header and
// lasts as long as its lines, each rendered on its own.
#include <audio/wav_file.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>
#include <sapi/engine.h>

#include "shell/form1.h"

namespace {

// 200 lines of ten words each.
QStringList longTextLines() {
  const QStringList words = {"river",  "morning", "stone",  "reads", "seven", "green",  "travel",
                             "people", "quietly", "bright", "hills", "story", "number", "under"};
  QStringList lines;
  for (int line = 0; line < 200; ++line) {
    QStringList sentence;
    for (int w = 0; w < 10; ++w) sentence << words[(line * 7 + w * 3) % words.size()];
    lines << sentence.join(' ') + '.';
  }
  return lines;
}

TEST(RenderWithEspeakTest, TwoThousandWordsBecomeOneWavOfTheSumOfTheirLines) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  const QStringList lines = longTextLines();

  // Each line alone, as the render speaks it, into memory.
  sapi::SpVoice alone;
  auto memory = std::make_shared<sapi::SpMemoryStream>();
  memory->Format.Type = audio::kFormat22kHz16BitMono;
  ASSERT_TRUE(alone.setAudioOutputStream(memory));
  for (const QString& line : lines) alone.Speak(line, sapi::SVSFIsXML);
  const size_t expectedBytes = memory->GetData().size();
  ASSERT_GT(expectedBytes, 0u);

  Form1 form;
  form.TimerSpeech->setEnabled(false);
  form.Voice = std::make_unique<sapi::SpVoice>();
  auto device = std::make_shared<sapi::SpMemoryStream>();
  device->Format.Type = audio::kFormat22kHz16BitMono;
  form.Voice->setAudioOutputStream(device);
  const QString out = testmain::scratchPath("long");
  form.Speech->render(lines.join("\r\n"), RenderTarget{RenderKind::Batch, out, AudioFileType::Wav},
                      form.renderOptionsFromMenus());
  for (int tick = 0; tick < 1000 && (tick == 0 || form.Speech->state() == State::Rendering); ++tick)
    form.TimerSpeech_Timer();
  ASSERT_EQ(form.Speech->state(), State::Idle);

  const auto info = audio::readWavHeader((out + ".wav").toStdString());
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->format, (audio::WaveFormat{22050, 16, 1}));
  EXPECT_EQ(info->dataOffset, 44u);
  // The engine's sound for a line varies by a few samples with what it and earlier tests of the
  // process had it speak before (up to about 60 ms over these 200 lines); one lost or doubled word
  // would be 300 ms.
  const double bytesPerSecond = info->format.bytesPerSecond();
  EXPECT_NEAR(double(info->dataSize) / bytesPerSecond, double(expectedBytes) / bytesPerSecond, 0.150);
  EXPECT_EQ(info->dataSize % 2, 0u);
}

}  // namespace

// A long text rendered with the real engine: the file has the chosen format's exact header and
// lasts as long as its lines, each rendered on its own.
#include <audio/wav_file.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>
#include <sapi/engine.h>

#include <QFile>
#include <optional>

#include "shell/form1.h"
#include "voices/tests/voice_engines_test_access.h"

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
  form.controls().TimerSpeech->setEnabled(false);
  voicesVars(form.voices()).Voice = std::make_unique<sapi::SpVoice>();
  auto device = std::make_shared<sapi::SpMemoryStream>();
  device->Format.Type = audio::kFormat22kHz16BitMono;
  voicesVars(form.voices()).Voice->setAudioOutputStream(device);
  const QString out = testmain::scratchPath("long");
  form.Speech->render(lines.join("\r\n"), RenderTarget{RenderKind::Batch, out, AudioFileType::Wav},
                      form.renderMenus().renderOptionsFromMenus());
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

// Renders `text` into `out`.wav in `formatType` with the silence option as given; the file's header.
std::optional<audio::WavInfo> renderWithSilence(const QString& text, const QString& out, long formatType,
                                                bool silence) {
  Form1 form;
  form.controls().TimerSpeech->setEnabled(false);
  voicesVars(form.voices()).Voice = std::make_unique<sapi::SpVoice>();
  auto device = std::make_shared<sapi::SpMemoryStream>();
  device->Format.Type = formatType;
  voicesVars(form.voices()).Voice->setAudioOutputStream(device);
  form.controls().menuAddInitialAndFinalSilence->setChecked(silence);
  form.Speech->render(text, RenderTarget{RenderKind::Batch, out, AudioFileType::Wav},
                      form.renderMenus().renderOptionsFromMenus());
  for (int tick = 0; tick < 100 && (tick == 0 || form.Speech->state() == State::Rendering); ++tick)
    form.TimerSpeech_Timer();
  EXPECT_EQ(form.Speech->state(), State::Idle);
  return audio::readWavHeader((out + ".wav").toStdString());
}

// The engine drops an utterance of markup alone, so the silences are samples of the file's own
// format: 300 ms of them open the file and 2000 ms close it, in 16 and in 8 bits.
TEST(RenderWithEspeakTest, TheSilenceOptionAddsTwoPointThreeSecondsOfSilence) {
  sapi::selectEngine(sapi::EngineKind::EspeakNg);
  const QString text = QStringLiteral("Hello there.\r\nThis is a book.");
  for (const long type :
       {long(audio::kFormat22kHz16BitMono), long(audio::kFormatFirstPcm) /* 8 kHz 8 bit */}) {
    SCOPED_TRACE(type);
    const QString plain = testmain::scratchPath("plain");
    const QString padded = testmain::scratchPath("padded");
    const auto without = renderWithSilence(text, plain, type, false);
    const auto with = renderWithSilence(text, padded, type, true);
    ASSERT_TRUE(without.has_value());
    ASSERT_TRUE(with.has_value());
    const double bytesPerSecond = with->format.bytesPerSecond();
    EXPECT_NEAR((double(with->dataSize) - double(without->dataSize)) / bytesPerSecond, 2.3, 0.05);

    QFile file(padded + ".wav");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll().mid(int(with->dataOffset));
    const char level = with->format.bitsPerSample == 8 ? char(0x80) : char(0);
    const qsizetype opening = qsizetype(bytesPerSecond * 0.3);
    const qsizetype closing = qsizetype(bytesPerSecond * 2.0);
    EXPECT_EQ(data.first(opening), QByteArray(opening, level)) << "300 ms of silence first";
    EXPECT_EQ(data.last(closing), QByteArray(closing, level)) << "2000 ms of silence last";
    EXPECT_NE(data.mid(opening, 4000), QByteArray(4000, level)) << "the speech follows";
  }
}

}  // namespace

// The recording panel of the main window over the real recorder, recording from a file source and
// playing into a sink file: the status text and pictures while recording, the recording format,
// the end of a playback noticed by the tick, and saving with its "#PLAY" line.
#include <audio/mci.h>
#include <audio/wav_file.h>
#include <forms/dialogs.h>
#include <gtest/gtest.h>
#include <sapi/engine.h>
#include <scratch_files.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "settings/kel_app_ex.h"
#include "shell/form1.h"

namespace {

using testmain::fileBytes;
using testmain::scratch;

std::string status(const std::string& item) {
  // Queries the recording buffer's MCI device by its alias; 255 is the size of the reply buffer.
  return audio::MciSession::instance().sendString("status BufferDiRegistrazione " + item, 255).text;
}

class RecordingPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sapi::selectEngine(sapi::EngineKind::Fake);
    // 100 ms of 16-bit mono at 11000 Hz to record.
    const std::filesystem::path source = scratch("source.wav");
    audio::WavWriter writer;
    ASSERT_TRUE(writer.open(source, audio::WaveFormat{11000, 16, 1}));
    ASSERT_TRUE(writer.write(std::vector<uint8_t>(2200, 7)));
    writer.close();
    // The recorder reads from the source file and plays into the sink file, each named by an
    // environment variable.
    setenv("AUDIO_SOURCE_FILE", source.c_str(), 1);
    setenv("AUDIO_SINK_FILE", scratch("sink.wav").c_str(), 1);

    form = std::make_unique<Form1>();
    // The speech timer is off so that only explicit calls to TimerSpeech_Timer tick it.
    form->controls().TimerSpeech->setEnabled(false);
    // This format matches the source file, so the recording needs no conversion.
    chooseFormat("11 kHz 16 Bit Mono");
  }

  void TearDown() override {
    form.reset();
    unsetenv("AUDIO_SOURCE_FILE");
    unsetenv("AUDIO_SINK_FILE");
  }

  // Selects a format name in the audio format list, without its own reaction.
  void chooseFormat(const QString& name) {
    // Reuses the format list if the form has one, otherwise adds it; each call appends the name
    // and selects it.
    auto* formats = form->find<forms::ComboBox>("ComboAudioFormat");
    if (!formats) formats = &form->add<forms::ComboBox>("ComboAudioFormat");
    formats->addItem(name);
    // The lock keeps the list's own change reaction from running while the new last item is
    // selected.
    EventLock lock(form->controlEvents());
    formats->setListIndex(formats->listCount() - 1);
  }

  // Whether the button shows picture `symbol` of ImageSymbol.
  bool shows(forms::CommandButton* button, int symbol) {
    // The icon is rendered at the picture's size and both images are turned into ARGB32, so only
    // their pixels are compared and not their storage formats.
    const QPixmap picture = form->listening().ImageSymbol[symbol]->picture();
    const QImage shown =
        qobject_cast<QAbstractButton*>(button->widget())->icon().pixmap(picture.size()).toImage();
    return shown.convertToFormat(QImage::Format_ARGB32) ==
           picture.toImage().convertToFormat(QImage::Format_ARGB32);
  }

  void waitForMode(uint32_t mode) {
    // Polls every 10 ms, at most 6000 times (60 s), then asserts the mode was reached.
    for (int i = 0; i < 6000 && form->listening().AudioRecorder1->GetStatus() != mode; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(form->listening().AudioRecorder1->GetStatus(), mode);
  }

  // Records the whole source: start, wait until the buffer holds it, stop.
  void recordSource() {
    form->listening().CommandRec_Click();
    // With the time format in bytes, "length" reports bytes; 2200 means the whole source is in the
    // buffer.
    audio::MciSession::instance().sendString("set BufferDiRegistrazione time format bytes", 0);
    for (int i = 0; i < 6000 && status("length") != "2200"; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(status("length"), "2200");
    // The second click on the record button stops the recording.
    form->listening().CommandRec_Click();
  }

  std::unique_ptr<Form1> form;
};

TEST_F(RecordingPanelTest, CountsSecondsBlinksAndRecordsInTheChosenFormat) {
  EXPECT_TRUE(form->listening().CommandRec->enabled());
  EXPECT_FALSE(form->listening().CommandPlayRec->enabled());
  EXPECT_FALSE(form->listening().CommandInsertRec->enabled());
  // Symbol 2 is the idle record picture; while recording the picture alternates between 1 and 0.
  EXPECT_TRUE(shows(form->listening().CommandRec, 2));

  form->listening().CommandRec_Click();
  EXPECT_EQ(form->controls().StatusBar[1]->caption(), "Recording 0 sec.");
  EXPECT_EQ(form->listening().FrameCommandsRec->caption(), "Stop Recording");
  EXPECT_TRUE(form->listening().TimerRecord->enabled());
  EXPECT_EQ(form->listening().AudioRecorder1->GetStatus(), audio::kMciModeRecord);
  // The buffer records in the chosen "11 kHz 16 Bit Mono": 11000 samples per second, 16 bits, one
  // channel.
  EXPECT_EQ(status("samplespersec"), "11000");
  EXPECT_EQ(status("bitspersample"), "16");
  EXPECT_EQ(status("channels"), "1");

  const struct {
    const char* text;
    int symbol;
  } ticks[] = {{"Recording 0 sec.", 1}, {"Recording 1 sec.", 0}, {"Recording 2 sec.", 1}};
  EXPECT_TRUE(shows(form->listening().CommandRec, ticks[0].symbol));
  for (int i = 1; i < 3; ++i) {
    form->listening().TimerRecord_Timer();
    EXPECT_EQ(form->controls().StatusBar[1]->caption(), ticks[i].text);
    EXPECT_TRUE(shows(form->listening().CommandRec, ticks[i].symbol)) << i;
  }

  form->listening().CommandRec_Click();
  // After two ticks, stopping reports "Recorded 3 sec.", and playing and saving become possible.
  EXPECT_EQ(form->controls().StatusBar[1]->caption(), "Recorded 3 sec.");
  EXPECT_FALSE(form->listening().TimerRecord->enabled());
  EXPECT_TRUE(form->listening().CommandPlayRec->enabled());
  EXPECT_TRUE(form->listening().CommandInsertRec->enabled());
  EXPECT_TRUE(shows(form->listening().CommandRec, 2));
  EXPECT_EQ(form->listening().AudioRecorder1->GetStatus(), audio::kMciModeStop);

  // A second recording starts with the bright symbol again and discards the first buffer.
  form->listening().CommandRec_Click();
  // A new recording shows symbol 1 at once and disables play until it is stopped.
  EXPECT_TRUE(shows(form->listening().CommandRec, 1));
  EXPECT_EQ(form->controls().StatusBar[1]->caption(), "Recording 0 sec.");
  EXPECT_FALSE(form->listening().CommandPlayRec->enabled());
}

TEST_F(RecordingPanelTest, AFormatNameOfAnotherShapeRecordsInTheDevicesOwnFormat) {
  // A name that is not five words long gives no format of its own, so the device's format is used;
  // the check asks only that a rate is reported.
  chooseFormat("ALaw 8 kHz Mono");
  form->listening().CommandRec_Click();
  EXPECT_EQ(form->listening().AudioRecorder1->GetStatus(), audio::kMciModeRecord);
  EXPECT_NE(status("samplespersec"), "");
}

// A five-word name gives the rate as its number × 1000 ("44 kHz" → 44000), the bits and the
// channels from "Mono" or "Stereo" in any case. Any other shape, an unreadable number or an
// overflow leaves all three at 0.
TEST(ParseAudioFormatTest, ReadsRateBitsAndChannelsFromFiveWordNames) {
  const struct {
    const char* name;
    int32_t rate, bits;
    uint8_t channels;
  } cases[] = {
      {"44 kHz 16 Bit Mono", 44000, 16, 1},
      {"11 kHz 8 Bit Stereo", 11000, 8, 2},
      {"8 kHz 8 Bit mono", 8000, 8, 1},
      {"ALaw 8 kHz Mono", 0, 0, 0},      // four words
      {"44  kHz 16 Bit Mono", 0, 0, 0},  // a double blank makes six
      {"", 0, 0, 0},
      {"xx kHz 16 Bit Mono", 0, 0, 0},       // not a number where one is read
      {"9999999 kHz 16 Bit Mono", 0, 0, 0},  // beyond 32 bits once scaled
  };
  for (const auto& c : cases) {
    // All three outputs start at 0, so each failing name expects zeros.
    int32_t rate = 0, bits = 0;
    uint8_t channels = 0;
    Listening::ParseAudioFormat(c.name, rate, bits, channels);
    EXPECT_EQ(rate, c.rate) << c.name;
    EXPECT_EQ(bits, c.bits) << c.name;
    EXPECT_EQ(channels, c.channels) << c.name;
  }
}

TEST_F(RecordingPanelTest, PlaybackShowsStopAndTheTickNoticesItsEnd) {
  recordSource();
  // During playback the frame caption reads "Stop Play" and the play button shows symbol 4.
  form->listening().CommandPlayRec_Click();
  EXPECT_TRUE(form->listening().recordingSession().playingBack());
  EXPECT_EQ(form->listening().FrameCommandsRec->caption(), "Stop Play");
  EXPECT_TRUE(shows(form->listening().CommandPlayRec, 4));

  // The sink file takes the sound at once, so the device reaches stop quickly; the panel itself
  // still shows playback until a tick notices.
  waitForMode(audio::kMciModeStop);  // the sink takes the sound at once
  // The speech timer's tick is what notices the end of playback and sets the caption and picture
  // back to symbol 3.
  form->TimerSpeech_Timer();
  EXPECT_FALSE(form->listening().recordingSession().playingBack());
  EXPECT_EQ(form->listening().FrameCommandsRec->caption(), "Play Recorded");
  EXPECT_TRUE(shows(form->listening().CommandPlayRec, 3));

  // While recording, play does nothing.
  form->listening().CommandRec_Click();
  // While recording, the play click is ignored: no playback starts and the device keeps recording.
  form->listening().CommandPlayRec_Click();
  EXPECT_FALSE(form->listening().recordingSession().playingBack());
  EXPECT_EQ(form->listening().AudioRecorder1->GetStatus(), audio::kMciModeRecord);
}

TEST_F(RecordingPanelTest, TheFocusedButtonNamesItselfInTheFrameCaption) {
  // The window must be shown and active for the focus changes below to reach the buttons.
  form->show();
  QApplication::setActiveWindow(form.get());
  // Insert is enabled by hand so it can take the focus without a recording.
  form->listening().CommandInsertRec->setEnabled(true);
  const struct {
    forms::CommandButton* button;
    const char* caption;
  } cases[] = {{form->listening().CommandRec, "Start Recording"},
               {form->listening().CommandInsertRec, "Insert Recorded"},
               {form->listening().CommandRec, "Start Recording"}};
  // Before any button has the focus the caption is "Start Record", not the focused record button's
  // "Start Recording".
  EXPECT_EQ(form->listening().FrameCommandsRec->caption(), "Start Record");
  // Moving the focus back to the record button brings its caption back, so the caption follows
  // each focus change and not only the first.
  for (const auto& c : cases) {
    c.button->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(form->listening().FrameCommandsRec->caption(), c.caption);
  }
}

// The panel shows its caption and the three buttons on plain ground: nothing drawn beside or under
// the buttons that could be taken for a level bar.
TEST_F(RecordingPanelTest, TheButtonsStandOnPlainGroundBesideTheCaption) {
  form->show();
  QCoreApplication::processEvents();
  QWidget* panel = form->listening().FrameCommandsRec->widget();
  const QImage picture = panel->grab().toImage();
  const QFontMetrics metrics(panel->font());
  // The caption area is taken as the text width plus 12 by the font height plus 4, from the
  // panel's top-left corner.
  const QRect caption(0, 0, metrics.horizontalAdvance(form->listening().FrameCommandsRec->caption()) + 12,
                      metrics.height() + 4);
  std::vector<QRect> buttons;
  for (forms::CommandButton* button :
       {form->listening().CommandRec, form->listening().CommandPlayRec, form->listening().CommandInsertRec}) {
    const QRect place = button->widget()->geometry();
    EXPECT_TRUE(panel->rect().contains(place)) << button->name().toStdString() << " is cut";
    EXPECT_FALSE(place.intersects(caption)) << button->name().toStdString() << " covers the caption";
    buttons.push_back(place);
  }
  // The ground colour is read from the panel's bottom-right pixel.
  const QRgb ground = picture.pixel(picture.width() - 1, picture.height() - 1);
  int marks = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const QPoint at(x, y);
      if (caption.contains(at) ||
          std::any_of(buttons.begin(), buttons.end(), [&](const QRect& b) { return b.contains(at); }))
        continue;
      // Every pixel outside the caption area and the three buttons that differs from the ground
      // counts as a mark.
      if (picture.pixel(at) != ground) ++marks;
    }
  EXPECT_EQ(marks, 0) << "pixels drawn on the panel's ground";
}

TEST_F(RecordingPanelTest, SavingWritesTheRecordingAndInsertsItsQuotedPlayLineAtTheCaretLine) {
  forms::ScriptedDialogs dialogs;
  const struct {
    const char* name;
    const char* documentFolder;  // "" for no document
  } cases[] = {{"my recording.wav", ""}, {"plain.wav", "docs"}};
  for (const auto& c : cases) {
    recordSource();
    // An empty document path means no document, so the dialog starts in the program folder.
    form->SetDocumentPath(*c.documentFolder
                              ? QString::fromStdString((scratch(c.documentFolder) / "book.txt").string())
                              : QString());
    form->controls().Text1->setText("first\r\nsecond");
    // "first\r\n" is 7 characters, so position 10 lies three characters into "second"; the play
    // line goes in before that line.
    form->controls().Text1->setSelStart(10);  // inside "second"
    const QString path = QString::fromStdString(scratch(c.name).string());
    // The file dialog's answer (accepted, this path) is queued before the click that opens it.
    dialogs.answerFileDialog({true, {path}, 1});
    form->listening().CommandInsertRec_Click();

    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const forms::FileDialogRequest request = dialogs.fileRequests[0];
    dialogs.fileRequests.clear();
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Save Recorded Wav as...");
    EXPECT_EQ(request.defaultFileName, "Recorded");
    EXPECT_EQ(request.defaultExtension, "wav");
    EXPECT_EQ(QDir(request.startDirectory).absolutePath(),
              QDir(*c.documentFolder ? QString::fromStdString(scratch(c.documentFolder).string())
                                     : KelAppEx::AppPathWithSlash())
                  .absolutePath());
    EXPECT_EQ(form->controls().Text1->text(), "first\r\n#PLAY \"" + path + "\"\r\nsecond") << c.name;
    // The saved file holds exactly the bytes of the source WAV, since the whole source was
    // recorded in its own format.
    EXPECT_EQ(fileBytes(scratch(c.name)), fileBytes(scratch("source.wav"))) << c.name;
    // After saving, the buffer is closed (status 0) and play and save are disabled until the next
    // recording.
    EXPECT_EQ(form->listening().AudioRecorder1->GetStatus(), 0u);  // the buffer is closed
    EXPECT_FALSE(form->listening().CommandPlayRec->enabled());
    EXPECT_FALSE(form->listening().CommandInsertRec->enabled());
  }
}

TEST_F(RecordingPanelTest, AnExistingFileIsReplacedOnlyAfterYes) {
  forms::ScriptedDialogs dialogs;
  const std::filesystem::path existing = scratch("taken.wav");
  // The existing file holds the 3 bytes "old", so an untouched file is told apart by its size.
  std::ofstream(existing) << "old";
  recordSource();
  form->controls().Text1->setText("text");
  const QString path = QString::fromStdString(existing.string());

  dialogs.answerFileDialog({true, {path}, 1});
  // After No the file, the text and the recording all stay as they were; the buffer is still
  // stopped, not closed.
  dialogs.answerMessageBox(forms::kIdNo);
  form->listening().CommandInsertRec_Click();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt, path + " already exists.\r\nDo you want to replace it?");
  EXPECT_EQ(dialogs.boxRequests[0].style, forms::kMbYesNo + forms::kMbIconExclamation);
  EXPECT_EQ(dialogs.boxRequests[0].title, "Save Recorded wav File as");
  EXPECT_EQ(form->controls().Text1->text(), "text");
  EXPECT_EQ(fileBytes(existing).size(), 3u);
  EXPECT_EQ(form->listening().AudioRecorder1->GetStatus(), audio::kMciModeStop);  // the recording is kept

  dialogs.answerFileDialog({true, {path}, 1});
  dialogs.answerMessageBox(forms::kIdYes);
  // After Yes the file is overwritten and the play line goes in above the single line of text.
  form->listening().CommandInsertRec_Click();
  EXPECT_EQ(fileBytes(existing), fileBytes(scratch("source.wav")));
  EXPECT_EQ(form->controls().Text1->text(), "#PLAY \"" + path + "\"\r\ntext");

  // Cancelled, or while nothing is recorded: nothing happens.
  form->listening().CommandInsertRec_Click();
  // The count stays at 2: with the recording already saved and closed, the third click opens no
  // file dialog.
  EXPECT_EQ(dialogs.fileRequests.size(), 2u);
}

// An input that cannot be opened (no microphone) says so at once; the panel does not count
// seconds of a recording that is not happening, and nothing can be played or saved.
TEST_F(RecordingPanelTest, WithoutAnInputTheRecordButtonSaysSoAndRecordsNothing) {
  forms::ScriptedDialogs dialogs;
  // Replaces the source set by SetUp with a file that does not exist, so no input can be opened.
  setenv("AUDIO_SOURCE_FILE", scratch("no such microphone.wav").c_str(), 1);
  form->listening().CommandRec_Click();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt,
            "Nothing can be recorded: no audio input (microphone) could be opened.");
  EXPECT_FALSE(form->listening().TimerRecord->enabled());
  // The status bar shows the same text as the message box.
  EXPECT_EQ(form->controls().StatusBar[1]->caption(), dialogs.boxRequests[0].prompt);
  EXPECT_FALSE(form->listening().CommandPlayRec->enabled());
  EXPECT_FALSE(form->listening().CommandInsertRec->enabled());
  // Clicked again, it tries again rather than "stopping" a recording.
  form->listening().CommandRec_Click();
  // The second click asks again, giving a second message box, and does not act as a stop.
  EXPECT_EQ(dialogs.boxRequests.size(), 2u);
}

}  // namespace

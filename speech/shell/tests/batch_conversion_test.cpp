// Batch conversion through the real render on the fake engine: one audio file beside each
// document, the closing message, an abort that ends the batch, and documents that cannot be read.
#include <core/beep.h>
#include <forms/dialogs.h>
#include <sapi/engine.h>

#include <QTimer>

#include "shell_fixture.h"

namespace {

class BatchConversionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    sapi::selectEngine(sapi::EngineKind::Fake);
    previousBeeper_ = core::setBeeper(&beeper);
    form->Voice = std::make_unique<sapi::SpVoice>();
    form->Voice->setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
    form->connectEngineEvents();
    form->TimerSpeech->setEnabled(true);
    docs = folder + "/docs/";
    QDir().mkpath(docs);
    // Without an MP3 encoder in the program folder or on PATH the batch renders WAV files.
    previousPath_ = qgetenv("PATH");
    qputenv("PATH", folder.toUtf8());
  }
  void TearDown() override {
    qputenv("PATH", previousPath_);
    core::setBeeper(previousBeeper_);
    ShellTest::TearDown();
  }

  QString document(const QString& name, const QByteArray& content) {
    QFile file(docs + name);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return docs + name;
  }
  void choose(const QStringList& paths) { dialogs.answerFileDialog({true, paths, 1}); }
  QStringList messages() const {
    QStringList prompts;
    for (const auto& request : dialogs.boxRequests) prompts << request.prompt;
    return prompts;
  }
  static bool exists(const QString& path) { return QFileInfo::exists(path); }

  core::FakeBeeper beeper;
  forms::ScriptedDialogs dialogs;
  QString docs;

 private:
  core::Beeper* previousBeeper_ = nullptr;
  QByteArray previousPath_;
};

using Tone = core::FakeBeeper::Tone;

TEST_F(BatchConversionTest, EachDocumentBecomesAnAudioFileBesideIt) {
  edit("old editor text", 0);
  choose({document("a.txt", "First document."), document("b.txt", "Second document."),
          document("book.mp3.txt", "Third document.")});
  form->menuBatchConversion->click();

  EXPECT_TRUE(exists(docs + "a.wav"));
  EXPECT_TRUE(exists(docs + "b.wav"));
  EXPECT_TRUE(exists(docs + "book.mp3.wav"));
  EXPECT_EQ(messages(), QStringList{"3 Batch conversions accomplished."});
  EXPECT_EQ(dialogs.boxRequests.back().title, "Orabel");
  EXPECT_EQ(text(), "");
  EXPECT_EQ(form->Speech->RenderMode, RenderKind::Interactive);
  // The renders themselves do not beep in a batch.
  EXPECT_EQ(beeper.tones, (std::vector<Tone>{{4000, 100}, {3000, 200}, {3000, 200}}));
}

TEST_F(BatchConversionTest, AnAbortEndsTheBatchAfterThatDocument) {
  choose({document("a.txt", "First document."), document("b.txt", "Second\r\ndocument\r\nwith\r\nlines."),
          document("c.txt", "Third document.")});
  QTimer abortSecond;
  QObject::connect(&abortSecond, &QTimer::timeout, [&] {
    if (form->Speech->state() == State::Rendering && form->Speech->RenderOutputBase.endsWith("/b"))
      form->AbortSaveToFile();
  });
  abortSecond.start(1);
  form->menuBatchConversion->click();

  EXPECT_TRUE(exists(docs + "a.wav"));
  EXPECT_FALSE(exists(docs + "c.wav"));
  EXPECT_EQ(messages(), QStringList{"1 Batch conversions accomplished."});
}

TEST_F(BatchConversionTest, AMissingDocumentEndsTheBatchSilently) {
  choose({document("a.txt", "First document."), docs + "gone.txt", document("c.txt", "Third document.")});
  form->menuBatchConversion->click();
  EXPECT_TRUE(exists(docs + "a.wav"));
  EXPECT_FALSE(exists(docs + "c.wav"));
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_EQ(beeper.tones, (std::vector<Tone>{{4000, 100}}));
}

TEST_F(BatchConversionTest, ADocumentThatIsNotRenderedIsNamedAndNotCounted) {
  choose({document("empty.txt", ""), document("b.txt", "Second document.")});
  form->menuBatchConversion->click();
  EXPECT_TRUE(exists(docs + "b.wav"));
  EXPECT_FALSE(exists(docs + "empty.wav"));
  EXPECT_EQ(messages(), QStringList{"1 Batch conversions accomplished.\r\n\r\nNot converted:\r\nempty.txt"});
}

}  // namespace

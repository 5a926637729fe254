// Batch conversion through the real render on the fake engine: one audio file beside each
// document, the closing message, an abort that ends the batch, and documents that cannot be read.
#include <core/beep.h>
#include <forms/dialogs.h>
#include <sapi/engine.h>

#include <qt_scratch_files.h>
#include <QTimer>
#include <map>

#include "shell_fixture.h"

namespace {

class BatchConversionTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    sapi::selectEngine(sapi::EngineKind::Fake);
    previousBeeper_ = core::setBeeper(&beeper);
    voicesVars(form->voices()).Voice = std::make_unique<sapi::SpVoice>();
    voicesVars(form->voices()).Voice->setAudioOutputStream(std::make_shared<sapi::SpMemoryStream>());
    form->connectEngineEvents();
    form->controls().TimerSpeech->setEnabled(true);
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
  form->controls().menuBatchConversion->click();

  EXPECT_TRUE(exists(docs + "a.wav"));
  EXPECT_TRUE(exists(docs + "b.wav"));
  EXPECT_TRUE(exists(docs + "book.mp3.wav"));
  EXPECT_EQ(messages(), QStringList{"3 Batch conversions accomplished."});
  EXPECT_EQ(dialogs.boxRequests.back().title, "Orabel");
  EXPECT_EQ(text(), "");
  form->renderMenus().menuSaveAudioFileAs_Click();
  EXPECT_EQ(form->Speech->renderJob().target().kind, RenderKind::Interactive)
      << "after a batch the menu's render asks for its file";
  // The renders themselves do not beep in a batch.
  EXPECT_EQ(beeper.tones, (std::vector<Tone>{{4000, 100}, {3000, 200}, {3000, 200}}));
}

TEST_F(BatchConversionTest, AnAbortEndsTheBatchAfterThatDocument) {
  choose({document("a.txt", "First document."), document("b.txt", "Second\r\ndocument\r\nwith\r\nlines."),
          document("c.txt", "Third document.")});
  QTimer abortSecond;
  QObject::connect(&abortSecond, &QTimer::timeout, [&] {
    if (form->Speech->state() == State::Rendering &&
        form->Speech->renderJob().target().outputBase.endsWith("/b"))
      form->renderMenus().AbortSaveToFile();
  });
  abortSecond.start(1);
  form->controls().menuBatchConversion->click();

  EXPECT_TRUE(exists(docs + "a.wav"));
  EXPECT_FALSE(exists(docs + "c.wav"));
  EXPECT_EQ(messages(), QStringList{"1 Batch conversions accomplished."});
}

TEST_F(BatchConversionTest, AMissingDocumentEndsTheBatchSilently) {
  choose({document("a.txt", "First document."), docs + "gone.txt", document("c.txt", "Third document.")});
  form->controls().menuBatchConversion->click();
  EXPECT_TRUE(exists(docs + "a.wav"));
  EXPECT_FALSE(exists(docs + "c.wav"));
  EXPECT_TRUE(messages().isEmpty());
  EXPECT_EQ(beeper.tones, (std::vector<Tone>{{4000, 100}}));
}

TEST_F(BatchConversionTest, ADocumentThatIsNotRenderedIsNamedAndNotCounted) {
  choose({document("empty.txt", ""), document("b.txt", "Second document.")});
  form->controls().menuBatchConversion->click();
  EXPECT_TRUE(exists(docs + "b.wav"));
  EXPECT_FALSE(exists(docs + "empty.wav"));
  EXPECT_EQ(messages(), QStringList{"1 Batch conversions accomplished.\r\n\r\nNot converted:\r\nempty.txt"});
}

// A script written with LF or lone CR line ends is the same script as one with CR LF: the same
// lines reach the engine, its WAIT and BREAK act, and the parts are byte for byte alike.
TEST_F(BatchConversionTest, DocumentsWithLfCrOrCrLfLineEndsRenderAlike) {
  const QByteArray script = "Part one.\n#WAIT 0\n#BREAK\nPart two.\n";
  QByteArray cr = script;
  QByteArray crLf = script;
  choose({document("lf.txt", script), document("cr.txt", cr.replace('\n', '\r')),
          document("crlf.txt", crLf.replace("\n", "\r\n"))});
  form->renderMenus().menuSplitSize_Click(5);  // a part at each BREAK
  // Announcements would name each document, and so differ.
  form->controls().menuSpeakVolumeNumberAndVolumeTitle->setChecked(false);
  form->controls().menuSpeakVolumeTitleAndVolumeNumber->setChecked(false);
  std::map<QString, std::vector<QString>> spokenBy;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (const auto& call : sapi::fakeEngineTranscript())
      if (!call.text.isEmpty()) spokenBy[form->Speech->renderJob().target().outputBase].push_back(call.text);
    sapi::clearFakeEngineTranscript();
  });
  sapi::clearFakeEngineTranscript();
  watch.start(1);
  form->controls().menuBatchConversion->click();

  EXPECT_EQ(messages(), QStringList{"3 Batch conversions accomplished."});
  for (const char* style : {"lf", "cr", "crlf"}) {
    SCOPED_TRACE(style);
    const QString parts = docs + style + "/";
    EXPECT_EQ(QDir(parts).entryList(QDir::Files),
              (QStringList{QString("001_%1.wav").arg(style), QString("002_%1.wav").arg(style)}));
    for (int part : {1, 2}) {
      const QString name = QString("00%1_").arg(part);
      EXPECT_EQ(testmain::readAll(parts + name + style + ".wav"),
                testmain::readAll(docs + "crlf/" + name + "crlf.wav"));
    }
    EXPECT_EQ(spokenBy[docs + style], spokenBy[docs + "crlf"]);
  }
  EXPECT_EQ(spokenBy[docs + "lf"], (std::vector<QString>{"Part one.", "Part two."}));
}

// Documents of one batch that share a name, one of each kind, each get an audio file of their own,
// and the closing message counts the files written.
TEST_F(BatchConversionTest, SameNamedDocumentsGetAnAudioFileEach) {
  writeProgramFile("antiword", "#!/bin/sh\necho Word text.\n");
  writeProgramFile("pdftotext", "#!/bin/sh\nfor last; do :; done; echo PDF text. > \"$last\"\n");
  for (const char* program : {"antiword", "pdftotext"})
    QFile::setPermissions(folder + "/" + program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  choose({document("rep.doc", "a Word document"), document("rep.rtf", "{\\rtf1 Rich text.}"),
          document("rep.html", "<p>Web text.</p>"), document("rep.pdf", "%PDF-1.4"),
          document("other.txt", "Other text.")});
  form->controls().menuBatchConversion->click();

  EXPECT_EQ(QDir(docs).entryList({"*.wav"}, QDir::Files),
            (QStringList{"other.wav", "rep_doc.wav", "rep_html.wav", "rep_pdf.wav", "rep_rtf.wav"}));
  EXPECT_EQ(messages(), QStringList{"5 Batch conversions accomplished."});
}

// A BREAK with nothing rendered before it (at the start, doubled, or at the end) makes no part.
TEST_F(BatchConversionTest, ABreakWithNothingBeforeItMakesNoEmptyPart) {
  choose({document("breaks.txt", "#BREAK\nPart one.\n#BREAK\n#BREAK\n\n#BREAK\nPart two.\n#BREAK\n\n")});
  form->renderMenus().menuSplitSize_Click(5);  // a part at each BREAK
  form->controls().menuBatchConversion->click();

  EXPECT_EQ(messages(), QStringList{"1 Batch conversions accomplished."});
  EXPECT_EQ(QDir(docs + "breaks").entryList(QDir::Files), (QStringList{"001_breaks.wav", "002_breaks.wav"}));
}

}  // namespace

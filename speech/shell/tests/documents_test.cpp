#include <forms/dialogs.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>
#include <string>

#include <sys/stat.h>

#include "shell/tests/controller_fixture.h"
#include "shell/tests/speech_controller_test_access.h"
#include "support/tests/outside_program_fakes.h"

namespace {

const QString kTitle = QStringLiteral("Orabel (By Tobrel)");
const QString kSeparator = QStringLiteral("\r\n\r\n#BREAK\r\n\r\n");
// Where the system's own programs are, before a test empties PATH.
const QStringList kSystemPath = qEnvironmentVariable("PATH").split(u':');

// A main window whose program folder and PATH hold no document converter, so a .doc stands for
// a document whose converter fails (with its message box).
class DocumentsTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QDir().mkpath(emptyFolder);
  }

  QString path(const QString& name) const { return folder + QStringLiteral("/") + name; }
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(path(name));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path(name);
  }
  QByteArray read(const QString& name) const {
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }
  void choose(const QStringList& files) { dialogs.answerFileDialog({true, files, 1}); }
  void cancelDialog() { dialogs.answerFileDialog({false, {}, 0}); }
  void expectDocument(const QString& documentPath) {
    EXPECT_EQ(form->document().path(), documentPath);
    EXPECT_EQ(form->caption(),
              documentPath.isEmpty() ? kTitle : kTitle + QStringLiteral(" - ") + documentPath);
  }
  std::vector<QString> boxPrompts() const {
    std::vector<QString> prompts;
    for (const auto& request : dialogs.boxRequests) prompts.push_back(request.prompt);
    return prompts;
  }

  // A program folder with links to the system's own writer and reader, as the installed program finds them.
  QString systemDocTools() {
    const QString tools = testmain::scratchPath("doc tools");
    QDir(tools).removeRecursively();
    QDir().mkpath(tools);
    for (const char* name : {"abiword", "antiword"}) {
      const QString installed = QStandardPaths::findExecutable(name, kSystemPath);
      EXPECT_FALSE(installed.isEmpty()) << name << " is missing: run scripts/install-deps";
      EXPECT_TRUE(QFile::link(installed, tools + "/" + name));
    }
    return tools;
  }

  QString folder = testmain::scratchPath(QStringLiteral("docs folder"));
  QString emptyFolder = testmain::scratchPath(QStringLiteral("empty"));
  outside_program_fakes::ScopedEnvironment programDir{"ORABEL_PROGRAM_DIR", emptyFolder};
  outside_program_fakes::ScopedEnvironment searchPath{"PATH", emptyFolder};
  forms::ScriptedDialogs dialogs;
};

TEST_F(DocumentsTest, OpenJoinsTheChosenDocumentsAndSkipsFailedConversions) {
  const QString a = write("a.txt", "Text A");
  const QString c = write("c.html", "<p>Text C</p>");
  const QString broken = write("b.doc", "not read");
  const struct {
    const char* name;
    QStringList files;
    QString text;
  } cases[] = {
      {"failed middle", {a, broken, c}, "Text A" + kSeparator + "Text C"},
      {"failed last", {a, broken}, "Text A" + kSeparator},
      {"missing second ends the command", {a, path("gone.txt"), c}, "Text A" + kSeparator},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    form->SetDocumentPath(a);
    form->controls().Text1->setText("old");
    choose(row.files);
    form->menuOpen_Click();
    EXPECT_EQ(form->controls().Text1->text(), row.text);
    expectDocument(QString());
  }
  // Each failed .doc said why, once.
  EXPECT_EQ(dialogs.boxRequests.size(), 2u);
  const forms::FileDialogRequest& request = dialogs.fileRequests.at(0);
  EXPECT_EQ(request.title, "Open File...");
  EXPECT_TRUE(request.multiSelect);
  ASSERT_EQ(request.filters.size(), 1);
  EXPECT_EQ(request.filters[0].description, "All supported formats (*.txt *.doc *.rtf *.html *.pdf)");
  EXPECT_EQ(request.filters[0].patterns, "*.txt;*.doc;*.rtf;*.htm;*.html;*.pdf");
}

TEST_F(DocumentsTest, OpeningOneDocumentMakesItTheDocument) {
  const QString file = write("Letter.TXT", "caf\xE9\r\nline 2");
  choose({file});
  form->menuOpen_Click();
  EXPECT_EQ(form->controls().Text1->text(), QString::fromUtf8("caf\u00e9\r\nline 2"));
  EXPECT_EQ(form->controls().Text1->BufferSize(), form->controls().Text1->Length() + 32000);
  expectDocument(file);

  // Cancelling the next Open forgets the document but keeps the text.
  cancelDialog();
  form->menuOpen_Click();
  EXPECT_EQ(form->controls().Text1->text(), QString::fromUtf8("caf\u00e9\r\nline 2"));
  expectDocument(QString());
}

TEST_F(DocumentsTest, AppendAddsASeparatorOnlyAfterText) {
  const QString file = write("more.txt", "More");
  choose({file});
  form->menuAppend_Click();
  EXPECT_EQ(form->controls().Text1->text(), "More");
  EXPECT_FALSE(dialogs.fileRequests.at(0).multiSelect);

  form->SetDocumentPath(file);
  choose({file});
  form->menuAppend_Click();
  EXPECT_EQ(form->controls().Text1->text(), "More" + kSeparator + "More");
  EXPECT_EQ(form->controls().Text1->BufferSize(), form->controls().Text1->Length() + 32000);
  expectDocument(QString());

  // A failed conversion or a missing file changes nothing.
  for (const QString& chosen : {write("x.doc", "?"), path("missing.txt")}) {
    choose({chosen});
    form->menuAppend_Click();
    EXPECT_EQ(form->controls().Text1->text(), "More" + kSeparator + "More");
  }
}

TEST_F(DocumentsTest, SaveWritesTheDocumentInItsOwnFormat) {
  using Kind = DocumentImport::DocumentKind;
  const struct {
    const char* name;
    Kind kind;
    QByteArray written;
  } cases[] = {
      {"plain.txt", Kind::Text, "caf\xC3\xA9 <b>\r\nend"},
      {"rich.RTF", Kind::Rtf, "caf\xC3\xA9 <b>\r\nend"},
      {"page.html", Kind::Html, "<html>\r\n<body>\r\ncaf\xC3\xA9 &lt;b&gt;\r\nend\r\n</body>\r\n</html>\r\n"},
      {"page.htm", Kind::Html, "<html>\r\n<body>\r\ncaf\xC3\xA9 &lt;b&gt;\r\nend\r\n</body>\r\n</html>\r\n"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    dialogs.boxRequests.clear();
    form->controls().Text1->setText("previous content");
    form->SetDocumentPath(write(row.name, "previous content"), LineEnds::Style::CrLf, row.kind);
    form->controls().Text1->setText(QString::fromUtf8("caf\u00e9 <b>\r\nend"));
    // A converted document is replaced only once the user says so.
    const bool converted = !QString(row.name).endsWith(".txt");
    if (converted) dialogs.answerMessageBox(forms::kIdYes);
    form->menuSaveTextFile_Click();
    EXPECT_EQ(read(row.name), row.written);
    EXPECT_EQ(dialogs.boxRequests.size(), converted ? 1u : 0u);
  }
}

// Whatever its line ends, a document is many lines in the editor, and saving it writes them back
// as they were read.
TEST_F(DocumentsTest, LineEndsAreTheEditorsWhileEditingAndTheDocumentsWhenSaved) {
  // clang-format off
  const struct {
    const char* name;
    QByteArray file;
  } cases[] = {
      {"lf.txt",       "one\ntwo\n\n#BREAK\nthree"},
      {"cr.txt",       "one\rtwo\r\r#BREAK\rthree"},
      {"crlf.txt",     "one\r\ntwo\r\n\r\n#BREAK\r\nthree"},
      {"lf-page.html", "<p>one</p>\n<p>two</p>"},
      // The UTF-8 mark is not in the editor, and the file keeps it.
      {"mark-lf.txt",  "\xEF\xBB\xBFone\ntwo\n\n#BREAK\nthree"},
      {"mark-crlf.txt", "\xEF\xBB\xBFone\r\ntwo\r\n\r\n#BREAK\r\nthree"},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const bool page = QString(row.name).endsWith(".html");
    choose({write(row.name, row.file)});
    form->menuOpen_Click();
    EXPECT_FALSE(form->controls().Text1->text().contains(QRegularExpression("\r(?!\n)|(?<!\r)\n")));
    if (!page) {
      EXPECT_EQ(form->controls().Text1->text(), "one\r\ntwo\r\n\r\n#BREAK\r\nthree");
    }
    form->menuSaveTextFile_Click();
    // A page is written anew around its text, with the page's LF line ends.
    EXPECT_EQ(page ? QByteArray(read(row.name).contains('\r') ? "CR" : "no CR") : read(row.name),
              page ? QByteArray("no CR") : row.file);
  }

  // Saved as another file, the document keeps its mark there too.
  dialogs.answerFileDialog({true, {path("copy.txt")}, 1});
  form->menuSaveTextFileAs_Click();
  EXPECT_EQ(read("copy.txt"), cases[std::size(cases) - 1].file);

  // A new document, and one read from several files, are saved with this system's LF.
  form->menuNew_Click();
  form->controls().Text1->setText("a\r\nb");
  dialogs.answerFileDialog({true, {path("new.txt")}, 1});
  form->menuSaveTextFileAs_Click();
  EXPECT_EQ(read("new.txt"), "a\nb");
}

// A file that is no document says why in a box, however it was given, and leaves the editor as it was.
TEST_F(DocumentsTest, AFileThatIsNoDocumentIsRefusedInABox) {
  const QString binary = write("binary.txt", QByteArray("text\0more", 9));
  const QString pipe = path("pipe.txt");
  ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // clang-format off
  const struct {
    const char* name;
    std::function<void()> give;
    QString refusal;
  } cases[] = {
      {"opened",  [&] { choose({binary}); form->menuOpen_Click(); },   "\"" + binary + "\" is not a text document."},
      {"dropped", [&] { QString file = pipe; form->controls().Text1->DraggedFile(file); }, "\"" + pipe + "\" is a pipe, not a document."},
      {"appended", [&] { choose({binary}); form->menuAppend_Click(); }, "\"" + binary + "\" is not a text document."},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    dialogs.boxRequests.clear();
    form->controls().Text1->setText("before");
    row.give();
    EXPECT_EQ(boxPrompts(), std::vector<QString>{row.refusal});
    EXPECT_EQ(form->controls().Text1->text(), row.name == std::string("opened") ? "" : "before");
  }
}

TEST_F(DocumentsTest, SaveThatCannotWriteSaysSoAndKeepsTheFile) {
  form->controls().Text1->setText("new text");
  using Kind = DocumentImport::DocumentKind;
  const struct {
    const char* name;
    Kind kind;
    const char* prompt;
    const char* title;
  } cases[] = {
      {"scan.pdf", Kind::Pdf, "It's impossible to save this file to its original format.", "Save Text File"},
      {"letter.doc", Kind::Doc, "If you want to save DOC files you must first install the abiword package.",
       "Orabel"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    dialogs.boxRequests.clear();
    form->controls().Text1->setText("old text");
    form->SetDocumentPath(write(row.name, "original"), LineEnds::Style::Lf, row.kind);
    form->controls().Text1->setText("new text");
    // The .doc asks first; Yes reaches the writer, which is missing.
    dialogs.answerMessageBox(forms::kIdYes);
    form->menuSaveTextFile_Click();
    dialogs.boxAnswers.clear();
    EXPECT_EQ(read(row.name), "original");
    ASSERT_FALSE(dialogs.boxRequests.empty());
    EXPECT_EQ(dialogs.boxRequests.back().prompt, row.prompt);
    EXPECT_EQ(dialogs.boxRequests.back().title, row.title);
  }

  // A file that cannot be replaced is reported, and nothing of it is lost.
  dialogs.boxRequests.clear();
  QDir(folder).mkdir("folder.txt");
  write("folder.txt/inside", "kept");
  form->SetDocumentPath(path("folder.txt"));
  form->menuSaveTextFile_Click();
  EXPECT_EQ(read("folder.txt/inside"), "kept");
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].title, "Save Text File");

  // No document: nothing to do.
  dialogs.boxRequests.clear();
  form->SetDocumentPath(QString());
  form->menuSaveTextFile_Click();
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

TEST_F(DocumentsTest, ATextSavedAsADocOpensAgainWithTheSameText) {
  outside_program_fakes::ScopedEnvironment withTools{"ORABEL_PROGRAM_DIR", systemDocTools()};
  ASSERT_FALSE(HasFailure());

  const QString text =
      QString::fromUtf8("Dear Anna,\r\nIn 2007 we met at the caf\u00e9.\r\n\r\n\u2014 Tom & Jerry");
  form->SetDocumentPath(write("letter.doc", "old letter"), LineEnds::Style::Lf,
                        DocumentImport::DocumentKind::Doc);
  form->controls().Text1->setText(text);
  dialogs.answerMessageBox(forms::kIdYes);
  form->menuSaveTextFile_Click();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt,
            "Saving replaces letter.doc with the editor's plain text; its formatting is lost. Replace it?");
  dialogs.boxRequests.clear();
  EXPECT_NE(read("letter.doc"), "old letter");

  form->menuNew_Click();
  choose({path("letter.doc")});
  form->menuOpen_Click();
  expectDocument(path("letter.doc"));
  EXPECT_EQ(form->controls().Text1->text().toStdString(), text.toStdString());
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

// A Word document made by a word processor, with a table and formatting the editor cannot keep.
TEST_F(DocumentsTest, SaveNeverFlattensAWordDocumentWithoutTheUsersSay) {
  const QString tools = systemDocTools();
  ASSERT_FALSE(HasFailure());
  outside_program_fakes::ScopedEnvironment withTools{"ORABEL_PROGRAM_DIR", tools};
  const QString page =
      write("report.html",
            "<html><body><h1>Quarterly report</h1><p>Sales <b>grew</b> in every region.</p>"
            "<table border=1><tr><td>North</td><td>12</td></tr><tr><td>South</td><td>30</td></tr>"
            "</table></body></html>");
  QProcess writer;
  writer.start(tools + "/abiword", {"--to=doc", "--to-name=" + path("report.doc"), page});
  ASSERT_TRUE(writer.waitForFinished(120000));
  const QByteArray original = read("report.doc");
  // AbiWord writes its Word documents as rich text, which the program reads as such.
  ASSERT_TRUE(original.startsWith("{\\rtf") || original.startsWith("\xD0\xCF\x11\xE0"))
      << original.left(40).toStdString();

  choose({path("report.doc")});
  form->menuOpen_Click();
  expectDocument(path("report.doc"));
  ASSERT_TRUE(form->controls().Text1->text().contains("Quarterly report"));

  // Save without an edit writes nothing and asks nothing.
  form->menuFile_Click();  // the File menu opens
  form->controls().menuSaveTextFile->click();
  EXPECT_TRUE(dialogs.boxRequests.empty());
  EXPECT_EQ(read("report.doc"), original);

  // After an edit it asks; No keeps the document and offers a text file of the same name.
  form->controls().Text1->setText(form->controls().Text1->text() + "\r\nA line of mine.");
  dialogs.answerMessageBox(forms::kIdNo);
  cancelDialog();
  form->menuFile_Click();
  form->controls().menuSaveTextFile->click();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt,
            "Saving replaces report.doc with the editor's plain text; its formatting is lost. Replace it?");
  EXPECT_EQ(dialogs.boxRequests[0].style & forms::kMbDefaultButton2, forms::kMbDefaultButton2)
      << "No is the default";
  ASSERT_EQ(dialogs.fileRequests.size(), 2u);
  EXPECT_TRUE(dialogs.fileRequests[1].save);
  EXPECT_EQ(dialogs.fileRequests[1].defaultFileName, "report.txt");
  EXPECT_EQ(read("report.doc"), original);
  expectDocument(path("report.doc"));
}

// Save goes by what was read, not by the name: a .txt file that holds rich text was converted, so
// it is not flattened without a question; one read as plain text is written as it stands.
TEST_F(DocumentsTest, SaveDecidesByWhatWasReadNotByTheName) {
  const QByteArray rich = "{\\rtf1\\ansi {\\b Bold} words.\\par}";
  const QString notes = write("notes.txt", rich);
  choose({notes});
  form->menuOpen_Click();
  expectDocument(notes);
  ASSERT_EQ(form->controls().Text1->text().trimmed(), "Bold words.");

  // Unchanged: nothing is written and nothing asked.
  form->menuSaveTextFile_Click();
  EXPECT_TRUE(dialogs.boxRequests.empty());
  EXPECT_EQ(read("notes.txt"), rich);

  // Changed: the question; No keeps the file and offers a text file instead.
  form->controls().Text1->setText("Bold words, edited.");
  dialogs.answerMessageBox(forms::kIdNo);
  cancelDialog();
  form->menuSaveTextFile_Click();
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt,
            "Saving replaces notes.txt with the editor's plain text; its formatting is lost. Replace it?");
  EXPECT_EQ(read("notes.txt"), rich);
  ASSERT_EQ(dialogs.fileRequests.size(), 2u);
  EXPECT_EQ(dialogs.fileRequests[1].defaultFileName, "notes.txt");

  // Yes writes the plain text.
  dialogs.boxRequests.clear();
  dialogs.answerMessageBox(forms::kIdYes);
  form->menuSaveTextFile_Click();
  EXPECT_EQ(read("notes.txt"), "Bold words, edited.");

  // Plain text named .txt is saved at once, as before.
  dialogs.boxRequests.clear();
  choose({write("plain.txt", "plain")});
  form->menuOpen_Click();
  form->controls().Text1->setText("plain, edited");
  form->menuSaveTextFile_Click();
  EXPECT_TRUE(dialogs.boxRequests.empty());
  EXPECT_EQ(read("plain.txt"), "plain, edited");
}

// A damaged PDF or Word document says so, with the real converters, and leaves the editor as it was.
TEST_F(DocumentsTest, ADamagedPdfOrWordDocumentSaysSo) {
  const QString tools = systemDocTools();
  const QString pdfConverter = QStandardPaths::findExecutable("pdftotext", kSystemPath);
  ASSERT_FALSE(pdfConverter.isEmpty()) << "pdftotext is missing: run scripts/install-deps";
  ASSERT_TRUE(QFile::link(pdfConverter, tools + "/pdftotext"));
  outside_program_fakes::ScopedEnvironment withTools{"ORABEL_PROGRAM_DIR", tools};
  const struct {
    const char* name;
    QByteArray bytes;
    const char* kind;
  } cases[] = {
      {"cut.pdf", "%PDF-1.4\n1 0 obj << /Type /Catalog", "a PDF document"},
      {"cut.doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 and then nothing", "a Word document"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    dialogs.boxRequests.clear();
    form->controls().Text1->setText("before");
    const QString file = write(row.name, row.bytes);
    choose({file});
    form->menuAppend_Click();
    EXPECT_EQ(boxPrompts(), std::vector<QString>{"\"" + file + "\" could not be read as " + row.kind +
                                                 "; it may be damaged."});
    EXPECT_EQ(form->controls().Text1->text(), "before");
  }
}

TEST_F(DocumentsTest, SaveAsWritesATxtFileThatBecomesTheDocument) {
  form->controls().Text1->setText("saved text");
  form->Speech->setOutputFileType(AudioFileType::Mp3);
  form->SetDocumentPath(path("report.final.pdf"));
  dialogs.answerFileDialog({true, {path("notes.doc")}, 1});
  form->menuSaveTextFileAs_Click();
  EXPECT_EQ(read("notes.doc.txt"), "saved text");
  expectDocument(path("notes.doc.txt"));
  const forms::FileDialogRequest& request = dialogs.fileRequests.at(0);
  EXPECT_TRUE(request.save);
  EXPECT_EQ(request.title, "Save Text File as...");
  EXPECT_EQ(request.defaultFileName, "report.final");
  ASSERT_EQ(request.filters.size(), 1);
  EXPECT_EQ(request.filters[0].description, "Txt File (*.txt)");
  EXPECT_EQ(request.filters[0].patterns, "*.txt");
  EXPECT_EQ(request.filterIndex, 2);
  EXPECT_EQ(form->Speech->outputFileType(),
            AudioFileType::Mp3);  // the audio type is not the text dialog's business

  // Without a document the name offered is the program's; a cancel changes nothing.
  form->SetDocumentPath(QString());
  cancelDialog();
  form->menuSaveTextFileAs_Click();
  EXPECT_EQ(dialogs.fileRequests.at(1).defaultFileName, "Ora-bel");
  expectDocument(QString());
}

TEST_F(DocumentsTest, SaveAsAsksBeforeReplacingAFile) {
  const QString existing = write("old.txt", "old content");
  form->controls().Text1->setText("new content");
  dialogs.answerFileDialog({true, {existing}, 1});
  dialogs.answerMessageBox(forms::kIdNo);
  form->menuSaveTextFileAs_Click();
  EXPECT_EQ(read("old.txt"), "old content");
  expectDocument(QString());
  ASSERT_EQ(dialogs.boxRequests.size(), 1u);
  EXPECT_EQ(dialogs.boxRequests[0].prompt, existing + " already exists.\r\nDo you want to replace it?");
  EXPECT_EQ(dialogs.boxRequests[0].title, "Save Text File as");
  EXPECT_EQ(dialogs.boxRequests[0].style, forms::kMbYesNo | forms::kMbIconExclamation);

  dialogs.answerFileDialog({true, {existing}, 1});
  dialogs.answerMessageBox(forms::kIdYes);
  form->menuSaveTextFileAs_Click();
  EXPECT_EQ(read("old.txt"), "new content");
  expectDocument(existing);

  // A name that cannot be written is reported and does not become the document.
  dialogs.answerFileDialog({true, {path("no folder/x.txt")}, 1});
  form->menuSaveTextFileAs_Click();
  expectDocument(existing);
  EXPECT_EQ(dialogs.boxRequests.size(), 3u);
}

TEST_F(DocumentsTest, FileDialogsStartInTheDocumentsFolderElseTheLastOneUsedElseHome) {
  const QString other = testmain::scratchPath("other folder");
  QDir().mkpath(other);
  const QString a = write("a.txt", "Text A");
  auto startOf = [&](void (Form1::*command)()) {
    cancelDialog();
    (form.get()->*command)();
    return dialogs.fileRequests.back().startDirectory;
  };
  EXPECT_EQ(startOf(&Form1::menuOpen_Click), QDir::homePath()) << "nothing used yet";

  choose({a});
  form->menuOpen_Click();
  expectDocument(a);
  EXPECT_EQ(startOf(&Form1::menuSaveTextFileAs_Click), folder);
  EXPECT_EQ(startOf(&Form1::menuOpen_Click), folder) << "Open forgets the document before asking";
  EXPECT_EQ(startOf(&Form1::menuAppend_Click), folder);

  // A file saved elsewhere becomes the document; after New its folder is the last one used.
  form->controls().Text1->setText("text");
  dialogs.answerFileDialog({true, {other + "/b.txt"}, 1});
  form->menuSaveTextFileAs_Click();
  form->menuNew_Click();
  EXPECT_EQ(startOf(&Form1::menuOpen_Click), other);
}

TEST_F(DocumentsTest, NewForgetsTheDocument) {
  form->controls().Text1->setText("text");
  form->SetDocumentPath(path("a.txt"));
  form->menuNew_Click();
  EXPECT_EQ(form->controls().Text1->text(), "");
  EXPECT_FALSE(form->controls().menuSaveTextFile->enabled());
  expectDocument(QString());
}

TEST_F(DocumentsTest, OpeningTheFileMenuEnablesWhatFitsTheMoment) {
  constexpr DisplayStateId kReady = DisplayStateId::Ready, kSaving = DisplayStateId::Saving,
                           kRecognizing = DisplayStateId::Recognizing;
  // clang-format off
  const struct {
    DisplayStateId displayState;
    const char* text;
    const char* document;
    bool others, append, save;
  } cases[] = {
      {kReady,       "",  "",       true,  false, false},
      {kReady,       "x", "",       true,  true,  false},
      {kReady,       "x", "/d.txt", true,  true,  true},
      {kSaving,      "x", "/d.txt", false, false, false},
      {kRecognizing, "",  "",       false, false, false},
  };
  // clang-format on
  for (const auto& row : cases) {
    SCOPED_TRACE(lookOf(row.displayState).statusText);
    form->status().showDisplayState(row.displayState);
    form->controls().Text1->setText(row.text);
    form->SetDocumentPath(row.document);
    // Opened as the user opens it, so the wiring is part of the test.
    form->controls().menuFile->submenu()->popup(QPoint(0, 0));
    form->controls().menuFile->submenu()->hide();
    for (forms::MenuItem* item :
         {form->controls().menuNew, form->controls().menuOpen, form->controls().menuBatchConversion,
          form->controls().menuSaveTextFileAs, form->controls().menuSaveAudioFileAs}) {
      EXPECT_EQ(item->enabled(), row.others) << item->name().toStdString();
    }
    EXPECT_EQ(form->controls().menuAppend->enabled(), row.append);
    EXPECT_EQ(form->controls().menuSaveTextFile->enabled(), row.save);
  }
}

TEST_F(DocumentsTest, DroppedFilesAreReadOrInsertedByExtension) {
  const QString text = write("Dropped.Txt", "dropped text");
  QDir(folder).mkdir("folder.txt");
  const struct {
    QString file;
    bool read;
  } cases[] = {
      {text, true},
      {path("missing.txt"), false},
      {path("folder.txt"), false},
      {write("image.png", "png"), false},
      {write("unreadable.doc", "?"), false},
      {QString(), false},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.file.toStdString());
    form->controls().Text1->setText("before");
    form->SetDocumentPath(QString());
    QString file = row.file;
    form->controls().Text1->DraggedFile(file);
    EXPECT_EQ(form->controls().Text1->text(), row.read ? "dropped text" : "before");
    expectDocument(row.read ? row.file : QString());
  }
  EXPECT_EQ(form->controls().Text1->BufferSize(), 12 + 32000);  // "dropped text"

  // A sound becomes a PLAY line at the caret line; the document stays.
  form->controls().Text1->setText("line 1\r\nline 2");
  form->controls().Text1->setSelStart(10);
  QString song = path("Song.MP3");
  form->controls().Text1->DraggedFile(song);
  EXPECT_EQ(form->controls().Text1->text(), "line 1\r\n#PLAY \"" + song + "\"\r\nline 2");
  expectDocument(QString());
}

TEST_F(DocumentsTest, DropStopsSpeakingButNotRendering) {
  const QString file = write("d.txt", "dropped");
  form->controls().Text1->setText("before");
  setSpeechState(*form, State::Rendering);
  QString name = file;
  form->Text1_DraggedFile(name);
  EXPECT_EQ(form->controls().Text1->text(), "before");
  EXPECT_EQ(form->Speech->state(), State::Rendering);

  sapi4::FakeEngineControl& engine = useSapi4();
  engine.speak("speaking");
  setSpeechState(*form, State::Speaking);
  form->Text1_DraggedFile(name);
  EXPECT_EQ(form->Speech->state(), State::Idle);
  EXPECT_EQ(form->controls().Text1->text(), "dropped");
  expectDocument(file);
}

}  // namespace

#include "documents/document_converters.h"

#include <forms/dialogs.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>

#include "documents/document_import.h"
#include "support/tests/outside_program_fakes.h"

namespace {

using namespace DocumentImport;
using namespace outside_program_fakes;
using KelStartProgram::Priority;

// The warnings the user must see, word for word, when no DOC reader or PDF converter can be found.
const QString kNoDocReader =
    QStringLiteral("If you want to open DOC files you must first install the antiword package.");
const QString kNoPdfConverter = QStringLiteral(
    "If you want to open PDF files you need to install the poppler-utils package (pdftotext).");

// A program folder holding only the given stand-in converters, an empty PATH, and a private
// temporary folder, so a test sees exactly the converters it made and every file they leave.
class ConverterTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so these folders exist before the environment entries
  // below point at them.
  QString programFolder = freshFolder(QStringLiteral("program"));
  QString documents = freshFolder(QStringLiteral("documents"));
  QString temporary = freshFolder(QStringLiteral("tmp"));
  QString emptyFolder = freshFolder(QStringLiteral("empty"));
  ScopedEnvironment programDir{"ORABEL_PROGRAM_DIR", programFolder};
  // PATH names an empty folder, so no converter installed on the machine can be found.
  ScopedEnvironment path{"PATH", emptyFolder};
  ScopedEnvironment tmp{"TMPDIR", temporary};
  forms::ScriptedDialogs dialogs;

  // Creates an empty document file and returns its full path.
  QString document(const QString& name) {
    const QString file = documents + QStringLiteral("/") + name;
    QFile(file).open(QIODevice::WriteOnly);
    return file;
  }
  // Hidden entries count too, so a leftover dot file also fails the check.
  bool temporaryFolderIsEmpty() const {
    return QDir(temporary).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
  }
  // A failed ASSERT returns only from this helper; the calling test goes on, with the failure
  // recorded.
  void expectOneWarning(const QString& text) {
    ASSERT_EQ(dialogs.boxRequests.size(), 1u);
    EXPECT_EQ(dialogs.boxRequests[0].prompt, text);
    EXPECT_EQ(dialogs.boxRequests[0].title, QStringLiteral("Orabel"));
    EXPECT_EQ(dialogs.boxRequests[0].style, forms::kMbOkOnly | forms::kMbIconExclamation);
  }
};

// A lone CR becomes CR LF and a vertical tab becomes a line break; curly double quotes become
// straight ones while curly single quotes stay; a final LF after a CR LF line is dropped.
TEST(CleanDocText, LineBreaksAndQuotesAreMadePlain) {
  const struct {
    QString in;
    QString out;
  } cases[] = {
      {QStringLiteral("one\rtwo\r"), QStringLiteral("one\r\ntwo\r\n")},
      {QStringLiteral("one\r\ntwo\n"), QStringLiteral("one\r\ntwo")},
      {QStringLiteral("manual\vbreak"), QStringLiteral("manual\r\nbreak")},
      {QStringLiteral("\u201Cquoted\u201D \u2018single\u2019"),
       QStringLiteral("\"quoted\" \u2018single\u2019")},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanDocText(c.in), c.out) << c.in.toStdString();
}

TEST_F(ConverterTest, DocIsReadThroughTheReaderAndCleaned) {
  const QString reader =
      writeRecordingProgram(programFolder, QStringLiteral("antiword"),
                            "printf 'First paragraph\\nSecond\\013line \\342\\200\\234q\\342\\200\\235\\n'");
  const QString file = document(QStringLiteral("My Letter.doc"));
  QString text = QStringLiteral("old");
  // Zero means success, and the old content of text is replaced rather than appended to.
  EXPECT_EQ(ReadDocText(file, text), 0);
  EXPECT_EQ(text, QStringLiteral("First paragraph\r\nSecond\r\nline \"q\"\r\n"));
  // The reader is asked for UTF-8 output with no line wrapping, with the document named last.
  EXPECT_EQ(recordedArguments(reader), (QStringList{QStringLiteral("-m"), QStringLiteral("UTF-8.txt"),
                                                    QStringLiteral("-w"), QStringLiteral("0"), file}));
  EXPECT_TRUE(dialogs.boxRequests.empty());
  EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(ConverterTest, DocFailuresGiveNoText) {
  QString text = QStringLiteral("old");
  // No reader anywhere: the user is told what is missing.
  EXPECT_EQ(ReadDocText(document(QStringLiteral("a.doc")), text), -1);
  EXPECT_TRUE(text.isEmpty());
  expectOneWarning(kNoDocReader);

  // A document the reader refuses gives no text, and the user is told it could not be read.
  dialogs.boxRequests.clear();
  // What the reader printed before exiting non-zero counts for nothing.
  writeRecordingProgram(programFolder, QStringLiteral("antiword"), "echo partial; exit 1");
  text = QStringLiteral("old");
  const QString broken = document(QStringLiteral("broken.doc"));
  EXPECT_EQ(ReadDocText(broken, text), -1);
  EXPECT_TRUE(text.isEmpty());
  expectOneWarning("\"" + broken + "\" could not be read as a Word document; it may be damaged.");
  EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(ConverterTest, SavingADocReplacesTheOldFileOnlyWithAWholeNewOne) {
  const QString target = documents + QStringLiteral("/out.doc");
  // The old file must survive every failure below, byte for byte.
  ASSERT_TRUE(testmain::writeAll(target, "old document"));
  // No writer anywhere: the user is told which package to install.
  EXPECT_EQ(SaveDocText(target, QStringLiteral("text")), -1);
  expectOneWarning(
      QStringLiteral("If you want to save DOC files you must first install the abiword package."));
  EXPECT_EQ(testmain::readAll(target), "old document");

  // clang-format off
  const struct { const char* name; QByteArray body; int result; QByteArray file; } cases[] = {
      {"fails",            "exit 1",                                                              -1, "old document"},
      {"writes nothing",   "exit 0",                                                              -1, "old document"},
      {"writes the .doc",  "for a; do case $a in --to-name=*) out=${a#--to-name=};; esac; done; "
                           "{ printf '{\\\\rtf1 '; /bin/cat \"$3\"; printf '}'; } > \"$out\"",         0, "{\\rtf1 caf\xC3\xA9}"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.boxRequests.clear();
    // The third case copies its input file, the third argument, inside an RTF group into the file
    // named by --to-name; the expected bytes show that the text handed over is UTF-8.
    const QString writer = writeRecordingProgram(programFolder, QStringLiteral("abiword"), c.body);
    EXPECT_EQ(SaveDocText(target, QString::fromUtf8("caf\u00e9")), c.result);
    // The target changes only when the writer succeeds and produces a file; a zero exit with no
    // output still leaves the old document in place.
    EXPECT_EQ(testmain::readAll(target), c.file);
    const QStringList arguments = recordedArguments(writer);
    ASSERT_EQ(arguments.size(), 3);
    EXPECT_EQ(arguments[0], QStringLiteral("--to=doc"));
    // Both the output name and the input file lie under the private temporary folder.
    EXPECT_TRUE(arguments[1].startsWith(QStringLiteral("--to-name=") + temporary + QStringLiteral("/")));
    EXPECT_TRUE(arguments[2].startsWith(temporary + QStringLiteral("/")));
    EXPECT_TRUE(temporaryFolderIsEmpty());
    if (c.result != 0) expectOneWarning(target + QStringLiteral(" could not be written."));
  }
  // The reader takes such a .doc as the rich text it holds.
  QString text;
  EXPECT_EQ(ReadDocText(target, text), 0);
  EXPECT_EQ(text, QString::fromUtf8("caf\u00e9"));
}

TEST_F(ConverterTest, PdfIsConvertedWithoutPageBreaksAndItsOutputRemoved) {
  const QString converter =
      writeRecordingProgram(programFolder, QStringLiteral("pdftotext"),
                            "for last; do :; done; printf 'Page 1\\r\\n\\014Page 2\\r\\n\\014' > \"$last\"");
  // The leading '-' reaches the converter unchanged here, because document() gives an absolute
  // path.
  const QString file = document(QStringLiteral("-report.pdf"));
  QString text;
  EXPECT_EQ(ReadPdfText(file, text, Priority::Idle), 0);
  EXPECT_EQ(text, QStringLiteral("Page 1\r\nPage 2\r\n"));
  const QStringList arguments = recordedArguments(converter);
  ASSERT_EQ(arguments.size(), 6);
  EXPECT_EQ(arguments.mid(0, 5), (QStringList{QStringLiteral("-enc"), QStringLiteral("UTF-8"),
                                              QStringLiteral("-eol"), QStringLiteral("dos"), file}));
  EXPECT_TRUE(arguments[5].startsWith(temporary + QStringLiteral("/"))) << arguments[5].toStdString();
  // The output goes to a file named PDF2TXT.TMP under the private temporary folder, and it is gone
  // again after the call.
  EXPECT_TRUE(arguments[5].endsWith(QStringLiteral("/PDF2TXT.TMP")));
  EXPECT_TRUE(temporaryFolderIsEmpty());
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

TEST_F(ConverterTest, RelativeNamesThatLookLikeOptionsStayNames) {
  const QString converter = writeRecordingProgram(programFolder, QStringLiteral("pdftotext"));
  QString text;
  // The file does not exist and the result is ignored; only the argument list is checked. The name
  // must come with a "./" prefix, so the converter does not read it as an option.
  ReadPdfText(QStringLiteral("-layout.pdf"), text, Priority::Normal);
  EXPECT_EQ(recordedArguments(converter).value(4), QStringLiteral("./-layout.pdf"));
}

TEST_F(ConverterTest, PdfFailuresLeaveTheTextAlone) {
  QString text = QStringLiteral("kept");
  // Unlike the DOC reader, a failed PDF conversion leaves text as it was.
  EXPECT_EQ(ReadPdfText(document(QStringLiteral("a.pdf")), text, Priority::Normal), -1);
  EXPECT_EQ(text, QStringLiteral("kept"));
  expectOneWarning(kNoPdfConverter);

  // A converter that writes nothing could not read the document, and that is said.
  dialogs.boxRequests.clear();
  writeRecordingProgram(programFolder, QStringLiteral("pdftotext"), "exit 1");
  const QString damaged = document(QStringLiteral("b.pdf"));
  EXPECT_EQ(ReadPdfText(damaged, text, Priority::Normal), -1);
  EXPECT_EQ(text, QStringLiteral("kept"));
  expectOneWarning("\"" + damaged + "\" could not be read as a PDF document; it may be damaged.");
  EXPECT_TRUE(temporaryFolderIsEmpty());

  // One that failed after writing part of the text (killed, out of room) gave no document either.
  dialogs.boxRequests.clear();
  writeRecordingProgram(programFolder, QStringLiteral("pdftotext"),
                        "for last; do :; done; echo the first page > \"$last\"; exit 2");
  EXPECT_EQ(ReadPdfText(damaged, text, Priority::Normal), -1);
  EXPECT_EQ(text, QStringLiteral("kept"));
  expectOneWarning("\"" + damaged + "\" could not be read as a PDF document; it may be damaged.");
  EXPECT_TRUE(temporaryFolderIsEmpty());
}

TEST_F(ConverterTest, ImportChoosesTheConverterByExtensionInAnyCase) {
  writeRecordingProgram(programFolder, QStringLiteral("antiword"), "echo from the doc reader");
  writeRecordingProgram(programFolder, QStringLiteral("pdftotext"),
                        "for last; do :; done; echo from the pdf converter > \"$last\"");
  const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"a.doc", "from the doc reader\r\n"},
      {"b.DOC", "from the doc reader\r\n"},
      {"c.pdf", "from the pdf converter\r\n"},  // the editor's line ends, whatever the converter wrote
      {"d.Pdf", "from the pdf converter\r\n"},
  };
  for (const auto& c : cases) {
    const ImportedDocument result = ImportDocumentFile(document(QString::fromUtf8(c.name)), Priority::Normal);
    EXPECT_EQ(result.outcome, ImportOutcome::Read) << c.name;
    EXPECT_EQ(result.text, QString::fromUtf8(c.text)) << c.name;
  }
  // A failing reader is reported through the outcome of the import.
  writeRecordingProgram(programFolder, QStringLiteral("antiword"), "exit 1");
  EXPECT_EQ(ImportDocumentFile(document(QStringLiteral("e.doc")), Priority::Normal).outcome,
            ImportOutcome::ConverterFailed);
}

// The real converter on a three-page document made here.
TEST(PdfConverter, ThreePagesReadAsOneTextWithoutPageBreaks) {
  const QString folder = freshFolder(QStringLiteral("real-pdf"));
  const QString temporary = freshFolder(QStringLiteral("real-pdf-tmp"));
  // PATH is left alone here, so the converter installed on the machine is the one used.
  ScopedEnvironment programDir("ORABEL_PROGRAM_DIR", folder);
  ScopedEnvironment tmp("TMPDIR", temporary);
  const QString file = folder + QStringLiteral("/three pages.pdf");
  {
    // The writer and painter are destroyed at the end of this block, which finishes the PDF before
    // it is read.
    QPdfWriter writer(file);
    QPainter painter(&writer);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    const char* const pages[] = {"Page one", "Page two", "Page three"};
    for (int i = 0; i < 3; ++i) {
      // A new page before each page but the first gives exactly three pages.
      if (i > 0) writer.newPage();
      painter.drawText(QPointF(400, 800), QString::fromUtf8(pages[i]));
    }
  }
  forms::ScriptedDialogs dialogs;
  const ImportedDocument result = ImportDocumentFile(file, Priority::Normal);
  ASSERT_EQ(result.outcome, ImportOutcome::Read);
  // simplified() folds the converter's own line layout into single spaces, so only the words and
  // their order are compared.
  EXPECT_EQ(result.text.simplified(), QStringLiteral("Page one Page two Page three"));
  // Character 12 is the form feed between pages.
  EXPECT_FALSE(result.text.contains(QChar(12)));
  EXPECT_TRUE(result.text.contains(QStringLiteral("\r\n")));
  EXPECT_TRUE(QDir(temporary).isEmpty());
}

// The real reader on a small document made by tests/data/make_letter_doc.py.
TEST(DocReader, ParagraphsManualBreaksAndCurlyQuotesBecomePlainText) {
  forms::ScriptedDialogs dialogs;
  const ImportedDocument result =
      ImportDocumentFile(QStringLiteral(ORABEL_TEST_DATA_DIR "/letter.doc"), Priority::Normal);
  ASSERT_EQ(result.outcome, ImportOutcome::Read);
  // The text begins with an empty line, and every break, manual or not, is CR LF.
  EXPECT_EQ(result.text, QStringLiteral("\r\nFirst paragraph\r\nSecond line\r\nafter a manual break "
                                        "\"quoted\" caf\u00e9\r\n"));
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

}  // namespace

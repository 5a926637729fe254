#include "documents/document_import.h"

#include <forms/dialogs.h>
#include <gtest/gtest.h>
#include <qt_scratch_files.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <fstream>
#include <functional>
#include <string>

#include "support/editor_capacity.h"
#include "support/tests/outside_program_fakes.h"

namespace {

using namespace DocumentImport;
using outside_program_fakes::freshFolder;

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder + QStringLiteral("/") + name;
  EXPECT_TRUE(testmain::writeAll(path, bytes));
  return path;
}

ImportedDocument import(const QString& path) {
  return ImportDocumentFile(path, KelStartProgram::Priority::Normal);
}

// Bytes this process read from files and devices while `step` ran (the kernel's count, "rchar").
qint64 bytesReadDuring(const std::function<void()>& step) {
  auto readSoFar = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    qint64 value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    ADD_FAILURE() << "no read count in /proc/self/io";
    return qint64(0);
  };
  const qint64 before = readSoFar();
  step();
  return readSoFar() - before;
}

// What refusing a file may read at most (the count includes the reads of /proc itself).
constexpr qint64 kFewKilobytes = 64 * 1024;

TEST(DocumentImport, PlainFilesAreDecodedByTheirFirstBytes) {
  const struct {
    const char* name;
    QByteArray bytes;
    QString text;
    bool utf8Mark = false;
  } cases[] = {
      {"utf16.txt",
       QByteArray("\xFF\xFE"
                  "h\0i\0 \0\xA9\x03\r\0\n\0",
                  14),
       QStringLiteral("hi \u03A9\r\n")},
      {"utf16be.txt", QByteArray("\xFE\xFF\0h\0i\0 \x03\xA9\0\r\0\n", 14), QStringLiteral("hi \u03A9\r\n")},
      // Just the mark is no UTF-16 text: its two bytes are ordinary characters.
      {"mark-only.txt", QByteArray("\xFF\xFE"), QStringLiteral("\u00FF\u00FE")},
      {"utf8.txt", QByteArray("caf\xC3\xA9 \xE2\x82\xAC"), QStringLiteral("caf\u00E9 \u20AC")},
      // A UTF-8 mark says how the text is written and is none of it, also before markup.
      {"utf8-mark.txt", QByteArray("\xEF\xBB\xBF#VOICE x\nok"), QStringLiteral("#VOICE x\r\nok"), true},
      {"utf8-mark-only.txt", QByteArray("\xEF\xBB\xBF"), QString(), true},
      {"utf8-mark-rich.txt", QByteArray("\xEF\xBB\xBF{\\rtf1 plain}"), QStringLiteral("plain"), true},
      {"utf8-mark.html", QByteArray("\xEF\xBB\xBF<p>caf\xC3\xA9</p>"), QStringLiteral("caf\u00E9"), true},
      // Only at the start: elsewhere it is a character like any other.
      {"utf8-late-mark.txt", QByteArray("a\xEF\xBB\xBF"), QStringLiteral("a\uFEFF")},
      {"cp1252.txt", QByteArray("caf\xE9 \x93q\x94 \x80"), QStringLiteral("caf\u00E9 \u201Cq\u201D \u20AC")},
      {"empty.txt", QByteArray(), QString()},
      {"UPPER.TXT", QByteArray("as is <b>"), QStringLiteral("as is <b>")},
      {"other.xyz", QByteArray("<p>not a page</p>"), QStringLiteral("<p>not a page</p>")},
      {"page.html", QByteArray("<p>One</p><p>caf\xE9</p>"), QStringLiteral("One\r\n\r\ncaf\u00E9")},
      {"page.HtM", QByteArray("a<br>b"), QStringLiteral("a\r\nb")},
      {"page16.htm", QByteArray("\xFF\xFE<\0b\0>\0x\0", 10), QStringLiteral("x")},
      {"rich.rtf", QByteArray("{\\rtf1\\ansi Hello\\par World}"), QStringLiteral("Hello\r\nWorld")},
      {"Rich.RTF", QByteArray("not rich\nat all"), QStringLiteral("not rich\r\nat all")},
  };
  const QString folder = freshFolder(QStringLiteral("plain"));
  for (const auto& c : cases) {
    const ImportedDocument document = import(writeFile(folder, QString::fromUtf8(c.name), c.bytes));
    EXPECT_EQ(document.outcome, ImportOutcome::Read) << c.name;
    EXPECT_EQ(document.text, c.text) << c.name;
    EXPECT_EQ(document.utf8Mark, c.utf8Mark) << c.name;
  }
  // A script's OPEN reads the file as it stands, but without the mark.
  const ImportedDocument opened = ReadTextFile(writeFile(folder, "opened.txt", "\xEF\xBB\xBF<p>x</p>"));
  EXPECT_EQ(opened.text, "<p>x</p>");
  EXPECT_TRUE(opened.utf8Mark);
}

TEST(DocumentImport, FilesThatCannotBeOpenedSaySo) {
  forms::ScriptedDialogs dialogs;
  const QString folder = freshFolder(QStringLiteral("unopenable"));
  const QString unreadable = writeFile(folder, QStringLiteral("locked.txt"), "secret");
  QFile::setPermissions(unreadable, QFileDevice::Permissions());
  QStringList paths{folder + QStringLiteral("/missing.txt"), folder + QStringLiteral("/missing.html")};
  // Root reads any file whatever its permissions.
  if (!QFile(unreadable).open(QIODevice::ReadOnly)) paths << unreadable;
  for (const QString& path : paths) {
    const ImportedDocument document = import(path);
    EXPECT_EQ(document.outcome, ImportOutcome::CannotOpen) << path.toStdString();
    EXPECT_TRUE(document.text.isEmpty());
  }
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

// Only a regular file is read: a device would run on for gigabytes and a pipe with no writer
// would wait forever, so each is refused from what it is, at once.
TEST(DocumentImport, OnlyRegularFilesAreRead) {
  forms::ScriptedDialogs dialogs;
  const QString folder = freshFolder(QStringLiteral("irregular"));
  QDir(folder).mkdir(QStringLiteral("folder.txt"));
  const QString fifo = folder + QStringLiteral("/pipe.txt");
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  const struct {
    QString path;
    QString refusal;
  } cases[] = {
      {QStringLiteral("/dev/zero"), QStringLiteral("\"/dev/zero\" is a device, not a document.")},
      {fifo, QStringLiteral("\"%1\" is a pipe, not a document.").arg(fifo)},
      {folder + QStringLiteral("/folder.txt"),
       QStringLiteral("\"%1/folder.txt\" is a folder, not a document.").arg(folder)},
      {folder + QStringLiteral("/folder.txt/"),
       QStringLiteral("\"%1/folder.txt/\" is a folder, not a document.").arg(folder)},
  };
  for (const auto& c : cases) {
    for (const char* extension : {"", ".doc", ".pdf", ".html"}) {
      // A link named like a document leads to the same thing.
      const QString link = folder + QStringLiteral("/link") + QString::fromUtf8(extension);
      QFile::remove(link);
      QFile::link(c.path, link);
      for (const QString& path : {c.path, link}) {
        ImportedDocument document;
        EXPECT_LT(bytesReadDuring([&] { document = import(path); }), kFewKilobytes) << path.toStdString();
        EXPECT_EQ(document.outcome, ImportOutcome::Refused) << path.toStdString();
        if (path == c.path) {
          EXPECT_EQ(document.refusal, c.refusal);
        }
        EXPECT_TRUE(document.text.isEmpty());
      }
    }
  }
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

// A file the editor could not hold is refused by its size, without reading it (the sparse file
// here would take seconds and gigabytes to read).
TEST(DocumentImport, DocumentsTooLargeForTheEditorAreRefusedByTheirSize) {
  const QString folder = freshFolder(QStringLiteral("large"));
  const struct {
    const char* name;
    QByteArray start;
    qint64 size;
  } cases[] = {
      {"big.txt", "text", qint64(kLargestEditorText) + 1},
      {"big.html", "<p>page</p>", qint64(kLargestEditorText) + 1},
      {"big16.txt", QByteArray("\xFF\xFEh\0", 4), 2 + 2 * qint64(kLargestEditorText) + 2},
  };
  for (const auto& c : cases) {
    QFile file(writeFile(folder, QString::fromUtf8(c.name), c.start));
    ASSERT_TRUE(file.resize(c.size)) << c.name;
    ImportedDocument document;
    EXPECT_LT(bytesReadDuring([&] { document = import(file.fileName()); }), kFewKilobytes) << c.name;
    EXPECT_EQ(document.outcome, ImportOutcome::Refused) << c.name;
    EXPECT_EQ(document.refusal,
              QStringLiteral("\"%1\" is too large for the editor: it holds at most %2 characters.")
                  .arg(file.fileName())
                  .arg(kLargestEditorText));
  }
}

TEST(DocumentImport, TextIsToldFromBinaryDataAndRichTextByItsSignature) {
  forms::ScriptedDialogs dialogs;
  const QString folder = freshFolder(QStringLiteral("sniffed"));
  const QByteArray lateNul = QByteArray(4096, 'a') + QByteArray("\0b", 2);
  const struct {
    const char* name;
    QByteArray bytes;
    ImportOutcome outcome;
    QString text;
  } cases[] = {
      {"sound.wav", QByteArray("RIFF\x24\0\0\0WAVE", 12), ImportOutcome::Refused, QString()},
      {"notes.txt", QByteArray("text\0", 5), ImportOutcome::Refused, QString()},
      {"page.html", QByteArray("<p>a\0</p>", 9), ImportOutcome::Refused, QString()},
      // Only the first 4 KB are looked at; UTF-16 text is full of NUL bytes.
      {"late.txt", lateNul, ImportOutcome::Read, QString::fromLatin1(lateNul)},
      {"utf16.txt", QByteArray("\xFF\xFEo\0k\0", 6), ImportOutcome::Read, QStringLiteral("ok")},
      // Word processors save rich text under .doc; no converter is asked for it.
      {"letter.doc", QByteArray("{\\rtf1\\ansi Dear\\par Sir}"), ImportOutcome::Read,
       QStringLiteral("Dear\r\nSir")},
      {"rich.txt", QByteArray("{\\rtf1 plain}"), ImportOutcome::Read, QStringLiteral("plain")},
      {"rich.pdf", QByteArray("{\\rtf1 not a pdf}"), ImportOutcome::Read, QStringLiteral("not a pdf")},
  };
  for (const auto& c : cases) {
    const QString path = writeFile(folder, QString::fromUtf8(c.name), c.bytes);
    const ImportedDocument document = import(path);
    EXPECT_EQ(document.outcome, c.outcome) << c.name;
    EXPECT_EQ(document.text, c.text) << c.name;
    if (c.outcome == ImportOutcome::Refused) {
      EXPECT_EQ(document.refusal, QStringLiteral("\"%1\" is not a text document.").arg(path)) << c.name;
    }
  }
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

}  // namespace

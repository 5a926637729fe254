/*
 * Tests ImportDocumentFile on files written into a fresh scratch folder. Plain, web and rich-text
 * files must come back as their decoded text. Paths that cannot be opened must report CannotOpen
 * with empty text and without showing a message.
 */
#include "document_import.h"

#include <forms/dialogs.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "outside_program_fakes.h"

namespace {

using namespace DocumentImport;
using outside_program_fakes::freshFolder;

QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
  const QString path = folder + QStringLiteral("/") + name;
  QFile file(path);
  file.open(QIODevice::WriteOnly | QIODevice::Truncate);
  file.write(bytes);
  return path;
}

ImportedDocument import(const QString& path) {
  return ImportDocumentFile(path, KelStartProgram::Priority::Normal);
}

TEST(DocumentImport, PlainFilesAreDecodedByTheirFirstBytes) {
  // Sizes are given where the bytes hold zeros, because a QByteArray built from a bare char
  // pointer stops at the first zero byte.
  const struct {
    const char* name;
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"utf16.txt",
       QByteArray("\xFF\xFE"
                  "h\0i\0 \0\xA9\x03\r\0\n\0",
                  14),
       QStringLiteral("hi \u03A9\r\n")},
      // Just the mark is no UTF-16 text: its two bytes are ordinary characters.
      {"mark-only.txt", QByteArray("\xFF\xFE"), QStringLiteral("\u00FF\u00FE")},
      {"utf8.txt", QByteArray("caf\xC3\xA9 \xE2\x82\xAC"), QStringLiteral("caf\u00E9 \u20AC")},
      // A UTF-8 mark is decoded with the text, as its first character.
      {"utf8-mark.txt", QByteArray("\xEF\xBB\xBFok"), QStringLiteral("\uFEFFok")},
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
  // Only the extension chooses the reader, and its case does not matter. .xyz and .TXT keep
  // markup, .HtM loses it, and Rich.RTF, whose bytes are not rich text, is read as plain text with
  // its line ends made CR LF.
  for (const auto& c : cases) {
    const ImportedDocument document = import(writeFile(folder, QString::fromUtf8(c.name), c.bytes));
    EXPECT_EQ(document.outcome, ImportOutcome::Read) << c.name;
    EXPECT_EQ(document.text, c.text) << c.name;
  }
}

TEST(DocumentImport, FilesThatCannotBeOpenedSaySo) {
  forms::ScriptedDialogs dialogs;
  const QString folder = freshFolder(QStringLiteral("unopenable"));
  QDir(folder).mkdir(QStringLiteral("folder.txt"));
  const QString unreadable = writeFile(folder, QStringLiteral("locked.txt"), "secret");
  // An empty permission set takes reading away, even from the owner.
  QFile::setPermissions(unreadable, QFileDevice::Permissions());
  QStringList paths{folder + QStringLiteral("/missing.txt"), folder + QStringLiteral("/folder.txt"),
                    folder + QStringLiteral("/missing.html")};
  // Root reads any file whatever its permissions.
  if (!QFile(unreadable).open(QIODevice::ReadOnly)) paths << unreadable;
  for (const QString& path : paths) {
    const ImportedDocument document = import(path);
    EXPECT_EQ(document.outcome, ImportOutcome::CannotOpen) << path.toStdString();
    EXPECT_TRUE(document.text.isEmpty());
  }
  // Each failure is reported only through the outcome.
  EXPECT_TRUE(dialogs.boxRequests.empty());
}

}  // namespace

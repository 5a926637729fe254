// Robustness of the RTF reader against damaged and hostile documents: whatever comes in, it
// returns, without crashing, and with a text no longer than the input can account for.
#include "documents/rtf_reader.h"
#include "documents/rtf_to_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <random>

namespace {

QStringList fixtures() {
  QStringList documents;
  QDir folder(QStringLiteral(ORABEL_TEST_DATA_DIR));
  for (const QString& name : folder.entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly)) documents << QString::fromUtf8(file.readAll());
  }
  return documents;
}

// Each input character yields at most one character of the document, and a line break at most
// two after CR LF rewriting.
void expectBounded(const QString& input) {
  QString copy = input;
  QString text = KelRTF::RtfToText(copy);
  ASSERT_LE(text.size(), 2 * input.size() + 2) << input.left(200).toStdString();
}

TEST(RtfReaderFuzz, EveryTruncationOfTheFixtures) {
  const QStringList documents = fixtures();
  ASSERT_FALSE(documents.isEmpty());
  for (const QString& document : documents) {
    for (qsizetype length = 0; length <= document.size(); ++length) expectBounded(document.left(length));
  }
}

TEST(RtfReaderFuzz, RandomMutationsOfTheFixtures) {
  const QStringList documents = fixtures();
  // Characters that steer the reader, so that mutations reach its branches rather than plain text.
  const QString alphabet = QStringLiteral("{}\\'*-0123456789abcfu binparlineucdeff \r\n\x00e9\x20ac");
  std::mt19937 random(20261214);
  for (int round = 0; round < 3000; ++round) {
    QString document = documents[random() % documents.size()];
    int edits = 1 + random() % 8;
    for (int edit = 0; edit < edits && !document.isEmpty(); ++edit) {
      qsizetype at = random() % document.size();
      QChar c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          document[at] = c;
          break;
        case 1:
          document.insert(at, c);
          break;
        default:
          document.remove(at, 1 + random() % 16);
          break;
      }
    }
    expectBounded(document);
  }
}

TEST(RtfReaderFuzz, RandomCharacters) {
  std::mt19937 random(7);
  for (int round = 0; round < 500; ++round) {
    QString document = QStringLiteral("{\\rtf1 ");
    int length = random() % 400;
    for (int i = 0; i < length; ++i) document.append(QChar(static_cast<char16_t>(random() % 0x180)));
    expectBounded(document);
  }
}

TEST(RtfReaderFuzz, HostileDocuments) {
  const QString hostile[] = {
      QStringLiteral("{\\rtf1 ") + QString(200000, u'{') + QStringLiteral("deep") + QString(200000, u'}') +
          QStringLiteral(" after"),
      QStringLiteral("{\\rtf1 ") + QString(100000, u'}') + QStringLiteral("x"),
      QStringLiteral("{\\rtf1 \\u-99999999999999999999999 \\uc99999999999999 \\u65 abc}"),
      QStringLiteral("{\\rtf1 \\bin99999999999999 abc}"),
      QStringLiteral("{\\rtf1 \\bin-5 abc}"),
      QStringLiteral("{\\rtf1 \\") + QString(100000, u'a') + QStringLiteral(" tail}"),
      QStringLiteral("{\\rtf1 \\f") + QString(1000, u'9') + QStringLiteral(" \\'e9}"),
      QStringLiteral("{\\rtf1\\ansicpg99999 \\'e9\\'\\'x\\'"),
      QStringLiteral("{\\rtf1\\ansicpg932 \\'82"),
      QStringLiteral("{\\rtf1 \\"),
  };
  for (const QString& document : hostile) expectBounded(document);
  EXPECT_EQ(RtfReader::read(hostile[0]), QStringLiteral("deep after"));
}

}  // namespace

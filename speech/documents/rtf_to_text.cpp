#include "documents/rtf_to_text.h"

#include "documents/rtf_reader.h"

namespace KelRTF {
namespace {

// Text that is not rich text is taken as it stands, each of its line ends becoming one
// paragraph end.
QString plainTextParagraphs(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
  text.replace(QChar(u'\n'), QChar(RtfReader::kParagraphEnd));
  return text;
}

QString withCrLfLineBreaks(QString text) {
  const QString crLf = QStringLiteral("\r\n");
  const QChar softBreak(RtfReader::kSoftLineBreak);
  text.replace(QChar(RtfReader::kParagraphEnd), crLf);
  text.replace(QString(2, softBreak), crLf);
  text.replace(softBreak, crLf);
  return text;
}

}  // namespace

QString RtfToText(QString& rtfText) {
  QString text = RtfReader::isRichText(rtfText) ? RtfReader::read(rtfText) : plainTextParagraphs(rtfText);
  rtfText.clear();
  return withCrLfLineBreaks(std::move(text));
}

}  // namespace KelRTF

/*
 * Turns a document file into plain text, chosen by its lowercased extension. Text from .doc and
 * .pdf files comes from the converters. Other files are decoded from their bytes and then stripped
 * of HTML or RTF markup when the extension calls for it.
 */
#include "document_import.h"

#include <core/text_codec.h>

#include <QFile>
#include <string_view>

#include "document_converters.h"
#include "html_to_text.h"
#include "kel_path_manager.h"
#include "rtf_to_text.h"

namespace DocumentImport {

QString DecodeTextFileBytes(const QByteArray& bytes) {
  const std::string_view view(bytes.constData(), static_cast<size_t>(bytes.size()));
  // A file of exactly the two bytes FF FE falls through to 8-bit decoding; otherwise the mark
  // itself is skipped.
  if (view.size() > 2 && core::hasUtf16LeBom(view)) return core::fromUtf16Le(view.substr(2));
  return core::fromAnsi(view);
}

ImportedDocument ImportDocumentFile(const QString& path, KelStartProgram::Priority priority) {
  ImportedDocument document;
  const QString extension = KelPathManager().GetExtension(path).toLower();
  if (extension == QLatin1String(".doc") || extension == QLatin1String(".pdf")) {
    const int16_t result = extension == QLatin1String(".doc") ? ReadDocText(path, document.text)
                                                              : ReadPdfText(path, document.text, priority);
    // A converter result of 0 means success; the converter has already written the text into
    // document.text.
    document.outcome = result == 0 ? ImportOutcome::Read : ImportOutcome::ConverterFailed;
    return document;
  }

  QFile file(path);
  // The outcome stays CannotOpen, with empty text.
  if (!file.open(QIODevice::ReadOnly)) return document;
  QString text = DecodeTextFileBytes(file.readAll());
  file.close();
  if (extension == QLatin1String(".htm") || extension == QLatin1String(".html")) {
    document.text = HtmlToText(text);
  } else if (extension == QLatin1String(".rtf")) {
    document.text = KelRTF::RtfToText(text);
  } else {
    document.text = std::move(text);
  }
  document.outcome = ImportOutcome::Read;
  return document;
}

}  // namespace DocumentImport

#include "documents/document_converters.h"

#include <core/atomic_file.h>
#include <core/process.h>
#include <core/program_folder.h>
#include <core/text_codec.h>
#include <forms/dialogs.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <optional>

#include "documents/rtf_to_text.h"
#include "support/multi_lang.h"
#include "support/write_failure.h"

namespace DocumentImport {
namespace {

const char* const kNoDocReaderMessage =
    MultiLang::Translatable("If you want to open DOC files you must first install the antiword package.");
const char* const kNoDocWriterMessage =
    MultiLang::Translatable("If you want to save DOC files you must first install the abiword package.");
// What a rich-text file begins with, whatever its name.
const char* const kRtfSignature = "{\\rtf";
const char* const kNoPdfConverterMessage = MultiLang::Translatable(
    "If you want to open PDF files you need to install the poppler-utils package (pdftotext).");

constexpr char16_t kVerticalTab = 11;
constexpr char16_t kFormFeed = 12;
constexpr int kExitSuccess = 0;

void warn(const QString& message) {
  forms::msgBox(message, forms::kMbOkOnly | forms::kMbIconExclamation,
                MultiLang::TranslateText(QStringLiteral("Orabel")));
}

void warn(const char* message) {
  warn(MultiLang::TranslateText(QString::fromUtf8(message)));
}

// A converter that ran and made nothing of the document: it is damaged, or no document of its type.
int16_t unreadable(const QString& path, const QString& what) {
  warn(QStringLiteral("\"%1\" ").arg(path) +
       MultiLang::TranslateText(QStringLiteral("could not be read as %1; it may be damaged."))
           .arg(MultiLang::TranslateText(what)));
  return -1;
}

QString programPath(const char* name) {
  return core::fromAnsi(core::findProgram(name, core::programFolder().string()));
}

// Both converters take a leading "-" for an option, so a relative name that begins with one is
// given with its folder.
QString fileArgument(const QString& path) {
  return path.startsWith(u'-') ? QStringLiteral("./") + path : path;
}

// Template of a private folder for one conversion's output, removed with everything in it.
QString conversionFolderTemplate() {
  return QDir::tempPath() + QStringLiteral("/orabel-import-XXXXXX");
}

std::optional<QString> readAnsiFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  return core::fromAnsi(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

bool holdsRichText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(5) == kRtfSignature;
}

int16_t readRichText(const QString& path, QString& text) {
  std::optional<QString> rtf = readAnsiFile(path);
  if (!rtf) return -1;
  text = CleanDocText(KelRTF::RtfToText(*rtf));
  return 0;
}

// The writer's document of the text, made in a private folder that goes with it.
std::optional<QByteArray> convertToDoc(const QString& writer, const QString& text) {
  QTemporaryDir folder(conversionFolderTemplate());
  if (!folder.isValid()) return std::nullopt;
  const QString plainText = folder.filePath(QStringLiteral("document.txt"));
  const QString document = folder.filePath(QStringLiteral("document.doc"));
  QFile input(plainText);
  const QByteArray bytes = text.toUtf8();
  if (!input.open(QIODevice::WriteOnly) || input.write(bytes) != bytes.size() || !input.flush())
    return std::nullopt;
  input.close();
  std::optional<core::ChildProcess> child = core::ChildProcess::start(
      {core::toAnsi(writer), "--to=doc", "--to-name=" + core::toAnsi(document), core::toAnsi(plainText)});
  if (!child || child->wait() != kExitSuccess) return std::nullopt;
  QFile output(document);
  if (!output.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray converted = output.readAll();
  if (converted.isEmpty()) return std::nullopt;
  return converted;
}

}  // namespace

QString CleanDocText(QString text) {
  text.remove(QChar(u'\n'));
  text.replace(QChar(u'\r'), QStringLiteral("\r\n"));
  text.replace(QChar(kVerticalTab), QStringLiteral("\r\n"));
  text.replace(QChar(0x201C), QChar(u'"'));
  text.replace(QChar(0x201D), QChar(u'"'));
  return text;
}

int16_t ReadDocText(const QString& path, QString& text) {
  text.clear();
  if (holdsRichText(path)) return readRichText(path, text);
  const QString reader = programPath(kDocReaderName);
  QTemporaryDir folder(conversionFolderTemplate());
  if (reader.isEmpty() || !folder.isValid()) {
    warn(kNoDocReaderMessage);
    return -1;
  }
  const QString outputPath = folder.filePath(QStringLiteral("doc.txt"));
  core::StartOptions options;
  options.standardOutputFile = core::toAnsi(outputPath);
  // UTF-8 output whatever the locale; -w 0 keeps each paragraph on one line.
  std::optional<core::ChildProcess> child = core::ChildProcess::start(
      {core::toAnsi(reader), "-m", "UTF-8.txt", "-w", "0", core::toAnsi(fileArgument(path))}, options);
  if (!child) {
    warn(kNoDocReaderMessage);
    return -1;
  }
  if (child->wait() != kExitSuccess) return unreadable(path, MultiLang::Translatable("a Word document"));
  std::optional<QString> output = readAnsiFile(outputPath);
  if (!output) return unreadable(path, MultiLang::Translatable("a Word document"));
  // The reader ends each paragraph with LF where the document itself holds its paragraph mark CR.
  output->replace(QChar(u'\n'), QChar(u'\r'));
  text = CleanDocText(*output);
  return 0;
}

int16_t SaveDocText(const QString& path, const QString& text) {
  const QString writer = programPath(kDocWriterName);
  if (writer.isEmpty()) {
    warn(kNoDocWriterMessage);
    return -1;
  }
  const std::optional<QByteArray> document = convertToDoc(writer, text);
  int error = 0;
  if (!document ||
      !core::writeFileAtomically(
          core::toAnsi(path), std::string_view(document->constData(), static_cast<size_t>(document->size())),
          &error)) {
    forms::msgBox(writeFailureMessage(path, error), forms::kMbOkOnly | forms::kMbIconExclamation,
                  MultiLang::TranslateText(QStringLiteral("Orabel")));
    return -1;
  }
  return 0;
}

int16_t ReadPdfText(const QString& path, QString& text, KelStartProgram::Priority priority) {
  const QString converter = programPath(kPdfConverterName);
  if (converter.isEmpty()) {
    warn(kNoPdfConverterMessage);
    return -1;
  }
  QTemporaryDir folder(conversionFolderTemplate());
  if (!folder.isValid()) return -1;
  const QString outputPath = folder.filePath(QStringLiteral("PDF2TXT.TMP"));
  const QStringList arguments{QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-eol"),
                              QStringLiteral("dos"),  fileArgument(path),      outputPath};
  // The converter writes its output only when it could read the document; one that failed on the
  // way (killed, out of room) may have left part of it.
  const std::optional<int> status = KelStartProgram::RunHiddenProgram(converter, arguments, priority);
  std::optional<QString> output = status == 0 ? readAnsiFile(outputPath) : std::nullopt;
  if (!output) return unreadable(path, MultiLang::Translatable("a PDF document"));
  output->remove(QChar(kFormFeed));
  text = *output;
  return 0;
}

}  // namespace DocumentImport

#include "documents/document_import.h"

#include <core/text_codec.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <string_view>
#include <utility>

#include "documents/document_converters.h"
#include "documents/html_to_text.h"
#include "documents/rtf_to_text.h"
#include "settings/kel_path_manager.h"
#include "support/editor_capacity.h"
#include "support/multi_lang.h"

namespace DocumentImport {
namespace {

// The first bytes decide what a file is: rich text by its signature, binary data by a NUL where
// text has none.
constexpr qsizetype kSniffedBytes = 4096;
constexpr std::string_view kRtfSignature = "{\\rtf";

using Kind = DocumentKind;

Kind kindOf(const QString& path, const QByteArray& head) {
  if (head.startsWith(QByteArray::fromRawData(kRtfSignature.data(), kRtfSignature.size()))) return Kind::Rtf;
  const QString extension = KelPathManager().GetExtension(path).toLower();
  if (extension == QLatin1String(".doc")) return Kind::Doc;
  if (extension == QLatin1String(".pdf")) return Kind::Pdf;
  if (extension == QLatin1String(".htm") || extension == QLatin1String(".html")) return Kind::Html;
  if (extension == QLatin1String(".rtf")) return Kind::Rtf;
  return Kind::Text;
}

bool hasUtf16BeMark(const QByteArray& head) {
  return head.size() > 2 && static_cast<unsigned char>(head[0]) == 0xFE &&
         static_cast<unsigned char>(head[1]) == 0xFF;
}

// FF FE starts a little-endian UTF-16 file, FE FF a big-endian one.
bool hasUtf16Mark(const QByteArray& head) {
  return (head.size() > 2 && core::hasUtf16LeBom(std::string_view(head.constData(), 2))) ||
         hasUtf16BeMark(head);
}

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool hasUtf8Mark(const QByteArray& head) {
  return head.startsWith(QByteArray::fromRawData(kUtf8Mark.data(), kUtf8Mark.size()));
}

ImportedDocument refused(const QString& path, const char* reason) {
  ImportedDocument document;
  document.outcome = ImportOutcome::Refused;
  document.reason = QString::fromUtf8(reason);
  document.refusal = MultiLang::TranslateText(QStringLiteral("\"%1\" is %2."))
                         .arg(path, MultiLang::TranslateText(document.reason));
  return document;
}

ImportedDocument tooLarge(const QString& path) {
  ImportedDocument document = refused(path, MultiLang::Translatable("too large for the editor"));
  document.refusal.chop(1);
  document.refusal +=
      MultiLang::TranslateText(QStringLiteral(": it holds at most %1 characters.")).arg(kLargestEditorText);
  return document;
}

const char* notRegularReason(mode_t mode) {
  if (S_ISDIR(mode)) return MultiLang::Translatable("a folder, not a document");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return MultiLang::Translatable("a device, not a document");
  if (S_ISFIFO(mode) || S_ISSOCK(mode)) return MultiLang::Translatable("a pipe, not a document");
  return MultiLang::Translatable("not a regular file");
}

// An open file descriptor, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(const QString& path)
      : fd_(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  bool stat(struct stat& info) const { return ::fstat(fd_, &info) == 0; }

  // Appends up to `most` bytes from the current position; false on a read error.
  bool readMore(qsizetype most, QByteArray& bytes) const {
    const qsizetype end = bytes.size() + most;
    while (bytes.size() < end) {
      const qsizetype start = bytes.size();
      bytes.resize(start + std::min<qsizetype>(end - start, qsizetype(1) << 24));
      const ssize_t got = ::read(fd_, bytes.data() + start, static_cast<size_t>(bytes.size() - start));
      bytes.resize(start + std::max<ssize_t>(got, 0));
      if (got < 0 && errno != EINTR) return false;
      if (got == 0) break;
    }
    return true;
  }

 private:
  int fd_;
};

// The largest file whose text could fit the editor: 8-bit text gives at most one character a
// byte, UTF-16 one per two bytes after its mark. Markup is measured the same way, by its bytes.
qint64 largestFileFor(bool utf16) {
  return utf16 ? 2 + 2 * qint64(kLargestEditorText) : qint64(kLargestEditorText);
}

QString markupToText(Kind kind, QString text) {
  if (kind == Kind::Html) return HtmlToText(text);
  if (kind == Kind::Rtf) return KelRTF::RtfToText(text);
  return text;
}

// Each bare LF or CR grows by one character in the editor, so the limit is checked after.
ImportedDocument readText(const QString& path, const QString& fileText, const QString& plainText) {
  ImportedDocument document;
  document.lineEnds = LineEnds::Detect(fileText);
  document.text = LineEnds::ToEditor(plainText);
  if (document.text.size() > kLargestEditorText) return tooLarge(path);
  document.outcome = ImportOutcome::Read;
  return document;
}

}  // namespace

QString DecodeTextFileBytes(const QByteArray& bytes) {
  return core::decodeMarkedText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

namespace {

// `convert`: the file's signature and extension choose a converter; otherwise it is read as text.
ImportedDocument readDocument(const QString& path, KelStartProgram::Priority priority, bool convert) {
  ImportedDocument document;
  // Opened without waiting, so a pipe with no writer cannot hold the program; what it is decides
  // whether anything is read from it.
  const OpenFile file(path);
  struct stat info {};
  if (!file.isOpen() || !file.stat(info)) return document;
  if (!S_ISREG(info.st_mode)) return refused(path, notRegularReason(info.st_mode));

  QByteArray bytes;
  if (!file.readMore(kSniffedBytes, bytes)) return document;
  // The UTF-8 mark says how the text is written, as the UTF-16 ones do: it is no part of it, and
  // the signature of rich text follows it.
  const bool utf8Mark = hasUtf8Mark(bytes);
  if (utf8Mark) bytes.remove(0, kUtf8Mark.size());
  const Kind kind = convert ? kindOf(path, bytes) : Kind::Text;

  if (kind == Kind::Doc || kind == Kind::Pdf) {
    const int16_t result =
        kind == Kind::Doc ? ReadDocText(path, document.text) : ReadPdfText(path, document.text, priority);
    if (result != 0) {
      document.outcome = ImportOutcome::ConverterFailed;
      return document;
    }
    document = readText(path, document.text, document.text);
    document.kind = kind;
    return document;
  }

  const bool utf16 = hasUtf16Mark(bytes);
  const qint64 largest = largestFileFor(utf16);
  if (info.st_size - (utf8Mark ? qint64(kUtf8Mark.size()) : 0) > largest) return tooLarge(path);
  if (!utf16 && bytes.contains('\0')) return refused(path, MultiLang::Translatable("not a text document"));

  bytes.reserve(info.st_size);
  // One byte past the limit tells a file that grew since it was measured.
  if (!file.readMore(largest - bytes.size() + 1, bytes)) return document;
  if (bytes.size() > largest) return tooLarge(path);
  const QString fileText = DecodeTextFileBytes(bytes);
  document = readText(path, fileText, markupToText(kind, fileText));
  document.kind = kind;
  document.utf8Mark = utf8Mark;
  return document;
}

}  // namespace

ImportedDocument ImportDocumentFile(const QString& path, KelStartProgram::Priority priority) {
  return readDocument(path, priority, /*convert=*/true);
}

ImportedDocument ReadTextFile(const QString& path) {
  return readDocument(path, KelStartProgram::Priority::Normal, /*convert=*/false);
}

QString NotRegularFileReason(const QString& path) {
  const OpenFile file(path);
  struct stat info {};
  if (!file.isOpen() || !file.stat(info) || S_ISREG(info.st_mode)) return QString();
  return QString::fromUtf8(notRegularReason(info.st_mode));
}

}  // namespace DocumentImport

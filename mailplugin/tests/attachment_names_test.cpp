// Long attachment names that are not ASCII. Names of 10 to 60 characters, written by Python's e-mail
// package in every form mailers use and by the plug-in's own encoder, are read by the decoder exactly
// as Python's parser reads them, in the bytes of the character set they were sent in. Names too long
// for the field are decoded whole, then cut on a character with their extension kept.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <QJsonDocument>
#include <QJsonObject>

#include "mail_message.h"
#include "mail_oracle.h"
#include "mail_test_support.h"
#include "mime_codec.h"

namespace smtp {
namespace {

namespace fs = std::filesystem;

// One message file to check: its path, the attachment name as written, the character set the name
// was sent in, and the form label shown in the failure trace.
struct NamedMessage {
  fs::path file;
  QString name;         // as written
  std::string charset;  // the one the name was sent in
  std::string form;
};

// The script is given the folder and prints one JSON object per line with path, name, charset and
// form; blank lines, such as the one after the final newline, are skipped.
std::vector<NamedMessage> writeWithPython(const fs::path& folder) {
  std::vector<NamedMessage> messages;
  const QByteArray written =
      testing::runPythonScript("make_attachment_names.py", {QString::fromStdString(folder.string())});
  for (const QByteArray& line : written.split('\n')) {
    if (line.isEmpty()) continue;
    const QJsonObject o = QJsonDocument::fromJson(line).object();
    messages.push_back({o["path"].toString().toStdString(), o["name"].toString(),
                        o["charset"].toString().toStdString(), o["form"].toString().toStdString()});
  }
  return messages;
}

// The message the plug-in writes for one attachment of that name.
void writeWithEncoder(const fs::path& file, const std::string& name) {
  TvxMessage message;
  message.Sender().SetAddress("alice@example.org");
  message.Recipients().AddAddress("bob@example.org", "");
  message.SetSubject("Own encoder");
  message.SetBody({"See the file."});
  message.Attachments().Add(testing::attachment(name, "%PDF-1.4\n" + std::string(300, '\x7F')));
  std::ofstream out(file, std::ios::binary);
  message.EncodeToStream(out);
}

// Latin-1 maps each byte to one character, and every other set is taken as UTF-8, so names are
// compared as text only for these two sets.
QString asText(const std::string& bytes, const std::string& charset) {
  return charset == "iso-8859-1" ? QString::fromLatin1(bytes) : QString::fromStdString(bytes);
}

std::string asBytes(const QString& text, const std::string& charset) {
  return charset == "iso-8859-1" ? text.toLatin1().toStdString() : text.toStdString();
}

// Python writes the files, and one own-encoder file is added for each distinct UTF-8 name, with
// the Cyrillic name always among them. Python then parses every file in one call, so views[i]
// belongs to messages[i]. Each file is checked three ways: Python's reading against the written
// name, the decoder against Python, and the decoder's bytes against the name in its own set.
TEST(AttachmentNames, LongNamesAreReadAsPythonReadsThem) {
  const fs::path folder = testmain::scratch("attachment-names");
  fs::remove_all(folder);
  std::vector<NamedMessage> messages = writeWithPython(folder);
  ASSERT_GE(messages.size(), 60u);
  // The set drops duplicate names, so each own-encoder file holds a different name.
  std::set<QString> utf8Names = {QString::fromUtf8("Отчёт о проделанной работе за декабрь 2026 года.docx")};
  for (const NamedMessage& m : messages) {
    if (m.charset == "utf-8") utf8Names.insert(m.name);
  }
  int number = 0;
  for (const QString& name : utf8Names) {
    messages.push_back(
        {folder / ("own-encoder-" + std::to_string(++number) + ".eml"), name, "utf-8", "own encoder"});
    // toStdString gives the name's UTF-8 bytes, matching the "utf-8" recorded for this entry.
    writeWithEncoder(messages.back().file, name.toStdString());
  }
  std::vector<fs::path> files;
  for (const NamedMessage& m : messages) files.push_back(m.file);
  const std::vector<testing::OracleView> views = testing::readWithPython(files);
  // The pairing of views with messages by index holds only when the counts match, hence the hard
  // stop.
  ASSERT_EQ(views.size(), messages.size());

  for (std::size_t i = 0; i < messages.size(); ++i) {
    const NamedMessage& written = messages[i];
    SCOPED_TRACE(written.form + " " + written.file.filename().string());
    std::vector<testing::OraclePart> pythonParts;
    for (const auto& part : views[i].parts) {
      if (!part.isBody) pythonParts.push_back(part);
    }
    // Body parts are left out, so each message must show exactly one attachment to Python.
    ASSERT_EQ(pythonParts.size(), 1u);
    // Python's reading is first held to the name as written, so a disagreement with the decoder
    // below points at the decoder.
    EXPECT_EQ(QString::fromStdString(pythonParts[0].fileName), written.name);

    TvxMessage decoded;
    testing::decodeFile(decoded, written.file);
    ASSERT_EQ(decoded.Attachments().Count(), 1);
    const TvxAttItem& ours = decoded.Attachments().Items(0);
    EXPECT_EQ(asText(ours.FileName(), written.charset), QString::fromStdString(pythonParts[0].fileName));
    // The decoder must keep the name in the bytes of its own character set, not converted to
    // UTF-8.
    EXPECT_EQ(ours.FileName(), asBytes(written.name, written.charset));
    EXPECT_EQ(ours.Data(), pythonParts[0].bytes);
  }
}

std::string repeated(std::string_view text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// `attribute` in the extended form, continued every 30 bytes as mailers continue it.
std::string continued(std::string_view attribute, std::string_view bytes, std::string_view charset) {
  std::string text;
  // Pieces hold 30 raw bytes each, numbered from 0. For example, longJapanese (100 × 3 + 4 = 304
  // bytes) makes pieces 0 to 10, the last holding 4 bytes.
  for (std::size_t at = 0, piece = 0; at < bytes.size(); at += 30, ++piece) {
    text += ";\n " + std::string(attribute) + "*" + std::to_string(piece) + "*=";
    // Only the first piece names the character set, followed by the empty language field.
    if (piece == 0) text += std::string(charset) + "''";
    for (char c : bytes.substr(at, 30)) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      const auto byte = static_cast<unsigned char>(c);
      // Letters, digits, '.' and '-' are written as they are; any other byte becomes % and two
      // upper-case hex digits, so a space becomes %20.
      text += std::isalnum(byte) || c == '.' || c == '-' ? std::string(1, c)
                                                         : std::string{'%', kHex[byte >> 4], kHex[byte & 15]};
    }
  }
  return text;
}

// `attribute` as a quoted string of encoded words, folded between them.
std::string encodedWords(std::string_view attribute, std::string_view bytes,
                         std::string_view charset = "utf-8") {
  // The words EncodeWords returns go inside one quoted string, each after the first on its own
  // folded line.
  std::string text = ";\n " + std::string(attribute) + "=\"";
  const std::vector<std::string> words = EncodeWords(bytes, charset);
  for (std::size_t k = 0; k < words.size(); ++k) text += (k ? "\n " : "") + words[k];
  return text + "\"";
}

// A two-part message: a text body, then one base64 attachment whose content "AAEC" decodes to the
// bytes 0, 1 and 2. The given parameters are appended to its Content-Type and Content-Disposition.
std::string partWith(const std::string& typeParameters, const std::string& dispositionParameters) {
  return "From: a@example.org\nTo: b@example.org\nSubject: Long name\nMIME-Version: 1.0\n"
         "Content-Type: multipart/mixed; boundary=\"nb\"\n\n--nb\nContent-Type: text/plain\n\ntext\n"
         "--nb\nContent-Type: application/octet-stream" +
         typeParameters + "\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment" +
         dispositionParameters + "\n\nAAEC\n--nb--\n";
}

// The expected names keep at most 255 bytes, cut only between characters. 83 × 3-byte 日 + ".pdf"
// is 253 bytes, where an 84th would make 256. 125 × Ж + ".docx" is 255, and 251 é + ".pdf" is 255.
TEST(AttachmentNames, NamesTooLongForTheFieldAreCutOnACharacterKeepingTheExtension) {
  const std::string ja = "\xE6\x97\xA5", zhe = "\xD0\x96", eAcute = "\xE9";  // 日, Ж, é in ISO-8859-1
  const std::string longJapanese = repeated(ja, 100) + ".pdf", longCyrillic = repeated(zhe, 200) + ".docx";
  // 日 in Shift_JIS and in ISO-2022-JP (shifted in by ESC $ B, out by ESC ( B); À (four bytes) and 中 in
  // GB18030.
  const std::string sjis = "\x93\xFA", jis = "F|", toJis = "\x1B$B", toAscii = "\x1B(B";
  const std::string gb = "\x81\x30\x86\x38\xD6\xD0";
  const std::string longGb = "xx" + repeated(gb, 50) + ".pdf",
                    longJis = toJis + repeated(jis, 150) + toAscii + ".pdf";
  // clang-format off
  struct { const char* form; std::string message; std::string expected; } cases[] = {
      {"continued filename",       partWith("", continued("filename", longJapanese, "utf-8")),        repeated(ja, 83) + ".pdf"},
      {"continued type name",      partWith(continued("name", longCyrillic, "utf-8"), ""),            repeated(zhe, 125) + ".docx"},
      {"encoded words, name",      partWith(encodedWords("name", longJapanese), ""),                  repeated(ja, 83) + ".pdf"},
      {"encoded words, filename",  partWith("", encodedWords("filename", longCyrillic)),              repeated(zhe, 125) + ".docx"},
      {"no extension",             partWith("", continued("filename", repeated(zhe, 200), "utf-8")),  repeated(zhe, 127)},
      {"extension too long",       partWith("", continued("filename", repeated(zhe, 200) + ".a-very-long-suffix", "utf-8")), repeated(zhe, 127)},
      {"extension with a blank",   partWith("", continued("filename", repeated(zhe, 200) + ".v2 final", "utf-8")), repeated(zhe, 127)},
      {"single-byte set",          partWith("", continued("filename", repeated(eAcute, 300) + ".pdf", "iso-8859-1")), repeated(eAcute, 251) + ".pdf"},
      {"GB18030, continued",       partWith("", continued("filename", longGb, "gb18030")),             "xx" + repeated(gb, 41) + ".pdf"},
      {"GB18030, encoded words",   partWith(encodedWords("name", longGb, "gb18030"), ""),              "xx" + repeated(gb, 41) + ".pdf"},
      {"Shift_JIS, continued",     partWith("", continued("filename", repeated(sjis, 150) + ".pdf", "shift_jis")), repeated(sjis, 125) + ".pdf"},
      {"ISO-2022-JP, encoded words", partWith("", encodedWords("filename", longJis, "iso-2022-jp")),  toJis + repeated(jis, 122) + toAscii + ".pdf"},
  };
  // clang-format on
  (void)testing::kFixtureMimeTypes;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    TvxMessage message;
    std::istringstream in(c.message);
    // The message is decoded from memory, so these cases write no files.
    message.DecodeFromStream(in);
    ASSERT_EQ(message.Attachments().Count(), 1);
    EXPECT_EQ(message.Attachments().Items(0).FileName(), c.expected);
    // The attachment's content must come through whole, whatever was done to its name.
    EXPECT_EQ(message.Attachments().Items(0).Data(), std::string("\x00\x01\x02", 3));
  }
}

}  // namespace
}  // namespace smtp

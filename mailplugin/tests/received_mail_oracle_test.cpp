// The decoder on mail as today's programs write it, read alongside Python's own parser (policy
// default): the same sender, recipients, subject, body and its character set, and parts, byte for
// byte. The messages are written at set-up: by Python's e-mail package, and by hand for the forms
// mail programs write that the decoder once misread.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <QProcess>

#include "mail_message.h"
#include "mail_oracle.h"
#include "mail_test_support.h"

namespace smtp {
namespace {

namespace fs = std::filesystem;

// Line ends as "\n", without the ones at the end: where a part's last line end belongs (to the part
// or to the delimiter after it) is no matter here.
std::string normalized(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::vector<fs::path> makeFixtures(const fs::path& folder) {
  std::vector<fs::path> files;
  std::istringstream out(
      testing::runPythonScript("make_decoder_fixtures.py", {QString::fromStdString(folder.string())})
          .toStdString());
  for (std::string line; std::getline(out, line);) files.emplace_back(line);
  return files;
}

// `count` copies of `word` separated by blanks, the header folded before every sixth.
std::string foldedWords(const std::string& word, int count) {
  std::string text = word;
  for (int i = 1; i < count; ++i) text += (i % 6 == 0 ? "\n " : " ") + word;
  return text;
}

// clang-format off
struct HandWritten { const char* name; std::string text; };
const HandWritten kHandWritten[] = {
    // Attachment names as encoded words, as many mail programs write them; the part's type stands.
    {"encoded_word_names",
     "From: Alice <alice@example.org>\nTo: bob@example.org\nSubject: Names as encoded words\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=\"b1\"\n\n"
     "--b1\nContent-Type: text/plain; charset=utf-8\n\nSee the files.\n"
     "--b1\nContent-Type: application/pdf; name=\"=?UTF-8?B?UmVsYXppb25lIMOoLnBkZg==?=\"\n"
     "Content-Transfer-Encoding: base64\n"
     "Content-Disposition: attachment; filename=\"=?UTF-8?B?UmVsYXppb25lIMOoLnBkZg==?=\"\n\nJVBERi0xLjQK\n"
     "--b1\nContent-Type: image/png; name=\"=?utf-8?Q?foto_=C3=A8?=\"\nContent-Transfer-Encoding: base64\n\n"
     "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJw==\n--b1--\n"},
    // A display name far over 255 bytes before the address, folded.
    {"long_from",
     "From: Maria Giovanna " + foldedWords("Verdi", 50) + " <maria@example.org>\nTo: \"Bianchi, " + std::string(280, 'b') + "\" <bob@example.org>\nSubject: Long\n\ntext\n"},
    // To and Cc folded inside display names; escaped quotes; a local part that holds "=?".
    {"folded_recipients",
     "From: a@example.org\nTo: Bob <bob@example.org>, Anna\n Verdi <anna@example.org>, \"Rossi,\n Mario\"\n"
     " <mario@example.org>\nCc: \"John \\\"JJ\\\" Smith\" <john@example.org>, a=?b@example.org,\n"
     " \"a b\"@example.org\nSubject: Folded\n\ntext\n"},
    // A base64 HTML first part is the body.
    {"base64_html_first",
     "From: a@example.org\nTo: b@example.org\nSubject: Html\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=\"hb\"\n\n--hb\nContent-Type: text/html; charset=\"utf-8\"\n"
     "Content-Transfer-Encoding: base64\n\nPHA+Q2FmZsOoIDxiPnByb250bzwvYj48L3A+Cg==\n"
     "--hb\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
     "Content-Disposition: attachment; filename=\"data.bin\"\n\nAAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJw==\n--hb--\n"},
    // Delimiter lines with transport padding.
    {"padded_boundaries",
     "From: a@example.org\nTo: b@example.org\nSubject: Padding\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=\"pb\"\n\npreamble\n--pb  \nContent-Type: text/plain\n\nbody text\n"
     "--pb\t\nContent-Type: application/octet-stream\nContent-Transfer-Encoding: base64\n"
     "Content-Disposition: attachment; filename=\"x.bin\"\n\nAAECAw==\n--pb--  \nepilogue\n"},
    // Groups: members only, an empty group gives nobody.
    {"groups",
     "From: a@example.org\nTo: undisclosed-recipients:;\n"
     "Cc: Team: one@example.org, \"B, b\" <b@example.org>;, c@example.org\nSubject: Groups\n\ntext\n"},
    // A comment after the MIME version, as a widespread mail program writes it.
    {"mime_version_comment",
     "From: a@example.org\nTo: b@example.org\nSubject: Alternative\nMIME-Version: 1.0 (Mac OS X Mail 16.0)\n"
     "Content-Type: multipart/alternative; boundary=\"ab\"\n\n--ab\nContent-Type: text/plain; charset=us-ascii\n\n"
     "plain text\n--ab\nContent-Type: text/html; charset=us-ascii\n\n<p>html</p>\n--ab--\n"},
    // Quoted-printable text in the character sets it names.
    {"qp_utf8",
     "From: a@example.org\nTo: b@example.org\nSubject: Utf-8\nMIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=\"UTF-8\"\nContent-Transfer-Encoding: quoted-printable\n\n"
     "Caff=C3=A8 =3D ok, long line soft=\n-broken\n"},
    {"qp_windows_1252",
     "From: a@example.org\nTo: b@example.org\nSubject: Cp1252\nMIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=wb\n\n--wb\nContent-Type: text/plain; charset=windows-1252\n"
     "Content-Transfer-Encoding: quoted-printable\n\n=80 5, caf=E9\n--wb--\n"},
};
// clang-format on

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

std::vector<fs::path> writeHandWritten(const fs::path& folder) {
  fs::create_directories(folder);
  std::vector<fs::path> files;
  for (std::size_t i = 0; i < std::size(kHandWritten); ++i) {
    files.push_back(folder / (std::string(kHandWritten[i].name) + ".eml"));
    // Half as a mail server stores them (LF), half as they travel (CR LF).
    testing::writeFile(files.back(), i % 2 ? crlf(kHandWritten[i].text) : kHandWritten[i].text);
  }
  return files;
}

// A name as the decoder's field holds it: at most 255 bytes (UTF-8), cut on a character.
std::string field(const QString& name) {
  return cutOnCharacter(name.toStdString());
}

void expectMailboxes(const TvxAddressList& ours, const std::vector<std::pair<QString, QString>>& python) {
  ASSERT_EQ(ours.Count(), int(python.size()));
  for (int k = 0; k < ours.Count(); ++k) {
    EXPECT_EQ(ours.Items(k).Name(), field(python[k].first));
    EXPECT_EQ(QString::fromStdString(ours.Items(k).Address()), python[k].second);
  }
}

// What the decoder makes of one file, against Python's reading of it.
void expectReadAsPythonDoes(const fs::path& file, const testing::OracleView& python) {
  SCOPED_TRACE(file.filename().string());
  EXPECT_TRUE(python.defects.empty()) << python.defects.front();
  TvxMessage message;
  testing::decodeFile(message, file);

  EXPECT_EQ(message.Subject(), python.subjectBytes);
  ASSERT_EQ(python.from.size(), 1u);
  EXPECT_EQ(message.Sender().Name(), field(python.from[0].first));
  EXPECT_EQ(QString::fromStdString(message.Sender().Address()), python.from[0].second);
  expectMailboxes(message.Recipients(), python.to);
  expectMailboxes(message.CC(), python.cc);
  std::string body;
  for (const std::string& line : message.Body()) body += line + "\n";
  EXPECT_EQ(normalized(body), normalized(python.bodyBytes));
  EXPECT_EQ(message.ReceivedCharSet, python.charset);

  std::vector<testing::OraclePart> parts;
  for (const auto& part : python.parts) {
    if (!part.isBody) parts.push_back(part);
  }
  const TvxAttList& attachments = message.Attachments();
  ASSERT_EQ(attachments.Count(), int(parts.size()));
  for (int k = 0; k < attachments.Count(); ++k) {
    const TvxAttItem& ours = attachments.Items(k);
    SCOPED_TRACE("part " + std::to_string(k) + " " + ours.FileName());
    EXPECT_EQ(ours.ContentType(), parts[k].type);
    if (!parts[k].fileName.empty()) {
      EXPECT_EQ(ours.FileName(), parts[k].fileName);
    }
    if (parts[k].type.starts_with("text/")) {
      EXPECT_EQ(normalized(ours.Data()), normalized(parts[k].bytes));
    } else {
      EXPECT_EQ(ours.Data(), parts[k].bytes);
    }
  }
}

TEST(MessageDecoder, ReadsTodaysMailAsPythonDoes) {
  std::vector<fs::path> files = makeFixtures(testmain::scratch("received"));
  ASSERT_GE(files.size(), 9u);
  for (const fs::path& file : writeHandWritten(testmain::scratch("hand-written"))) files.push_back(file);
  const std::vector<testing::OracleView> views = testing::readWithPython(files);
  ASSERT_EQ(views.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) expectReadAsPythonDoes(files[i], views[i]);
}

}  // namespace
}  // namespace smtp

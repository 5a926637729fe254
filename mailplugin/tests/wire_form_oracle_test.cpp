// The encoder's wire form read by an outside parser (Python's e-mail package): every attachment
// comes back byte-exact, 8-bit text comes back as the text sent, and Date and Message-ID parse.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <scratch_files.h>
#include <QProcess>

#include "mail_oracle.h"
#include "mail_test_support.h"
#include "message_encoder.h"
#include "quoted_printable.h"

namespace smtp {
namespace {

namespace fs = std::filesystem;
using testing::OracleView;

// The text the server hands on for the message as the plug-in writes it.
std::string delivered(TvxMessage& message) {
  // unstuff turns the dot-stuffed wire text back into the message a server would store.
  std::ostringstream wire;
  message.EncodeToStream(wire);
  return testing::unstuff(wire.str());
}

// The minimal sender and recipient every message here needs.
void address(TvxMessage& message) {
  message.Sender().SetAddress("me@example.org");
  message.Recipients().AddAddress("you@example.net", "");
}

// Drops each CR that is followed by LF, keeping a lone CR: "a\r\nb\r" becomes "a\nb\r", for
// comparison with the LF text Python returns.
std::string lf(std::string text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

// Two boundaries made in the same millisecond once came out equal, and a reader then lost the
// attachment after the nested part: fifty messages, each with a nested part, must all read back whole.
TEST(MailWireForm, NestedAlternativeMessagesKeepEveryAttachmentExact) {
  constexpr int kRuns = 50;
  // A fixed seed makes the random attachment bytes the same on every test run.
  std::mt19937 random(20);
  auto bytes = [&](std::size_t size) {
    std::string data(size, '\0');
    // Each byte takes the low 8 bits of the generator's output, so any value, NUL and CR included,
    // can occur.
    for (char& c : data) c = static_cast<char>(random());
    return data;
  };
  std::vector<fs::path> files;
  std::vector<std::vector<std::string>> sent;
  for (int run = 0; run < kRuns; ++run) {
    TvxMessage message;
    address(message);
    message.SetSubject("Run " + std::to_string(run));
    message.SetBody({"Plain version", "of run " + std::to_string(run)});
    const std::string html = "<p>Html version " + std::to_string(run) + "</p>\r\n";
    // The PDF grows by 37 bytes a run from 100; data.bin is run bytes long, so run 0 sends an
    // empty attachment.
    const std::string pdf = bytes(100 + 37 * run), bin = bytes(run);
    // The "_alt.1.htm" attachment is expected back as the text/html part at index 1, right after
    // the plain body.
    message.Attachments().Add(testing::attachment("_alt.1.htm", html));
    message.Attachments().Add(testing::attachment("report.pdf", pdf));
    message.Attachments().Add(testing::attachment("data.bin", bin));
    files.push_back(testmain::scratch(std::to_string(run) + ".eml"));
    testing::writeFile(files.back(), delivered(message));
    // The HTML is compared with line ends reduced to LF, while the binary parts must match byte
    // for byte.
    sent.push_back({lf(html), pdf, bin});
  }
  const std::vector<OracleView> views = testing::readWithPython(files);
  ASSERT_EQ(views.size(), std::size_t(kRuns));
  for (int run = 0; run < kRuns; ++run) {
    const OracleView& view = views[run];
    SCOPED_TRACE("run " + std::to_string(run));
    EXPECT_TRUE(view.defects.empty()) << view.defects.front();
    EXPECT_EQ(view.body.toStdString(), "Plain version\nof run " + std::to_string(run) + "\n");
    // Four parts: the plain body, the HTML part and the two binary attachments.
    ASSERT_EQ(view.parts.size(), 4u);
    EXPECT_EQ(view.parts[1].type, "text/html");
    EXPECT_EQ(lf(view.parts[1].bytes), sent[run][0]);
    EXPECT_EQ(view.parts[2].fileName, "report.pdf");
    EXPECT_EQ(view.parts[2].bytes, sent[run][1]);
    EXPECT_EQ(view.parts[3].fileName, "data.bin");
    EXPECT_EQ(view.parts[3].bytes, sent[run][2]);
  }
}

TEST(MailWireForm, EightBitTextReadsBackAsSent) {
  // Over 78 characters long, so the subject cannot stay on a single header line of standard
  // length.
  const std::string longItalian =
      "Perch\xC3\xA9 la citt\xC3\xA0 \xC3\xA8 gi\xC3\xA0 sveglia: caff\xC3\xA8, "
      "brioche e un po' di piet\xC3\xA0 per chi lavora pi\xC3\xB9 a lungo";
  // clang-format off
  struct Case { const char* name; TCharSet charSet; std::string subject; std::vector<std::string> body; bool utf8; } cases[] = {
      {"utf-8",          csUSASCII, "Perch\xC3\xA9 gi\xC3\xA0?",  {"Caff\xC3\xA8 = 1\xE2\x82\xAC", "", "ciao"}, true},
      {"latin-1",        csUSASCII, "Perch\xE9 gi\xE0?",          {"Caff\xE8 = 1 lira", "ciao"},            false},
      {"latin-1 stated", csISO8859, "Citt\xE0",                   {"Citt\xE0"},                             false},
      {"long utf-8",     csUSASCII, longItalian,                  {longItalian + " " + longItalian},        true},
      // ASCII that would read as encoded words is itself sent encoded, so readers show it as typed.
      {"looks encoded",  csUSASCII, "=?UTF-8?B?w6k=?= costs =?",  {"ascii"},                                true},
  };
  // clang-format on
  std::vector<fs::path> files;
  // All cases are written first and then read in one Python call, in the same order as cases.
  for (auto& c : cases) {
    TvxMessage message;
    address(message);
    message.CharSet = c.charSet;
    message.SetSubject(c.subject);
    message.SetBody(c.body);
    files.push_back(testmain::scratch(std::string(c.name) + ".eml"));
    testing::writeFile(files.back(), delivered(message));
  }
  const std::vector<OracleView> views = testing::readWithPython(files);
  ASSERT_EQ(views.size(), std::size(cases));
  for (std::size_t i = 0; i < views.size(); ++i) {
    const auto& c = cases[i];
    auto text = [&](const std::string& bytes) {
      // Expected bytes are read as UTF-8 or Latin-1 by the case flag; the Latin-1 cases are not
      // valid UTF-8.
      return c.utf8 ? QString::fromUtf8(bytes.c_str()) : QString::fromLatin1(bytes.c_str());
    };
    QString body;
    // Python gives each body line, the last one included, with a trailing LF.
    for (const std::string& line : c.body) body += text(line) + "\n";
    EXPECT_EQ(views[i].subject, text(c.subject)) << c.name;
    EXPECT_EQ(views[i].body, body) << c.name;
    EXPECT_TRUE(views[i].defects.empty()) << c.name;
  }
}

// Transports delete blanks at the ends of lines, and decoders do too: 8-bit bodies full of blanks,
// encoded, stripped so and decoded by Python's quopri, come back whole ("-- " stays "-- ").
TEST(MailWireForm, QuotedPrintableSurvivesTrailingBlankDeletion) {
  constexpr int kBodies = 300;
  std::mt19937 random(39);
  // The NUL is appended apart because a C string would end before it; it is turned into a space
  // below, so blanks make up 5 of the 19 choices.
  const std::string alphabet = std::string("  \t\t=.-abcXYZ\xC3\xA8\xE9\xFF\x01") + '\0';
  std::vector<fs::path> files;
  std::vector<std::string> bodies;
  for (int n = 0; n < kBodies; ++n) {
    // Each body starts with "-- ", whose trailing blank is the first thing deletion would take.
    std::string body = "-- \r\n";
    const int lines = 1 + int(random() % 6);
    for (int l = 0; l < lines; ++l) {
      // Lines run from 0 to 159 characters, so empty lines occur and long ones need soft line
      // breaks.
      const std::size_t length = random() % 160;
      for (std::size_t i = 0; i < length; ++i) {
        const char c = alphabet[random() % alphabet.size()];
        body += c == '\0' ? ' ' : c;
      }
      body += "\r\n";
    }
    bodies.push_back(body);
    files.push_back(testmain::scratch(std::to_string(n) + ".qp"));
    // The script writes each decoded result beside its input with ".decoded" appended, read back
    // below.
    testing::writeFile(files.back(), joinLines(TQuotedPrintable::EncodeText(body)));
  }
  QStringList args = {QString::fromStdString(testing::dataPath("quopri_decode.py"))};
  for (const auto& f : files) args << QString::fromStdString(f.string());
  QProcess python;
  python.start("/usr/bin/python3", args);
  // One minute for the whole batch of 300 files.
  ASSERT_TRUE(python.waitForFinished(60000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  int lost = 0;
  for (int n = 0; n < kBodies; ++n) {
    std::ifstream in(files[n].string() + ".decoded", std::ios::binary);
    const std::string decoded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (lf(decoded) != lf(bodies[n])) ++lost;
    EXPECT_EQ(lf(decoded), lf(bodies[n])) << "body " << n;
    // After four lost bodies the check stops, so a broken encoder does not report all 300.
    if (lost > 3) break;
  }
}

// Names that cannot stand in a header as they are (8-bit text, quotes, commas) reach a reader as
// written: file names as extended parameters, display names as quoted or encoded phrases. A plain
// (uuencoded) message with 8-bit text carries a MIME label for it.
TEST(MailWireForm, NamesAndEightBitPlainMessagesReadBackAsWritten) {
  // File names with quotes, 8-bit text, a comma and a backslash, none of which can stand bare in a
  // header parameter.
  const std::vector<std::string> fileNames = {"my \"quoted\" file.txt", "Relazione \xC3\xA8, finale.pdf",
                                              "Rossi, Bob.bin", "back\\slash.bin"};
  const std::vector<std::string> names = {"Rossi, Bob", "Bob \"B\" Smith", "Caff\xC3\xA8, Dr."};
  TvxMessage mime;
  address(mime);
  // All three display names share one address, so the names alone tell the To entries apart.
  for (const std::string& name : names) mime.Recipients().AddAddress("r@example.net", name);
  mime.SetBody({"files"});
  for (const std::string& name : fileNames)
    mime.Attachments().Add(testing::attachment(name, "data of " + name));
  TvxMessage uu;
  address(uu);
  // meUU selects the plain, uuencoded message form checked in views[1].
  uu.Encoding = meUU;
  uu.SetBody({"Citt\xC3\xA0 vecchia"});
  uu.Attachments().Add(testing::attachment("caff\xC3\xA8.bin", "xyz"));
  const std::vector<fs::path> files = {testmain::scratch("names.eml"), testmain::scratch("uu.eml")};
  const std::string mimeWire = delivered(mime), uuWire = delivered(uu);
  testing::writeFile(files[0], mimeWire);
  testing::writeFile(files[1], uuWire);
  const std::vector<OracleView> views = testing::readWithPython(files);
  ASSERT_EQ(views.size(), 2u);

  EXPECT_TRUE(views[0].defects.empty()) << views[0].defects.front();
  ASSERT_EQ(views[0].to.size(), names.size() + 1);  // after you@example.net
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(views[0].to[i + 1], std::pair(QString::fromUtf8(names[i]), QString("r@example.net")));
  }
  ASSERT_EQ(views[0].parts.size(), fileNames.size() + 1);
  // The plug-in's own decoder reads the same text, so the file names must survive it as well as
  // Python.
  TvxMessage back;
  std::istringstream in(mimeWire);
  back.DecodeFromStream(in);
  ASSERT_EQ(back.Attachments().Count(), int(fileNames.size()));
  for (std::size_t i = 0; i < fileNames.size(); ++i) {
    EXPECT_EQ(views[0].parts[i + 1].fileName, fileNames[i]);
    EXPECT_EQ(back.Attachments().Items(int(i)).FileName(), fileNames[i]);
  }

  EXPECT_TRUE(views[1].defects.empty()) << views[1].defects.front();
  // The uuencoded attachment follows the text after an empty line, starting with its begin line
  // and the 8-bit file name.
  EXPECT_TRUE(
      views[1].body.startsWith(QString::fromUtf8("Citt\xC3\xA0 vecchia\n\nbegin 600 caff\xC3\xA8.bin\n")))
      << views[1].body.toStdString();
  // The 8-bit label ends the header, the empty line coming right after it.
  EXPECT_NE(uuWire.find("Content-Transfer-Encoding: 8bit\r\n\r\n"), std::string::npos);
}

TEST(MailWireForm, DateAndMessageIdParse) {
  std::vector<fs::path> files;
  for (int i = 0; i < 3; ++i) {
    TvxMessage message;
    address(message);
    message.SetBody({"x"});
    files.push_back(testmain::scratch(std::to_string(i) + ".eml"));
    testing::writeFile(files.back(), delivered(message));
  }
  // Seconds since the epoch; each parsed Date must lie within two minutes of it.
  const double now =
      std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::set<std::string> ids;
  for (const OracleView& view : testing::readWithPython(files)) {
    EXPECT_NEAR(view.date, now, 120.0);
    EXPECT_NE(view.messageId.find('@'), std::string::npos) << view.messageId;
    ids.insert(view.messageId);
  }
  // Three distinct entries prove the three messages got different Message-IDs.
  EXPECT_EQ(ids.size(), files.size());
}

}  // namespace
}  // namespace smtp

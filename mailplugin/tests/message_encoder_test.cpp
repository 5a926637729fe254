/*
 * Tests of TvxMessageEncoder and EncodeToStream: header layout, dot stuffing, character-set
 * labels, encoded-word subjects, MIME structure, the date and message id, and failures.
 * encodeWhole swaps in counting boundaries and a fixed stamp so the output is the same on every
 * run; encode then removes the stamp lines so most checks need not repeat them. The golden files
 * compared here are the ones the decoder tests read back. MailDate and MakeRandomBoundary are
 * tested on their own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "mail_errors.h"
#include "mail_test_support.h"
#include "message_encoder.h"
#include "mime_codec.h"
#include "scoped_environment.h"

namespace smtp {
namespace {

// Boundaries 11111111, 22222222, ... so the wire form is fixed.
BoundarySource countingBoundaries() {
  // The counter sits behind a shared_ptr, so every copy of the lambda advances the same count. The
  // first call gives "11111111", the second "22222222"; a ninth would give "::::::::".
  auto next = std::make_shared<int>(0);
  return [next] { return std::string(8, static_cast<char>('1' + (*next)++)); };
}

// A fixed date and id, so Date and Message-ID lines are the same on every run.
const MessageStamp kFixedStamp = {"Mon, 14 Dec 2026 21:00:00 +0100", "<fixed.id@test.example>"};
// The exact two lines encode removes; they must match the encoder's layout character for
// character.
const std::string kFixedStampLines =
    "Date: " + kFixedStamp.date + "\r\nMessage-ID: " + kFixedStamp.messageId + "\r\n";

// Boundary and stamp sources are set before Encode, so the output depends only on the message.
std::string encodeWhole(TvxMessage& message) {
  std::ostringstream out;
  TvxMessageEncoder encoder(message);
  encoder.SetStream(out);
  encoder.SetBoundarySource(countingBoundaries());
  encoder.SetStampSource([] { return kFixedStamp; });
  encoder.Encode();
  return out.str();
}

// The wire form without the Date and Message-ID lines, which the stamp tests check on their own.
std::string encode(TvxMessage& message) {
  std::string wire = encodeWhole(message);
  // Only the first match is removed. A message whose stored Date or Message-ID replaces the stamp
  // keeps its lines, because the fixed text is not found.
  const std::size_t at = wire.find(kFixedStampLines);
  if (at != std::string::npos) wire.erase(at, kFixedStampLines.size());
  return wire;
}

// A missing file fails the test and compares as an empty string.
std::string readGolden(const std::string& name) {
  std::ifstream in(testing::dataPath(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Set ORABEL_UPDATE_GOLDEN=1 to rewrite a golden file after a deliberate change of the wire form.
void expectGolden(const std::string& wire, const std::string& name) {
  // Only the variable's presence is checked, so any value, "0" included, rewrites the file. The
  // wire is written before the comparison, which then passes.
  if (std::getenv("ORABEL_UPDATE_GOLDEN")) std::ofstream(testing::dataPath(name), std::ios::binary) << wire;
  EXPECT_EQ(wire, readGolden(name));
}

// Same pattern as in the decoder tests, so decoded golden attachments match.
std::string binary(std::size_t size) {
  std::string data;
  for (std::size_t i = 0; i < size; ++i) data += static_cast<char>((i * 7 + 3) & 0xFF);
  return data;
}

// The body holds a lone "." line, so every test built on it also passes through dot stuffing.
void fillPlain(TvxMessage& message) {
  message.Sender().SetAddress("me@example.org");
  message.Recipients().AddAddress("you@example.net", "");
  message.SetSubject("Hi");
  message.SetBody({"a", ".", "b"});
}

// Header values are padded to a fixed column, and the lone "." goes out as "..". The stored body
// is checked afterwards to show the encoder did not change it.
TEST(MessageEncoder, PlainTextCase) {
  TvxMessage message;
  fillPlain(message);
  EXPECT_EQ(encode(message),
            "From:      <me@example.org>\r\n"
            "To:        <you@example.net>\r\n"
            "Subject:  Hi\r\n"
            "Mime-Version: 1.0\r\n"
            "Content-Type: text/plain; charset=\"us-ascii\"\r\n"
            "Content-Transfer-Encoding: 7bit\r\n"
            "\r\n"
            "a\r\n"
            "..\r\n"
            "b\r\n");
  EXPECT_EQ(message.Body(), (TStringList{"a", ".", "b"}));  // transparency lives on the wire only
}

// The last body line contains CR LF pairs. Each piece after a line break is stuffed as well, so no
// bare "\r\n.\r\n" that would end SMTP DATA early appears.
TEST(MessageEncoder, EveryLineStartingWithADotIsStuffed) {
  TvxMessage message;
  fillPlain(message);
  message.SetSubject("");
  message.SetBody({".test", "..", "", "x.", ".", "line\r\n.\r\nsmuggled"});
  std::string wire = encode(message);
  EXPECT_NE(wire.find("\r\n\r\n..test\r\n...\r\n\r\nx.\r\n..\r\nline\r\n..\r\nsmuggled\r\n"),
            std::string::npos)
      << wire;
  EXPECT_EQ(wire.find("\r\n.\r\n"), std::string::npos);
}

// Names containing a dot or quotes are quoted, with inner quotes escaped. BCC is never written.
// Low priority writes X-Priority 5, and the receipt goes to the sender. The 300-character subject
// is cut to 245.
TEST(MessageEncoder, HeaderBlock) {
  TvxMessage message;
  message.Sender().SetAddress("drs@x");
  message.Sender().SetName("Dr. Smith");
  message.Recipients().AddAddress("a@x", "Ann");
  message.Recipients().AddAddress("b@x", "Mr. \"B\"");
  message.Recipients().AddAddress("c@x", "");
  message.CC().AddAddress("d@x", "");
  message.BCC().AddAddress("hidden@x", "");
  message.ReturnReceipt = true;
  message.Priority = ptLow;
  // Stored "Subject" and "To" headers are dropped, while "to" in lower case is kept, so this
  // removal is case sensitive here; continuation lines stay with their header.
  message.SetHeaders(
      {"Subject: stored", "To: first@x", "X-Custom: 1", " continued", "Date: today", "to: second@x"});
  message.SetSubject(std::string(300, 's'));
  std::string wire = encode(message);
  std::string expected =
      "From:     \"Dr. Smith\" <drs@x>\r\n"
      "To:       Ann <a@x>,\r\n"
      "          \"Mr. \\\"B\\\"\" <b@x>,\r\n"
      "           <c@x>\r\n"
      "CC:        <d@x>\r\n"
      "Return-Receipt-To: <drs@x>\r\n"
      "X-Priority: 5\r\n"
      "X-Custom: 1\r\n"
      " continued\r\n"
      "Date: today\r\n"
      "to: second@x\r\n"
      "Subject:  " +
      std::string(245, 's') +
      "\r\n"
      "Mime-Version: 1.0\r\n";
  EXPECT_EQ(wire.substr(0, expected.size()), expected);
  EXPECT_EQ(wire.find("hidden"), std::string::npos);
  // Encoding also removes the dropped entries from the message's stored headers.
  EXPECT_EQ(message.Headers(), (TvxHeaders{"X-Custom: 1", " continued", "Date: today", "to: second@x"}));
}

// 8-bit text is never sent raw under us-ascii: it is labelled with its character set and sent
// quoted-printable.
TEST(MessageEncoder, TextBodyLabelsAndTransferEncodings) {
  // Case 2: the 300-character us-ascii line goes out quoted-printable, starting with 65 characters
  // and a soft break. Cases 3, 4 and 6: UTF-8 bytes are relabelled utf-8 and other 8-bit bytes
  // windows-1252. Case 7: under ISO-8859 the body is quoted-printable even when it is plain.
  const std::string qp = "Content-Transfer-Encoding: quoted-printable";
  // clang-format off
  struct { TCharSet charSet; TStringList body; std::string contentType, encoding, text; } cases[] = {
      {csUSASCII, {"plain"},                 "text/plain; charset=\"us-ascii\"",     "7bit", "plain\r\n"},
      {csUSASCII, {std::string(300, 'x')},   "text/plain; charset=\"us-ascii\"",     "quoted-printable", std::string(65, 'x') + "=\r\n"},
      {csUSASCII, {"caff\xC3\xA8"},          "text/plain; charset=\"utf-8\"",        "quoted-printable", "caff=C3=A8\r\n"},
      {csUSASCII, {"caf\xE9"},               "text/plain; charset=\"windows-1252\"", "quoted-printable", "caf=E9\r\n"},
      {csISO8859, {"caf\xE9", "", "x"},      "text/plain; charset=\"iso-8859-1\"",   "quoted-printable", "caf=E9\r\n\r\nx\r\n"},
      {csISO8859, {"caff\xC3\xA8"},          "text/plain; charset=\"utf-8\"",        "quoted-printable", "caff=C3=A8\r\n"},
      {csISO8859, {"plain"},                 "text/plain; charset=\"iso-8859-1\"",   "quoted-printable", "plain\r\n"},
  };
  // clang-format on
  for (auto& c : cases) {
    TvxMessage message;
    fillPlain(message);
    message.CharSet = c.charSet;
    message.SetBody(c.body);
    const std::string expected = "Content-Type: " + c.contentType +
                                 "\r\nContent-Transfer-Encoding: " + c.encoding + "\r\n\r\n" + c.text;
    EXPECT_NE(encode(message).find(expected), std::string::npos) << expected;
  }
}

// Each folded line of the subject must stay within 76 characters and parse back to the original.
// The third subject is long enough to need two encoded words.
TEST(MessageEncoder, EightBitSubjectsAreEncodedWords) {
  // clang-format off
  struct { std::string subject; std::string charset; } cases[] = {
      {"Caff\xC3\xA8 al bar", "utf-8"},
      {"Caf\xE9 au bar", "windows-1252"},
      {"Perch\xC3\xA9 " + std::string(50, 'a') + " citt\xC3\xA0", "utf-8"},  // two words
  };
  // clang-format on
  for (auto& c : cases) {
    TvxMessage message;
    fillPlain(message);
    message.SetSubject(c.subject);
    const std::string wire = encode(message);
    const std::size_t from = wire.find("Subject:  =?" + c.charset + "?B?");
    ASSERT_NE(from, std::string::npos) << wire;
    const std::size_t to = wire.find("Mime-Version:", from);
    TvxHeaders headers(splitLines(wire.substr(from, to - from)));
    for (const std::string& line : headers) EXPECT_LE(line.size(), 76u) << line;
    EXPECT_EQ(headers.GetHeader("Subject"), c.subject);
  }
}

// The stamp goes directly after Mime-Version and before Content-Type.
TEST(MessageEncoder, DateAndMessageIdFollowTheHeaderBlock) {
  TvxMessage message;
  fillPlain(message);
  EXPECT_NE(encodeWhole(message).find("Mime-Version: 1.0\r\n" + kFixedStampLines +
                                      "Content-Type: text/plain; charset=\"us-ascii\"\r\n"),
            std::string::npos);

  // A stored header of either name is written once, as stored.
  TvxMessage stored;
  fillPlain(stored);
  // Matching is case insensitive here: "date" and "Message-Id" replace the stamp and are written
  // in their stored place, before Subject.
  stored.SetHeaders({"date: Sun, 13 Dec 2026 10:00:00 +0000", "Message-Id: <kept@x>"});
  const std::string wire = encodeWhole(stored);
  EXPECT_NE(wire.find("date: Sun, 13 Dec 2026 10:00:00 +0000\r\nMessage-Id: <kept@x>\r\nSubject:  Hi\r\n"
                      "Mime-Version: 1.0\r\nContent-Type"),
            std::string::npos)
      << wire;

  // Without a fixed stamp: the clock's local time and an id that is new for every message.
  TvxMessage a, b;
  // Two real encodes check that ids differ and that both headers follow the RFC 5322 form.
  fillPlain(a);
  fillPlain(b);
  std::ostringstream wireA, wireB;
  a.EncodeToStream(wireA);
  b.EncodeToStream(wireB);
  TvxHeaders headersA(splitLines(wireA.str())), headersB(splitLines(wireB.str()));
  EXPECT_NE(headersA.GetHeader("Message-ID"), headersB.GetHeader("Message-ID"));
  EXPECT_TRUE(std::regex_match(headersA.GetHeader("Date"),
                               std::regex(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{1,2} [A-Z][a-z]{2} \d{4} )"
                                          R"(\d\d:\d\d:\d\d [+-]\d{4})")))
      << headersA.GetHeader("Date");
  EXPECT_TRUE(
      std::regex_match(headersA.GetHeader("Message-ID"), std::regex(R"(<[0-9a-f.]+@[A-Za-z0-9.-]+>)")));
}

// 57 bytes fill exactly one 76-character base64 line. The tail then has an empty line, the part's
// own closing empty line, and the final boundary. The folder is stripped from the filename.
TEST(MessageEncoder, Base64ChunkOfExactly57BytesEndsWithAnEmptyLine) {
  TvxMessage message;
  fillPlain(message);
  message.Attachments().Add(testing::attachment("/some/folder/Data.BIN", binary(57)));
  std::string wire = encode(message);
  std::string tail = "Content-Disposition: attachment; filename=\"Data.BIN\"\r\n\r\n" +
                     Base64EncodeLine(binary(57)) + "\r\n\r\n\r\n--11111111--\r\n";
  EXPECT_NE(wire.find(tail), std::string::npos) << wire;
}

// Golden plain message that the decoder tests read back.
TEST(MessageEncoder, GoldenPlain) {
  TvxMessage message;
  fillPlain(message);
  message.SetBody({"Hello,", "", ".hidden line", "Regards"});
  expectGolden(encode(message), "plain.eml");
}

// Golden multipart: a base64 PDF and a quoted-printable text file with a dot line and Latin-1
// bytes.
TEST(MessageEncoder, GoldenMultipartWithAttachments) {
  TvxMessage message;
  fillPlain(message);
  message.CC().AddAddress("cc@example.net", "C. C.");
  message.SetBody({"See the files.", "."});
  message.Attachments().Add(testing::attachment("/home/u/Report.pdf", binary(130)));
  message.Attachments().Add(testing::attachment("notes.txt",
                                                "first line\r\n.dot line\r\nGr\xFC\xDF"
                                                "e = x\r\n"));
  expectGolden(encode(message), "multipart.eml");
}

// An attachment named _alt.1.htm makes the HTML an alternative nested inside the mixed message,
// while the message's content type stays multipart/mixed.
TEST(MessageEncoder, GoldenNestedAlternative) {
  TvxMessage message;
  fillPlain(message);
  message.SetBody({"Plain version"});
  message.Attachments().Add(testing::attachment("_alt.1.htm", "<p>Html version</p>\r\n"));
  message.Attachments().Add(testing::attachment("report.pdf", binary(10)));
  EXPECT_EQ(message.ContentType(), "multipart/mixed");
  expectGolden(encode(message), "nested_alternative.eml");
}

// Golden uuencoded message, including an empty file.
TEST(MessageEncoder, GoldenUUEncoded) {
  TvxMessage message;
  fillPlain(message);
  message.Encoding = meUU;
  message.Attachments().Add(testing::attachment("dir/x.bin", binary(46)));
  message.Attachments().Add(testing::attachment("empty.bin", ""));
  expectGolden(encode(message), "uuencoded.eml");
}

// Only _alt attachments: the top level becomes multipart/alternative using the first boundary.
// Parts carry no names and no second boundary is drawn.
TEST(MessageEncoder, AlternativeMessageWritesPartsWithoutNames) {
  TvxMessage message;
  fillPlain(message);
  message.Attachments().Add(testing::attachment("_alt.0", "text"));
  message.Attachments().Add(testing::attachment("_alt.1", "<p>x</p>"));
  message.Attachments().Items(1).SetContentType("text/html");
  std::string wire = encode(message);
  EXPECT_NE(wire.find("Content-Type: multipart/alternative; boundary=\"11111111\"\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(wire.find("name="), std::string::npos);
  EXPECT_EQ(wire.find("22222222"), std::string::npos);
}

// An HTML body under ISO-8859 goes out quoted-printable, and the stored body is left in its
// quoted-printable form afterwards.
TEST(MessageEncoder, HtmlBodies) {
  TvxMessage formatted;
  fillPlain(formatted);
  formatted.SetContentType("text/html");
  formatted.CharSet = csISO8859;
  formatted.SetBody({"<p>caf\xE9</p>"});
  std::string wire = encode(formatted);
  EXPECT_NE(wire.find("Content-Type: text/html; charset=\"iso-8859-1\"\r\n"
                      "Content-Transfer-Encoding: quoted-printable\r\n\r\n<p>caf=E9</p>\r\n"),
            std::string::npos);
  EXPECT_EQ(formatted.Body(), (TStringList{"<p>caf=E9</p>"}));

  // A lone _htmbody.htm is the body itself, written without name or disposition.
  TvxMessage attached;
  fillPlain(attached);
  attached.SetBody({});
  attached.Attachments().Add(testing::attachment("_htmbody.htm", "<p>body</p>\r\n"));
  wire = encode(attached);
  EXPECT_NE(
      wire.find(
          "Content-Type: text/html\r\nContent-Transfer-Encoding: Quoted-Printable\r\n\r\n<p>body</p>\r\n"),
      std::string::npos)
      << wire;
  EXPECT_EQ(wire.find("filename"), std::string::npos);
}

// A non-text content type with no attachments throws EListError, but only after the headers are
// already in the stream, so a caller can be left with partial output.
TEST(MessageEncoder, MultipartWithoutAttachmentsFailsAfterTheHeaders) {
  TvxMessage message;
  fillPlain(message);
  message.SetContentType("application/x-thing");
  std::ostringstream out;
  TvxMessageEncoder encoder(message);
  encoder.SetStream(out);
  EXPECT_THROW(encoder.Encode(), EListError);
  EXPECT_NE(out.str().find("Mime-Version: 1.0\r\n"), std::string::npos);
}

// A stream already in a failed state makes encoding throw EInOutError.
TEST(MessageEncoder, StreamFailuresPropagate) {
  TvxMessage message;
  fillPlain(message);
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  EXPECT_THROW(message.EncodeToStream(out), EInOutError);
}

// POSIX TZ offsets are written with the opposite sign, so "CET-1" is +0100. IST at +5:30 takes
// 20:05:09 UTC past midnight, giving Tuesday the 15th.
TEST(MessageStamp, DateIsLocalTimeWithItsOffset) {
  using namespace std::chrono;
  const auto when = sys_days{year{2026} / December / 14} + hours{20} + minutes{5} + seconds{9};
  // clang-format off
  struct { const char* zone; const char* date; } cases[] = {
      {"UTC0",     "Mon, 14 Dec 2026 20:05:09 +0000"},
      {"CET-1",    "Mon, 14 Dec 2026 21:05:09 +0100"},
      {"EST5",     "Mon, 14 Dec 2026 15:05:09 -0500"},
      {"IST-5:30", "Tue, 15 Dec 2026 01:35:09 +0530"},  // past midnight: the local day
  };
  // clang-format on
  for (auto& c : cases) {
    ScopedEnvironment zone("TZ", c.zone);
    tzset();
    EXPECT_EQ(MailDate(when), c.date) << c.zone;
  }
  // Re-reads TZ after the scoped variable is restored, so later tests use the original zone.
  tzset();
}

// Boundaries use only the digits 0 to 8, and 100 drawn in a row must all differ even when drawn
// within one millisecond.
TEST(MessageEncoder, RandomBoundariesAreEightDigitsFromZeroToEightAndDiffer) {
  std::set<std::string> made;
  for (int i = 0; i < 100; ++i) {
    std::string boundary = MakeRandomBoundary();
    ASSERT_EQ(boundary.size(), 8u);
    EXPECT_EQ(boundary.find_first_not_of("012345678"), std::string::npos) << boundary;
    made.insert(boundary);
  }
  EXPECT_EQ(made.size(), 100u);  // drawn back to back, within the same millisecond
}

// An article writes the Newsgroups field and then the stored Newsgroups header as well, and its
// sender name is not quoted despite the dot. Only the first 100 characters are compared.
TEST(ArticleEncoder, HeaderBlock) {
  TvxArticle article;
  article.Sender().SetAddress("a@x");
  article.Sender().SetName("A. Person");
  article.NewsGroups = "comp.test";
  article.SetHeaders({"Newsgroups: stored"});
  article.SetSubject("s");
  std::ostringstream out;
  article.EncodeToStream(out);
  EXPECT_EQ(out.str().substr(0, 100),
            std::string("From:     A. Person <a@x>\r\nNewsgroups: comp.test\r\nNewsgroups: stored\r\n"
                        "Subject:  s\r\nMime-Version: 1.0\r\n")
                .substr(0, 100));
}

}  // namespace
}  // namespace smtp

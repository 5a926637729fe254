#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mail_errors.h"
#include "mail_test_support.h"
#include "message_encoder.h"
#include "mime_codec.h"

namespace smtp {
namespace {

// Boundaries 11111111, 22222222, ... so the wire form is fixed.
BoundarySource countingBoundaries() {
  auto next = std::make_shared<int>(0);
  return [next] { return std::string(8, static_cast<char>('1' + (*next)++)); };
}

std::string encode(TvxMessage& message) {
  std::ostringstream out;
  TvxMessageEncoder encoder(message);
  encoder.SetStream(out);
  encoder.SetBoundarySource(countingBoundaries());
  encoder.Encode();
  return out.str();
}

std::string readGolden(const std::string& name) {
  std::ifstream in(testing::dataPath(name), std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Set ORABEL_UPDATE_GOLDEN=1 to rewrite a golden file after a deliberate change of the wire form.
void expectGolden(const std::string& wire, const std::string& name) {
  if (std::getenv("ORABEL_UPDATE_GOLDEN")) std::ofstream(testing::dataPath(name), std::ios::binary) << wire;
  EXPECT_EQ(wire, readGolden(name));
}

std::unique_ptr<TvxAttItem> attachment(const std::string& fileName, const std::string& data) {
  (void)testing::kFixtureMimeTypes;
  auto item = std::make_unique<TvxAttItem>();
  item->SetFileName(fileName);
  item->Data() = data;
  return item;
}

std::string binary(std::size_t size) {
  std::string data;
  for (std::size_t i = 0; i < size; ++i) data += static_cast<char>((i * 7 + 3) & 0xFF);
  return data;
}

void fillPlain(TvxMessage& message) {
  message.Sender().SetAddress("me@example.org");
  message.Recipients().AddAddress("you@example.net", "");
  message.SetSubject("Hi");
  message.SetBody({"a", ".", "b"});
}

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
  message.SetHeaders(
      {"Subject: stored", "To: first@x", "X-Custom: 1", " continued", "Date: today", "to: second@x"});
  message.SetSubject(std::string(300, 's'));
  std::string wire = encode(message);
  std::string expected =
      "From:     \"Dr. Smith\" <drs@x>\r\n"
      "To:       Ann <a@x>,\r\n"
      "          Mr. \"B\" <b@x>,\r\n"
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
  EXPECT_EQ(message.Headers(), (TvxHeaders{"X-Custom: 1", " continued", "Date: today", "to: second@x"}));
}

TEST(MessageEncoder, TextBodyTransferEncodings) {
  TvxMessage longLine;
  fillPlain(longLine);
  longLine.SetBody({std::string(300, 'x')});
  std::string wire = encode(longLine);
  EXPECT_NE(wire.find("Content-Transfer-Encoding: quoted-printable\r\n\r\n" + std::string(65, 'x') + "=\r\n"),
            std::string::npos);

  TvxMessage eightBit;
  fillPlain(eightBit);
  eightBit.SetBody({"caf\xE9"});
  EXPECT_NE(encode(eightBit).find("7bit\r\n\r\ncaf\xE9\r\n"), std::string::npos);

  TvxMessage latin;
  fillPlain(latin);
  latin.CharSet = csISO8859;
  latin.SetBody({"caf\xE9", "", "x"});
  EXPECT_NE(encode(latin).find("Content-Type: text/plain; charset=\"iso-8859-1\"\r\n"
                               "Content-Transfer-Encoding: quoted-printable\r\n\r\ncaf=E9\r\n\r\nx\r\n"),
            std::string::npos);
}

TEST(MessageEncoder, Base64ChunkOfExactly57BytesEndsWithAnEmptyLine) {
  TvxMessage message;
  fillPlain(message);
  message.Attachments().Add(attachment("/some/folder/Data.BIN", binary(57)));
  std::string wire = encode(message);
  std::string tail = "Content-Disposition: attachment; filename=\"Data.BIN\"\r\n\r\n" +
                     Base64EncodeLine(binary(57)) + "\r\n\r\n\r\n--11111111--\r\n";
  EXPECT_NE(wire.find(tail), std::string::npos) << wire;
}

TEST(MessageEncoder, GoldenPlain) {
  TvxMessage message;
  fillPlain(message);
  message.SetBody({"Hello,", "", ".hidden line", "Regards"});
  expectGolden(encode(message), "plain.eml");
}

TEST(MessageEncoder, GoldenMultipartWithAttachments) {
  TvxMessage message;
  fillPlain(message);
  message.CC().AddAddress("cc@example.net", "C. C.");
  message.SetBody({"See the files.", "."});
  message.Attachments().Add(attachment("/home/u/Report.pdf", binary(130)));
  message.Attachments().Add(attachment("notes.txt",
                                       "first line\r\n.dot line\r\nGr\xFC\xDF"
                                       "e = x\r\n"));
  expectGolden(encode(message), "multipart.eml");
}

TEST(MessageEncoder, GoldenNestedAlternative) {
  TvxMessage message;
  fillPlain(message);
  message.SetBody({"Plain version"});
  message.Attachments().Add(attachment("_alt.1.htm", "<p>Html version</p>\r\n"));
  message.Attachments().Add(attachment("report.pdf", binary(10)));
  EXPECT_EQ(message.ContentType(), "multipart/mixed");
  expectGolden(encode(message), "nested_alternative.eml");
}

TEST(MessageEncoder, GoldenUUEncoded) {
  TvxMessage message;
  fillPlain(message);
  message.Encoding = meUU;
  message.Attachments().Add(attachment("dir/x.bin", binary(46)));
  message.Attachments().Add(attachment("empty.bin", ""));
  expectGolden(encode(message), "uuencoded.eml");
}

TEST(MessageEncoder, AlternativeMessageWritesPartsWithoutNames) {
  TvxMessage message;
  fillPlain(message);
  message.Attachments().Add(attachment("_alt.0", "text"));
  message.Attachments().Add(attachment("_alt.1", "<p>x</p>"));
  message.Attachments().Items(1).SetContentType("text/html");
  std::string wire = encode(message);
  EXPECT_NE(wire.find("Content-Type: multipart/alternative; boundary=\"11111111\"\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(wire.find("name="), std::string::npos);
  EXPECT_EQ(wire.find("22222222"), std::string::npos);
}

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
  attached.Attachments().Add(attachment("_htmbody.htm", "<p>body</p>\r\n"));
  wire = encode(attached);
  EXPECT_NE(
      wire.find(
          "Content-Type: text/html\r\nContent-Transfer-Encoding: Quoted-Printable\r\n\r\n<p>body</p>\r\n"),
      std::string::npos)
      << wire;
  EXPECT_EQ(wire.find("filename"), std::string::npos);
}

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

TEST(MessageEncoder, StreamFailuresPropagate) {
  TvxMessage message;
  fillPlain(message);
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  EXPECT_THROW(message.EncodeToStream(out), EInOutError);
}

TEST(MessageEncoder, RandomBoundaryIsEightDigitsFromZeroToEight) {
  for (int i = 0; i < 3; ++i) {
    std::string boundary = MakeRandomBoundary();
    ASSERT_EQ(boundary.size(), 8u);
    EXPECT_EQ(boundary.find_first_not_of("012345678"), std::string::npos) << boundary;
  }
}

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

/*
 * Tests of TvxMessage::DecodeFromStream, plus one of TvxArticle, that feed in wire text and check
 * the sender, recipients, subject, body lines and attachments read from it. The text is either an
 * inline string or an .eml file under the test data directory. The .eml files go through
 * testing::unstuff first, because they are compared byte for byte with encoder output that still
 * carries SMTP dot stuffing. Those files share their names with the golden files of the encoder
 * tests, so rewriting them there changes what these tests read. Malformed input is expected either
 * to fall back to the undecoded form that expectUndecoded checks, or to throw.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "mail_errors.h"
#include "mail_test_support.h"
#include "message_decoder.h"
#include "message_encoder.h"
#include "uu_codec.h"

namespace smtp {
namespace {

// Names kFixtureMimeTypes so that MIME type lookups made while decoding use the fixture list and
// never the system's.
void decode(TvxMessage& message, const std::string& text) {
  (void)testing::kFixtureMimeTypes;
  std::istringstream in(text);
  message.DecodeFromStream(in);
}

// Reads in binary mode so CR LF pairs and 8-bit bytes arrive unchanged; a missing file yields an
// empty string rather than a failure.
std::string readData(const std::string& name) {
  std::ifstream in(testing::dataPath(name), std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Same byte pattern as the encoder tests, so decoded attachments compare equal to what was
// encoded; for example i=0 gives 3, i=1 gives 10 and i=37 gives 262 & 0xFF = 6.
std::string binary(std::size_t size) {
  std::string data;
  for (std::size_t i = 0; i < size; ++i) data += static_cast<char>((i * 7 + 3) & 0xFF);
  return data;
}

// The fallback form for input that cannot be decoded: the body ends with three fixed lines, the
// second naming the error. The last attachment is the whole input as original.eml, message/rfc822,
// 7bit. The wording is matched exactly, so changing it in the decoder breaks these checks.
void expectUndecoded(const TvxMessage& message, const std::string& error, const std::string& input) {
  const TStringList& body = message.Body();
  ASSERT_GE(body.size(), 3u);
  EXPECT_EQ(body[body.size() - 3], "The following error has been occured while processing the message:");
  EXPECT_EQ(body[body.size() - 2], error);
  EXPECT_EQ(body[body.size() - 1], "The original message will be stored as an attachment");
  const TvxAttList& attachments = message.Attachments();
  ASSERT_GE(attachments.Count(), 1);
  const TvxAttItem& original = attachments.Items(attachments.Count() - 1);
  EXPECT_EQ(original.FileName(), "original.eml");
  EXPECT_EQ(original.ContentType(), "message/rfc822");
  EXPECT_EQ(original.Encoding(), ae7Bit);
  EXPECT_EQ(original.Data(), input);
}

// The recipient added before decoding is kept and the decoded one is appended as item 1. After
// unstuff, the stuffed "..hidden line" reads back with a single dot.
TEST(MessageDecoder, PlainGoldenRoundTrip) {
  TvxMessage message;
  message.Recipients().AddAddress("kept@x", "");
  decode(message, testing::unstuff(readData("plain.eml")));
  EXPECT_EQ(message.Sender().Address(), "me@example.org");
  ASSERT_EQ(message.Recipients().Count(), 2);
  EXPECT_EQ(message.Recipients().Items(1).Address(), "you@example.net");
  EXPECT_EQ(message.Subject(), "Hi");
  EXPECT_EQ(message.Body(), (TStringList{"Hello,", "", ".hidden line", "Regards"}));
  EXPECT_EQ(message.Attachments().Count(), 0);
}

// The encoder was given the body {"See the files.", "."}; it reads back with one extra empty line
// at the end.
TEST(MessageDecoder, MultipartGoldenRoundTrip) {
  TvxMessage message;
  decode(message, testing::unstuff(readData("multipart.eml")));
  EXPECT_EQ(message.CC().Items(0).Name(), "C. C.");
  EXPECT_EQ(message.Body(), (TStringList{"See the files.", ".", ""}));
  ASSERT_EQ(message.Attachments().Count(), 2);
  const TvxAttItem& pdf = message.Attachments().Items(0);
  EXPECT_EQ(pdf.FileName(), "Report.pdf");
  EXPECT_EQ(pdf.ContentType(), "application/pdf");
  EXPECT_EQ(pdf.Encoding(), aeBase64);
  EXPECT_EQ(pdf.Data(), binary(130));
  const TvxAttItem& notes = message.Attachments().Items(1);
  EXPECT_EQ(notes.FileName(), "notes.txt");
  EXPECT_EQ(notes.Encoding(), aeQuotedPrintable);
  // The part's closing empty line belongs to the part.
  EXPECT_EQ(notes.Data(),
            "first line\r\n.dot line\r\nGr\xFC\xDF"
            "e = x\r\n\r\n");
}

// The attachment the encoder got as _alt.1.htm reads back as _alt.0, typed text/html. Re-encoding
// the decoded message produces a multipart/alternative header again.
TEST(MessageDecoder, NestedAlternativeGoldenRoundTripAndReencode) {
  TvxMessage message;
  decode(message, testing::unstuff(readData("nested_alternative.eml")));
  EXPECT_EQ(message.Body(), (TStringList{"Plain version", ""}));
  ASSERT_EQ(message.Attachments().Count(), 2);
  EXPECT_EQ(message.Attachments().Items(0).FileName(), "_alt.0");
  EXPECT_EQ(message.Attachments().Items(0).ContentType(), "text/html");
  EXPECT_EQ(message.Attachments().Items(0).Data(), "<p>Html version</p>\r\n\r\n");
  EXPECT_EQ(message.Attachments().Items(1).FileName(), "report.pdf");
  EXPECT_EQ(message.Attachments().Items(1).Data(), binary(10));

  std::ostringstream again;
  message.EncodeToStream(again);
  EXPECT_NE(again.str().find("Content-Type:  multipart/alternative"), std::string::npos);
}

// The encoder's dir/x.bin reads back as x.bin, and the empty file comes back as a second
// attachment with empty data.
TEST(MessageDecoder, UUEncodedGoldenRoundTrip) {
  TvxMessage message;
  decode(message, testing::unstuff(readData("uuencoded.eml")));
  EXPECT_EQ(message.Encoding, meUU);
  EXPECT_EQ(message.Body(), (TStringList{"a", ".", "b", ""}));
  ASSERT_EQ(message.Attachments().Count(), 2);
  EXPECT_EQ(message.Attachments().Items(0).FileName(), "x.bin");
  EXPECT_EQ(message.Attachments().Items(0).Data(), binary(46));
  EXPECT_EQ(message.Attachments().Items(1).Data(), "");
}

// A 1000-character line, an empty line and a line starting with a dot all have to survive a full
// encode, unstuff and decode, and the ISO-8859 character set has to be read back from the labels.
TEST(MessageDecoder, EncodeThenDecodeKeepsLongAndLatinText) {
  TvxMessage sent;
  sent.Sender().SetAddress("a@x");
  sent.Recipients().AddAddress("b@x", "");
  sent.CharSet = csISO8859;
  sent.SetBody({"caf\xE9 = ok", std::string(1000, 'w'), "", ".dot", "end"});
  std::ostringstream wire;
  sent.EncodeToStream(wire);
  TvxMessage received;
  decode(received, testing::unstuff(wire.str()));
  EXPECT_EQ(received.Body(), sent.Body());
  EXPECT_EQ(received.CharSet, csISO8859);
}

// Subjects come back as they were sent: a long non-ASCII one whole (it is decoded before the cut),
// and text that only looks like an encoded word as typed.
TEST(MessageDecoder, OwnSubjectsReadBackAsSent) {
  // 121 two-byte characters plus "x" make a 243-byte subject, longer than one encoded word holds.
  // The second subject only looks like an encoded word and has to stay literal; the third is a
  // single Latin-1 byte.
  std::string eAccents;
  for (int i = 0; i < 121; ++i) eAccents += "\xC3\xA8";
  for (const std::string& subject :
       {eAccents + "x", std::string("=?UTF-8?B?w6k=?= is not encoded"), std::string("Citt\xE0 latin")}) {
    TvxMessage sent;
    sent.Sender().SetAddress("a@x");
    sent.Recipients().AddAddress("b@x", "");
    sent.SetSubject(subject);
    std::ostringstream wire;
    sent.EncodeToStream(wire);
    TvxMessage received;
    decode(received, testing::unstuff(wire.str()));
    EXPECT_EQ(received.Subject(), subject);
  }
}

// The parenthesised comment after "1.0" must not hide the MIME version. Only the text before the
// first "begin" becomes body, and "dropped text" between the two files is discarded. The nameless
// second "begin", closed by an upper-case END, gets the index name att.1.
TEST(MessageDecoder, NonMimeMessageWithUUFile) {
  std::string uuLine = UUEncodeLine("hello");
  std::string input =
      "From: a@x\r\nTo: b@x\r\nMime-Version: 1.0 (comment)\r\n\r\ntext before\r\n"
      "begin 644 x.bin\r\n" +
      uuLine +
      "\r\n`\r\nend\r\ndropped text\r\n"
      "begin 644\r\n" +
      uuLine + "\r\nEND\r\n";
  TvxMessage message;
  decode(message, input);
  EXPECT_EQ(message.Encoding, meUU);
  EXPECT_EQ(message.Body(), (TStringList{"text before"}));
  ASSERT_EQ(message.Attachments().Count(), 2);
  EXPECT_EQ(message.Attachments().Items(0).FileName(), "x.bin");
  EXPECT_EQ(message.Attachments().Items(0).Data(), "hello");
  EXPECT_EQ(message.Attachments().Items(1).FileName(), "att.1");
}

// Three recipients means kept@x plus b@x and c@x once each, so the headers are not added a second
// time when the text body is read again for its uuencoded file.
TEST(MessageDecoder, TextMessageHoldingAUUFileIsReadAgainWithoutDoubledAddresses) {
  std::string input =
      "From: a@x\r\nTo: b@x, c@x\r\nMime-Version: 1.0\r\nContent-Type: text/plain\r\n\r\n"
      "body\r\nbegin 644 f.txt\r\n" +
      UUEncodeLine("data") + "\r\nend\r\n";
  TvxMessage message;
  message.Recipients().AddAddress("kept@x", "");
  decode(message, input);
  EXPECT_EQ(message.Recipients().Count(), 3);
  EXPECT_EQ(message.Body(), (TStringList{"body"}));
  ASSERT_EQ(message.Attachments().Count(), 1);
  EXPECT_EQ(message.Attachments().Items(0).Data(), "data");
}

// A first part that is base64 and has no name becomes an attachment named by its index (att.0),
// not the body, so the body stays empty. The following nameless part is att.1.
TEST(MessageDecoder, MultipartAttachmentNamesAndFirstBase64Part) {
  std::string input =
      "From: a@x\r\nMime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b1\"\r\n\r\npreamble\r\n"
      "--b1\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC\r\n"
      "--b1\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: 7bit\r\n\r\n"
      "line " +
      std::string(300, 'l') +
      "\r\n"
      "--b1\r\nContent-Type: image/png\r\nContent-Disposition: attachment; filename=\"pic.png\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--b1--\r\n";
  TvxMessage message;
  decode(message, input);
  EXPECT_TRUE(message.Body().empty());
  ASSERT_EQ(message.Attachments().Count(), 3);
  EXPECT_EQ(message.Attachments().Items(0).FileName(), "att.0");
  EXPECT_EQ(message.Attachments().Items(0).ContentType(), "image/png");
  EXPECT_EQ(message.Attachments().Items(0).Data(), std::string("\0\1\2", 3));
  // A long 7bit line arrives whole, with its line end.
  EXPECT_EQ(message.Attachments().Items(1).Data(), "line " + std::string(300, 'l') + "\r\n");
  EXPECT_EQ(message.Attachments().Items(1).FileName(), "att.1");
  EXPECT_EQ(message.Attachments().Items(2).FileName(), "pic.png");
  EXPECT_EQ(message.Attachments().Items(2).Encoding(), aeBase64);
}

// The first text/plain alternative becomes the body and the HTML one becomes _alt.0 with its
// quoted-printable decoded. The message keeps multipart/alternative as its content type.
TEST(MessageDecoder, AlternativeMessageAndSinglePartBody) {
  std::string input =
      "Mime-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"alt\"\r\n\r\n"
      "--alt\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
      "--alt\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: "
      "quoted-printable\r\n\r\n<b>x=3D1</b>\r\n"
      "--alt--\r\n";
  TvxMessage message;
  decode(message, input);
  EXPECT_EQ(message.Body(), (TStringList{"plain"}));
  ASSERT_EQ(message.Attachments().Count(), 1);
  EXPECT_EQ(message.Attachments().Items(0).FileName(), "_alt.0");
  EXPECT_EQ(message.Attachments().Items(0).Data(), "<b>x=1</b>\r\n");
  EXPECT_EQ(message.ContentType(), "multipart/alternative");

  // With a single part, that part is the body and its content type becomes the message's; text
  // after the closing boundary is ignored.
  TvxMessage single;
  decode(single,
         "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
         "Content-Type: text/plain; charset=us-ascii\r\n\r\nonly part\r\n--b--\r\nignored\r\n");
  EXPECT_EQ(single.Body(), (TStringList{"only part"}));
  EXPECT_EQ(single.Attachments().Count(), 0);
  EXPECT_EQ(single.ContentType(), "text/plain; charset=us-ascii");
}

// Multiparts inside multiparts are followed sixteen levels deep; a deeper one is one attachment.
TEST(MessageDecoder, NestingBeyondTheLimitIsKeptAsOneAttachment) {
  // Twenty-one levels with boundaries b100x to b120x, each opened inside the previous one. Levels
  // 0 to 15 are followed, so the part that begins with --b116x is kept whole as att.0, typed
  // multipart/mixed.
  constexpr int kLevels = 20;
  auto boundary = [](int level) { return "b" + std::to_string(100 + level) + "x"; };
  std::string input =
      "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"" + boundary(0) + "\"\r\n\r\n";
  for (int level = 0; level < kLevels; ++level) {
    input += "--" + boundary(level) + "\r\nContent-Type: multipart/mixed; boundary=\"" + boundary(level + 1) +
             "\"\r\n\r\n";
  }
  input += "--" + boundary(kLevels) + "\r\nContent-Type: text/plain\r\n\r\ndeep\r\n";
  for (int level = kLevels; level >= 0; --level) input += "--" + boundary(level) + "--\r\n";
  TvxMessage message;
  decode(message, input);
  EXPECT_TRUE(message.Body().empty());
  ASSERT_EQ(message.Attachments().Count(), 1);
  const TvxAttItem& deep = message.Attachments().Items(0);
  EXPECT_EQ(deep.ContentType(), "multipart/mixed");
  EXPECT_EQ(deep.FileName(), "att.0");
  EXPECT_TRUE(deep.Data().starts_with("--" + boundary(16) + "\r\n")) << deep.Data();
  EXPECT_NE(deep.Data().find("\r\ndeep\r\n"), std::string::npos);
}

// A missing opening or closing boundary, undecodable base64 in a part, and a malformed uuencoded
// line each have to produce the fallback form, with the exact input kept as original.eml.
TEST(MessageDecoder, StructureErrorsEndInTheUndecodedForm) {
  struct Case {
    const char* name;
    std::string input;
    std::string error;
  } cases[] = {
      {"no opening boundary",
       "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\ntext only\r\n",
       "Cannot find boundary"},
      {"no closing boundary",
       "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\ntext\r\n",
       "Cannot find boundary"},
      {"bad base64 in a part",
       "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n\r\ntext\r\n--b\r\n"
       "Content-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\n!!!!\r\n--b--\r\n",
       "Error decoding the attachment"},
      {"bad uuencoded file", "Subject: x\r\n\r\nbegin 644 a\r\n#abc\r\nend\r\n",
       "Error decoding the attachment"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TvxMessage message;
    decode(message, c.input);
    expectUndecoded(message, c.error, c.input);
  }
}

// A text/plain single body with a name is stored as an attachment of that name, keeping its CR LF.
TEST(MessageDecoder, SingleBodyForms) {
  TvxMessage named;
  decode(named, "Mime-Version: 1.0\r\nContent-Type: text/plain; name=\"doc.txt\"\r\n\r\nfile text\r\n");
  ASSERT_EQ(named.Attachments().Count(), 1);
  EXPECT_EQ(named.Attachments().Items(0).FileName(), "doc.txt");
  EXPECT_EQ(named.Attachments().Items(0).Data(), "file text\r\n");

  TvxMessage ccMail;
  // The name "cc:Mail" is treated as a plain body, not as an attachment name.
  decode(ccMail, "Mime-Version: 1.0\r\nContent-Type: text/plain; name=\"cc:Mail\"\r\n\r\ntext\r\n");
  EXPECT_EQ(ccMail.Attachments().Count(), 0);
  EXPECT_EQ(ccMail.Body(), (TStringList{"text"}));

  // An inline image with a filename is an attachment. Only three bytes are expected, so the lone
  // "." line ends the base64 data.
  TvxMessage image;
  decode(image,
         "Mime-Version: 1.0\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n"
         "Content-Disposition: inline; filename=\"shot.png\"\r\n\r\nAAEC\r\n.\r\nAAEC\r\n");
  ASSERT_EQ(image.Attachments().Count(), 1);
  EXPECT_EQ(image.Attachments().Items(0).FileName(), "shot.png");
  EXPECT_EQ(image.Attachments().Items(0).ContentType(), "image/png");
  EXPECT_EQ(image.Attachments().Items(0).Data(), std::string("\0\1\2", 3));

  // With this X-Mailer value and no transfer encoding, a part labelled image/png is read as body
  // text. The label stays in the stored headers.
  TvxMessage mislabelled;
  decode(mislabelled,
         "X-Mailer: V Mailsystem R #0001\r\nMime-Version: 1.0\r\nContent-Type: image/png\r\n\r\n"
         "just text\r\n.\r\n");
  EXPECT_EQ(mislabelled.Attachments().Count(), 0);
  EXPECT_EQ(mislabelled.Body(), (TStringList{"just text"}));  // the final "." is removed
  EXPECT_EQ(mislabelled.Headers().GetHeader("Content-Type"), "image/png");

  // A base64 HTML single body is decoded and split into body lines at its line ends.
  TvxMessage html;
  decode(html,
         "Mime-Version: 1.0\r\nContent-Type: text/html\r\nContent-Transfer-Encoding: base64\r\n\r\n"
         "PGI+eDwvYj4NCnk=\r\n");
  EXPECT_EQ(html.Body(), (TStringList{"<b>x</b>", "y"}));
  EXPECT_EQ(html.ContentType(), "text/html");
}

// Forms other mailers write decode like the plug-in's own: no fallback to the undecoded message.
TEST(MessageDecoder, ReceivedFormsOfOtherMailers) {
  // 30000 characters split into 429 soft-broken quoted-printable lines: 428 of 70 characters and
  // one of 40, each ending in "=". The whole paragraph must come back as one body line.
  const std::string longParagraph(30000, 'q');  // beyond the encoder's paragraph buffer
  TStringList softLines;
  for (std::size_t at = 0; at < longParagraph.size(); at += 70)
    softLines.push_back(longParagraph.substr(at, 70) + "=");
  // Also covered: a lower-case q encoded word in the subject, an RFC 2231 filename*, base64 lines
  // with trailing white space, and a name split across name*0* and name*1* in the middle of a
  // UTF-8 sequence, which has to be joined before it is decoded.
  std::string message =
      "Mime-Version: 1.0\r\nSubject: =?utf-8?q?Caff=C3=A8?=\r\n"
      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
      "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n" +
      joinLines(softLines) +
      "\r\n--b\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
      "Content-Disposition: attachment; filename*=UTF-8''caff%C3%A8.bin\r\n\r\nAAEC \r\nAwQF\t\r\n--b\r\n"
      "Content-Type: text/plain; name*0*=UTF-8''citt%C3; name*1*=%A0.txt\r\nContent-Transfer-Encoding: "
      "quoted-printable\r\n\r\n" +
      joinLines(softLines) + "\r\n--b--\r\n";
  TvxMessage decoded;
  decode(decoded, message);
  EXPECT_EQ(decoded.Subject(), "Caff\xC3\xA8");
  EXPECT_EQ(decoded.Body(), TStringList{longParagraph});
  ASSERT_EQ(decoded.Attachments().Count(), 2);
  EXPECT_EQ(decoded.Attachments().Items(0).FileName(), "caff\xC3\xA8.bin");
  EXPECT_EQ(decoded.Attachments().Items(0).Data(), std::string("\0\1\2\3\4\5", 6));
  EXPECT_EQ(decoded.Attachments().Items(1).FileName(), "citt\xC3\xA0.txt");
  // The second text/plain part carries a name, so it stays an attachment and keeps its final line
  // end instead of becoming body.
  EXPECT_EQ(decoded.Attachments().Items(1).Data(), longParagraph + "\r\n");
}

// One broken header word or address costs only itself: the headers keep their text as written and
// the body and the attachment are read.
TEST(MessageDecoder, AMalformedHeaderKeepsItsTextAndTheMessage) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;  // name, address
  // Flattens an address list into (name, address) pairs so whole lists compare in one expectation.
  auto mailboxes = [](const TvxAddressList& list) {
    Pairs pairs;
    for (int i = 0; i < list.Count(); ++i) pairs.emplace_back(list.Items(i).Name(), list.Items(i).Address());
    return pairs;
  };
  // Case 1: a broken encoded word stays as written, while the valid one after it is still decoded.
  // Case 2: a malformed X-Priority word leaves the priority normal, and X-Mailer keeps its bad
  // word. Case 3: a valid X-Priority word gives ptHigh. Cases 4 and 5: an address without a
  // closing ">" becomes a name with an empty address, and the group label "Team:" is dropped.
  const std::string addresses = "From: a@x\r\nTo: b@y\r\n";
  // clang-format off
  struct Case { std::string headers, subject, mailer; Pairs from, to, cc; TPriority priority = ptNormal; } cases[] = {
      {addresses + "Subject: Re: =?utf-8?B?w6k*?= =?utf-8?B?w6k=?=\r\n",
       "Re: =?utf-8?B?w6k*?= \xC3\xA9", "", {{"", "a@x"}}, {{"", "b@y"}}, {}},
      {addresses + "X-Priority: =?us-ascii?B?MQ=!?=\r\nX-Mailer: =?utf-8?B?TXV0dA==?= =?utf-8?b?$$$$?=\r\n",
       "", "Mutt =?utf-8?b?$$$$?=", {{"", "a@x"}}, {{"", "b@y"}}, {}},
      {addresses + "X-Priority: =?us-ascii?B?MQ==?=\r\n", "", "", {{"", "a@x"}}, {{"", "b@y"}}, {}, ptHigh},
      {"From: Ann Lee <ann@example.org\r\nTo: b@y\r\n",
       "", "", {{"Ann Lee <ann@example.org", ""}}, {{"", "b@y"}}, {}},
      {"From: a@x\r\nTo: b@y, Carl <carl@example.org\r\nCc: Team: Dee <dee@z>,\r\n <eve@example.org\r\n",
       "", "", {{"", "a@x"}}, {{"", "b@y"}, {"Carl <carl@example.org", ""}}, {{"Dee", "dee@z"}, {"<eve@example.org", ""}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.headers);
    TvxMessage message;
    decode(message,
           c.headers +
               "Mime-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\n"
               "Content-Type: text/plain\r\n\r\nHello\r\n--b\r\nContent-Type: application/octet-stream; "
               "name=\"a.bin\"\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--b--\r\n");
    EXPECT_EQ(message.Subject(), c.subject);
    EXPECT_EQ(message.Headers().GetHeader("X-Mailer"), c.mailer);
    EXPECT_EQ(message.Priority, c.priority);
    EXPECT_EQ(Pairs({{message.Sender().Name(), message.Sender().Address()}}), c.from);
    EXPECT_EQ(mailboxes(message.Recipients()), c.to);
    EXPECT_EQ(mailboxes(message.CC()), c.cc);
    EXPECT_EQ(message.Body(), TStringList{"Hello"});
    ASSERT_EQ(message.Attachments().Count(), 1);
    EXPECT_EQ(message.Attachments().Items(0).FileName(), "a.bin");
    EXPECT_EQ(message.Attachments().Items(0).Data(), std::string("\0\1\2", 3));
  }
}

// Invalid bytes in the header block throw EMessageParserError instead of producing the fallback
// form.
TEST(MessageDecoder, HeaderErrorsPropagate) {
  TvxMessage badHeaders;
  EXPECT_THROW(decode(badHeaders, "Subject: x\r\n\xFF\xFF\xFF\xFF\r\nmore\r\n\r\n"), EMessageParserError);
}

// The news-only headers are read into the article's own fields.
TEST(ArticleDecoder, ReadsNewsHeaders) {
  TvxArticle article;
  std::istringstream in(
      "From: a@x\r\nNewsgroups: comp.test\r\nPath: p!q\r\nMessage-ID: <1@x>\r\nSubject: s\r\n\r\nbody\r\n");
  article.DecodeFromStream(in);
  EXPECT_EQ(article.NewsGroups, "comp.test");
  EXPECT_EQ(article.Path, "p!q");
  EXPECT_EQ(article.MessageId, "<1@x>");
  EXPECT_EQ(article.Body(), (TStringList{"body"}));
}

}  // namespace
}  // namespace smtp

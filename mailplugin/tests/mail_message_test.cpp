/*
 * Tests for the mail message classes: default values, validation, how the content type is derived
 * from body lines, attachments and encoding, and loading fields from parsed headers. They also
 * cover Clear, deep copying through Assign, and reading attachment files with Loaded. Two helpers
 * build a named attachment and check that Validate fails with an exact message.
 */
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <filesystem>
#include <fstream>

#include "mail_errors.h"
#include "mail_message.h"
#include "mail_test_support.h"

namespace smtp {
namespace {

// SetFileName picks a type from the extension, then the explicit type replaces it, so a name like
// "_alt.0" still carries the given type.
std::unique_ptr<TvxAttItem> attachment(const std::string& fileName,
                                       const std::string& type = "application/pdf") {
  auto item = std::make_unique<TvxAttItem>();
  item->SetFileName(fileName);
  item->SetContentType(type);
  return item;
}

// Passes only when Validate throws EMessageError with exactly this text. Returning normally is
// recorded as a failure.
void expectValidateError(const TvxCustomMessage& message, const char* text) {
  try {
    message.Validate();
    ADD_FAILURE() << "no error";
  } catch (const EMessageError& e) {
    EXPECT_STREQ(e.what(), text);
  }
}

TEST(MailMessage, Defaults) {
  TvxMessage message;
  EXPECT_EQ(message.ContentType(), "text/plain");
  EXPECT_EQ(message.Encoding, meMIME);
  EXPECT_EQ(message.CharSet, csUSASCII);
  EXPECT_EQ(message.Priority, ptNormal);
  EXPECT_FALSE(message.ReturnReceipt);
  // A new message fails on the missing sender before any recipient check.
  expectValidateError(message, "The address of sender is required");
}

// A recipient with a name but no address does not count, while a single BCC address is enough. An
// article checks the newsgroup first and the subject second.
TEST(MailMessage, ValidateNeedsOneRecipientWithAnAddress) {
  TvxMessage message;
  message.Sender().SetAddress("me@x");
  expectValidateError(message, "At least one Recipient, CC or BCC must be entered");
  message.Recipients().AddAddress("", "Name only");
  expectValidateError(message, "At least one Recipient, CC or BCC must be entered");
  message.BCC().AddAddress("hidden@x", "");
  EXPECT_NO_THROW(message.Validate());

  TvxArticle article;
  article.Sender().SetAddress("me@x");
  expectValidateError(article, "Newsgroup header is required");
  article.NewsGroups = "comp.lang";
  expectValidateError(article, "Subject header is required");
  article.SetSubject("s");
  EXPECT_NO_THROW(article.Validate());
}

// Special body-file names are matched ignoring case and folder. An "_alt." pair gives
// multipart/alternative even with body lines, a body file alongside body lines gives
// multipart/mixed, and a lone attachment without body lines takes its own type.
TEST(MailMessage, ContentTypeRules) {
  (void)testing::kFixtureMimeTypes;
  struct Case {
    const char* name;
    std::vector<std::string> files;
    bool body;
    std::string expected;
  } cases[] = {
      {"no attachments, no body", {}, false, "text/plain"},
      {"lone html body file", {"/tmp/x/_HTMBODY.HTM"}, false, "text/html"},
      {"html body file with body lines", {"/tmp/x/_HTMBODY.HTM"}, true, "multipart/mixed"},
      {"lone rtf body file", {"_rtfbody.rtf"}, false, "text/rtf"},
      {"alternatives without body", {"_alt.0", "_ALT.1.htm"}, false, "multipart/alternative"},
      {"alternatives with body", {"_alt.0", "_alt.1"}, true, "multipart/alternative"},
      {"one attachment is its type", {"a.pdf"}, false, "application/pdf"},
      {"two attachments", {"a.pdf", "b.pdf"}, false, "multipart/mixed"},
      {"body and attachment", {"a.pdf"}, true, "multipart/mixed"},
  };
  for (const auto& c : cases) {
    TvxMessage message;
    for (const auto& file : c.files) message.Attachments().Add(attachment(file));
    if (c.body) message.Body().push_back("text");
    EXPECT_EQ(message.ContentType(), c.expected) << c.name;
  }

  // A type that is set is stored in lower case.
  TvxMessage message;
  message.SetContentType("Text/HTML");
  message.Body().push_back("line");
  EXPECT_EQ(message.ContentType(), "text/html");
  // UU encoding reports no type and clears the stored one, so switching back to MIME falls back to
  // the default.
  message.Encoding = meUU;
  EXPECT_EQ(message.ContentType(), "");
  message.Encoding = meMIME;
  EXPECT_EQ(message.ContentType(), "text/plain");  // the stored type was emptied
}

// SetAttachments moves the items out of the given list, leaving it empty.
TEST(MailMessage, SetAttachmentsMovesItemsIn) {
  TvxMessage message;
  TvxAttList items;
  items.Add(attachment("a.pdf"));
  message.SetAttachments(items);
  EXPECT_EQ(items.Count(), 0);
  EXPECT_EQ(message.Attachments().Count(), 1);
  message.Body().push_back("x");
  message.Attachments().Clear();
  EXPECT_EQ(message.ContentType(), "multipart/mixed");  // stored by the setter, kept with body lines
  TvxAttList none;
  // Setting an empty list resets the type to text/plain even though a body line is present.
  message.SetAttachments(none);
  EXPECT_EQ(message.ContentType(), "text/plain");
}

TEST(MailMessage, LoadFromHeaders) {
  TvxMessage message;
  message.Recipients().AddAddress("kept@x", "");
  TvxHeaders headers{"From: \"Dr. Who\" <who@x>",
                     "To: a@x, B <b@x>",
                     "CC: c@x",
                     "BCC: d@x",
                     "Subject: =?iso-8859-1?Q?Caf=E9?=",
                     "X-Priority: 1",
                     "Return-receipt-to: who@x"};
  // Parsed recipients are added after the existing "kept@x", giving three. The encoded subject is
  // decoded, X-Priority 1 gives high priority, and Return-receipt-to turns the receipt on.
  message.LoadFromHeaders(headers);
  EXPECT_EQ(message.Sender().Name(), "Dr. Who");
  EXPECT_EQ(message.Sender().Address(), "who@x");
  ASSERT_EQ(message.Recipients().Count(), 3);
  EXPECT_EQ(message.Recipients().Items(0).Address(), "kept@x");
  EXPECT_EQ(message.Recipients().Items(2).Name(), "B");
  EXPECT_EQ(message.CC().Items(0).Address(), "c@x");
  EXPECT_EQ(message.BCC().Items(0).Address(), "d@x");
  EXPECT_EQ(message.Subject(), "Caf\xE9");
  EXPECT_EQ(message.Priority, ptHigh);
  EXPECT_TRUE(message.ReturnReceipt);
  EXPECT_EQ(message.Headers(), headers);

  struct PriorityCase {
    const char* value;
    TPriority priority;
  } priorities[] = {
      {"X-Priority: 5", ptLow}, {"X-Priority: 1 (Highest)", ptNormal}, {"X-Other: 1", ptNormal}};
  // Each case starts at high priority. Only a bare "5" or "1" is recognised, so "1 (Highest)" and
  // a missing X-Priority both reset the priority to normal.
  for (const auto& p : priorities) {
    TvxMessage m;
    m.Priority = ptHigh;
    m.LoadFromHeaders(TvxHeaders{p.value});
    EXPECT_EQ(m.Priority, p.priority) << p.value;
  }
  // A recipient with an unclosed "<" becomes a name with an empty address rather than an error.
  TvxMessage unclosed;
  unclosed.LoadFromHeaders(TvxHeaders{"To: x <y"});
  ASSERT_EQ(unclosed.Recipients().Count(), 1);
  EXPECT_EQ(unclosed.Recipients().Items(0).Name(), "x <y");
  EXPECT_EQ(unclosed.Recipients().Items(0).Address(), "");
}

// Clear empties the addresses and body and restores the default encoding, charset and type, but
// keeps the priority and the receipt flag.
TEST(MailMessage, ClearKeepsPriorityAndReceipt) {
  TvxMessage message;
  message.Priority = ptHigh;
  message.ReturnReceipt = true;
  message.Sender().SetAddress("a@x");
  message.Recipients().AddAddress("b@x", "");
  message.Body().push_back("x");
  message.Encoding = meUU;
  message.CharSet = csISO8859;
  message.Clear();
  EXPECT_EQ(message.Priority, ptHigh);
  EXPECT_TRUE(message.ReturnReceipt);
  EXPECT_EQ(message.Sender().Address(), "");
  EXPECT_EQ(message.Recipients().Count(), 0);
  EXPECT_TRUE(message.Body().empty());
  EXPECT_EQ(message.Encoding, meMIME);
  EXPECT_EQ(message.CharSet, csUSASCII);
  EXPECT_EQ(message.ContentType(), "text/plain");
}

// Assign also copies Tag and the attachment's type. Changing the source's attachment afterwards
// shows that the data was copied, not shared.
TEST(MailMessage, AssignCopiesDeeply) {
  TvxMessage source;
  source.Sender().SetAddress("a@x");
  source.Recipients().AddAddress("b@x", "B");
  source.BCC().AddAddress("c@x", "");
  source.Priority = ptLow;
  source.SetSubject("s");
  source.Tag = 7;
  auto item = attachment("a.pdf", "application/pdf");
  item->Data() = "data";
  source.Attachments().Add(std::move(item));
  TvxMessage copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Recipients().Items(0).Name(), "B");
  EXPECT_EQ(copy.BCC().Count(), 1);
  EXPECT_EQ(copy.Priority, ptLow);
  EXPECT_EQ(copy.Tag, 7);
  EXPECT_EQ(copy.ContentType(), "application/pdf");
  source.Attachments().Items(0).Data() = "changed";
  EXPECT_EQ(copy.Attachments().Items(0).Data(), "data");
}

// Loaded reads each attachment's file into Data as binary, so the NUL byte survives. A second
// attachment whose file is missing makes the whole call throw EInOutError.
TEST(MailMessage, LoadedReadsAttachmentFiles) {
  const std::filesystem::path file = testmain::scratch("loaded.bin");
  std::ofstream(file, std::ios::binary) << std::string("a\0b", 3);
  TvxMessage message;
  message.Attachments().Add(attachment(file.string(), "application/octet-stream"));
  message.Loaded();
  EXPECT_EQ(message.Attachments().Items(0).Data(), std::string("a\0b", 3));
  message.Attachments().Add(attachment(testmain::scratch("missing.bin").string()));
  EXPECT_THROW(message.Loaded(), EInOutError);
}

}  // namespace
}  // namespace smtp

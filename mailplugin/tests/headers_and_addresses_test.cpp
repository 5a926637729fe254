/*
 * Tests for the text side of the mail plug-in: parsing single addresses and address header lists,
 * reading parameters out of header values, and finding, collecting and deleting headers in a
 * header list. It also covers writing a string list to a file, finding MIME types through the user
 * registry store, how an attachment picks its type and encoding from its file name, and how the
 * address and attachment lists check indexes and copy their items. Each test builds its input
 * inline and compares against literal expected values, so the cases double as a record of the
 * accepted forms.
 */
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <filesystem>
#include <fstream>

#include <registry/registry_store.h>

#include "address_list.h"
#include "mail_attachment.h"
#include "mail_errors.h"
#include "mail_headers.h"
#include "mail_test_support.h"
#include "mail_utils.h"
#include "mime_types.h"

namespace smtp {
namespace {

// A quoted name keeps its comma, text after the closing bracket becomes the name, and a trailing
// parenthesized comment becomes the name. A bare address gets an empty name, and empty input
// yields two empty fields without an error.
TEST(ParseAddress, Forms) {
  struct Case {
    std::string text;
    std::string name;
    std::string address;
  } cases[] = {
      {"John Smith <john@example.com>", "John Smith", "john@example.com"},
      {"\"Smith, John\" <john@example.com>", "Smith, John", "john@example.com"},
      {"<john@example.com> trailing", "trailing", "john@example.com"},
      {"john@example.com (John)", "John", "john@example.com"},
      {"john@example.com", "", "john@example.com"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    TvxMailAddress address;
    ParseAddress(c.text, address);
    EXPECT_EQ(address.Name(), c.name) << c.text;
    EXPECT_EQ(address.Address(), c.address) << c.text;
  }
}

// Any "<" with no ">" after it fails. In "a > b <c" the only ">" comes before the "<", so that
// text is rejected too.
TEST(ParseAddress, AngleBracketWithoutCloseFails) {
  for (const char* text : {"John <john@example.com", "a > b <c"}) {
    TvxMailAddress address;
    try {
      ParseAddress(text, address);
      ADD_FAILURE() << text;
    } catch (const EMailError& e) {
      EXPECT_STREQ(e.what(), "Unable to parse email address");
    }
  }
}

// Both fields are cut from 300 to 255 characters independently, so a long name does not shorten
// the address.
TEST(ParseAddress, FieldsAreCutTo255) {
  TvxMailAddress address;
  ParseAddress(std::string(300, 'n') + " <" + std::string(300, 'a') + ">", address);
  EXPECT_EQ(address.Name().size(), 255u);
  EXPECT_EQ(address.Address().size(), 255u);
}

// Received address headers as RFC 5322 reads them; the comparison with Python's parser covers the
// common forms, these are the ones it has no say on or reads otherwise.
TEST(ParseAddressList, Forms) {
  using Pairs = std::vector<std::pair<std::string, std::string>>;  // name, address
  // clang-format off
  struct Case { std::string text; Pairs mailboxes; } cases[] = {
      {"john@example.com (John)",                        {{"John", "john@example.com"}}},  // the older form's name
      {"<john@example.com> (John (J.) Smith)",           {{"John (J.) Smith", "john@example.com"}}},
      {"Pete(A nice \\) chap) <pete(his account)@silly.test(his host)>", {{"Pete", "pete@silly.test"}}},
      {"Mary <@relay.example:mary@example.com>",         {{"Mary", "mary@example.com"}}},
      {"<a@[IPv6:::1]>, \"a b\"@x, \"ab\"@x",         {{"", "a@[IPv6:::1]"}, {"", "\"a b\"@x"}, {"", "ab@x"}}},
      {"=?utf-8?B?w6k=?= =?utf-8?B?w6k=?= x <m@x>",     {{"\xC3\xA9\xC3\xA9 x", "m@x"}}},  // no blank between words
      {"\"=?utf-8?Q?Rossi,_M.?=\" <m@x>",               {{"Rossi, M.", "m@x"}}},
      {"a@x,, ;b@x",                                    {{"", "a@x"}, {"", "b@x"}}},
      {"Empty:;, Team: (none) ;",                        {}},
      // A "<" without its ">": no address can be told apart, the text from that mailbox on names it.
      {"Bob <bob@example.org",                           {{"Bob <bob@example.org", ""}}},
      {"a@x, \"C, D\" <carol@y, d@z  ",                   {{"", "a@x"}, {"\"C, D\" <carol@y, d@z", ""}}},
      {"Team: (lead) Dan <dan@z>, <eve",                 {{"Dan", "dan@z"}, {"<eve", ""}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each parsed mailbox is flattened to a name and address pair, so one equality check compares
    // the whole list in order, including empty names.
    Pairs parsed;
    for (const TvxMailAddress& mailbox : ParseAddressList(c.text))
      parsed.emplace_back(mailbox.Name(), mailbox.Address());
    EXPECT_EQ(parsed, c.mailboxes) << c.text;
  }
  // The name is 254 bytes followed by a two-byte character, 256 bytes in all. Cutting at 255 would
  // split that character, so it is dropped whole and 254 bytes remain.
  const std::vector<TvxMailAddress> cut = ParseAddressList("\"" + std::string(254, 'n') + "\xC3\xA8\" <a@x>");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].Name(), std::string(254, 'n'));  // never half a character
}

// Parameter names match regardless of case, quotes around a value are removed, and a missing or
// empty value gives "". In the extended form, percent escapes become raw bytes with no charset
// conversion, and an invalid escape such as "%zz" is kept as written. Numbered parts are joined by
// number, not by position, so *1 before *0 still gives "long name.txt".
TEST(HeaderParams, Table) {
  struct Case {
    std::string param;
    std::string value;
    std::string result;
  } cases[] = {
      {"boundary", "multipart/mixed; boundary=\"abc\"", "abc"},
      {"Boundary", "multipart/mixed; BOUNDARY=abc", "abc"},
      {"name", "text/plain; name=a.txt; x=1", "a.txt"},
      {"name", "text/plain", ""},
      {"name", "text/plain; name=\"my file.txt\"", "my file.txt"},
      {"name", "text/plain; name=", ""},
      // The extended form: percent-encoded bytes after charset'language', and numbered continuations.
      {"filename", "attachment; filename*=UTF-8''caff%C3%A8.bin", "caff\xC3\xA8.bin"},
      {"filename", "attachment; filename*0*=UTF-8''caff%C3; filename*1*=%A8.bin", "caff\xC3\xA8.bin"},
      {"filename", "attachment; filename*1=\"name.txt\"; filename*0=\"long \"", "long name.txt"},
      {"name", "application/pdf; name*=iso-8859-1'it'citt%E0%zz.pdf", "citt\xE0%zz.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetHeaderParam(c.param, c.value), c.result) << c.value;
  // GetHeaderToken returns the text before the first ';' with trailing blanks dropped, or the
  // whole value when there is no ';'. StripQuotes removes blanks and then the quotes at both ends:
  // two at the front here, one at the end.
  EXPECT_EQ(GetHeaderToken("text/html; charset=x"), "text/html");
  EXPECT_EQ(GetHeaderToken("text/html ;x"), "text/html");
  EXPECT_EQ(GetHeaderToken("image/png"), "image/png");
  EXPECT_EQ(StripQuotes("  \"\"quoted\"  "), "quoted");
}

TEST(Headers, GetHeader) {
  // The tab-started second line continues the Subject. It is joined with a single space after the
  // encoded word is decoded.
  TvxHeaders headers{"Subject: =?iso-8859-1?Q?R=E9union?=", "\tof the team", "X-Short:Hello",
                     "Content-Type: " + std::string(300, 't'), "To: a@b"};
  EXPECT_EQ(headers.GetHeader("Subject"), "R\xE9union of the team");
  // Lookup ignores case and accepts the name with its colon.
  EXPECT_EQ(headers.GetHeader("subject:"), "R\xE9union of the team");
  EXPECT_EQ(headers.GetHeader("X-Short"), "Hello");
  // The value after the 14-character "Content-Type: " prefix is all 300 characters, unlike the 255
  // cut applied to addresses.
  EXPECT_EQ(headers.GetHeader("Content-Type").size(), 14u + 300 - 14);  // whole, not cut
  EXPECT_EQ(headers.GetHeader("Missing"), "");
  EXPECT_EQ(TvxHeaders{}.GetHeader("Subject"), "");
}

// Items are split on commas outside quotes, continuation lines are followed, and the empty item
// after a trailing comma is dropped. Matching is by name prefix, so "Topic" counts for "TO" and
// its t@x appears in the result.
TEST(Headers, GetHeaderValues) {
  TvxHeaders headers{"To: \"Smith, John\" <j@x>, b@x,", " c@x, d@x", "Topic: t@x", "Subject: s", "To: e@x"};
  TStringList values;
  headers.GetHeaderValues("TO", values);
  EXPECT_EQ(values, (TStringList{"\"Smith, John\" <j@x>", "b@x", "c@x", "d@x", "t@x", "e@x"}));

  // A matching entry without a colon ends the search.
  TvxHeaders broken{"To: a@x", "Subject: s", "To no colon", "To: b@x"};
  // The result has one item, so the list is replaced rather than appended to. "To no colon"
  // matches the prefix but has no colon, so the search stops before "To: b@x".
  broken.GetHeaderValues("To", values);
  EXPECT_EQ(values, (TStringList{"a@x"}));
}

// The space- and tab-started lines go with the first "To". The second call, given with a colon,
// matches the lower-case "to" header.
TEST(Headers, DeleteHeaderRemovesOnlyTheFirstWithItsContinuations) {
  TvxHeaders headers{"To: a@x", " b@x", "\tc@x", "Subject: s", "to: d@x"};
  headers.DeleteHeader("To");
  EXPECT_EQ(headers, (TvxHeaders{"Subject: s", "to: d@x"}));
  headers.DeleteHeader("To:");
  EXPECT_EQ(headers, (TvxHeaders{"Subject: s"}));
}

// Every item, the empty one included, ends with CRLF, and the file is read back in binary so the
// CR bytes are kept. A path inside a folder that does not exist raises EInOutError.
TEST(SaveListToFile, WritesCrLfLinesAndReportsFailures) {
  const std::string file = testmain::scratch("log.txt").string();
  SaveListToFile({"a", "", "b"}, file);
  std::ifstream in(file, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "a\r\n\r\nb\r\n");
  EXPECT_THROW(SaveListToFile({"a"}, testmain::scratch("missing/x.txt").string()), EInOutError);
}

// The extension is looked up as written, upper case here, and its type is found under that key in
// the store. An unknown extension falls back to octet-stream and leaves no key behind. In "a.b\\c"
// the dot comes before a backslash, so the name has no extension.
TEST(MimeTypes, FromTheStoreSeededFromTheList) {
  (void)testing::kFixtureMimeTypes;
  auto& store = registry::RegistryStore::user();
  EXPECT_EQ(MimeTypeOfFile("/docs/Report.PDF"), "application/pdf");
  EXPECT_EQ(store.stringValue("HKEY_CLASSES_ROOT\\.PDF", "Content Type"), "application/pdf");
  EXPECT_EQ(MimeTypeOfFile("noextension"), "application/octet-stream");
  EXPECT_EQ(MimeTypeOfFile("x.unknownext"), "application/octet-stream");
  EXPECT_FALSE(store.keyExists("HKEY_CLASSES_ROOT\\.unknownext"));
  EXPECT_EQ(MimeTypeOfFile("a.b\\c"), "application/octet-stream");

  // The store wins over the list, and a key without a type gives the default.
  store.deleteTree("HKEY_CLASSES_ROOT\\.storeonly");
  // The tree is deleted first so a key from an earlier run cannot change the result. A key without
  // "Content Type" gives the default rather than falling back to the list.
  ASSERT_TRUE(store.createKey("HKEY_CLASSES_ROOT\\.storeonly"));
  EXPECT_EQ(MimeTypeOfFile("x.storeonly"), "application/octet-stream");
  ASSERT_TRUE(store.setString("HKEY_CLASSES_ROOT\\.storeonly", "Content Type", "application/x-store"));
  EXPECT_EQ(MimeTypeOfFile("x.storeonly"), "application/x-store");
}

// The type follows from the extension, and the encoding follows from the type: text types get
// quoted-printable, message/rfc822 gets 7bit, and everything else, the default type included, gets
// base64.
TEST(Attachments, SetFileNameChoosesTypeAndEncoding) {
  (void)testing::kFixtureMimeTypes;
  struct Case {
    std::string name;
    std::string type;
    TAttEncoding encoding;
  } cases[] = {
      {"report.pdf", "application/pdf", aeBase64},      {"notes.txt", "text/plain", aeQuotedPrintable},
      {"page.htm", "text/html", aeQuotedPrintable},     {"mail.eml", "message/rfc822", ae7Bit},
      {"README", "application/octet-stream", aeBase64},
  };
  for (const auto& c : cases) {
    TvxAttItem item;
    item.SetFileName(c.name);
    EXPECT_EQ(item.ContentType(), c.type) << c.name;
    EXPECT_EQ(item.Encoding(), c.encoding) << c.name;
  }
  TvxAttItem item;
  item.SetContentType("image/png");
  item.SetEncoding(aeQuotedPrintable);
  // An empty file name leaves the type and encoding chosen before it unchanged.
  item.SetFileName("");
  EXPECT_EQ(item.ContentType(), "image/png");
  EXPECT_EQ(item.Encoding(), aeQuotedPrintable);
}

// AddAddress cuts the address to 255 characters. Items throws EListError for an index past the end
// or below zero. Both list copy constructors copy each item, so changing the copy leaves the
// original untouched.
TEST(Lists, IndexErrorsAndDeepCopies) {
  TvxAddressList addresses;
  addresses.AddAddress(std::string(300, 'a'), "Name");
  EXPECT_EQ(addresses.Items(0).Address().size(), 255u);
  EXPECT_THROW(addresses.Items(1), EListError);
  EXPECT_THROW(addresses.Items(-1), EListError);
  TvxAddressList copy(addresses);
  copy.Items(0).SetName("Other");
  EXPECT_EQ(addresses.Items(0).Name(), "Name");

  TvxAttList attachments;
  auto item = std::make_unique<TvxAttItem>();
  item->Data() = "bytes";
  attachments.Add(std::move(item));
  TvxAttList attachmentCopy(attachments);
  attachmentCopy.Items(0).Data() = "changed";
  EXPECT_EQ(attachments.Items(0).Data(), "bytes");
  EXPECT_THROW(attachments.Items(1), EListError);
}

}  // namespace
}  // namespace smtp

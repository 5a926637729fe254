/*
 * Turns a message object into its wire form. Encode writes the header block through the subclass's
 * WriteHeaders, then picks one body writer from the encoding and content type: uuencoded plain
 * text, plain text, a single part, formatted text, or a multipart that may hold a nested
 * alternative. Every line, header or body, goes through WriteLine. The constructor scans the body
 * once, and longLines_ and bodyCharset_ then decide both the text part's headers and whether the
 * body is quoted-printable. Boundaries made for one message are kept in boundaries_ so none
 * repeats.
 */
#include "message_encoder.h"

#include <algorithm>

#include "header_words.h"
#include "mail_errors.h"
#include "mail_pump.h"
#include "mail_random.h"
#include "message_texts.h"
#include "mime_codec.h"
#include "quoted_printable.h"
#include "uu_codec.h"

namespace smtp {

namespace {

constexpr const char* kContentTypeAscii = "Content-Type: text/plain; charset=\"us-ascii\"";
constexpr const char* kEncoding7Bit = "Content-Transfer-Encoding: 7bit";
constexpr const char* kEncodingQuotedPrintable = "Content-Transfer-Encoding: quoted-printable";
constexpr const char* kContentTypeHtml = "Content-Type: text/html";
constexpr const char* kContentTypeRtf = "Content-Type: text/rtf";
constexpr const char* kLatinCharSet = "; charset=\"iso-8859-1\"";
constexpr const char* kAddressIndent = "          ";  // ten columns, the width of an address label
constexpr std::size_t kLabelWidth = 10;

// ae7Bit, and any value not listed, falls through to "7bit".
const char* encodingToken(TAttEncoding encoding) {
  switch (encoding) {
    case aeBase64:
      return "Base64";
    case aeQuotedPrintable:
      return "Quoted-Printable";
    case ae7Bit:
      break;
  }
  return "7bit";
}

std::string nameParameter(const TvxAttItem& item, TCharSet charSet) {
  return "; " + HeaderParameter("name", item.HeaderFileName(), charSet);
}

std::string disposition(const TvxAttItem& item, TCharSet charSet) {
  return "Content-Disposition: attachment; " + HeaderParameter("filename", item.HeaderFileName(), charSet);
}

// The decoder names unnamed alternative parts this way; WriteMultipart wraps a run of such parts
// in a nested multipart/alternative.
bool isAlternativeName(const TvxAttItem& item) {
  return item.ShortName().starts_with("_alt.");
}

// A stored header line of that name (any letter case).
bool holdsHeader(const TvxHeaders& headers, const std::string& name) {
  // The colon is part of the match, so a longer header name that merely begins with the same
  // letters does not count.
  return std::any_of(headers.begin(), headers.end(),
                     [&](const std::string& line) { return startsWithText(line, name + ":"); });
}

}  // namespace

// Each digit is the next base-9 digit of one random value. For example, bits 100 gives 100%9=1,
// then 11%9=2, then 1%9=1, then zeros: "12100000".
std::string MakeRandomBoundary() {
  pumpMessages();
  std::uint64_t bits = mailRandom();
  std::string boundary;
  for (int i = 0; i < 8; ++i) {
    boundary += static_cast<char>('0' + bits % 9);
    bits /= 9;
  }
  return boundary;
}

TvxCustomEncoder::TvxCustomEncoder(TvxCustomMessage& message) : message_(message) {
  bool eightBit = false, validUtf8 = true;
  for (const std::string& line : message.Body()) {
    longLines_ = longLines_ || line.size() >= 256;
    if (holdsEightBit(line)) {
      eightBit = true;
      validUtf8 = validUtf8 && isValidUtf8(line);
    }
  }
  if (eightBit) bodyCharset_ = EightBitCharset(validUtf8, message.CharSet);
}

// A boundary from an installed source is returned as it is, neither checked against boundaries_
// nor added to it.
std::string TvxCustomEncoder::MakeBoundary() {
  if (boundarySource_) return boundarySource_();
  // A part whose boundary equals an enclosing one would end that part early.
  std::string boundary;
  do {
    boundary = MakeRandomBoundary();
  } while (std::find(boundaries_.begin(), boundaries_.end(), boundary) != boundaries_.end());
  boundaries_.push_back(boundary);
  return boundary;
}

void TvxCustomEncoder::WriteLine(std::string_view text) {
  if (!stream_) throw EInOutError("No output stream");
  // Cutting at the first NUL means "ab\0cd" goes out as "ab".
  text = text.substr(0, text.find('\0'));
  // Text without CR or LF is written as one piece, so an empty string still yields the bare CR LF
  // that ends a header block.
  const bool hasBreak = text.find_first_of("\r\n") != std::string_view::npos;
  const TStringList pieces = hasBreak ? splitLines(text) : TStringList{std::string(text)};
  for (const std::string& piece : pieces) {
    // A line ".x" goes out as "..x" and a lone "." as "..", so the server never takes a body line
    // for the end of the data.
    if (!piece.empty() && piece[0] == '.') stream_->put('.');
    stream_->write(piece.data(), static_cast<std::streamsize>(piece.size()));
    stream_->write("\r\n", 2);
  }
  // The stream state is checked once, after all pieces; a failure in any piece raises here.
  if (!*stream_) throw EInOutError("Stream write error");
}

void TvxCustomEncoder::WriteHeaderLine(std::string_view text) {
  for (const std::string& line : FoldHeaderLine(text)) WriteLine(line);
}

std::string TvxCustomEncoder::DisplayName(const std::string& name) const {
  return EncodePhrase(name, message_.CharSet);
}

// This deletes from the message's own Headers. Date and Message-ID are not in the list, so a
// stored one is kept and WriteStampHeaders then skips its own.
void TvxCustomEncoder::RemoveStoredHeaders() {
  for (const char* name : {"From", "To", "CC", "BCC", "Return-Receipt-To", "X-Priority", "Subject",
                           "Mime-Version", "Content-Type", "X-Encoding", "Content-Transfer-Encoding"}) {
    message_.Headers().DeleteHeader(name);
  }
}

// By the time this runs, the subclass has already written its address headers; after it come the
// remaining stored lines unchanged, then Subject, then Mime-Version for MIME messages only.
void TvxCustomEncoder::WriteCommonHeaders() {
  RemoveStoredHeaders();
  for (const std::string& line : message_.Headers()) WriteLine(line);
  if (!message_.Subject().empty()) WriteSubject();
  if (message_.Encoding == meMIME) WriteLine("Mime-Version: 1.0");
}

void TvxCustomEncoder::WriteSubject() {
  constexpr const char* kLabel = "Subject:  ";
  // Label and subject are cut together before any encoding, so encoded words are made from the cut
  // text.
  const std::string line = cut255(kLabel + message_.Subject());
  if (!NeedsEncodedWords(line)) {
    WriteHeaderLine(line);
    return;
  }
  // 8-bit text, and text a reader would take for encoded words, goes out as encoded words of its
  // character set.
  std::string_view subject = std::string_view(line).substr(std::string_view(kLabel).size());
  // UTF-8 is judged on the whole subject, not on the cut line.
  const bool utf8 = isValidUtf8(message_.Subject());
  // Where the cut above split a character, the broken rest is dropped.
  while (utf8 && !isValidUtf8(subject)) subject.remove_suffix(1);
  std::string encoded = kLabel;
  for (const std::string& word : EncodeWords(subject, EightBitCharset(utf8, message_.CharSet))) {
    // Words are joined by single spaces; the first follows the label directly.
    encoded += encoded.size() == std::string_view(kLabel).size() ? word : " " + word;
  }
  WriteHeaderLine(encoded);
}

void TvxCustomEncoder::WriteStampHeaders() {
  // An installed stamp source replaces both the clock and the random id.
  const MessageStamp stamp = stampSource_ ? stampSource_() : MakeMessageStamp();
  if (!holdsHeader(message_.Headers(), "Date")) WriteLine("Date: " + stamp.date);
  if (!holdsHeader(message_.Headers(), "Message-ID")) WriteLine("Message-ID: " + stamp.messageId);
}

void TvxCustomEncoder::Encode() {
  if (!stream_) throw EInOutError("No output stream");
  // Writing restarts at position 0, so encoding twice into one stream writes over the first output
  // from its start.
  stream_->seekp(0);
  WriteHeaders();
  // Plain messages skip the content-type dispatch; their attachments follow the body as uuencoded
  // blocks.
  if (message_.Encoding == meUU) {
    WriteUUEncoded();
    return;
  }
  const std::string type = message_.ContentType();
  const TvxAttList& attachments = message_.Attachments();
  if (type == "multipart/mixed") {
    WriteMultipart(false);
  } else if (type == "text/plain") {
    attachments.Count() == 0 ? WritePlainText() : WriteSinglePart();
  } else if (type == "text/html" || type == "text/rtf") {
    // A lone _htmbody.htm or _rtfbody.rtf attachment is the body itself; writing the (empty) body
    // lines instead would drop it.
    const bool bodyIsAttachment = message_.Body().empty() && attachments.Count() == 1;
    bodyIsAttachment ? WriteSinglePart() : WriteFormattedText();
  } else if (type == "multipart/alternative") {
    WriteMultipart(true);
  } else {
    // Any other type goes out as the first attachment's single part.
    WriteSinglePart();
  }
}

TStringList TvxCustomEncoder::PrepareBodyLines() {
  // A pure ASCII body with one 300-character line is encoded as quoted-printable, and
  // WriteTextPartHeaders labels it us-ascii with quoted-printable to match.
  if (message_.CharSet == csISO8859 || longLines_ || !bodyCharset_.empty()) {
    return TQuotedPrintable::EncodeText(joinLines(message_.Body()));
  }
  return message_.Body();
}

void TvxCustomEncoder::WriteTextPartHeaders() {
  // These headers mirror the choice made in PrepareBodyLines. A charset parameter appears exactly
  // when the body is Latin-1 or 8-bit, both quoted-printable; otherwise the part is us-ascii, with
  // quoted-printable only for long lines.
  const std::string charset = BodyContentTypeParameter();
  if (!charset.empty()) {
    WriteLine("Content-Type: text/plain" + charset);
    WriteLine(kEncodingQuotedPrintable);
  } else {
    WriteLine(kContentTypeAscii);
    WriteLine(longLines_ ? kEncodingQuotedPrintable : kEncoding7Bit);
  }
}

void TvxCustomEncoder::WritePlainText() {
  WriteTextPartHeaders();
  WriteLine("");
  for (const std::string& line : PrepareBodyLines()) WriteLine(line);
}

void TvxCustomEncoder::WriteMultipart(bool alternative) {
  const TvxAttList& attachments = message_.Attachments();
  const bool noBody = message_.Body().empty() && attachments.Count() > 0;
  // With no body lines, a first attachment with one of these names stands as the body and gets
  // neither a name nor a disposition.
  bool htmlBody = noBody && attachments.Items(0).ShortName() == "_htmbody.htm";
  bool rtfBody = noBody && attachments.Items(0).ShortName() == "_rtfbody.rtf";

  std::string boundary = MakeBoundary();
  // Only the prefix is cut, and the boundary is appended after it, so the boundary itself is never
  // cut.
  WriteLine(cut255("Content-Type: " + message_.ContentType() + "; boundary=\"") + boundary + "\"");
  WriteLine("");
  WriteLine(LoadStr(strings::kPreamble));
  WriteLine("");
  WriteLine("--" + boundary);

  bool nested = isAlternativeName(attachments.Items(0));
  std::string outerBoundary;
  // In a multipart/alternative the "_alt." parts are already its own parts, so no inner level is
  // opened.
  if (nested && !alternative) {
    outerBoundary = boundary;
    boundary = MakeBoundary();
    WriteLine("Content-Type:  multipart/alternative; boundary=\"" + boundary + "\"");
    WriteLine(kEncoding7Bit);
    WriteLine("");
    WriteLine("--" + boundary);
  }

  if (!message_.Body().empty()) {
    WriteTextPartHeaders();
    WriteLine("");
    for (const std::string& line : PrepareBodyLines()) WriteLine(line);
    WriteLine("");
    WriteLine("--" + boundary);
  }

  for (int i = 0; i < attachments.Count(); ++i) {
    const TvxAttItem& item = attachments.Items(i);
    // Only the first attachment can be the html or rtf body, so both flags are cleared for every
    // later one.
    if (i > 0) {
      WriteLine("");
      WriteLine("--" + boundary);
      htmlBody = rtfBody = false;
    }
    // Only parts of a mixed multipart that are outside the alternative, and are not the body, get
    // a name and a disposition.
    const bool plain = !alternative && !nested && !htmlBody && !rtfBody;
    WriteHeaderLine("Content-Type: " + cut255(item.ContentType()) +
                    (plain ? nameParameter(item, message_.CharSet) : ""));
    WriteLine(std::string("Content-Transfer-Encoding: ") + encodingToken(item.Encoding()));
    if (plain) WriteHeaderLine(disposition(item, message_.CharSet));
    WriteLine("");
    WriteAttachmentData(item);
    WriteLine("");
    if (i == attachments.Count() - 1) {
      WriteLine("--" + boundary + "--");
    } else if (nested && !isAlternativeName(attachments.Items(i + 1))) {
      WriteLine("--" + boundary + "--");
      nested = false;
      boundary = outerBoundary;
    }
  }
}

// The whole body is this one part; its content headers follow the message headers directly.
void TvxCustomEncoder::WriteSinglePart() {
  const TvxAttList& attachments = message_.Attachments();
  const TvxAttItem& item = attachments.Items(0);
  const bool single = attachments.Count() == 1;
  const bool html = single && item.ShortName() == "_htmbody.htm";
  const bool rtf = single && item.ShortName() == "_rtfbody.rtf";
  if (html) {
    WriteLine(kContentTypeHtml);
  } else if (rtf) {
    WriteLine(kContentTypeRtf);
  } else {
    WriteHeaderLine("Content-Type: " + item.ContentType() + nameParameter(item, message_.CharSet));
  }
  WriteLine(std::string("Content-Transfer-Encoding: ") + encodingToken(item.Encoding()));
  if (!html && !rtf) WriteHeaderLine(disposition(item, message_.CharSet));
  WriteLine("");
  WriteAttachmentData(item);
}

void TvxCustomEncoder::WriteFormattedText() {
  // Any type other than text/html gets text/rtf here; Encode calls this only for those two.
  std::string type = message_.ContentType() == "text/html" ? kContentTypeHtml : kContentTypeRtf;
  WriteLine(type + BodyContentTypeParameter());
  WriteLine(kEncodingQuotedPrintable);
  WriteLine("");
  // After this call the message's body holds the quoted-printable lines, not the original text.
  message_.SetBody(TQuotedPrintable::EncodeText(joinLines(message_.Body())));
  for (const std::string& line : message_.Body()) WriteLine(line);
}

// The charset parameter of a text body: its 8-bit character set, or Latin-1 when the message says so.
std::string TvxCustomEncoder::BodyContentTypeParameter() const {
  // An 8-bit character set found in the body takes precedence over the Latin-1 setting.
  if (!bodyCharset_.empty()) return "; charset=\"" + bodyCharset_ + "\"";
  return message_.CharSet == csISO8859 ? kLatinCharSet : "";
}

void TvxCustomEncoder::WriteUUEncoded() {
  // A plain message carries no character set; 8-bit text in it (the body, or a file name on a
  // "begin" line) is labelled as MIME 8-bit text, which strict servers ask for and readers need.
  std::string charset = bodyCharset_;
  const TvxAttList& files = message_.Attachments();
  // The search runs only when the body is ASCII, and it stops at the first file name holding 8-bit
  // bytes.
  for (int i = 0; i < files.Count() && charset.empty(); ++i) {
    const std::string name = files.Items(i).HeaderFileName();
    if (holdsEightBit(name)) charset = EightBitCharset(isValidUtf8(name), message_.CharSet);
  }
  if (!charset.empty()) {
    WriteLine("Mime-Version: 1.0");
    WriteLine("Content-Type: text/plain; charset=\"" + charset + "\"");
    WriteLine("Content-Transfer-Encoding: 8bit");
  }
  // This blank line ends the header block.
  WriteLine("");
  for (const std::string& line : message_.Body()) WriteLine(line);
  const TvxAttList& attachments = message_.Attachments();
  for (int i = 0; i < attachments.Count(); ++i) {
    const TvxAttItem& item = attachments.Items(i);
    WriteLine("");
    WriteLine("begin 600 " + item.HeaderFileName());
    const std::string_view data = item.Data();
    // A chunk shorter than kUUChunkSize ends the loop, so data whose length is an exact multiple
    // of it, empty data included, gets one extra line for an empty chunk.
    for (std::size_t pos = 0;; pos += kUUChunkSize) {
      std::string_view chunk = pos < data.size() ? data.substr(pos, kUUChunkSize) : std::string_view();
      WriteLine(UUEncodeLine(chunk));
      if (chunk.size() < kUUChunkSize) break;
    }
    // The zero-length line "`" and then "end" close each file in uuencode form.
    WriteLine("`");
    WriteLine("end");
  }
}

void TvxCustomEncoder::WriteAttachmentData(const TvxAttItem& item) {
  const std::string_view data = item.Data();
  switch (item.Encoding()) {
    case aeBase64:
      // This uses the same chunk loop as the uuencoded files, including the extra empty line after
      // data of an exact multiple.
      for (std::size_t pos = 0;; pos += kBase64ChunkSize) {
        std::string_view chunk = pos < data.size() ? data.substr(pos, kBase64ChunkSize) : std::string_view();
        WriteLine(Base64EncodeLine(chunk));
        if (chunk.size() < kBase64ChunkSize) break;
      }
      break;
    case aeQuotedPrintable:
      for (const std::string& line : TQuotedPrintable::EncodeText(data)) WriteLine(line);
      break;
    case ae7Bit:
      // Each line of 7-bit data goes through WriteLine, so it is dot-stuffed like body text.
      for (const std::string& line : splitLines(data)) WriteLine(line);
      break;
  }
}

void TvxMessageEncoder::WriteHeaders() {
  const TvxMailAddress& sender = mail_.Sender();
  WriteHeaderLine("From:     " + DisplayName(sender.Name()) + " <" + sender.Address() + ">");
  WriteAddressHeader("To", mail_.Recipients());
  WriteAddressHeader("CC", mail_.CC());
  if (mail_.ReturnReceipt) WriteLine("Return-Receipt-To: <" + sender.Address() + ">");
  // Normal priority writes no X-Priority line.
  if (mail_.Priority == ptLow) WriteLine("X-Priority: 5");
  if (mail_.Priority == ptHigh) WriteLine("X-Priority: 1");
  WriteCommonHeaders();
  WriteStampHeaders();
}

// The label is padded to ten columns ("To" becomes "To:" and seven blanks), and each further
// address is indented by ten blanks. Two recipients give "To:       A <a@x>," and then "
// B <b@y>".
void TvxMessageEncoder::WriteAddressHeader(std::string_view name, const TvxAddressList& list) {
  if (list.Count() == 0) return;
  std::string label(name);
  if (label.back() != ':') label += ':';
  if (label.size() < kLabelWidth) label.resize(kLabelWidth, ' ');
  for (int i = 0; i < list.Count(); ++i) {
    const TvxMailAddress& address = list.Items(i);
    // Never cut: a cut line would lose the address, or part of it.
    WriteHeaderLine((i == 0 ? label : std::string(kAddressIndent)) + DisplayName(address.Name()) + " <" +
                    address.Address() + (i + 1 < list.Count() ? ">," : ">"));
  }
}

void TvxArticleEncoder::WriteHeaders() {
  const TvxMailAddress& sender = article_.Sender();
  // Articles use cut255 and write the name as it stands, with no phrase encoding, and they get no
  // Date or Message-ID.
  WriteLine(cut255("From:     " + sender.Name() + " <" + sender.Address() + ">"));
  WriteLine("Newsgroups: " + article_.NewsGroups);
  WriteCommonHeaders();
}

}  // namespace smtp

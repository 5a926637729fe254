/*
 * Decodes one raw mail message, read whole from a stream, into a message object's headers, body
 * lines and attachments. The constructor copies the stream into input_ and the line stream lines_,
 * and ReadLine serves their lines, first giving back any line that AtEnd peeked. Decode reads the
 * headers, applies them, then picks MIME decoding (multipart, a lone attachment or text) or plain
 * decoding (text with uuencoded files) from the MIME-Version header. A parser error during
 * decoding leaves its text in the body and the raw input as an attachment. Only the first leaf
 * part of a multipart body may become the body (firstPartRead_); every later part becomes an
 * attachment.
 */
#include "message_decoder.h"

#include <iterator>
#include <memory>

#include "mail_errors.h"
#include "mail_pump.h"
#include "mail_utils.h"
#include "message_texts.h"
#include "mime_codec.h"
#include "quoted_printable.h"
#include "uu_codec.h"

namespace smtp {

namespace {

// Uuencoded parts are marked aeBase64 as well, so they take the base64 branch of the part readers,
// and the flag then picks the uu decoder.
struct PartEncoding {
  TAttEncoding encoding = ae7Bit;
  bool uuencoded = false;
};

// The header is lowercased, so "Base64" matches too; any other or missing token (7bit, 8bit,
// binary) gives ae7Bit, and the part is kept line by line as written.
PartEncoding partEncoding(const TvxHeaders& headers) {
  const std::string token = lowerCase(headers.GetHeader("Content-Transfer-Encoding"));
  if (token == "base64") return {aeBase64, false};
  if (token.starts_with("x-uue")) return {aeBase64, true};
  if (token == "quoted-printable") return {aeQuotedPrintable, false};
  return {};
}

// Base64 lines are decoded one at a time and appended; for uu data the begin line, the "`" line
// and "end" in any case are skipped rather than decoded.
void appendEncodedLine(TvxAttItem& item, const std::string& line, bool uuencoded) {
  if (!uuencoded) {
    item.Data() += Base64DecodeLine(line);
  } else if (!IsUUBeginLine(line) && line != "`" && !sameText(line, "end")) {
    item.Data() += UUDecodeLine(line);
  }
}

// The MIME version without comments and blanks: "1.0 (produced by X)" is 1.0.
std::string bareVersion(std::string_view text) {
  std::string version;
  int depth = 0;
  for (char c : text) {
    // Depth rises before the check and falls after it, so both parentheses are dropped; a ")" with
    // no "(" open is kept, so "1.0)" does not count as 1.0.
    if (c == '(') ++depth;
    if (depth == 0 && c != ' ' && c != '\t') version += c;
    if (c == ')' && depth > 0) --depth;
  }
  return version;
}

// The file name a part's headers give: the "name" parameter of its type, else the "filename" of its
// disposition; encoded words in it decoded, as mailers write them. Both come from the whole header,
// continuations joined, and the name is decoded whole, then cut to the field on a character of the
// set it was sent in.
std::string attachmentName(const TvxHeaders& headers, const std::string& type) {
  const std::string name = GetHeaderParam("name", type);
  if (!name.empty())
    return cutFileName(DecodeWordsBetweenBlanks(name), kMaxFieldLength, HeaderParamCharset("name", type));
  // Only the first Content-Disposition field is consulted for "filename".
  const TStringList disposition = headers.FieldBodies("Content-Disposition");
  if (disposition.empty()) return {};
  return cutFileName(DecodeEncodedWords(GetHeaderParam("filename", disposition.front()), kNoLimit),
                     kMaxFieldLength, HeaderParamCharset("filename", disposition.front()));
}

// The ISO-8859 sets, the only 8-bit sets the message's CharSet can name.
bool isLatinCharSet(const std::string& charset) {
  // The charset reaches here lowercased by TakeCharSet, so only lowercase prefixes are tested.
  return charset.starts_with("iso-8859") || charset.starts_with("iso8859") ||
         charset.starts_with("iso_8859") || charset.starts_with("latin");
}

constexpr int kMaxNesting = 16;  // multipart levels followed; a deeper one is kept as one attachment

bool isMultipart(const std::string& type) {
  // The type is trimmed and its prefix compared ignoring case; isAlternative and isRelated instead
  // look for their text anywhere in the lowercased value.
  return startsWithText(trim(type), "multipart/");
}

bool isAlternative(const std::string& type) {
  return lowerCase(type).find("multipart/alternative") != std::string::npos;
}

bool isRelated(const std::string& type) {
  return lowerCase(type).find("multipart/related") != std::string::npos;
}

}  // namespace

// The line must begin with the boundary. With boundary "--abc": "--abc" gives Next, "--abc--"
// followed by blanks gives Close, and "--abcd" gives None, since "d" is not a blank.
TvxCustomDecoder::Delimiter TvxCustomDecoder::DelimiterOf(std::string_view line,
                                                          const std::string& boundary) {
  if (!line.starts_with(boundary)) return Delimiter::None;
  line.remove_prefix(boundary.size());
  const bool close = line.starts_with("--");
  if (close) line.remove_prefix(2);
  // Blanks after a delimiter are transport padding.
  if (line.find_first_not_of(" \t") != std::string_view::npos) return Delimiter::None;
  return close ? Delimiter::Close : Delimiter::Next;
}

namespace {

// Runs `step` for one attachment: a parser error passes unchanged, any other failure becomes
// "Error decoding the attachment".
template <typename Step>
void guardAttachment(Step step) {
  // A parser error is rethrown as is, so its own text reaches Decode's handler; any other
  // std::exception gets the generic attachment text instead.
  try {
    step();
  } catch (const EMessageParserError&) {
    throw;
  } catch (const std::exception&) {
    throw EMessageParserError(LoadStr(strings::kAttachmentError));
  }
}

}  // namespace

TvxCustomDecoder::TvxCustomDecoder(std::istream& stream) {
  // A stream at its end refuses to seek until its flags are cleared; a failed seek clears them
  // again and reading goes on from where the stream stands.
  stream.clear();
  stream.seekg(0);
  if (!stream) stream.clear();
  // input_ keeps the raw bytes for StoreUndecoded; lines_ is reset so that reading starts at its
  // first line.
  input_.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  lines_.write(input_.data(), static_cast<std::streamsize>(input_.size()));
  lines_.Reset();
}

bool TvxCustomDecoder::ReadLine(std::string& line) {
  // A line kept by AtEnd comes first, so peeking consumes nothing.
  if (pendingLine_) {
    line = std::move(*pendingLine_);
    pendingLine_.reset();
    return true;
  }
  lines_.ReadLine(line);
  // False once lines_ reports the end of its input after this read.
  return !lines_.EndOfInput();
}

bool TvxCustomDecoder::AtEnd() {
  if (pendingLine_) return false;
  std::string line;
  if (!ReadLine(line)) return true;
  // The peeked line is kept and served by the next ReadLine.
  pendingLine_ = std::move(line);
  return false;
}

void TvxCustomDecoder::Rewind() {
  // The pending line is dropped too; otherwise it would come before the restarted stream's first
  // line.
  pendingLine_.reset();
  lines_.Reset();
}

void TvxCustomDecoder::SkipToEnd() {
  std::string line;
  while (ReadLine(line)) {
  }
}

void TvxCustomDecoder::Decode() {
  // Header errors are raised outside the try below, so they reach the caller instead of being
  // stored.
  ReadHeaders(messageHeaders_);
  ApplyHeaders();
  try {
    // Only "1.0", after comments and blanks are removed, picks MIME decoding; a missing header or
    // any other version takes the plain path.
    if (bareVersion(messageHeaders_.GetHeader("MIME-VERSION")) == "1.0") {
      DecodeMime();
    } else {
      DecodeNonMime();
    }
  } catch (const EMessageParserError& error) {
    StoreUndecoded(error.what());
  }
  // Runs after either path, even once the error text has been stored.
  RemoveFinalDot();
}

void TvxCustomDecoder::ReadHeaders(TvxHeaders& list) {
  list.clear();
  std::string line;
  while (ReadLine(line) && !line.empty()) {
    // The line stream's end marker inside the headers means they were cut off.
    if (line == TLineStream::kEndMarker) throw EMessageParserError(LoadStr(strings::kCannotRetrieveHeaders));
    list.push_back(line);
  }
}

void TvxCustomDecoder::DecodeMime() {
  if (messageHeaders_.GetHeader("X-Mailer") == "V Mailsystem R #0001") {
    // This mailer labels plain text wrongly; read the message as text.
    messageHeaders_.DeleteHeader("Content-Type");
  }
  const std::string type = messageHeaders_.GetHeader("Content-Type");
  const std::string lowerType = lowerCase(type);
  // Any type holding "multipart" is read as parts; a nonempty type without "text/" is one
  // attachment, as is a text type with a name other than "cc:Mail".
  if (lowerType.find("multipart") != std::string::npos) {
    DecodeMultipart();
  } else if (!lowerType.empty() && lowerType.find("text/") == std::string::npos) {
    DecodeAttachmentMessage();
  } else {
    const std::string name = GetHeaderParam("name", type);
    if (!name.empty() && name != "cc:Mail") {
      DecodeAttachmentMessage();
    } else {
      DecodeTextMessage();
    }
  }
}

void TvxCustomDecoder::ReloadBodyFromQuotedPrintable() {
  Message().SetBody(splitLines(TQuotedPrintable::DecodeLines(Message().Body())));
}

void TvxCustomDecoder::DecodeTextMessage() {
  TvxCustomMessage& message = Message();
  const std::string mediaType = lowerCase(GetHeaderToken(messageHeaders_.GetHeader("Content-Type")));
  // Only HTML and RTF are set; other types leave the message's own content type as it was.
  if (mediaType == "text/html" || mediaType == "text/rtf") message.SetContentType(mediaType);
  message.Body().clear();
  TakeCharSet(messageHeaders_);
  const std::string transfer = lowerCase(messageHeaders_.GetHeader("Content-Transfer-Encoding"));

  std::string line;
  if (transfer == "base64") {
    std::string data;
    // All nonempty lines are decoded and joined before splitting, so lines that the encoder broke
    // across base64 lines are put back together.
    while (ReadLine(line)) {
      if (!line.empty()) data += Base64DecodeLine(line);
    }
    message.SetBody(splitLines(data));
    return;
  }
  bool holdsUUFile = false;
  while (ReadLine(line)) {
    if (IsUUBeginLine(line)) {
      holdsUUFile = true;
      break;
    }
    message.Body().push_back(line);
  }
  if (holdsUUFile) {
    // A plain message after all: read it again from the top.
    Rewind();
    message.Body().clear();
    ReadHeaders(messageHeaders_);
    ApplyHeaders();
    DecodeNonMime();
    return;
  }
  // Decoded only after all lines are gathered, as soft line breaks join adjacent lines.
  if (transfer == "quoted-printable") ReloadBodyFromQuotedPrintable();
}

void TvxCustomDecoder::TakeCharSet(const TvxHeaders& headers) {
  const std::string charset = lowerCase(GetHeaderParam("charset", headers.GetHeader("Content-Type")));
  // ReceivedCharSet is always replaced, even by an empty value, while CharSet changes only for
  // Latin sets.
  Message().ReceivedCharSet = charset;
  if (isLatinCharSet(charset)) Message().CharSet = csISO8859;
}

void TvxCustomDecoder::DecodeNonMime() {
  std::string line;
  while (ReadLine(line)) {
    if (IsUUBeginLine(line)) {
      Message().Encoding = meUU;
      ReadUUFiles(line);
      return;
    }
    Message().Body().push_back(line);
  }
}

void TvxCustomDecoder::ReadUUFiles(std::string beginLine) {
  TvxAttList& attachments = Message().Attachments();
  while (true) {
    auto item = std::make_unique<TvxAttItem>();
    guardAttachment([&] {
      item->SetFileName(UUFileName(beginLine));
      // The count is taken before this item is added, so the first unnamed file is "att.0".
      if (item->FileName().empty()) item->SetFileName("att." + std::to_string(attachments.Count()));
      std::string line;
      // A file ends at "`", at "END" in any case, or at the end of input.
      while (ReadLine(line) && line != "`" && !sameText(line, "END")) {
        if (!line.empty()) item->Data() += UUDecodeLine(line);
      }
    });
    attachments.Add(std::move(item));
    // Text between and after the files is dropped.
    bool another = false;
    while (!another && ReadLine(beginLine)) another = IsUUBeginLine(beginLine);
    if (!another) return;
  }
}

void TvxCustomDecoder::DecodeMultipart() {
  const std::string type = messageHeaders_.GetHeader("Content-Type");
  const std::string boundary = "--" + GetHeaderParam("Boundary", type);
  FindOpeningDelimiter(boundary);
  ReadMultipartBody(boundary, type, false, 1);
}

void TvxCustomDecoder::FindOpeningDelimiter(const std::string& boundary) {
  std::string line;
  while (ReadLine(line)) {
    if (DelimiterOf(line, boundary) == Delimiter::Next) return;
  }
  throw EMessageParserError(LoadStr(strings::kNoBoundary));
}

// Examples: a first leaf part with no transfer encoding, or quoted-printable, becomes the body
// whatever its type; base64 text/plain or an untyped base64 part becomes the body; base64
// image/png and any uuencoded part become attachments.
bool TvxCustomDecoder::IsBodyPart() const {
  if (firstPartRead_) return false;
  const PartEncoding encoding = partEncoding(partHeaders_);
  if (encoding.encoding != aeBase64) return true;
  // Mailers send text of every kind in base64 too; any other base64 part is a file.
  const std::string mediaType = lowerCase(GetHeaderToken(partHeaders_.GetHeader("Content-Type")));
  return !encoding.uuencoded && (mediaType.empty() || mediaType.starts_with("text/"));
}

void TvxCustomDecoder::ReadMultipartBody(const std::string& boundary, const std::string& type,
                                         bool alternativeRoot, int depth) {
  const bool alternative = isAlternative(type);
  Delimiter end = Delimiter::None;
  for (int index = 0;; ++index) {
    // From the second part on, the end of input ends the body quietly.
    if (index > 0 && AtEnd()) return;
    pumpMessages();
    ReadHeaders(partHeaders_);
    const std::string partType = partHeaders_.GetHeader("Content-Type");
    // The first part of a related body is its root: where the related body is an alternative, so
    // is its root.
    const bool alternativePart = alternative || (alternativeRoot && index == 0);
    // A multipart part nests only below kMaxNesting and with a boundary; otherwise it is read
    // whole as one attachment by ReadPart.
    if (isMultipart(partType) && depth < kMaxNesting && !GetHeaderParam("boundary", partType).empty()) {
      ReadNestedMultipart(boundary, partType, alternativePart && isRelated(partType), depth + 1, end);
    } else if (!isMultipart(partType) && IsBodyPart()) {
      firstPartRead_ = true;
      ReadBodyPart(boundary, end);
      // Only the first part of the top-level body, when its delimiter also closes that body: its
      // type becomes the message's, and the epilogue is skipped.
      if (depth == 1 && index == 0 && end == Delimiter::Close) {
        // The message had only this part.
        Message().SetContentType(partType);
        SkipToEnd();
        return;
      }
    } else {
      firstPartRead_ = true;
      ReadPart(boundary, alternativePart, end);
    }
    // Close ends the body; None is left only at the end of input, because ReadBodyPart and
    // ReadNestedMultipart throw on it and ReadPart does not.
    if (end != Delimiter::Next) return;
  }
}

void TvxCustomDecoder::ReadNestedMultipart(const std::string& outerBoundary, const std::string& type,
                                           bool alternativeRoot, int depth, Delimiter& end) {
  const std::string boundary = "--" + GetHeaderParam("boundary", type);
  FindOpeningDelimiter(boundary);
  ReadMultipartBody(boundary, type, alternativeRoot, depth);
  // Then on with the parts of the enclosing body.
  std::string line;
  // Lines between the inner close and the next outer delimiter are skipped; the delimiter found is
  // handed back in `end` so the outer loop knows whether more parts follow.
  end = Delimiter::None;
  while (end == Delimiter::None && ReadLine(line)) end = DelimiterOf(line, outerBoundary);
  if (end == Delimiter::None) throw EMessageParserError(LoadStr(strings::kNoClosingBoundary));
}

void TvxCustomDecoder::ReadBodyPart(const std::string& boundary, Delimiter& end) {
  TvxCustomMessage& message = Message();
  message.Body().clear();
  const PartEncoding encoding = partEncoding(partHeaders_);
  TakeCharSet(partHeaders_);
  std::string line, base64Text;
  end = Delimiter::None;
  while (ReadLine(line)) {
    end = DelimiterOf(line, boundary);
    if (end != Delimiter::None) break;
    if (encoding.encoding == aeBase64) {
      if (!line.empty()) guardAttachment([&] { base64Text += Base64DecodeLine(line); });
    } else {
      message.Body().push_back(line);
    }
  }
  // Base64 text is split only after all of it is decoded, as in DecodeTextMessage.
  if (encoding.encoding == aeBase64) message.SetBody(splitLines(base64Text));
  // An empty part still leaves one empty body line.
  if (message.Body().empty()) message.Body().push_back("");
  if (encoding.encoding == aeQuotedPrintable) ReloadBodyFromQuotedPrintable();
  // The missing delimiter is raised after the body is stored, so Decode's handler appends its
  // error text to that body.
  if (end == Delimiter::None) throw EMessageParserError(LoadStr(strings::kNoBoundary));
}

void TvxCustomDecoder::ReadPart(const std::string& boundary, bool alternative, Delimiter& end) {
  TvxAttList& attachments = Message().Attachments();
  auto item = std::make_unique<TvxAttItem>();
  // If the guarded step throws, the item is dropped, as the Add below is never reached.
  end = Delimiter::None;
  guardAttachment([&] {
    std::string type = partHeaders_.GetHeader("Content-Type");
    // An untyped part is taken as text/plain, which NameAttachment then gives the item.
    if (type.empty()) type = "text/plain";
    const PartEncoding encoding = partEncoding(partHeaders_);
    NameAttachment(*item, attachmentName(partHeaders_, type), type, encoding.encoding,
                   alternative ? "_alt." : "att.");

    TStringList quotedLines;
    std::string line;
    while (ReadLine(line)) {
      end = DelimiterOf(line, boundary);
      if (end != Delimiter::None) break;
      switch (encoding.encoding) {
        case aeBase64:
          if (!line.empty()) appendEncodedLine(*item, line, encoding.uuencoded);
          break;
        case aeQuotedPrintable:
          quotedLines.push_back(line);
          break;
        case ae7Bit:
          // Lines of unencoded parts are joined again with CR LF.
          item->Data() += line;
          item->Data() += "\r\n";
          break;
      }
    }
    if (encoding.encoding == aeQuotedPrintable) item->Data() += TQuotedPrintable::DecodeLines(quotedLines);
  });
  attachments.Add(std::move(item));
}

void TvxCustomDecoder::DecodeAttachmentMessage() {
  const std::string type = messageHeaders_.GetHeader("Content-Type");
  if (type.empty()) throw EMessageParserError(LoadStr(strings::kMissingContentType));
  TvxAttList& attachments = Message().Attachments();
  auto item = std::make_unique<TvxAttItem>();
  guardAttachment([&] {
    const PartEncoding encoding = partEncoding(messageHeaders_);
    NameAttachment(*item, attachmentName(messageHeaders_, type), type, encoding.encoding, "att.");

    TStringList quotedLines;
    std::string line;
    while (ReadLine(line)) {
      if (encoding.encoding == aeBase64) {
        // A lone "." ends base64 data; in the other branches that line is kept in the data.
        if (line == ".") break;
        if (!line.empty()) appendEncodedLine(*item, line, encoding.uuencoded);
      } else if (encoding.encoding == aeQuotedPrintable) {
        quotedLines.push_back(line);
      } else {
        item->Data() += line;
        item->Data() += "\r\n";
      }
    }
    if (encoding.encoding == aeQuotedPrintable) item->Data() += TQuotedPrintable::DecodeLines(quotedLines);
  });
  attachments.Add(std::move(item));
}

void TvxCustomDecoder::NameAttachment(TvxAttItem& item, const std::string& name, const std::string& type,
                                      TAttEncoding encoding, const char* unnamedPrefix) {
  item.SetFileName(name);
  if (item.FileName().empty())
    item.SetFileName(unnamedPrefix + std::to_string(Message().Attachments().Count()));
  // The part says what it holds: its own type and transfer encoding win over the file name's.
  const std::string mediaType = lowerCase(GetHeaderToken(type));
  if (!mediaType.empty()) item.SetContentType(mediaType);
  item.SetEncoding(encoding);
}

void TvxCustomDecoder::StoreUndecoded(const std::string& text) {
  TvxCustomMessage& message = Message();
  message.Body().push_back("The following error has been occured while processing the message:");
  message.Body().push_back(text);
  message.Body().push_back("The original message will be stored as an attachment");
  try {
    auto item = std::make_unique<TvxAttItem>();
    item->SetFileName("original.eml");
    item->SetEncoding(ae7Bit);
    item->SetContentType("message/rfc822");
    // The whole raw input, headers included, becomes the attachment's data.
    item->Data() = input_;
    message.Attachments().Add(std::move(item));
  } catch (const std::exception&) {
    // The error text is in the body already; a failing copy of the input adds nothing to it.
  }
}

void TvxCustomDecoder::RemoveFinalDot() {
  TStringList& body = Message().Body();
  // Only one final "." line is removed.
  if (!body.empty() && body.back() == ".") body.pop_back();
}

void TvxMessageDecoder::SetMessage(TvxMessage& message) {
  mail_ = &message;
  BindMessage(message);
}

void TvxMessageDecoder::ApplyHeaders() {
  if (applied_) {
    // A later call, made by DecodeTextMessage's second pass, cuts each list back to its first-call
    // size. With 2 recipients before decoding and 3 from the headers, the list holds 5, is cut
    // back to 2, then reloaded to 5.
    for (auto [list, count] : {std::pair{&mail_->Recipients(), recipientCount_},
                               std::pair{&mail_->CC(), ccCount_}, std::pair{&mail_->BCC(), bccCount_}}) {
      while (list->Count() > count) list->Delete(list->Count() - 1);
    }
  } else {
    applied_ = true;
    // The first call records how many addresses each list held before decoding.
    recipientCount_ = mail_->Recipients().Count();
    ccCount_ = mail_->CC().Count();
    bccCount_ = mail_->BCC().Count();
  }
  mail_->LoadFromHeaders(messageHeaders_);
}

void TvxArticleDecoder::SetMessage(TvxArticle& article) {
  article_ = &article;
  BindMessage(article);
}

void TvxArticleDecoder::ApplyHeaders() {
  // No counts are kept here; a second call after a rewind loads the headers onto the article again
  // as they stand.
  article_->LoadFromHeaders(messageHeaders_);
}

}  // namespace smtp

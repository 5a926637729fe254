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

struct PartEncoding {
  TAttEncoding encoding = ae7Bit;
  bool uuencoded = false;
};

PartEncoding partEncoding(const TvxHeaders& headers) {
  const std::string token = lowerCase(headers.GetHeader("Content-Transfer-Encoding"));
  if (token == "base64") return {aeBase64, false};
  if (token.starts_with("x-uue")) return {aeBase64, true};
  if (token == "quoted-printable") return {aeQuotedPrintable, false};
  return {};
}

bool isQuotedPrintable(const TvxHeaders& headers) {
  return lowerCase(headers.GetHeader("Content-Transfer-Encoding")) == "quoted-printable";
}

void appendEncodedLine(TvxAttItem& item, const std::string& line, bool uuencoded) {
  if (!uuencoded) {
    item.Data() += Base64DecodeLine(line);
  } else if (!IsUUBeginLine(line) && line != "`" && !sameText(line, "end")) {
    item.Data() += UUDecodeLine(line);
  }
}

// Runs `step` for one attachment: a parser error passes unchanged, any other failure becomes
// "Error decoding the attachment".
template <typename Step>
void guardAttachment(Step step) {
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
  stream.clear();
  stream.seekg(0);
  if (!stream) stream.clear();
  input_.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
  lines_.write(input_.data(), static_cast<std::streamsize>(input_.size()));
  lines_.Reset();
}

bool TvxCustomDecoder::ReadLine(std::string& line) {
  if (pendingLine_) {
    line = std::move(*pendingLine_);
    pendingLine_.reset();
    return true;
  }
  lines_.ReadLine(line);
  return !lines_.EndOfInput();
}

bool TvxCustomDecoder::AtEnd() {
  if (pendingLine_) return false;
  std::string line;
  if (!ReadLine(line)) return true;
  pendingLine_ = std::move(line);
  return false;
}

void TvxCustomDecoder::Rewind() {
  pendingLine_.reset();
  lines_.Reset();
}

void TvxCustomDecoder::SkipToEnd() {
  std::string line;
  while (ReadLine(line)) {
  }
}

void TvxCustomDecoder::Decode() {
  ReadHeaders(messageHeaders_);
  ApplyHeaders();
  try {
    if (messageHeaders_.GetHeader("MIME-VERSION") == "1.0") {
      DecodeMime();
    } else {
      DecodeNonMime();
    }
  } catch (const EMessageParserError& error) {
    StoreUndecoded(error.what());
  }
  RemoveFinalDot();
}

void TvxCustomDecoder::ReadHeaders(TvxHeaders& list) {
  list.clear();
  std::string line;
  while (ReadLine(line) && !line.empty()) {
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
  if (lowerType.find("multipart/alternative") != std::string::npos) {
    alternative_ = true;
    DecodeMultipart();
  } else if (lowerType.find("multipart") != std::string::npos) {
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
  if (mediaType == "text/html" || mediaType == "text/rtf") message.SetContentType(mediaType);
  message.Body().clear();
  const std::string transfer = lowerCase(messageHeaders_.GetHeader("Content-Transfer-Encoding"));
  if (transfer == "quoted-printable") message.CharSet = csISO8859;

  std::string line;
  if (transfer == "base64") {
    std::string data;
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
  if (transfer == "quoted-printable") ReloadBodyFromQuotedPrintable();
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
      if (item->FileName().empty()) item->SetFileName("att." + std::to_string(attachments.Count()));
      std::string line;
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
  boundary_ = "--" + GetHeaderParam("Boundary", messageHeaders_.GetHeader("Content-Type"));
  std::string line;
  bool found = false;
  while (!found && ReadLine(line)) found = line == boundary_;
  if (!found) throw EMessageParserError(LoadStr(strings::kNoBoundary));
  ReadFirstPart();
  ReadParts();
}

void TvxCustomDecoder::ReadFirstPart() {
  TvxCustomMessage& message = Message();
  ReadHeaders(partHeaders_);
  const std::string partType = partHeaders_.GetHeader("Content-Type");
  if (lowerCase(partType).find("multipart/alternative") != std::string::npos) {
    nested_ = true;
    outerBoundary_ = boundary_;
    boundary_ = "--" + GetHeaderParam("boundary", partType);
    std::string line;
    bool found = false;
    while (!found && ReadLine(line)) found = line == boundary_;
    if (!found) throw EMessageParserError(LoadStr(strings::kNoBoundary));
    ReadHeaders(partHeaders_);
  }
  // A base64 first part is not text: it becomes the first attachment.
  if (lowerCase(partHeaders_.GetHeader("Content-Transfer-Encoding")) == "base64") return;

  message.Body().clear();
  const bool quotedPrintable = isQuotedPrintable(partHeaders_);
  if (quotedPrintable) message.CharSet = csISO8859;
  const std::string closing = boundary_ + "--";
  std::string line;
  bool ended = false;
  while (ReadLine(line)) {
    if (line == boundary_ || line == closing) {
      ended = true;
      break;
    }
    message.Body().push_back(line);
  }
  if (message.Body().empty()) message.Body().push_back("");
  if (quotedPrintable) ReloadBodyFromQuotedPrintable();
  if (!ended) throw EMessageParserError(LoadStr(strings::kNoBoundary));
  if (line == closing) {
    // The message had only this part.
    message.SetContentType(partHeaders_.GetHeader("Content-Type"));
    SkipToEnd();
  }
}

void TvxCustomDecoder::ReadParts() {
  while (!AtEnd()) {
    pumpMessages();
    TvxCustomMessage& message = Message();
    if (!message.Body().empty() || message.Attachments().Count() > 0) ReadHeaders(partHeaders_);
    std::string endLine;
    ReadPart(endLine);
    if (!endLine.empty() && endLine != boundary_ + "--") continue;
    if (!nested_) return;
    // The nested alternative part is done; go on with the parts of the enclosing message.
    nested_ = false;
    boundary_ = outerBoundary_;
    bool found = false;
    while (!found && ReadLine(endLine)) found = endLine.starts_with(boundary_);
    if (!found) throw EMessageParserError(LoadStr(strings::kNoClosingBoundary));
    if (endLine == boundary_ + "--") return;
  }
}

void TvxCustomDecoder::ReadPart(std::string& endLine) {
  TvxAttList& attachments = Message().Attachments();
  auto item = std::make_unique<TvxAttItem>();
  guardAttachment([&] {
    std::string type = cut255(partHeaders_.GetHeader("Content-Type"));
    if (type.empty()) type = "text/plain";
    item->SetContentType(GetHeaderToken(type));
    item->SetFileName(GetHeaderParam("name", type));
    const PartEncoding encoding = partEncoding(partHeaders_);
    item->SetEncoding(encoding.encoding);
    if (item->FileName().empty()) {
      const std::string mediaType = item->ContentType();
      item->SetFileName(GetHeaderParam("filename", partHeaders_.GetHeader("Content-Disposition")));
      if (item->FileName().empty()) {
        const char* prefix = nested_ || alternative_ ? "_alt." : "att.";
        item->SetFileName(prefix + std::to_string(attachments.Count()));
        if (!mediaType.empty()) item->SetContentType(mediaType);
      }
      item->SetEncoding(encoding.encoding);
    }

    TStringList quotedLines;
    std::string line;
    while (ReadLine(line)) {
      if (line.starts_with(boundary_)) {
        endLine = line;
        break;
      }
      switch (encoding.encoding) {
        case aeBase64:
          if (!line.empty()) appendEncodedLine(*item, line, encoding.uuencoded);
          break;
        case aeQuotedPrintable:
          quotedLines.push_back(line);
          break;
        case ae7Bit:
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
  const std::string type = cut255(messageHeaders_.GetHeader("Content-Type"));
  if (type.empty()) throw EMessageParserError(LoadStr(strings::kMissingContentType));
  TvxAttList& attachments = Message().Attachments();
  auto item = std::make_unique<TvxAttItem>();
  guardAttachment([&] {
    item->SetFileName(GetHeaderParam("name", type));
    item->SetContentType(GetHeaderToken(type));
    const PartEncoding encoding = partEncoding(messageHeaders_);
    item->SetEncoding(encoding.encoding);
    if (item->FileName().empty()) {
      const std::string mediaType = item->ContentType();
      item->SetFileName(GetHeaderParam("filename", messageHeaders_.GetHeader("Content-Disposition")));
      if (item->FileName().empty()) item->SetFileName("att." + std::to_string(attachments.Count()));
      item->SetEncoding(encoding.encoding);
      item->SetContentType(mediaType);
    }

    TStringList quotedLines;
    std::string line;
    while (ReadLine(line)) {
      if (encoding.encoding == aeBase64) {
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
    item->Data() = input_;
    message.Attachments().Add(std::move(item));
  } catch (const std::exception&) {
    // The error text is in the body already; a failing copy of the input adds nothing to it.
  }
}

void TvxCustomDecoder::RemoveFinalDot() {
  TStringList& body = Message().Body();
  if (!body.empty() && body.back() == ".") body.pop_back();
}

void TvxMessageDecoder::SetMessage(TvxMessage& message) {
  mail_ = &message;
  BindMessage(message);
}

void TvxMessageDecoder::ApplyHeaders() {
  if (applied_) {
    for (auto [list, count] : {std::pair{&mail_->Recipients(), recipientCount_},
                               std::pair{&mail_->CC(), ccCount_}, std::pair{&mail_->BCC(), bccCount_}}) {
      while (list->Count() > count) list->Delete(list->Count() - 1);
    }
  } else {
    applied_ = true;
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
  article_->LoadFromHeaders(messageHeaders_);
}

}  // namespace smtp

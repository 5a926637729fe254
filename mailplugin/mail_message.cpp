/*
 * Implements the message model shared by mail and news. The base class holds the sender, subject,
 * headers, body and attachments, and it computes the content type. TvxMessage adds three address
 * lists and TvxArticle adds newsgroup fields. Each extends Validate, Clear, LoadFromHeaders and
 * Assign and calls the base version. Writing and reading the wire form is handed to an encoder or
 * decoder made for that one call.
 */
#include "mail_message.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <core/atomic_file.h>

#include "address_list.h"
#include "mail_errors.h"
#include "message_decoder.h"
#include "message_encoder.h"
#include "message_texts.h"

namespace smtp {

void TvxCustomMessage::SetAttachments(TvxAttList& items) {
  // Clearing first means the message ends up with exactly the moved items.
  attachments_.Clear();
  attachments_.TakeFrom(items);
  contentType_ = attachments_.Count() > 0 ? "multipart/mixed" : "text/plain";
}

std::string TvxCustomMessage::ContentType() {
  const int count = attachments_.Count();
  auto shortName = [this](int i) { return attachments_.Items(i).ShortName(); };
  bool allAlternative = count > 0;
  // The parts are alternatives only when every attachment's lower-case name starts with "_alt.";
  // an empty list never qualifies.
  for (int i = 0; i < count && allAlternative; ++i) allAlternative = shortName(i).starts_with("_alt.");

  std::string type;
  // With UU encoding no content type is used, and the empty string is stored as well.
  if (Encoding == meUU) {
    type.clear();
  } else if (allAlternative) {
    type = "multipart/alternative";
  } else if (count == 1 && body_.empty() && shortName(0) == "_rtfbody.rtf") {
    type = "text/rtf";
  } else if (count == 1 && body_.empty() && shortName(0) == "_htmbody.htm") {
    type = "text/html";
  } else if (body_.empty()) {
    type = count == 1 ? attachments_.Items(0).ContentType() : count > 1 ? "multipart/mixed" : "text/plain";
  } else if (count > 0) {
    type = "multipart/mixed";
  } else {
    // A type set through SetContentType survives only when there is a body and no attachments; an
    // empty stored type falls back to text/plain.
    type = contentType_.empty() ? "text/plain" : contentType_;
  }
  contentType_ = type;
  return type;
}

void TvxCustomMessage::SetContentType(std::string_view type) {
  contentType_ = lowerCase(cut255(type));
}

void TvxCustomMessage::SetSubject(std::string_view subject) {
  subject_ = cutOnCharacter(subject);
}

void TvxCustomMessage::LoadSender(const TvxHeaders& headers) {
  // Parsed whole, before any cut: a long name must not take the address with it.
  const TStringList values = headers.FieldBodies("From");
  // Only the first "From" field is parsed, and only its first mailbox is kept.
  const std::vector<TvxMailAddress> mailboxes =
      values.empty() ? std::vector<TvxMailAddress>() : ParseAddressList(values.front());
  if (mailboxes.empty()) {
    sender_.Clear();
  } else {
    sender_.Assign(mailboxes.front());
  }
}

void TvxCustomMessage::Validate() const {
  if (sender_.Address().empty()) throw EMessageError(LoadStr(strings::kSenderRequired));
}

void TvxCustomMessage::Clear() {
  body_.clear();
  attachments_.Clear();
  sender_.Clear();
  headers_.clear();
  subject_.clear();
  Encoding = meMIME;
  CharSet = csUSASCII;
  ReceivedCharSet.clear();
  contentType_.clear();
}

void TvxCustomMessage::Assign(TvxCustomMessage& source) {
  if (&source == this) return;
  sender_.Assign(source.sender_);
  subject_ = source.subject_;
  Encoding = source.Encoding;
  CharSet = source.CharSet;
  ReceivedCharSet = source.ReceivedCharSet;
  headers_ = source.headers_;
  body_ = source.body_;
  attachments_.Assign(source.attachments_);
  // This calls source.ContentType() instead of reading the field, so the source's stored type is
  // recomputed and stored too; that is why `source` is not const.
  contentType_ = source.ContentType();
  Tag = source.Tag;
}

void TvxCustomMessage::Loaded() {
  for (int i = 0; i < attachments_.Count(); ++i) {
    TvxAttItem& item = attachments_.Items(i);
    // The data is replaced, not appended to. The first file that cannot be read throws, and the
    // items before it stay filled.
    std::optional<std::string> bytes = core::readWholeFile(item.FileName());
    if (!bytes) throw EInOutError("Cannot open file \"" + item.FileName() + "\"");
    item.Data() = std::move(*bytes);
  }
}

void TvxMessage::Validate() const {
  TvxCustomMessage::Validate();
  // One non-empty address in any of the three lists is enough; empty entries do not count.
  for (const TvxAddressList* list : {&recipients_, &cc_, &bcc_}) {
    for (int i = 0; i < list->Count(); ++i) {
      if (!list->Items(i).Address().empty()) return;
    }
  }
  throw EMessageError(LoadStr(strings::kRecipientRequired));
}

void TvxMessage::EncodeToStream(std::ostream& stream) {
  TvxMessageEncoder encoder(*this);
  encoder.SetStream(stream);
  encoder.Encode();
}

void TvxMessage::DecodeFromStream(std::istream& stream) {
  TvxMessageDecoder decoder(stream);
  decoder.SetMessage(*this);
  decoder.Decode();
}

void TvxMessage::Clear() {
  TvxCustomMessage::Clear();
  recipients_.Clear();
  cc_.Clear();
  bcc_.Clear();
}

void TvxMessage::LoadFromHeaders(const TvxHeaders& headers) {
  LoadSender(headers);
  // Parsed addresses are appended, so entries already in the lists are kept.
  const std::pair<const char*, TvxAddressList*> addressHeaders[] = {
      {"To", &recipients_}, {"Cc", &cc_}, {"Bcc", &bcc_}};
  for (const auto& [name, list] : addressHeaders) {
    for (const std::string& value : headers.FieldBodies(name)) {
      for (const TvxMailAddress& mailbox : ParseAddressList(value)) {
        list->Add(std::make_unique<TvxMailAddress>(mailbox));
      }
    }
  }
  std::string subject = headers.GetHeader("Subject");
  if (!subject.empty()) SetSubject(subject);
  std::string priority = headers.GetHeader("X-Priority");
  // Only "1" and "5" map to high and low priority; any other value, "2" included, gives normal.
  Priority = priority == "1" ? ptHigh : priority == "5" ? ptLow : ptNormal;
  // A missing header leaves ReturnReceipt as it was; it is never set back to false.
  if (!headers.GetHeader("Return-receipt-to").empty()) ReturnReceipt = true;
  SetHeaders(headers);
}

void TvxMessage::Assign(TvxCustomMessage& source) {
  // From another mail message, the address lists, priority and receipt flag are copied. From an
  // article, only its header lines are copied here, and the base Assign below copies them as well.
  if (auto* message = dynamic_cast<TvxMessage*>(&source)) {
    recipients_.Assign(message->recipients_);
    cc_.Assign(message->cc_);
    bcc_.Assign(message->bcc_);
    Priority = message->Priority;
    ReturnReceipt = message->ReturnReceipt;
  } else if (dynamic_cast<TvxArticle*>(&source)) {
    SetHeaders(source.Headers());
  }
  TvxCustomMessage::Assign(source);
}

void TvxArticle::Validate() const {
  TvxCustomMessage::Validate();
  if (NewsGroups.empty()) throw EMessageError(LoadStr(strings::kNewsgroupRequired));
  if (Subject().empty()) throw EMessageError(LoadStr(strings::kSubjectRequired));
}

void TvxArticle::EncodeToStream(std::ostream& stream) {
  TvxArticleEncoder encoder(*this);
  encoder.SetStream(stream);
  encoder.Encode();
}

void TvxArticle::DecodeFromStream(std::istream& stream) {
  TvxArticleDecoder decoder(stream);
  decoder.SetMessage(*this);
  decoder.Decode();
}

void TvxArticle::Clear() {
  TvxCustomMessage::Clear();
  NewsGroups.clear();
}

void TvxArticle::LoadFromHeaders(const TvxHeaders& headers) {
  LoadSender(headers);
  Path = headers.GetHeader("PATH");
  NewsGroups = headers.GetHeader("NEWSGROUPS");
  MessageId = headers.GetHeader("MESSAGE-ID");
  std::string subject = headers.GetHeader("Subject");
  if (!subject.empty()) SetSubject(subject);
  SetHeaders(headers);
}

void TvxArticle::Assign(TvxCustomMessage& source) {
  // Copied from a mail message, an article keeps its own NewsGroups.
  if (auto* article = dynamic_cast<TvxArticle*>(&source)) NewsGroups = article->NewsGroups;
  TvxCustomMessage::Assign(source);
}

}  // namespace smtp

// The model of one message: sender, recipients, subject, priority, extra header lines, body lines and
// attachments. A message never writes or parses its own wire form: the encoder and decoder do.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "mail_address.h"
#include "mail_attachment.h"
#include "mail_headers.h"
#include "mail_text.h"

namespace smtp {

enum TMsgEncoding { meMIME, meUU };
enum TCharSet { csUSASCII, csISO8859 };
enum TPriority { ptLow, ptNormal, ptHigh };

class TvxCustomMessage {
 public:
  TvxCustomMessage() = default;
  virtual ~TvxCustomMessage() = default;
  TvxCustomMessage(const TvxCustomMessage&) = delete;
  TvxCustomMessage& operator=(const TvxCustomMessage&) = delete;

  // The component's name and tag.
  std::string Name;
  intptr_t Tag = 0;

  TvxAttList& Attachments() { return attachments_; }
  const TvxAttList& Attachments() const { return attachments_; }
  // The given items move into the message (emptying `items`); the stored content type becomes
  // "multipart/mixed" with attachments and "text/plain" without.
  void SetAttachments(TvxAttList& items);

  // The type that decides how the message is written, computed from the encoding, the attachments'
  // short names and the body; the result is also stored.
  std::string ContentType();
  // Stored in lower case, cut to 255.
  void SetContentType(std::string_view type);

  TMsgEncoding Encoding = meMIME;
  TCharSet CharSet = csUSASCII;
  // The character set a received body's part names ("utf-8"), in lower case; empty when it names
  // none. Only the decoder sets it; the encoder reads CharSet and the text itself.
  std::string ReceivedCharSet;

  TvxMailAddress& Sender() { return sender_; }
  const TvxMailAddress& Sender() const { return sender_; }

  const std::string& Subject() const { return subject_; }
  void SetSubject(std::string_view subject);  // cut to 255 bytes, on a character

  // Further header lines, written after the encoder removed the names it writes itself.
  TvxHeaders& Headers() { return headers_; }
  const TvxHeaders& Headers() const { return headers_; }
  void SetHeaders(const TStringList& lines) { headers_.assign(lines.begin(), lines.end()); }

  // The text, one entry per line, without line ends.
  TStringList& Body() { return body_; }
  const TStringList& Body() const { return body_; }
  void SetBody(const TStringList& lines) { body_ = lines; }

  // Raises EMessageError when the message cannot be sent; the base checks the sender.
  virtual void Validate() const;
  // Writes the wire form from the start of `stream` (not truncated first). Encoding changes the
  // message: the encoder removes the header names it writes itself, stores the computed content type
  // and, for an HTML or RTF message, replaces the body by its quoted-printable lines.
  virtual void EncodeToStream(std::ostream& stream) = 0;
  // Adds what a received message in `stream` holds, read from its start, to this message.
  virtual void DecodeFromStream(std::istream& stream) = 0;
  virtual void Clear();
  virtual void LoadFromHeaders(const TvxHeaders& headers) = 0;

  // Copies sender, subject, encoding, character set, headers, body, attachments (with their data),
  // content type and tag.
  virtual void Assign(TvxCustomMessage& source);

  // After the message was built from stored settings: reads every attachment's data from its file.
  // Raises EInOutError for a file that cannot be read.
  void Loaded();

 protected:
  // Sender from the first mailbox of the "From" header; emptied when there is none.
  void LoadSender(const TvxHeaders& headers);

 private:
  TvxAttList attachments_;
  std::string contentType_ = "text/plain";
  TvxMailAddress sender_;
  std::string subject_;
  TvxHeaders headers_;
  TStringList body_;
};

class TvxMessage : public TvxCustomMessage {
 public:
  TvxAddressList& Recipients() { return recipients_; }
  const TvxAddressList& Recipients() const { return recipients_; }
  void SetRecipients(const TvxAddressList& list) { recipients_.Assign(list); }
  TvxAddressList& CC() { return cc_; }
  const TvxAddressList& CC() const { return cc_; }
  void SetCC(const TvxAddressList& list) { cc_.Assign(list); }
  // Envelope recipients only, never written into the header block.
  TvxAddressList& BCC() { return bcc_; }
  const TvxAddressList& BCC() const { return bcc_; }
  void SetBCC(const TvxAddressList& list) { bcc_.Assign(list); }

  bool ReturnReceipt = false;
  TPriority Priority = ptNormal;

  void Validate() const override;
  void EncodeToStream(std::ostream& stream) override;
  void DecodeFromStream(std::istream& stream) override;
  // Keeps Priority and ReturnReceipt.
  void Clear() override;
  // Sender from "From", addresses added from "To", "CC" and "BCC", subject, priority, return receipt,
  // and a copy of every header line.
  void LoadFromHeaders(const TvxHeaders& headers) override;
  void Assign(TvxCustomMessage& source) override;

 private:
  TvxAddressList recipients_;
  TvxAddressList cc_;
  TvxAddressList bcc_;
};

class TvxArticle : public TvxCustomMessage {
 public:
  std::string NewsGroups;
  // Filled only from received headers; never written.
  std::string MessageId;
  std::string Path;

  void Validate() const override;
  void EncodeToStream(std::ostream& stream) override;
  void DecodeFromStream(std::istream& stream) override;
  // Keeps MessageId and Path.
  void Clear() override;
  void LoadFromHeaders(const TvxHeaders& headers) override;
  void Assign(TvxCustomMessage& source) override;
};

}  // namespace smtp

// Writes the wire form of a message: header block and body, every line ended by CR LF, ready to be
// sent after "DATA" as it stands. Every line that begins with "." goes out with one more "." (the
// receiving server removes it), so the sender never has to change the stream.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "mail_message.h"
#include "message_stamp.h"

namespace smtp {

// Makes one multipart boundary; tests install a fixed sequence to pin the wire form.
using BoundarySource = std::function<std::string()>;

// Eight digits from 0 to 8, drawn from the process's generator; pumps messages.
std::string MakeRandomBoundary();

class TvxCustomEncoder {
 public:
  // Binds the encoder to the message and notes whether a body line has 256 characters or more.
  explicit TvxCustomEncoder(TvxCustomMessage& message);
  virtual ~TvxCustomEncoder() = default;
  TvxCustomEncoder(const TvxCustomEncoder&) = delete;
  TvxCustomEncoder& operator=(const TvxCustomEncoder&) = delete;

  void SetStream(std::ostream& stream) { stream_ = &stream; }
  void SetBoundarySource(BoundarySource source) { boundarySource_ = std::move(source); }
  void SetStampSource(StampSource source) { stampSource_ = std::move(source); }

  // Writes the whole message from the start of the stream. Stream failures raise EInOutError.
  void Encode();

 protected:
  virtual void WriteHeaders() = 0;

  // Writes one line and CR LF; the text ends at its first NUL, and a line break inside it starts a
  // new line. Every line that begins with "." gets one more in front.
  void WriteLine(std::string_view text);
  // A header line the encoder makes, folded where it would be too long for readers.
  void WriteHeaderLine(std::string_view text);
  // The display name as a header phrase: quoted, or encoded words, where readers need it.
  std::string DisplayName(const std::string& name) const;
  // Removes the header names that the encoder writes itself from the message's Headers.
  void RemoveStoredHeaders();
  // Steps shared by both header blocks: stored headers, subject, MIME version.
  void WriteCommonHeaders();
  // Date and Message-ID, each unless a stored header of that name was written already.
  void WriteStampHeaders();

  TvxCustomMessage& message_;

 private:
  TStringList PrepareBodyLines();
  void WriteTextPartHeaders();
  void WritePlainText();
  void WriteMultipart(bool alternative);
  void WriteSinglePart();
  void WriteFormattedText();
  void WriteUUEncoded();
  void WriteAttachmentData(const TvxAttItem& item);
  std::string MakeBoundary();
  void WriteSubject();
  std::string BodyContentTypeParameter() const;

  std::ostream* stream_ = nullptr;
  bool longLines_ = false;
  // The character set of a body holding 8-bit bytes; empty for pure ASCII.
  std::string bodyCharset_;
  BoundarySource boundarySource_;
  StampSource stampSource_;
  std::vector<std::string> boundaries_;  // made for this message, each different
};

class TvxMessageEncoder : public TvxCustomEncoder {
 public:
  explicit TvxMessageEncoder(TvxMessage& message) : TvxCustomEncoder(message), mail_(message) {}

 protected:
  void WriteHeaders() override;

 private:
  void WriteAddressHeader(std::string_view name, const TvxAddressList& list);
  TvxMessage& mail_;
};

class TvxArticleEncoder : public TvxCustomEncoder {
 public:
  explicit TvxArticleEncoder(TvxArticle& article) : TvxCustomEncoder(article), article_(article) {}

 protected:
  void WriteHeaders() override;

 private:
  TvxArticle& article_;
};

}  // namespace smtp

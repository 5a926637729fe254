// Turns the text of a received message into a message object: header-borne fields, body lines and
// attachments. Reads what the encoder writes, plain messages with uuencoded files, and the forms of
// two other mailers. Lines of any length are read whole.
#pragma once

#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "line_stream.h"
#include "mail_message.h"

namespace smtp {

class TvxCustomDecoder {
 public:
  // Copies the whole of `stream`, from its start.
  explicit TvxCustomDecoder(std::istream& stream);
  virtual ~TvxCustomDecoder() = default;
  TvxCustomDecoder(const TvxCustomDecoder&) = delete;
  TvxCustomDecoder& operator=(const TvxCustomDecoder&) = delete;

  // Fills the message. Errors in the message's own header block propagate; a structure that cannot be
  // followed after it leaves the error text in the body and the whole input as "original.eml".
  void Decode();

 protected:
  void BindMessage(TvxCustomMessage& message) { message_ = &message; }
  // Hands the message headers to the message.
  virtual void ApplyHeaders() = 0;

  TvxHeaders messageHeaders_;

 private:
  // A delimiter line of a multipart body: the next part follows, or the body ends.
  enum class Delimiter { None, Next, Close };
  // Blanks and tabs after the boundary (and its closing "--") are allowed padding.
  static Delimiter DelimiterOf(std::string_view line, const std::string& boundary);

  // The input as lines (CR LF, CR or LF end a line); false at the end.
  bool ReadLine(std::string& line);
  bool AtEnd();
  void Rewind();
  void SkipToEnd();

  TvxCustomMessage& Message() { return *message_; }
  void ReadHeaders(TvxHeaders& list);
  void DecodeMime();
  void DecodeTextMessage();
  void DecodeNonMime();
  void ReadUUFiles(std::string beginLine);
  void DecodeMultipart();
  // Reads up to the first delimiter line; "Cannot find boundary" at the end of the input.
  void FindOpeningDelimiter(const std::string& boundary);
  // The character set the body's part names, reported as it stands and, for an ISO-8859 set, in CharSet.
  void TakeCharSet(const TvxHeaders& headers);
  // Reads the parts of one multipart body whose opening delimiter line was just read, up to its
  // closing delimiter or the end of the input. Parts that are multiparts themselves are followed
  // (kMaxNesting levels deep at most); the message's first text part is its body.
  void ReadMultipartBody(const std::string& boundary, const std::string& type, bool alternativeRoot,
                         int depth);
  // A nested multipart part: its own parts, then the lines up to the next delimiter of the
  // enclosing one, whose kind `end` gets.
  void ReadNestedMultipart(const std::string& outerBoundary, const std::string& type, bool alternativeRoot,
                           int depth, Delimiter& end);
  // The body part: its text lines up to the next delimiter line, whose kind `end` gets; raises
  // "Cannot find boundary" at the end of the input.
  void ReadBodyPart(const std::string& boundary, Delimiter& end);
  bool IsBodyPart() const;
  // Reads one part into a new attachment; `end` gets the kind of delimiter line that ended it (None
  // at the end). Parts of an alternative without a name are called "_alt." and their number.
  void ReadPart(const std::string& boundary, bool alternative, Delimiter& end);
  // The item's file name (the prefix and its number when the part names none), and the part's own
  // media type and transfer encoding.
  void NameAttachment(TvxAttItem& item, const std::string& name, const std::string& type,
                      TAttEncoding encoding, const char* unnamedPrefix);
  void DecodeAttachmentMessage();
  void StoreUndecoded(const std::string& text);
  void RemoveFinalDot();
  void ReloadBodyFromQuotedPrintable();

  std::string input_;
  TLineStream lines_;
  std::optional<std::string> pendingLine_;  // read ahead by AtEnd
  TvxCustomMessage* message_ = nullptr;
  TvxHeaders partHeaders_;
  bool firstPartRead_ = false;  // the first leaf part, the only one that may be the body
};

class TvxMessageDecoder : public TvxCustomDecoder {
 public:
  using TvxCustomDecoder::TvxCustomDecoder;
  void SetMessage(TvxMessage& message);

 protected:
  // A second run (a text message found to hold uuencoded files is read again) first drops the
  // addresses the first run added, so none is held twice.
  void ApplyHeaders() override;

 private:
  TvxMessage* mail_ = nullptr;
  bool applied_ = false;
  int recipientCount_ = 0;
  int ccCount_ = 0;
  int bccCount_ = 0;
};

class TvxArticleDecoder : public TvxCustomDecoder {
 public:
  using TvxCustomDecoder::TvxCustomDecoder;
  void SetMessage(TvxArticle& article);

 protected:
  void ApplyHeaders() override;

 private:
  TvxArticle* article_ = nullptr;
};

}  // namespace smtp

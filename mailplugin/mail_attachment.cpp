/*
 * Implements attachments and the list that owns them. SetFileName is the only setter that derives
 * other fields: it looks up the MIME type for the name and then picks the transfer encoding from
 * that type. Assign copies all four fields without a lookup. The list deep-copies in Assign and
 * moves items in TakeFrom.
 */
#include "mail_attachment.h"

#include "mail_errors.h"
#include "mail_text.h"
#include "mime_types.h"

namespace smtp {

void TvxAttItem::SetContentType(std::string_view type) {
  contentType_ = cut255(type);
}

void TvxAttItem::SetFileName(std::string_view name) {
  fileName_ = cutFileName(name);
  // An empty name leaves the earlier content type and encoding as they were.
  if (fileName_.empty()) return;
  SetContentType(MimeTypeOfFile(fileName_));
  // The comparison is done in upper case, so "Text/Plain" and "text/plain" both choose
  // quoted-printable.
  std::string upper = upperCase(contentType_);
  if (upper == "TEXT/PLAIN" || upper == "TEXT/RTF" || upper == "TEXT/HTML") {
    encoding_ = aeQuotedPrintable;
  } else if (upper == "MESSAGE/RFC822") {
    encoding_ = ae7Bit;
  } else {
    encoding_ = aeBase64;
  }
}

std::string TvxAttItem::HeaderFileName() const {
  return extractFileName(fileName_);
}

std::string TvxAttItem::ShortName() const {
  return lowerCase(HeaderFileName());
}

void TvxAttItem::Assign(const TvxAttItem& source) {
  data_ = source.data_;
  contentType_ = source.contentType_;
  encoding_ = source.encoding_;
  fileName_ = source.fileName_;
}

TvxAttItem& TvxAttList::Items(int index) {
  if (index < 0 || index >= Count()) throw EListError::outOfBounds(index);
  return *items_[index];
}

const TvxAttItem& TvxAttList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError::outOfBounds(index);
  return *items_[index];
}

TvxAttItem& TvxAttList::Add(std::unique_ptr<TvxAttItem> item) {
  items_.push_back(std::move(item));
  return *items_.back();
}

void TvxAttList::Clear() {
  while (!items_.empty()) items_.pop_back();
}

void TvxAttList::Assign(const TvxAttList& source) {
  if (&source == this) return;
  Clear();
  for (const auto& item : source.items_) {
    auto copy = std::make_unique<TvxAttItem>();
    copy->Assign(*item);
    items_.push_back(std::move(copy));
  }
}

void TvxAttList::TakeFrom(TvxAttList& source) {
  if (&source == this) return;
  // Moving leaves null pointers behind in `source`, so its vector is cleared at once and holds no
  // empty entries.
  for (auto& item : source.items_) items_.push_back(std::move(item));
  source.items_.clear();
}

}  // namespace smtp

// The header lines of a message, one entry per line as received or as to be written; continuation
// lines (starting with a blank or a tab) are entries of their own.
#pragma once

#include <string>
#include <string_view>

#include "mail_text.h"

namespace smtp {

class TvxHeaders : public TStringList {
 public:
  using TStringList::TStringList;
  TvxHeaders() = default;
  explicit TvxHeaders(const TStringList& lines) : TStringList(lines) {}

  // The trimmed value of the first header of that name (any case), with its continuation lines joined
  // by one blank; encoded words are decoded and the value cut to 255, except for Content-Type and
  // X-UIDL, which come back whole.
  std::string GetHeader(std::string_view name) const;

  // The comma-separated values of every entry that begins with `name` (no colon is added, so "TO" also
  // takes "Topic"), with their continuation lines; commas inside double quotes do not split.
  void GetHeaderValues(std::string_view name, TStringList& list) const;

  // The value of every header of exactly that name (any case), unfolded as RFC 5322 unfolds: its
  // continuation lines joined with their blanks, not decoded, not cut.
  TStringList FieldBodies(std::string_view name) const;

  // Removes the first header of that name with its continuation lines.
  void DeleteHeader(std::string_view name);
};

}  // namespace smtp

// One attachment (its bytes, the file it is named after, its MIME type and transfer encoding) and an
// owned, ordered list of them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace smtp {

enum TAttEncoding { ae7Bit = 0, aeBase64 = 1, aeQuotedPrintable = 2 };

class TvxAttItem {
 public:
  // The attachment's bytes.
  std::string& Data() { return data_; }
  const std::string& Data() const { return data_; }

  const std::string& FileName() const { return fileName_; }
  const std::string& ContentType() const { return contentType_; }
  TAttEncoding Encoding() const { return encoding_; }
  // Cut to 255 characters; no type lookup.
  void SetContentType(std::string_view type);
  void SetEncoding(TAttEncoding encoding) { encoding_ = encoding; }

  // Stores the name (cut to 255 bytes on a character, keeping its extension); a non-empty name also sets the
  // MIME type of its extension and the encoding that suits it: quoted-printable for plain, rich and HTML
  // text, 7bit for a message, base64 for everything else.
  void SetFileName(std::string_view name);

  // The last path component of FileName, as written in headers; the short name is its lower case.
  std::string HeaderFileName() const;
  std::string ShortName() const;

  // Copies data, type, encoding and file name (without a type lookup).
  void Assign(const TvxAttItem& source);

 private:
  std::string data_;
  std::string fileName_;
  std::string contentType_;
  TAttEncoding encoding_ = ae7Bit;
};

class TvxAttList {
 public:
  TvxAttList() = default;
  TvxAttList(const TvxAttList& other) { Assign(other); }
  TvxAttList& operator=(const TvxAttList& other) {
    if (this != &other) Assign(other);
    return *this;
  }
  TvxAttList(TvxAttList&&) = default;
  TvxAttList& operator=(TvxAttList&&) = default;

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError for an index out of range.
  TvxAttItem& Items(int index);
  const TvxAttItem& Items(int index) const;

  // The list owns the item from then on.
  TvxAttItem& Add(std::unique_ptr<TvxAttItem> item);
  void Clear();
  // Deep copies of `source`'s items, data included.
  void Assign(const TvxAttList& source);
  // Moves every item of `source` to the end of this list, emptying `source`.
  void TakeFrom(TvxAttList& source);

 private:
  std::vector<std::unique_ptr<TvxAttItem>> items_;
};

}  // namespace smtp

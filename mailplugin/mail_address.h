// One mail address (display name and address) and an owned, ordered list of them.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace smtp {

class TvxMailAddress {
 public:
  TvxMailAddress() = default;
  TvxMailAddress(std::string_view address, std::string_view name);
  virtual ~TvxMailAddress() = default;
  TvxMailAddress(const TvxMailAddress&) = default;
  TvxMailAddress& operator=(const TvxMailAddress&) = default;

  const std::string& Name() const { return name_; }
  const std::string& Address() const { return address_; }
  // Both are cut to 255 characters.
  void SetName(std::string_view name);
  void SetAddress(std::string_view address);

  void Assign(const TvxMailAddress& source);
  void Clear();

  // Lets the user edit a copy in the address dialog; the copy is taken over when the dialog ends with
  // OK, which the result tells. Runs on the UI thread.
  virtual bool Edit();

 private:
  std::string name_;
  std::string address_;
};

class TvxAddressList {
 public:
  TvxAddressList() = default;
  TvxAddressList(const TvxAddressList& other) { Assign(other); }
  TvxAddressList& operator=(const TvxAddressList& other) {
    if (this != &other) Assign(other);
    return *this;
  }

  int Count() const { return static_cast<int>(items_.size()); }
  // Raises EListError for an index out of range.
  TvxMailAddress& Items(int index);
  const TvxMailAddress& Items(int index) const;

  // The list owns the address from then on.
  TvxMailAddress& Add(std::unique_ptr<TvxMailAddress> address);
  TvxMailAddress& AddAddress(std::string_view address, std::string_view name);
  void Delete(int index);
  void Clear();
  // A deep copy of `source`'s entries.
  void Assign(const TvxAddressList& source);

 private:
  std::vector<std::unique_ptr<TvxMailAddress>> items_;
};

}  // namespace smtp

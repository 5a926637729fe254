/*
 * Implements a single address and the list that owns addresses. The setters and the two-argument
 * constructor pass their text through cut255. The list holds each address by unique_ptr, so Add
 * takes ownership, and Assign builds fresh copies instead of sharing entries. Items and Delete
 * check the index and raise EListError before the vector is touched.
 */
#include "mail_address.h"

#include "mail_errors.h"
#include "mail_text.h"

namespace smtp {

TvxMailAddress::TvxMailAddress(std::string_view address, std::string_view name)
    : name_(cut255(name)), address_(cut255(address)) {}

void TvxMailAddress::SetName(std::string_view name) {
  name_ = cut255(name);
}

void TvxMailAddress::SetAddress(std::string_view address) {
  address_ = cut255(address);
}

void TvxMailAddress::Assign(const TvxMailAddress& source) {
  name_ = source.name_;
  address_ = source.address_;
}

void TvxMailAddress::Clear() {
  name_.clear();
  address_.clear();
}

TvxMailAddress& TvxAddressList::Items(int index) {
  if (index < 0 || index >= Count()) throw EListError::outOfBounds(index);
  return *items_[index];
}

const TvxMailAddress& TvxAddressList::Items(int index) const {
  if (index < 0 || index >= Count()) throw EListError::outOfBounds(index);
  return *items_[index];
}

// The returned reference stays valid while the entry is in the list, because a growing vector
// moves the pointers and not the addresses they point to.
TvxMailAddress& TvxAddressList::Add(std::unique_ptr<TvxMailAddress> address) {
  items_.push_back(std::move(address));
  return *items_.back();
}

TvxMailAddress& TvxAddressList::AddAddress(std::string_view address, std::string_view name) {
  return Add(std::make_unique<TvxMailAddress>(address, name));
}

void TvxAddressList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EListError::outOfBounds(index);
  items_.erase(items_.begin() + index);
}

void TvxAddressList::Clear() {
  while (!items_.empty()) items_.pop_back();
}

void TvxAddressList::Assign(const TvxAddressList& source) {
  // Without this return, Clear would empty the source before it could be copied.
  if (&source == this) return;
  Clear();
  for (const auto& item : source.items_) {
    auto copy = std::make_unique<TvxMailAddress>();
    copy->Assign(*item);
    items_.push_back(std::move(copy));
  }
}

}  // namespace smtp

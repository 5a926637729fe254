// The standard string collection that VCL-style servers take and fill (`IStrings`, from the
// StdVCL library), and an object implementing it that a client hands to such a server.
#pragma once

#include <string>
#include <vector>

#include "com/dispatch.h"
#include "com/ref_counted.h"

namespace com {

inline constexpr IID IID_IStrings{0xEE05DFE2, 0x5549, 0x11D0, {0x9E, 0xA9, 0x00, 0x20, 0xAF, 0x3D, 0x82, 0xDA}};

// Indexes count from 0; an index out of range answers DISP_E_BADINDEX.
struct IStrings : IDispatch {
  virtual HRESULT get_Count(int32_t* count) = 0;
  virtual HRESULT get_Item(int32_t index, BSTR* item) = 0;
  virtual HRESULT put_Item(int32_t index, BSTR item) = 0;
  virtual HRESULT Add(BSTR item, int32_t* index) = 0;
  virtual HRESULT Clear() = 0;
  virtual HRESULT Remove(int32_t index) = 0;

 protected:
  ~IStrings() = default;
};

class StringCollection final : private RefCounted, public DispatchFromType<IStrings> {
 public:
  // A new collection with one reference, owned by the caller.
  static StringCollection* create() { return new StringCollection; }

  HRESULT QueryInterface(const IID& iid, void** object) override;
  ULONG AddRef() override { return addReference(); }
  ULONG Release() override { return releaseReference(); }

  HRESULT get_Count(int32_t* count) override;
  HRESULT get_Item(int32_t index, BSTR* item) override;
  HRESULT put_Item(int32_t index, BSTR item) override;
  HRESULT Add(BSTR item, int32_t* index) override;
  HRESULT Clear() override;
  HRESULT Remove(int32_t index) override;

  const std::vector<std::string>& items() const { return items_; }

 private:
  StringCollection();
  bool inRange(int32_t index) const { return index >= 0 && size_t(index) < items_.size(); }
  std::vector<std::string> items_;
};

}  // namespace com

// Saving an object's properties by name: the object reads and writes them through IPropertyBag,
// the container decides where they go. PropertyBag keeps them in memory and in a text file.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "com/ref_counted.h"
#include "com/unknown.h"

namespace com {

struct IPropertyBag : IUnknown {
  // `value->vt` asks for a type (VT_EMPTY: as stored); E_INVALIDARG for a name not in the bag.
  virtual HRESULT Read(const OLECHAR* name, VARIANT* value, void* errorLog) = 0;
  virtual HRESULT Write(const OLECHAR* name, VARIANT* value) = 0;

 protected:
  ~IPropertyBag() = default;
};

struct IPersistPropertyBag : IUnknown {
  virtual HRESULT GetClassID(CLSID* clsid) = 0;
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, void* errorLog) = 0;
  virtual HRESULT Save(IPropertyBag* bag, int32_t clearDirty, int32_t saveAll) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

class PropertyBag final : private RefCounted, public IPropertyBag {
 public:
  static PropertyBag* create() { return new PropertyBag; }

  HRESULT QueryInterface(const IID& iid, void** object) override;
  ULONG AddRef() override { return addReference(); }
  ULONG Release() override { return releaseReference(); }
  HRESULT Read(const OLECHAR* name, VARIANT* value, void* errorLog) override;
  // Keeps integers, Booleans, reals and strings; other types answer DISP_E_BADVARTYPE.
  HRESULT Write(const OLECHAR* name, VARIANT* value) override;

  // A bag file holds at most this much, and a line (one property) at most kLongestLine.
  static constexpr uint64_t kLargestFile = uint64_t(16) << 20;
  static constexpr size_t kLongestLine = size_t(1) << 20;

  // One line per property, "Name=type:text", in the order written; "\" and line ends in the text
  // are escaped. A save replaces the file only once the new one is whole. False when the file
  // cannot be written or read, is no regular file, is larger than the limits, or a line is not of
  // that form; `problem` (when given) then says why, after the file's name.
  bool saveToFile(const std::string& path, std::string* problem = nullptr) const;
  bool loadFromFile(const std::string& path, std::string* problem = nullptr);
  std::vector<std::string> names() const;

 private:
  PropertyBag() = default;
  ~PropertyBag() override;
  struct Entry {
    std::string name;
    VARIANT value;
  };
  Entry* find(const std::string& name);
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> indexOf_;  // name -> place in entries_
};

}  // namespace com

// Saving an object's properties by name: the object reads and writes them through IPropertyBag,
// the container decides where they go. PropertyBag keeps them in memory and in a text file.
#pragma once

#include <map>
#include <string>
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

  // One line per property, "Name=type:text", in the order written; "\" and line ends in the text
  // are escaped. False when the file cannot be written or read, or a line is not of that form.
  bool saveToFile(const std::string& path) const;
  bool loadFromFile(const std::string& path);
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
};

}  // namespace com

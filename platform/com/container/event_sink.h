// The container's sink for an object's events: each event becomes a transcript line with the
// names the registered type library gives it and its parameters, and is counted for `wait`.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "com/type_library.h"
#include "com/unknown.h"

namespace container {

// A value as the transcript shows it: numbers, true/false, "text", empty, object.
std::string formatValue(const com::VARIANT& value);

class EventSink final : public com::IDispatch {
 public:
  using Printer = std::function<void(const std::string& line)>;
  // `events` may be null: events are then shown by number.
  EventSink(const com::TypeDesc* events, Printer print) : events_(events), print_(std::move(print)) {}

  com::HRESULT QueryInterface(const com::IID& iid, void** object) override;
  // The container owns the sink on its stack; references are only counted for checking.
  com::ULONG AddRef() override { return ++references_; }
  com::ULONG Release() override { return --references_; }
  com::HRESULT GetTypeInfoCount(uint32_t* count) override;
  com::HRESULT GetTypeInfo(uint32_t, com::LCID, void** typeInfo) override;
  com::HRESULT GetIDsOfNames(const com::IID&, com::OLECHAR**, uint32_t, com::LCID, com::DISPID*) override;
  com::HRESULT Invoke(com::DISPID member, const com::IID&, com::LCID, uint16_t flags, com::DISPPARAMS* params,
                      com::VARIANT* result, com::EXCEPINFO*, uint32_t*) override;

  // How many times the named event has arrived.
  int arrivals(const std::string& name) const;

 private:
  const com::TypeDesc* events_;
  Printer print_;
  std::map<std::string, int> arrivals_;
  com::ULONG references_ = 0;
};

}  // namespace container

// What the control's tests do as a container: create the control by its class factory and record
// its events through a sink.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "class_factory.h"
#include "com/bstr.h"
#include "com/client.h"
#include "com/connection_point.h"
#include "com/dispatch.h"
#include "mrm_tts_lib_typelib.h"
#include "mrm_tts_x_interface.h"

namespace mrm::testing {

// Records "OnWordBoundary 1 5 0" per event; `onEvent` may change by-reference arguments.
class RecordingSink final : public com::IDispatch {
 public:
  // Answers the same IDispatch pointer for IUnknown, IDispatch and the events' dispatch interface,
  // so the control's connection point accepts it as an event sink; any other IID clears *object
  // and returns E_NOINTERFACE.
  com::HRESULT QueryInterface(const com::IID& iid, void** object) override {
    if (iid != com::IID_IUnknown && iid != com::IID_IDispatch && iid != DIID_IMrmTTSXEvents)
      return (*object = nullptr), com::E_NOINTERFACE;
    AddRef();
    *object = static_cast<com::IDispatch*>(this);
    return com::S_OK;
  }
  // Counting only: Release never deletes, so the sink can live on the stack and a test can check
  // that the count returns to 1 once the control lets go of it.
  com::ULONG AddRef() override { return ++references; }
  com::ULONG Release() override { return --references; }
  com::HRESULT GetTypeInfoCount(uint32_t* count) override { return (*count = 0), com::S_OK; }
  com::HRESULT GetTypeInfo(uint32_t, com::LCID, void**) override { return com::E_NOTIMPL; }
  com::HRESULT GetIDsOfNames(const com::IID&, com::OLECHAR**, uint32_t, com::LCID, com::DISPID*) override {
    return com::E_NOTIMPL;
  }
  // Takes the event's name from the library's description of the events by matching the dispid;
  // the line stays empty of a name if none matches, and argument types other than the five below
  // are left out.
  com::HRESULT Invoke(com::DISPID member, const com::IID&, com::LCID, uint16_t, com::DISPPARAMS* params,
                      com::VARIANT*, com::EXCEPINFO*, uint32_t*) override {
    const com::TypeDesc* events = mrmTTSLibrary().find(DIID_IMrmTTSXEvents);
    std::string line;
    for (const com::FuncDesc& f : events->functions)
      if (f.dispid == member) line = f.name;
    // DISPPARAMS holds arguments last to first, so walking i from cArgs-1 down to 0 writes them in
    // declared order; with three arguments it reads rgvarg[2], [1], [0].
    for (uint32_t i = params->cArgs; i-- > 0;) {
      const com::VARIANT& v = params->rgvarg[i];
      if (v.vt == com::VT_I4)
        line += " " + std::to_string(v.lVal);
      else if (v.vt == (com::VT_BYREF | com::VT_I4))
        line += " &" + std::to_string(*v.plVal);
      else if (v.vt == (com::VT_BYREF | com::VT_BOOL))
        line += " &" + std::to_string(*v.pboolVal);
      else if (v.vt == com::VT_BSTR)
        line += " '" + com::utf8FromBstr(v.bstrVal) + "'";
      else if (v.vt == com::VT_BOOL)
        line += " " + std::to_string(v.boolVal);
    }
    // Recorded before onEvent runs, so a by-reference value shows as the sink received it, not as
    // onEvent changed it.
    events_.push_back(line);
    if (onEvent) onEvent(member, *params);
    return com::S_OK;
  }

  std::vector<std::string> take() {
    // Clearing after the move puts the moved-from vector in a known empty state, so the next take
    // answers only later events.
    auto taken = std::move(events_);
    events_.clear();
    return taken;
  }
  std::function<void(com::DISPID, com::DISPPARAMS&)> onEvent;
  // Starts at 1 for the owner that made the sink.
  com::ULONG references = 1;

 private:
  std::vector<std::string> events_;
};

// A new control through the class factory, as a container gets one.
inline com::ComPtr<IMrmTTSX> createControlObject() {
  com::ComPtr<com::IClassFactory> factory;
  // EXPECT rather than ASSERT lets the test go on, in which case the returned pointer may be null.
  EXPECT_EQ(getMrmTTSXClassObject(CLSID_MrmTTSX, com::IID_IClassFactory, factory.out()), com::S_OK);
  com::ComPtr<IMrmTTSX> control;
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IMrmTTSX, control.out()), com::S_OK);
  return control;
}

// Connects the sink to the control's events; answers the cookie.
inline uint32_t adviseSink(IMrmTTSX* control, RecordingSink& sink) {
  com::ComPtr<com::IConnectionPointContainer> points;
  // Results of the query and of FindConnectionPoint go unchecked; if Advise fails, the cookie
  // answered is 0.
  control->QueryInterface(com::IID_IConnectionPointContainer, points.out());
  com::ComPtr<com::IConnectionPoint> point;
  points->FindConnectionPoint(DIID_IMrmTTSXEvents, point.outTyped());
  uint32_t cookie = 0;
  EXPECT_EQ(point->Advise(&sink, &cookie), com::S_OK);
  return cookie;
}

}  // namespace mrm::testing

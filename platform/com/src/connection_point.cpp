#include "com/connection_point.h"

namespace com {

HRESULT SingleSinkConnectionPoint::QueryInterface(const IID& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid != IID_IUnknown && iid != IID_IConnectionPoint) return (*object = nullptr), E_NOINTERFACE;
  AddRef();
  *object = static_cast<IConnectionPoint*>(this);
  return S_OK;
}

HRESULT SingleSinkConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = eventsIid_;
  return S_OK;
}

HRESULT SingleSinkConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  owner_.AddRef();
  *container = &owner_;
  return S_OK;
}

HRESULT SingleSinkConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  if (sink_) return CONNECT_E_ADVISELIMIT;
  void* events = nullptr;
  if (failed(sink->QueryInterface(eventsIid_, &events)) && failed(sink->QueryInterface(IID_IDispatch, &events)))
    return CONNECT_E_CANNOTCONNECT;
  sink_ = static_cast<IDispatch*>(events);
  *cookie = kCookie;
  return S_OK;
}

HRESULT SingleSinkConnectionPoint::Unadvise(uint32_t cookie) {
  if (!sink_ || cookie != kCookie) return CONNECT_E_NOCONNECTION;
  disconnect();
  return S_OK;
}

HRESULT SingleSinkConnectionPoint::EnumConnections(void** connections) {
  if (connections) *connections = nullptr;
  return E_NOTIMPL;
}

void SingleSinkConnectionPoint::disconnect() {
  IDispatch* sink = sink_;
  sink_ = nullptr;
  if (sink) sink->Release();
}

}  // namespace com

// Outgoing events: a container connects its sink to an object's connection point and the object
// calls the sink's dispatch interface. This connection point takes one sink at a time.
#pragma once

#include <vector>

#include "com/unknown.h"

namespace com {

struct IConnectionPointContainer;
struct IEnumConnectionPoints;

struct IConnectionPoint : IUnknown {
  virtual HRESULT GetConnectionInterface(IID* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
  // Enumerating connections is not offered: E_NOTIMPL.
  virtual HRESULT EnumConnections(void** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
  virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** points) = 0;
  virtual HRESULT FindConnectionPoint(const IID& iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

// Walks a container's connection points: Next hands out up to `count` of them (each with a
// reference) and answers S_FALSE when it gave fewer.
struct IEnumConnectionPoints : IUnknown {
  virtual HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) = 0;
  virtual HRESULT Skip(ULONG count) = 0;
  virtual HRESULT Reset() = 0;
  virtual HRESULT Clone(IEnumConnectionPoints** copy) = 0;

 protected:
  ~IEnumConnectionPoints() = default;
};

// An enumerator over the given points (kept referenced while it lives). E_POINTER for a null out.
HRESULT enumerateConnectionPoints(const std::vector<IConnectionPoint*>& points, IEnumConnectionPoints** out);

// Lives inside the object that fires the events and shares its reference count.
class SingleSinkConnectionPoint final : public IConnectionPoint {
 public:
  SingleSinkConnectionPoint(IConnectionPointContainer& owner, const IID& eventsIid)
      : owner_(owner), eventsIid_(eventsIid) {}
  ~SingleSinkConnectionPoint() { disconnect(); }

  HRESULT QueryInterface(const IID& iid, void** object) override;
  ULONG AddRef() override { return owner_.AddRef(); }
  ULONG Release() override { return owner_.Release(); }

  HRESULT GetConnectionInterface(IID* iid) override;
  HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) override;
  // E_POINTER for a null sink or cookie; CONNECT_E_ADVISELIMIT while a sink is connected;
  // CONNECT_E_CANNOTCONNECT when the sink offers neither the events interface nor IDispatch.
  HRESULT Advise(IUnknown* sink, uint32_t* cookie) override;
  // CONNECT_E_NOCONNECTION for a cookie that is not the connected sink's.
  HRESULT Unadvise(uint32_t cookie) override;
  HRESULT EnumConnections(void** connections) override;

  // The connected sink, or null.
  IDispatch* sink() const { return sink_; }
  void disconnect();

 private:
  static constexpr uint32_t kCookie = 1;
  IConnectionPointContainer& owner_;
  IID eventsIid_;
  IDispatch* sink_ = nullptr;
};

}  // namespace com

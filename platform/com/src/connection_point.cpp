/*
 * Provides an enumerator over a fixed list of connection points and a connection point that
 * accepts a single sink. The enumerator holds its own reference on every point for its whole life
 * and hands each caller a further reference from Next; Clone copies both the list and the current
 * position. SingleSinkConnectionPoint keeps the sink as an IDispatch pointer obtained through the
 * events interface or, failing that, IDispatch, and names its one connection with a fixed cookie.
 * Unadvise checks that cookie and releases the sink through disconnect.
 */
#include "com/connection_point.h"

#include <algorithm>

#include "com/ref_counted.h"

namespace com {
namespace {

class ConnectionPointEnumerator final : private RefCounted, public IEnumConnectionPoints {
 public:
  ConnectionPointEnumerator(const std::vector<IConnectionPoint*>& points, size_t next)
      : points_(points), next_(next) {
    // These references keep the points alive while the enumerator exists; the destructor releases
    // them.
    for (IConnectionPoint* p : points_) p->AddRef();
  }

  HRESULT QueryInterface(const IID& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid != IID_IUnknown && iid != IID_IEnumConnectionPoints) return (*object = nullptr), E_NOINTERFACE;
    AddRef();
    *object = static_cast<IEnumConnectionPoints*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return addReference(); }
  ULONG Release() override { return releaseReference(); }

  HRESULT Next(ULONG count, IConnectionPoint** points, ULONG* fetched) override {
    // Fetching more than one point needs `fetched` to report how many were filled; a single fetch
    // may omit it.
    if (!points || (count > 1 && !fetched)) return E_POINTER;
    ULONG given = 0;
    for (; given < count && next_ < points_.size(); ++given, ++next_) {
      points[given] = points_[next_];
      points[given]->AddRef();
    }
    if (fetched) *fetched = given;
    // Running out early gives S_FALSE: asking for 3 with 2 left fills 2, sets fetched to 2 and
    // returns S_FALSE.
    return given == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    const size_t left = points_.size() - next_;
    next_ += std::min<size_t>(count, left);
    // Skipping past the end stops at the end: with 2 left, Skip(5) advances by 2 and returns
    // S_FALSE.
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumConnectionPoints** copy) override {
    if (!copy) return E_POINTER;
    *copy = new ConnectionPointEnumerator(points_, next_);
    return S_OK;
  }

 private:
  ~ConnectionPointEnumerator() override {
    for (IConnectionPoint* p : points_) p->Release();
  }

  std::vector<IConnectionPoint*> points_;
  size_t next_;
};

}  // namespace

HRESULT enumerateConnectionPoints(const std::vector<IConnectionPoint*>& points, IEnumConnectionPoints** out) {
  if (!out) return E_POINTER;
  *out = new ConnectionPointEnumerator(points, 0);
  return S_OK;
}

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
  // The caller receives a reference on the owning container, which it must release.
  owner_.AddRef();
  *container = &owner_;
  return S_OK;
}

HRESULT SingleSinkConnectionPoint::Advise(IUnknown* sink, uint32_t* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  // While a sink is held any further Advise is refused with the advise-limit error.
  if (sink_) return CONNECT_E_ADVISELIMIT;
  void* events = nullptr;
  // The reference QueryInterface added becomes the one sink_ holds, released later by disconnect.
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
  // sink_ is cleared before Release so anything re-entered during the release finds no sink.
  IDispatch* sink = sink_;
  sink_ = nullptr;
  if (sink) sink->Release();
}

}  // namespace com

/*
 * Resolves host and service names for the Winsock calls, either blocking or on a worker thread,
 * and lays each answer out as a hostent or servent record whose pointers point into the buffer it
 * will be copied to. findHost and findService query the system resolver, and layOut builds the
 * record's bytes for a given base address through RecordImage. A blocking call keeps its record in
 * a per-thread buffer, so each call from a thread overwrites that thread's previous answer.
 * Asynchronous calls go through one AsyncLookups object, which starts a thread per request, copies
 * the record into the caller's buffer and posts a notice unless a cancel came first.
 */
#include "lookups.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "notice_post.h"
#include "wsa_state.h"

namespace ws::detail {
namespace {

// What a lookup found, before it is laid out in the Winsock record form.
struct HostAnswer {
  std::string name;
  std::vector<std::uint32_t> addresses;  // network order
};
struct ServAnswer {
  std::string name;
  std::string proto;
  std::uint16_t port = 0;  // network order
};

int findHost(const char* name, HostAnswer& out) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(name, nullptr, &hints, &list);
  // A failed lookup returns its mapped code before the list is used, so no list is freed here.
  if (rc != 0) return fromGaiError(rc);
  out.name = list->ai_canonname ? list->ai_canonname : name;
  // The same IPv4 address may come in more than one entry; each is kept once, in first-seen order.
  for (addrinfo* a = list; a; a = a->ai_next) {
    auto addr = reinterpret_cast<const ::sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    for (auto known : out.addresses) seen = seen || known == addr;
    if (!seen) out.addresses.push_back(addr);
  }
  freeaddrinfo(list);
  // A name that resolves with no IPv4 address counts as "no data", not as success with an empty
  // list.
  return out.addresses.empty() ? kWsaNoData : 0;
}

int findService(const char* name, const char* proto, ServAnswer& out) {
  ::servent entry{};
  ::servent* found = nullptr;
  char scratch[1024];
  // Only `found` is checked: a missing service or an entry too large for `scratch` both leave it
  // null and give kWsaNoData.
  getservbyname_r(name, proto, &entry, scratch, sizeof scratch, &found);
  if (!found) return kWsaNoData;
  out.name = found->s_name;
  out.proto = found->s_proto ? found->s_proto : (proto ? proto : "");
  out.port = std::uint16_t(found->s_port);
  return 0;
}

// Lays records out in a byte image whose pointers point into the buffer at `base`, so the image
// can be copied there as it is.
class RecordImage {
 public:
  explicit RecordImage(char* base) : base_(base) {}
  // Rounds the current end up to `align` and grows the image. For example, with 13 bytes in use,
  // align 8 gives (13+7)/8*8 = 16, so the new piece starts at offset 16. Callers keep offsets
  // rather than pointers because growing the vector can move its bytes.
  size_t reserve(size_t size, size_t align) {
    size_t at = (bytes_.size() + align - 1) / align * align;
    bytes_.resize(at + size);
    return at;
  }
  // This points into the destination buffer, not into bytes_. It is only valid once the image has
  // been copied to `base`.
  char* addressOf(size_t offset) const { return base_ + offset; }
  size_t addString(const std::string& text) {
    size_t at = reserve(text.size() + 1, 1);
    std::memcpy(bytes_.data() + at, text.c_str(), text.size() + 1);
    return at;
  }
  template <typename T>
  void put(size_t offset, const T& value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
  }
  const std::vector<char>& bytes() const { return bytes_; }

 private:
  char* base_;
  std::vector<char> bytes_;
};

std::vector<char> layOut(const HostAnswer& a, char* base) {
  RecordImage img(base);
  // The record comes first, at offset 0, so the copied buffer can be read as a hostent* directly.
  // The alias list holds only its terminating null.
  size_t rec = img.reserve(sizeof(hostent), alignof(hostent));
  size_t aliases = img.reserve(sizeof(char*), alignof(char*));
  // Holds one pointer per address plus a null at the end.
  size_t list = img.reserve(sizeof(char*) * (a.addresses.size() + 1), alignof(char*));
  size_t name = img.addString(a.name);
  for (size_t i = 0; i < a.addresses.size(); ++i) {
    size_t at = img.reserve(4, 4);
    img.put(at, a.addresses[i]);
    img.put(list + i * sizeof(char*), img.addressOf(at));
  }
  img.put(list + a.addresses.size() * sizeof(char*), static_cast<char*>(nullptr));
  img.put(aliases, static_cast<char*>(nullptr));
  hostent h{img.addressOf(name), reinterpret_cast<char**>(img.addressOf(aliases)), std::int16_t(kAfInet), 4,
            reinterpret_cast<char**>(img.addressOf(list))};
  img.put(rec, h);
  return img.bytes();
}

std::vector<char> layOut(const ServAnswer& a, char* base) {
  RecordImage img(base);
  size_t rec = img.reserve(sizeof(servent), alignof(servent));
  size_t aliases = img.reserve(sizeof(char*), alignof(char*));
  size_t name = img.addString(a.name);
  size_t proto = img.addString(a.proto);
  img.put(aliases, static_cast<char*>(nullptr));
  servent s{img.addressOf(name), reinterpret_cast<char**>(img.addressOf(aliases)), std::int16_t(a.port),
            img.addressOf(proto)};
  img.put(rec, s);
  return img.bytes();
}

// Per-thread answers of the blocking lookups, as Winsock keeps one per thread.
thread_local std::vector<char> tHostImage;
thread_local std::vector<char> tServImage;

struct Request {
  std::mutex mutex;
  bool cancelled = false;
  bool answered = false;
  std::atomic<bool> finished{false};
};

class AsyncLookups {
 public:
  ~AsyncLookups() { joinAll(); }

  // The work runs on its own thread; it returns the record image (empty on error) and the error.
  HANDLE start(HWND window, u_int message, char* buf, int buflen,
               std::function<int(std::vector<char>&, char* base)> work) {
    std::lock_guard lock(mutex_);
    reap();
    // Handles count up from 1, so the 0 that signals failure is never a real handle.
    HANDLE handle = ++lastHandle_;
    auto request = std::make_shared<Request>();
    requests_[handle] = request;
    std::thread thread;
    try {
      thread = std::thread([=] {
        std::vector<char> image;
        int error = work(image, buf);
        int length = int(image.size());
        if (error == 0 && length > buflen) error = kWsaEnobufs;
        {
          std::lock_guard requestLock(request->mutex);
          if (!request->cancelled) {
            // The image was built against `buf`, so its pointers are right only after this copy
            // into that same buffer. On error nothing is copied, but the notice still reports
            // `length`, which is the needed size when the buffer was too small.
            if (error == 0) std::memcpy(buf, image.data(), image.size());
            request->answered = true;
            // The copy and the notice happen under the request lock, so cancel sees either
            // "answered" or a request that will never post.
            postNotice(window, message, handle, makeNoticeParam(length, error));
          }
        }
        // Set last, after the notice. Because of this, reap's join of a finished thread only waits
        // for the lambda to return.
        request->finished = true;
      });
    } catch (const std::system_error&) {
      // No thread for the lookup: the caller learns it now instead of waiting for a notice.
      requests_.erase(handle);
      setLastError(kWsaEnobufs);
      return 0;
    }
    threads_.push_back({std::move(thread), request});
    return handle;
  }

  int cancel(HANDLE handle) {
    std::shared_ptr<Request> request;
    {
      std::lock_guard lock(mutex_);
      auto it = requests_.find(handle);
      if (it == requests_.end()) return kWsaEinval;
      request = it->second;
    }
    std::lock_guard requestLock(request->mutex);
    // After the notice, a cancel fails with kWsaEalready. A handle that reap has already dropped
    // gives kWsaEinval instead.
    if (request->answered) return kWsaEalready;
    request->cancelled = true;
    return 0;
  }

  void joinAll() {
    std::list<Worker> workers;
    {
      std::lock_guard lock(mutex_);
      // The list is taken out under the lock and joined outside it, so start and cancel are not
      // held up while the threads are joined.
      workers.swap(threads_);
    }
    for (auto& w : workers) w.thread.join();
  }

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<Request> request;
  };

  // Finished threads are joined when the next request starts. Handles of finished requests are
  // kept for a while so that a late cancel is told "already answered".
  void reap() {
    for (auto it = threads_.begin(); it != threads_.end();) {
      if (!it->request->finished) {
        ++it;
        continue;
      }
      it->thread.join();
      it = threads_.erase(it);
    }
    // Only when more than 64 handles are kept are finished ones dropped, lowest handle first. For
    // example, with 70 finished entries the 6 oldest go and 64 remain.
    for (auto it = requests_.begin(); it != requests_.end() && requests_.size() > 64;) {
      it = it->second->finished ? requests_.erase(it) : std::next(it);
    }
  }

  std::mutex mutex_;
  HANDLE lastHandle_ = 0;
  std::map<HANDLE, std::shared_ptr<Request>> requests_;
  std::list<Worker> threads_;
};

AsyncLookups& lookups() {
  static AsyncLookups instance;
  return instance;
}

}  // namespace

hostent* hostByName(const char* name) {
  HostAnswer answer;
  int error = name ? findHost(name, answer) : kWsaEfault;
  if (error) {
    setLastError(error);
    return nullptr;
  }
  // The layout uses this buffer's address after the assign, so the pointers match where the record
  // is copied. 2048 bytes bound the answer, and anything larger gives kWsaEnobufs.
  tHostImage.assign(2048, 0);
  auto image = layOut(answer, tHostImage.data());
  if (image.size() > tHostImage.size()) {
    setLastError(kWsaEnobufs);
    return nullptr;
  }
  std::memcpy(tHostImage.data(), image.data(), image.size());
  return reinterpret_cast<hostent*>(tHostImage.data());
}

servent* servByName(const char* name, const char* proto) {
  ServAnswer answer;
  int error = name ? findService(name, proto, answer) : kWsaEfault;
  if (error) {
    setLastError(error);
    return nullptr;
  }
  tServImage.assign(1024, 0);
  auto image = layOut(answer, tServImage.data());
  if (image.size() > tServImage.size()) {
    setLastError(kWsaEnobufs);
    return nullptr;
  }
  std::memcpy(tServImage.data(), image.data(), image.size());
  return reinterpret_cast<servent*>(tServImage.data());
}

HANDLE asyncHostByName(HWND window, u_int message, const char* name, char* buf, int buflen) {
  if (!name || !buf || buflen <= 0) {
    setLastError(kWsaEfault);
    return 0;
  }
  // The worker thread resolves its own copy of the name, not the caller's pointer.
  std::string host = name;
  return lookups().start(window, message, buf, buflen, [host](std::vector<char>& image, char* base) {
    HostAnswer answer;
    int error = findHost(host.c_str(), answer);
    if (error == 0) image = layOut(answer, base);
    return error;
  });
}

HANDLE asyncServByName(HWND window, u_int message, const char* name, const char* proto, char* buf,
                       int buflen) {
  if (!name || !buf || buflen <= 0) {
    setLastError(kWsaEfault);
    return 0;
  }
  std::string service = name;
  std::string protocol = proto ? proto : "";
  return lookups().start(
      window, message, buf, buflen, [service, protocol](std::vector<char>& image, char* base) {
        ServAnswer answer;
        // An empty protocol becomes null again, which makes getservbyname_r match any protocol.
        int error = findService(service.c_str(), protocol.empty() ? nullptr : protocol.c_str(), answer);
        if (error == 0) image = layOut(answer, base);
        return error;
      });
}

int cancelAsync(HANDLE request) {
  return lookups().cancel(request);
}

void joinLookups() {
  lookups().joinAll();
}

}  // namespace ws::detail

#include "swresample_library.h"

#include <dlfcn.h>
#include <pthread.h>

#include <mutex>
#include <string>

#include <core/library_loader.h>

namespace audio {
namespace {

const SwresampleApi* load() {
  // The major version the headers describe: its calls are the ones this file was built against.
  const std::string name = "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR);
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static SwresampleApi api;
  using core::findSymbol;
  if (findSymbol(library, api.allocSetOpts, "swr_alloc_set_opts2") &&
      findSymbol(library, api.setMatrix, "swr_set_matrix") && findSymbol(library, api.init, "swr_init") &&
      findSymbol(library, api.getDelay, "swr_get_delay") && findSymbol(library, api.convert, "swr_convert") &&
      findSymbol(library, api.free, "swr_free"))
    return &api;  // kept loaded: converters live until exit
  dlclose(library);
  return nullptr;
}

// The library is loaded under a lock a fork waits for: a forked child must not inherit a load
// another thread had half done, which it would wait for forever.
std::mutex& loading() {
  static std::mutex mutex;
  return mutex;
}
[[maybe_unused]] const int forkWaitsForLoading =
    ::pthread_atfork([] { loading().lock(); }, [] { loading().unlock(); }, [] { loading().unlock(); });

}  // namespace

const SwresampleApi* swresample() {
  std::lock_guard lock(loading());
  static const SwresampleApi* api = load();
  return api;
}

}  // namespace audio

#include "swresample_library.h"

#include <dlfcn.h>

#include <string>

namespace audio {
namespace {

template <typename Function>
bool find(void* library, Function& function, const char* name) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const SwresampleApi* load() {
  // The major version the headers describe: its calls are the ones this file was built against.
  const std::string name = "libswresample.so." + std::to_string(LIBSWRESAMPLE_VERSION_MAJOR);
  void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return nullptr;
  static SwresampleApi api;
  if (find(library, api.allocSetOpts, "swr_alloc_set_opts2") &&
      find(library, api.setMatrix, "swr_set_matrix") && find(library, api.init, "swr_init") &&
      find(library, api.getDelay, "swr_get_delay") && find(library, api.convert, "swr_convert") &&
      find(library, api.free, "swr_free"))
    return &api;  // kept loaded: converters live until exit
  dlclose(library);
  return nullptr;
}

}  // namespace

const SwresampleApi* swresample() {
  static const SwresampleApi* api = load();
  return api;
}

}  // namespace audio

#include "swresample_library.h"

#include <dlfcn.h>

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

}  // namespace

const SwresampleApi* swresample() {
  static const SwresampleApi* api = load();
  return api;
}

}  // namespace audio

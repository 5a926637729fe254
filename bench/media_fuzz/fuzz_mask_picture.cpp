// A mask member's picture as the host hands it: any bytes as a packed DIB. The check must refuse
// what it cannot vouch for; what it accepts is drawn into a mask region.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <host/modlet_host.h>
#include <host/modlet_loader.h>

#include "exports/cinebox_exports.h"
#include "frame/startup.h"
#include "member/mask_image.h"

namespace {

host::ModletHost& startedHost() {
  static host::ModletHost host;
  static auto library = host::ModletLibrary::linkedIn(
      {DllCanUnloadNow, DllGetClassForm, DllGetClassInfo, DllGetClassObject, DllGetInterface});
  static const bool started = [] {
    host.setLibrary(library.get());
    cinebox::InitPlugin(host.callback());
    // Shut down as the host does on quitting, so what start-up made is not reported as leaked.
    std::atexit([] {
      cinebox::FreeSymbolTable();
      cinebox::ShutdownPlugin();
      host.dropListeners();
    });
    return cinebox::Plugin().quickTimeReady();
  }();
  if (!started) std::abort();
  return host;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  startedHost();
  const auto layout = cinebox::CheckPackedDib(data, size);
  if (!layout) return 0;
  if (layout->headerSize + layout->tableBytes + layout->pixelBytes > size) std::abort();
  // Large pictures are valid but slow to draw; the check is what meets hostile sizes.
  if (std::int64_t(layout->width) * layout->height <= 512 * 512) cinebox::MaskRegionFromPackedDib(cinebox::Plugin(), data, size);
  return 0;
}

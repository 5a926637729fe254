/*
 * Loads the VR library from a folder and binds its routines by name. When the library cannot be
 * opened or lacks any routine, it falls back to a full set of substitute routines. A VrBinding
 * owns its library handle and closes it when destroyed or when a move replaces it; a move hands
 * the handle over and leaves the source without one. The process-wide binding starts as
 * substitutes and is loaded on the first request, from QTVR_DIR or this library's own folder.
 * Unloading swaps substitutes back in, keeps the present flag, and lets the next request load
 * again.
 */
#include "player/vr_binding.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <type_traits>

#include <core/library_loader.h>

namespace cinebox {
namespace {

constexpr const char* kLibraryName = "libqtvr.so";
// Found as this library loads, before its host can change folder.
const std::filesystem::path kOwnFolder = core::folderOfCode(core::codeAddress(&VrBinding::defaultFolder));

// A substitute for a routine of type F: results of type OSErr say the library is missing, every
// other result is zero (no track, node 0, angle 0.0).
template <typename F>
struct Missing;
template <typename R, typename... Args>
struct Missing<R (*)(Args...)> {
  // Chooses the result by return type at compile time, so one template serves every routine
  // signature.
  static R call(Args...) {
    if constexpr (std::is_same_v<R, qt::OSErr>)
      return kQTVRLibraryMissing;
    else
      return R{};
  }
};

qt::OSType unknownNodeType(QTVRInstance, uint32_t) {
  return kQTVRUnknownType;
}

VrRoutines substituteRoutines() {
  VrRoutines routines;
// CINEBOX_VR_ROUTINES expands once per routine name, so every routine gets a substitute of its
// exact type.
#define CINEBOX_VR_SUBSTITUTE(name) routines.name = &Missing<decltype(routines.name)>::call;
  CINEBOX_VR_ROUTINES(CINEBOX_VR_SUBSTITUTE)
#undef CINEBOX_VR_SUBSTITUTE
  routines.QTVRGetNodeType = unknownNodeType;
  return routines;
}

// Every routine by name, or nothing when one is missing.
bool bindRoutines(void* library, VrRoutines& routines) {
  bool all = true;
// `all` sits on the right of &&, so every dlsym still runs after a failure; one missing name makes
// the whole result false.
#define CINEBOX_VR_BIND(name) \
  all = (routines.name = reinterpret_cast<decltype(routines.name)>(dlsym(library, #name))) != nullptr && all;
  CINEBOX_VR_ROUTINES(CINEBOX_VR_BIND)
#undef CINEBOX_VR_BIND
  return all;
}

}  // namespace

VrBinding VrBinding::load(const std::string& folder, bool present) {
  std::string path = (std::filesystem::path(folder) / kLibraryName).string();
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  VrRoutines routines;
  // A partly bound set is thrown away and the library closed, so a binding is either fully real or
  // fully substitute.
  if (!library || !bindRoutines(library, routines)) {
    if (library) dlclose(library);
    return substitutes(present);
  }
  VrBinding binding(routines, present);
  // Only a fully bound binding ever owns a handle.
  binding.library_ = library;
  return binding;
}

VrBinding VrBinding::substitutes(bool present) {
  return VrBinding(substituteRoutines(), present);
}

VrBinding::VrBinding(VrBinding&& other) noexcept
    : routines_(other.routines_),
      present_(other.present_),
      library_(std::exchange(other.library_, nullptr)) {}

VrBinding& VrBinding::operator=(VrBinding&& other) noexcept {
  // Without this guard a self-move would close the handle and then take it back from itself.
  if (this == &other) return *this;
  if (library_) dlclose(library_);
  routines_ = other.routines_;
  present_ = other.present_;
  library_ = std::exchange(other.library_, nullptr);
  return *this;
}

VrBinding::~VrBinding() {
  if (library_) dlclose(library_);
}

std::string VrBinding::defaultFolder() {
  // A QTVR_DIR that is set and non-empty wins; an empty value falls back to this library's own
  // folder.
  if (const char* folder = std::getenv("QTVR_DIR"); folder && *folder) return folder;
  return kOwnFolder.string();
}

namespace {

struct ProcessBinding {
  VrBinding binding = VrBinding::substitutes(false);
  bool loaded = false;
};

ProcessBinding& processBinding() {
  // Built on first use, starting as substitutes with `present` false.
  static ProcessBinding process;
  return process;
}

}  // namespace

const VrBinding& ProcessVrBinding(bool quickTimeReportsVr) {
  ProcessBinding& process = processBinding();
  if (!process.loaded) {
    // The `present` value of this first call sticks; later calls' arguments are ignored until the
    // binding is unloaded.
    process.binding = VrBinding::load(VrBinding::defaultFolder(), quickTimeReportsVr);
    process.loaded = true;
  }
  return process.binding;
}

void UnloadProcessVrBinding() {
  ProcessBinding& process = processBinding();
  if (!process.loaded) return;
  // The move assignment closes the loaded library before taking the substitutes.
  process.binding = VrBinding::substitutes(process.binding.present());
  process.loaded = false;
}

}  // namespace cinebox

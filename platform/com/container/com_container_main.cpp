// com_container: a component container for the command line, as a scripting host would be one.
//
//   com_container [--dismiss-after MS] register LIBRARY
//   com_container [--dismiss-after MS] unregister LIBRARY
//   com_container [--dismiss-after MS] describe PROGID
//   com_container [--dismiss-after MS] run PROGID [SCRIPT]
//
// register/unregister call the library's DllRegisterServer/DllUnregisterServer (a LIBRARY without
// "/" is taken from this program's folder). describe prints the class's registered type library.
// run creates the class, hosts its widget, connects its events and carries out the script (from
// the file, else from standard input; see script.h), printing a transcript line per step and per
// event; "use NAME" hosts a second object of the class (and more), "release NAME" lets go of one.
// --dismiss-after closes the windows the object opens after MS milliseconds, as a user
// would. Exit status: 0 done; 1 a failing step ("error 0x........ description"); 2 a usage error
// or a script line that cannot be parsed.
#include <dlfcn.h>
#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "com/client.h"
#include "com/connection_point.h"
#include "com/error_info.h"
#include "com/registration.h"
#include "com/result_text.h"
#include "hosted_object.h"
#include "registry/registry_store.h"
#include "type_library_printer.h"

namespace {

using namespace com;

int usage() {
  std::fprintf(stderr,
               "usage: com_container [--dismiss-after MS] register LIBRARY | unregister LIBRARY | "
               "describe PROGID | run PROGID [SCRIPT]\n");
  return 2;
}

void printLine(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int fail(HRESULT hr, const std::string& description) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08X", unsigned(hr));
  printLine(std::string("error ") + code + " " + description);
  return 1;
}

std::string ownFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string p(path, size_t(n));
  return p.substr(0, p.rfind('/'));
}

int callRegistrationExport(std::string library, const char* exportName) {
  if (library.find('/') == std::string::npos) library = ownFolder() + "/" + library;
  void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) return fail(CO_E_DLLNOTFOUND, dlerror());
  auto entry = reinterpret_cast<HRESULT (*)()>(dlsym(handle, exportName));
  if (!entry) return fail(CO_E_ERRORINDLL, std::string(exportName) + " is not exported by " + library);
  const HRESULT hr = entry();
  if (failed(hr)) return fail(hr, std::string(exportName) + " failed for " + library);
  printLine(std::string(exportName == std::string("DllRegisterServer") ? "registered " : "unregistered ") +
            library);
  return 0;
}

// The type library a registered class names, or null.
const TypeLibDesc* registeredLibraryOf(const CLSID& clsid, HRESULT* hr) {
  const registry::RegistryStore& store = registry::RegistryStore::user();
  const std::string classKey = classesRootPath("CLSID\\" + formatGuid(clsid));
  const auto libid = parseGuid(store.stringValue(classKey + "\\TypeLib", "").value_or(""));
  const std::string version = store.stringValue(classKey + "\\Version", "").value_or("");
  const size_t dot = version.find('.');
  if (!libid || dot == std::string::npos) {
    *hr = TYPE_E_LIBNOTREGISTERED;
    return nullptr;
  }
  const TypeLibDesc* library = nullptr;
  *hr = LoadRegTypeLib(*libid, uint16_t(std::strtoul(version.c_str(), nullptr, 16)),
                       uint16_t(std::strtoul(version.c_str() + dot + 1, nullptr, 16)), 0, &library);
  return library;
}

const TypeDesc* implementedBy(const TypeLibDesc* library, const CLSID& clsid, uint16_t flags) {
  if (!library) return nullptr;
  const TypeDesc* coclass = library->find(clsid);
  if (!coclass) return nullptr;
  for (const ImplementedInterface& implemented : coclass->interfaces)
    if (implemented.flags == flags) return library->find(implemented.iid);
  return nullptr;
}

int describe(const std::string& progId) {
  CLSID clsid;
  if (HRESULT hr = CLSIDFromProgID(progId, &clsid); failed(hr)) return fail(hr, resultDescription(hr));
  HRESULT hr = S_OK;
  const TypeLibDesc* library = registeredLibraryOf(clsid, &hr);
  if (!library) return fail(hr, resultDescription(hr));
  std::fputs(container::describeLibrary(*library).c_str(), stdout);
  return 0;
}

std::optional<std::string> readScript(const std::vector<std::string>& args) {
  std::ostringstream text;
  if (args.size() < 3) {
    text << std::cin.rdbuf();
    return text.str();
  }
  std::ifstream file(args[2], std::ios::binary);
  if (!file) return std::nullopt;
  text << file.rdbuf();
  return text.str();
}

int run(const std::string& progId, const std::string& scriptText) {
  const container::ParsedScript script = container::parseScript(scriptText);
  if (script.errorLine) {
    std::fprintf(stderr, "com_container: line %d: %s\n", script.errorLine, script.error.c_str());
    return 2;
  }
  CoInitialize(nullptr);
  container::ClassOfObjects type;
  type.progId = progId;
  if (HRESULT hr = CLSIDFromProgID(progId, &type.clsid); failed(hr)) return fail(hr, resultDescription(hr));
  HRESULT libraryResult = S_OK;
  type.library = registeredLibraryOf(type.clsid, &libraryResult);
  type.objectType = implementedBy(type.library, type.clsid, kImplDefault);
  type.eventsType = implementedBy(type.library, type.clsid, kImplDefault | kImplSource);

  // The host window outlives the objects, whose widgets it holds while they live.
  QWidget host;
  host.setWindowTitle(QString::fromStdString(progId));
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  int status = 0;
  {
    // The first object is made at once and has no name; "use NAME" makes and picks others.
    std::map<std::string, std::unique_ptr<container::HostedObject>> objects;
    std::optional<container::StepFailure> failure;
    auto hosted = [&](const std::string& name) -> container::HostedObject* {
      auto& object = objects[name];
      if (!object) object = container::HostedObject::create(type, name, host, *layout, printLine, failure);
      return object.get();
    };
    container::HostedObject* current = hosted("");
    if (!current) return fail(failure->code, failure->description);
    for (const container::ScriptStep& step : script.steps) {
      const std::string name = step.name == "main" ? "" : step.name;
      if (step.kind == container::ScriptStep::Kind::Use) {
        current = hosted(name);
      } else if (step.kind == container::ScriptStep::Kind::Release) {
        const auto released = objects.find(name);
        if (released != objects.end() && released->second.get() == current) current = nullptr;
        if (released != objects.end()) objects.erase(released);
        printLine("released " + step.name);
      } else if (current) {
        failure = current->run(step);
      } else {
        failure = container::StepFailure{E_POINTER, "no object: pick one with use after a release"};
      }
      if (failure) break;
    }
    if (failure) status = fail(failure->code, failure->description);
  }
  CoFreeUnusedLibraries();
  CoUninitialize();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  // Headless runs need no display: the windows are made offscreen.
  if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  int dismissAfter = -1;
  if (args.size() >= 2 && args[0] == "--dismiss-after") {
    try {
      dismissAfter = std::stoi(args[1]);
    } catch (const std::exception&) {
      return usage();
    }
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) return usage();

  QTimer dismiss;
  if (dismissAfter >= 0) {
    QObject::connect(&dismiss, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    dismiss.start(dismissAfter);
  }
  const std::string& command = args[0];
  if (command == "register" && args.size() == 2) return callRegistrationExport(args[1], "DllRegisterServer");
  if (command == "unregister" && args.size() == 2)
    return callRegistrationExport(args[1], "DllUnregisterServer");
  if (command == "describe" && args.size() == 2) return describe(args[1]);
  if (command == "run" && args.size() <= 3) {
    const auto script = readScript(args);
    if (!script) {
      std::fprintf(stderr, "com_container: %s cannot be read\n", args[2].c_str());
      return 2;
    }
    return run(args[1], *script);
  }
  return usage();
}

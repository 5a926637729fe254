// pfl_host: plays the authoring host for a plug-in function library. With only a library it lists
// the functions the library describes; with a function name and its string arguments it calls it
// as the host would and prints, in order, each host variable the library sets and the result.
//
//   pfl_host [--dismiss-after MS] LIBRARY [FUNCTION [ARG...]]
//
// --dismiss-after closes the library's windows after MS milliseconds, as a user would (for modal
// windows in unattended runs). A LIBRARY without "/" is taken from this program's folder.
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "host/function_library.h"

namespace {

std::string ownFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  return p.substr(0, p.rfind('/'));
}

int usage() {
  std::fprintf(stderr, "usage: pfl_host [--dismiss-after MS] LIBRARY [FUNCTION [ARG...]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  int dismissAfter = -1;
  if (args.size() >= 2 && args[0] == "--dismiss-after") {
    dismissAfter = std::stoi(args[1]);
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.empty()) return usage();
  std::string library = args[0];
  if (library.find('/') == std::string::npos) library = ownFolder() + "/" + library;

  host::FunctionLibrary pfl;
  if (!pfl.load(library)) {
    std::fprintf(stderr, "pfl_host: %s\n", pfl.error().c_str());
    return 1;
  }
  if (args.size() == 1) {
    for (auto& f : pfl.functions()) {
      std::printf("function %s %s %s\n%s\n\n", f.name.c_str(), f.resultType.c_str(), f.argTypes.c_str(),
                  f.help.c_str());
    }
    return 0;
  }

  QTimer dismiss;
  if (dismissAfter >= 0) {
    QObject::connect(&dismiss, &QTimer::timeout, [] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) w->close();
      }
    });
    dismiss.start(dismissAfter);
  }
  std::vector<std::string> callArgs(args.begin() + 2, args.end());
  host::CallResult result = pfl.call(args[1], callArgs);
  for (auto& [name, value] : pfl.variableLog())
    std::printf("variable %s = \"%s\"\n", name.c_str(), value.c_str());
  if (!result.called) {
    std::fprintf(stderr, "pfl_host: %s\n", result.error.c_str());
    return 1;
  }
  const host::FunctionDescription* f = pfl.find(args[1]);
  if (f->resultType == "S") {
    std::printf("result \"%s\"\n", result.text.c_str());
  } else {
    std::printf("result %lld\n", result.integer);
  }
  return 0;
}

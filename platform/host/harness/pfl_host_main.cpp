// pfl_host: plays the authoring host for a plug-in function library. With only a library it lists
// the functions the library describes; with a function name and its string arguments it calls it
// as the host would and prints, in order, each host variable the library sets and the result.
//
//   pfl_host [--dismiss-after MS] [--transcript FILE] [--chatter MS] [--on-usr1 PROGRAM]
//            LIBRARY [FUNCTION [ARG...]]
//
// --dismiss-after closes the library's windows after MS milliseconds, as a user would (for modal
// windows in unattended runs). --transcript writes the variables and the result to FILE instead of
// stdout (for runs with stdout closed). --chatter writes a line to stdout and one to stderr every MS
// milliseconds during the call (0: whenever the call pumps messages); --on-usr1 starts PROGRAM
// during the call when SIGUSR1 arrives: what a host does of its own meanwhile. A LIBRARY without
// "/" is taken from this program's folder.
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include "core/descriptor_floor.h"
#include "host/function_library.h"
#include "host_activity.h"

namespace {

std::string ownFolder() {
  char path[4096];
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, size_t(n));
  return p.substr(0, p.rfind('/'));
}

int usage() {
  std::fprintf(stderr,
               "usage: pfl_host [--dismiss-after MS] [--transcript FILE] [--chatter MS] [--on-usr1 PROGRAM] "
               "LIBRARY [FUNCTION [ARG...]]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  std::vector<std::string> args(argv + 1, argv + argc);
  int dismissAfter = -1;
  int chatter = -1;
  std::string transcriptFile, programOnSignal;
  while (args.size() >= 2 && args[0].starts_with("--")) {
    if (args[0] == "--dismiss-after") {
      dismissAfter = std::stoi(args[1]);
    } else if (args[0] == "--transcript") {
      transcriptFile = args[1];
    } else if (args[0] == "--chatter") {
      chatter = std::stoi(args[1]);
    } else if (args[0] == "--on-usr1") {
      programOnSignal = args[1];
    } else {
      return usage();
    }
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
  HostActivity activity;
  if (chatter >= 0) activity.chatter(chatter);
  if (!programOnSignal.empty()) activity.startOnSignal(programOnSignal);
  std::vector<std::string> callArgs(args.begin() + 2, args.end());
  host::CallResult result = pfl.call(args[1], callArgs);

  std::FILE* out = stdout;
  if (!transcriptFile.empty()) out = core::openFileAboveStandardStreams(transcriptFile, "wb");
  if (!out) {
    std::fprintf(stderr, "pfl_host: cannot write %s\n", transcriptFile.c_str());
    return 1;
  }
  for (auto& [name, value] : pfl.variableLog())
    std::fprintf(out, "variable %s = \"%s\"\n", name.c_str(), value.c_str());
  if (!result.called) {
    std::fprintf(stderr, "pfl_host: %s\n", result.error.c_str());
    return 1;
  }
  const host::FunctionDescription* f = pfl.find(args[1]);
  if (f->resultType == "S") {
    std::fprintf(out, "result \"%s\"\n", result.text.c_str());
  } else {
    std::fprintf(out, "result %lld\n", result.integer);
  }
  return out == stdout || std::fclose(out) == 0 ? 0 : 1;
}

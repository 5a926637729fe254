// modlet_host: plays the authoring host for a Modlet (a media plug-in library).
//
//   modlet_host [--value EXPRESSION=ANSWER]... LIBRARY list
//   modlet_host [--value EXPRESSION=ANSWER]... LIBRARY register
//   modlet_host [--value EXPRESSION=ANSWER]... LIBRARY script METHOD [ARG...]
//   modlet_host LIBRARY sound WAV [--channel N] [--loop K] [--chunk-log]
//   modlet_host LIBRARY member MOVIE [--save FILE] [--load FILE] [--get PROP] [--set PROP=VALUE]
//                                    [--call METHOD [NUMBER...]] [--thumbnail WxH --out PNG] [--mask PNG]
//   modlet_host LIBRARY play MOVIE [--frames N] [--fps F] [--stage WxH] [--rect T,L,B,R]
//                                  [--offscreen|--direct] [--out DIR] [--png-every K] [--score FILE]
//                                  [--window] [--loop]
//
// list prints the class-information records; register runs the library's registration and
// prints the registry it wrote; script calls a method of the library's scripting object (found
// by name in the method table the registration wrote; numbers are passed as numbers) and prints
// the result. --handler NAME=RESULT makes the sprite handler NAME, reached by a "do" of
// "SendSprite N, #NAME, ...", set "the result" to RESULT (e.g. enterNode=#Cancel).
// --value sets what the host's evaluator answers for "value" of an expression (an
// integer when ANSWER is one). A LIBRARY without "/" is taken from this program's folder. Before
// it ends the host shuts the library down as it would on quitting. --host-kind 0 plays the older
// host (its own interface instead of the scripting one: masks by member number, the stage window
// through its stage, sprite messages for VR events); 1, the scripting host, is the default. The
// options before LIBRARY hold for every command.
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/devices.h"
#include "audio/mixer.h"
#include "host/modlet_host.h"
#include "host/modlet_loader.h"
#include "member_command.h"
#include "play_command.h"
#include "sound_command.h"

namespace {

using host::ModletHost;
using host::ModletLibrary;

std::string ownFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  const std::string p(path, std::size_t(n));
  return p.substr(0, p.rfind('/'));
}

int usage() {
  std::fprintf(
      stderr,
      "usage: modlet_host [--host-kind 0|1] [--value EXPRESSION=ANSWER]... [--handler NAME=RESULT]... "
      "LIBRARY "
      "list|register|script METHOD [ARG...]\n"
      "       modlet_host LIBRARY sound WAV [--channel N] [--loop K] [--chunk-log]\n"
      "       modlet_host LIBRARY member MOVIE [--save FILE] [--load FILE] [--get PROP] [--set PROP=VALUE]\n"
      "                                        [--call METHOD [NUMBER...]] [--thumbnail WxH --out PNG] "
      "[--mask PNG]\n"
      "       modlet_host LIBRARY play MOVIE [--frames N] [--fps F] [--stage WxH] [--rect T,L,B,R]\n"
      "                                      [--offscreen|--direct] [--out DIR] [--png-every K] [--score "
      "FILE] [--window] [--loop]\n");
  return 2;
}

std::string hex(modlet::Result r) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", unsigned(r));
  return text;
}

bool parseInteger(const std::string& text, long* out) {
  char* end = nullptr;
  *out = std::strtol(text.c_str(), &end, 10);
  return !text.empty() && *end == '\0';
}

int list(ModletHost& host, ModletLibrary& library) {
  for (const modlet::ClassInfoRecord& r : library.classInfo(host))
    std::printf("%s %08X %s %08X\n", host::guidText(r.classId).c_str(), r.version,
                host::guidText(r.interfaceId).c_str(), r.flags);
  return 0;
}

modlet::Result runRegistration(ModletHost& host, ModletLibrary& library) {
  const auto registrar = library.classOffering(host, modlet::kIidRegistration);
  if (!registrar) return modlet::kNoSuchClass;
  void* out = nullptr;
  modlet::Result r = library.createInterface(host, *registrar, modlet::kIidRegistration, &out);
  if (r != modlet::kOk) return r;
  auto* registration = static_cast<modlet::Registration*>(out);
  r = registration->ops->registerClasses(registration, host.registryCache(), host.modletDictionary());
  registration->ops->release(registration);
  return r;
}

// The method's number in the scripting object's method table ("new" is 0), or -1.
int methodIndex(const ModletHost& host, const std::string& method) {
  for (const host::RegistryEntry& entry : host.registryEntries()) {
    if (!(entry.interfaceId == modlet::kIidScripting)) continue;
    for (const host::RegistryValue& value : entry.values) {
      if (value.key != "msgTable") continue;
      const std::string table(value.bytes.begin(), value.bytes.end());
      int index = -2;  // the first line names the object, the second is "new"
      std::size_t start = 0;
      for (std::size_t end; (end = table.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = table.substr(start, end - start);
        ++index;
        if (index < 0) continue;
        for (const char* prefix : {"/* ", "* "})
          if (line.rfind(prefix, 0) == 0) line.erase(0, std::string(prefix).size());
        const std::string name = line.substr(0, line.find(' '));
        if (strcasecmp(name.c_str(), method.c_str()) == 0) return index;
      }
    }
  }
  return -1;
}

int script(ModletHost& host, ModletLibrary& library, const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  if (const modlet::Result r = runRegistration(host, library)) {
    std::fprintf(stderr, "registration failed: %s\n", hex(r).c_str());
    return 1;
  }
  const int method = methodIndex(host, args[0]);
  const auto supportClass = library.classOffering(host, modlet::kIidScripting);
  if (method < 0 || !supportClass) {
    std::fprintf(stderr, "no method %s\n", args[0].c_str());
    return 1;
  }
  void* out = nullptr;
  modlet::Result r = library.createInterface(host, *supportClass, modlet::kIidScripting, &out);
  if (r != modlet::kOk) {
    std::fprintf(stderr, "no scripting object: %s\n", hex(r).c_str());
    return 1;
  }
  auto* scripting = static_cast<modlet::Scripting*>(out);
  modlet::HostValues* values = host.values();
  std::vector<modlet::HostValue> arguments(args.size() - 1);
  for (std::size_t i = 1; i < args.size(); ++i) {
    long integer = 0;
    char* end = nullptr;
    const double number = std::strtod(args[i].c_str(), &end);
    if (parseInteger(args[i], &integer))
      values->ops->fromInteger(values, std::int32_t(integer), &arguments[i - 1]);
    else if (!args[i].empty() && *end == '\0')
      values->ops->fromFloat(values, number, &arguments[i - 1]);
    else
      values->ops->fromText(values, args[i].c_str(), &arguments[i - 1]);
  }
  modlet::ScriptCall call{method, {}, std::int32_t(arguments.size()), arguments.data()};
  r = scripting->ops->call(scripting, &call);
  std::int32_t type = 0;
  values->ops->typeOf(values, &call.result, &type);
  if (type != modlet::kValueVoid) std::printf("%s\n", host::describeValue(values, call.result).c_str());
  values->ops->releaseValue(values, &call.result);
  for (modlet::HostValue& argument : arguments) values->ops->releaseValue(values, &argument);
  scripting->ops->release(scripting);
  if (r != modlet::kOk) {
    std::fprintf(stderr, "%s failed: %s\n", args[0].c_str(), hex(r).c_str());
    return 1;
  }
  return 0;
}

int sound(ModletHost& host, ModletLibrary& library, const std::vector<std::string>& args) {
  const auto engineClass = library.classOffering(host, modlet::kIidSoundEngine);
  void* out = nullptr;
  const modlet::Result r = engineClass
                               ? library.createInterface(host, *engineClass, modlet::kIidSoundEngine, &out)
                               : modlet::kNoSuchClass;
  if (r != modlet::kOk || !out) {
    std::fprintf(stderr, "no sound engine: %s\n", hex(r).c_str());
    return 1;
  }
  auto* engine = static_cast<modlet::SoundEngine*>(out);
  const int status = host::runSoundCommand(engine, args, stdout, stderr);
  engine->ops->release(engine);
  return status;
}

// What the host does on quitting: the start-up class's shutdown slot, then the listeners go.
void shutDown(ModletHost& host, ModletLibrary& library) {
  if (const auto startup = library.classOffering(host, modlet::kIidStartupShutdown)) {
    void* out = nullptr;
    if (library.createInterface(host, *startup, modlet::kIidStartupShutdown, &out) == modlet::kOk && out) {
      auto* slot = static_cast<modlet::StartupSlot*>(out);
      slot->ops->run(slot, 0);
      slot->ops->release(slot);
    }
  }
  host.dropListeners();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  ModletHost host;
  host.setEvaluation("the RunMode", {std::nullopt, "Author"});
  while (args.size() >= 2 && (args[0] == "--value" || args[0] == "--handler" || args[0] == "--host-kind")) {
    if (args[0] == "--host-kind") {
      // 1: the scripting host (the default); 0: the older host, which offers its own interface.
      if (args[1] != "0" && args[1] != "1") return usage();
      host.setKind(args[1] == "0" ? ModletHost::Kind::KindZero : ModletHost::Kind::Scripting);
      args.erase(args.begin(), args.begin() + 2);
      continue;
    }
    const std::size_t equals = args[1].find('=');
    if (equals == std::string::npos) return usage();
    const std::string answer = args[1].substr(equals + 1);
    long integer = 0;
    if (args[0] == "--handler")
      host.setHandlerResult(args[1].substr(0, equals), answer);
    else
      host.setEvaluation(args[1].substr(0, equals), parseInteger(answer, &integer)
                                                        ? host::EvaluatedValue{std::int32_t(integer), ""}
                                                        : host::EvaluatedValue{std::nullopt, answer});
    args.erase(args.begin(), args.begin() + 2);
  }
  if (args.size() < 2) return usage();
  const std::string path = args[0].find('/') == std::string::npos ? ownFolder() + "/" + args[0] : args[0];
  std::string error;
  std::unique_ptr<ModletLibrary> library = ModletLibrary::open(path, &error);
  if (!library) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), error.c_str());
    return 1;
  }
  host.setLibrary(library.get());
  const std::string command = args[1];
  const std::vector<std::string> rest(args.begin() + 2, args.end());
  int status = 2;
  if (command == "list") {
    status = list(host, *library);
  } else if (command == "register") {
    const modlet::Result r = runRegistration(host, *library);
    std::fputs(host.registryDump().c_str(), stdout);
    if (r != modlet::kOk) std::fprintf(stderr, "registration failed: %s\n", hex(r).c_str());
    status = r == modlet::kOk ? 0 : 1;
  } else if (command == "script") {
    status = script(host, *library, rest);
  } else if (command == "sound") {
    status = sound(host, *library, rest);
  } else if (command == "member") {
    status = host::runMemberCommand(host, *library, rest, stdout, stderr);
    if (status == 2) return usage();
  } else if (command == "play") {
    status = host::runPlayCommand(host, *library, rest, stderr);
    if (status == 2) return usage();
  } else {
    return usage();
  }
  shutDown(host, *library);
  if (!library->unload()) {
    std::fprintf(stderr, "the library still has live objects\n");
    if (status == 0) status = 1;
  }
  // The sound file is whole only once the mixer has written what it held.
  audio::Mixer::instance().shutdown();
  if (const std::string problem = audio::fileSinkProblem(); !problem.empty()) {
    std::fprintf(stderr, "modlet_host: the sound file could not be written whole: %s\n", problem.c_str());
    if (status == 0) status = 1;
  }
  return status;
}

#include "host/function_library.h"

#include <cstring>

#include <dlfcn.h>

#include "host/global_memory.h"
#include "host/resources.h"

namespace host {
namespace {

std::vector<std::string> zeroTerminatedFields(std::string_view bytes) {
  std::vector<std::string> fields;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    fields.emplace_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return fields;
}

std::string upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
  return text;
}

using Arg = const void*;

// Every argument is a pointer (a string or the host context), so one shape per count will do.
std::intptr_t callWith(void* fn, const std::vector<Arg>& a) {
  switch (a.size()) {
    case 0:
      return reinterpret_cast<std::intptr_t (*)()>(fn)();
    case 1:
      return reinterpret_cast<std::intptr_t (*)(Arg)>(fn)(a[0]);
    case 2:
      return reinterpret_cast<std::intptr_t (*)(Arg, Arg)>(fn)(a[0], a[1]);
    case 3:
      return reinterpret_cast<std::intptr_t (*)(Arg, Arg, Arg)>(fn)(a[0], a[1], a[2]);
    case 4:
      return reinterpret_cast<std::intptr_t (*)(Arg, Arg, Arg, Arg)>(fn)(a[0], a[1], a[2], a[3]);
    case 5:
      return reinterpret_cast<std::intptr_t (*)(Arg, Arg, Arg, Arg, Arg)>(fn)(a[0], a[1], a[2], a[3], a[4]);
    case 6:
      return reinterpret_cast<std::intptr_t (*)(Arg, Arg, Arg, Arg, Arg, Arg)>(fn)(a[0], a[1], a[2], a[3],
                                                                                   a[4], a[5]);
    case 7:
      return reinterpret_cast<std::intptr_t (*)(Arg, Arg, Arg, Arg, Arg, Arg, Arg)>(fn)(
          a[0], a[1], a[2], a[3], a[4], a[5], a[6]);
    case 8:
      return reinterpret_cast<std::intptr_t (*)(Arg, Arg, Arg, Arg, Arg, Arg, Arg, Arg)>(fn)(
          a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    default:
      return 0;
  }
}

}  // namespace

FunctionLibrary::FunctionLibrary() {
  window_ =
      msgwin::createWindow([this](msgwin::Hwnd hwnd, std::uint32_t msg, msgwin::Wparam w, msgwin::Lparam l) {
        if (msg == kWmSetVariable) return onSetVariable(l);
        return msgwin::defWindowProc(hwnd, msg, w, l);
      });
  context_.hostWindow = window_;
}

FunctionLibrary::~FunctionLibrary() {
  if (library_) dlclose(library_);
  msgwin::destroyWindow(window_);
}

bool FunctionLibrary::load(const std::string& path) {
  library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library_) {
    const char* why = dlerror();
    error_ = why ? why : "cannot load " + path;
    return false;
  }
  auto list = findResource(library_, kDescriptionResourceType, kFunctionListResource);
  if (!list) {
    error_ = "no function list resource";
    return false;
  }
  for (const std::string& name : zeroTerminatedFields(*list)) {
    if (name.empty()) break;
    auto description = findResource(library_, kDescriptionResourceType, upper(name));
    if (!description) {
      error_ = "no description of " + name;
      return false;
    }
    auto fields = zeroTerminatedFields(*description);
    fields.resize(4);
    functions_.push_back({name, fields[1], fields[2], fields[3]});
  }
  return true;
}

const FunctionDescription* FunctionLibrary::find(const std::string& name) const {
  for (auto& f : functions_) {
    if (upper(f.name) == upper(name)) return &f;
  }
  return nullptr;
}

CallResult FunctionLibrary::call(const std::string& name, const std::vector<std::string>& args) {
  CallResult result;
  const FunctionDescription* f = find(name);
  if (!f) {
    result.error = "no function " + name;
    return result;
  }
  void* fn = dlsym(library_, f->name.c_str());
  if (!fn) {
    result.error = "function " + f->name + " is not exported";
    return result;
  }
  std::vector<Arg> argv;
  size_t nextString = 0;
  for (char type : f->argTypes) {
    if (type == kTypeVoid) continue;
    if (type == kTypeHostContext) {
      argv.push_back(&context_);
    } else if (nextString < args.size()) {
      argv.push_back(args[nextString++].c_str());
    } else {
      result.error = "too few arguments for " + f->name;
      return result;
    }
  }
  if (nextString != args.size()) {
    result.error = "too many arguments for " + f->name;
    return result;
  }
  std::intptr_t answer = callWith(fn, argv);
  result.called = true;
  if (f->resultType == "S") {
    // The library hands over a global memory block with the text; the host owns and frees it.
    auto block = HGLOBAL(answer);
    result.nullText = block == 0;
    if (auto* text = static_cast<const char*>(GlobalLock(block))) {
      result.text.assign(text, strnlen(text, GlobalSize(block)));
      GlobalUnlock(block);
      GlobalFree(block);
    }
  } else {
    result.integer = std::int32_t(answer);
  }
  return result;
}

msgwin::Lresult FunctionLibrary::onSetVariable(msgwin::Lparam lParam) {
  auto* record = reinterpret_cast<const HostVariableRecord*>(lParam);
  if (!record || !record->name) return 0;
  std::string name = record->name;
  std::string value = record->value ? record->value : "";
  variables_[name] = value;
  variableLog_.emplace_back(name, value);
  return 0;
}

}  // namespace host

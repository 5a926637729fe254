/*
 * Loads a shared library that describes its own functions in resources, then calls those exports
 * by name with text arguments. load reads the function-list resource, whose zero-separated fields
 * name the functions, and for each one reads a description resource under its upper-cased name;
 * the name plus description fields 1 to 3 are stored. call finds a description without regard to
 * case, resolves the export with dlsym, builds the argument array from the argument-type letters
 * and calls through a function type made to match. A hidden message window takes set-variable
 * messages from the library and keeps them in a map and a log.
 */
#include "host/function_library.h"

#include <cstring>
#include <string_view>

#include <dlfcn.h>

#include "host/global_memory.h"
#include "host/resources.h"

namespace host {
namespace {

// Example: "AB\0C\0" gives "AB" and "C": a final zero adds no field, because start then equals the
// size. "A\0\0B" gives "A", "" and "B"; load stops at that empty field.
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

// Upper-cases ASCII letters only and leaves every other byte as it is, so names that differ only
// in ASCII case compare equal.
std::string upper(std::string text) {
  for (char& c : text) c = c >= 'a' && c <= 'z' ? char(c - 32) : c;
  return text;
}

using Arg = const void*;
// callAs makes one function type for each count and mix of argument letters up to this many, so
// this bounds the templates the compiler must build.
constexpr size_t kMostArguments = 8;

// An export must be called through its own function type: the result is an int or a global
// memory handle, each argument the host context or a zero-terminated text. The types are built
// from the description's letters one argument at a time.
template <typename Result, typename... Params>
Result callAs(void* fn, const std::vector<Arg>& args, std::string_view types, Params... done) {
  // Each level takes one letter off `types` and appends the next argument with the matching type.
  // When no letters are left, the pointer is cast to a function of exactly the collected Params.
  // Example: a host-context letter then a text letter calls fn(const HostContext*, const char*).
  if constexpr (sizeof...(Params) <= kMostArguments) {
    if (types.empty()) return reinterpret_cast<Result (*)(Params...)>(fn)(done...);
    if constexpr (sizeof...(Params) < kMostArguments) {
      const Arg next = args[sizeof...(Params)];
      if (types.front() == kTypeHostContext) {
        return callAs<Result>(fn, args, types.substr(1), done..., static_cast<const HostContext*>(next));
      }
      return callAs<Result>(fn, args, types.substr(1), done..., static_cast<const char*>(next));
    }
  }
  // call rejects more than kMostArguments arguments before calling, and argTypes holds one letter
  // per argument, so at run time the typed call above is always taken.
  return Result{};
}

}  // namespace

// The handler captures `this`, so set-variable messages reach this object until the destructor
// destroys the window. hostWindow is how the library, given the context as an argument, finds
// where to send them.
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

// On failure error_ is set and false returned. Functions already read stay in functions_.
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
    // A description with fewer than four fields is padded with empty strings, so a short resource
    // still loads.
    fields.resize(4);
    functions_.push_back({name, fields[1], fields[2], fields[3]});
  }
  return true;
}

// A linear search; with duplicate names the first one listed wins.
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
  // Each host-context letter takes &context_ and every other letter takes the next text in order.
  // Example: context, text, text with args {"a","b"} gives argv {&context_, "a", "b"}.
  std::vector<Arg> argv;
  std::string argTypes;  // the letters of the arguments passed, 'V' dropped
  size_t nextString = 0;
  for (char type : f->argTypes) {
    if (type == kTypeVoid) continue;
    argTypes += type;
    if (type == kTypeHostContext) {
      argv.push_back(&context_);
    } else if (nextString < args.size()) {
      argv.push_back(args[nextString++].c_str());
    } else {
      result.error = "too few arguments for " + f->name;
      return result;
    }
  }
  // Every text supplied must be used; extra ones fail before anything runs.
  if (nextString != args.size()) {
    result.error = "too many arguments for " + f->name;
    return result;
  }
  if (argv.size() > kMostArguments) {
    result.error = "more than 8 arguments for " + f->name;
    return result;
  }
  // From here the export runs, so a caller can tell a call that ran from a failed lookup.
  result.called = true;
  // Any result letter other than "S" is read as an int.
  if (f->resultType == "S") {
    // The library hands over a global memory block with the text; the host owns and frees it.
    const HGLOBAL block = callAs<HGLOBAL>(fn, argv, argTypes);
    // nullText tells a zero handle apart from an empty text.
    result.nullText = block == 0;
    if (auto* text = static_cast<const char*>(GlobalLock(block))) {
      // strnlen stops at the block's size, so text without a zero byte is still read only inside
      // the block. The block is freed only when it locked.
      result.text.assign(text, strnlen(text, GlobalSize(block)));
      GlobalUnlock(block);
      GlobalFree(block);
    }
  } else {
    result.integer = callAs<int>(fn, argv, argTypes);
  }
  return result;
}

// lParam points at a record filled in by the sender. A null record or name is ignored and a null
// value is stored as empty text. The map keeps each name's latest value, and the log keeps every
// set in the order it arrived.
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

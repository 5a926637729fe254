// The host's view of a plug-in function library: loads it, reads its function descriptions and
// calls its functions as the authoring host does, keeping the host variables the library sets.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/pfl_abi.h"

namespace host {

struct FunctionDescription {
  std::string name;
  std::string resultType;  // "I" or "S"
  std::string argTypes;    // one letter per argument, "V" for none
  std::string help;        // the call prototype, an empty line and the help text
};

struct CallResult {
  bool called = false;  // false: no such function, wrong argument count, or not loaded
  std::string error;
  long long integer = 0;  // an "I" result
  std::string text;       // an "S" result (read from the returned global memory block)
  bool nullText = false;  // an "S" result that was a null handle
};

class FunctionLibrary {
 public:
  FunctionLibrary();
  ~FunctionLibrary();
  FunctionLibrary(const FunctionLibrary&) = delete;
  FunctionLibrary& operator=(const FunctionLibrary&) = delete;

  // Loads the library (a path) and reads its descriptions; false with error() on failure.
  bool load(const std::string& path);
  const std::string& error() const { return error_; }
  const std::vector<FunctionDescription>& functions() const { return functions_; }
  const FunctionDescription* find(const std::string& name) const;

  // Calls a described function; `args` hold the string arguments in order (the host context of an
  // 'A' argument is supplied by the host).
  CallResult call(const std::string& name, const std::vector<std::string>& args);

  // Host variables as the library set them, and every setting in order.
  const std::map<std::string, std::string>& variables() const { return variables_; }
  const std::vector<std::pair<std::string, std::string>>& variableLog() const { return variableLog_; }
  msgwin::Hwnd hostWindow() const { return window_; }

 private:
  msgwin::Lresult onSetVariable(msgwin::Lparam lParam);

  void* library_ = nullptr;
  std::string error_;
  std::vector<FunctionDescription> functions_;
  msgwin::Hwnd window_ = 0;
  HostContext context_;
  std::map<std::string, std::string> variables_;
  std::vector<std::pair<std::string, std::string>> variableLog_;
};

}  // namespace host

// Carries out a container script against one created object, through its IDispatch, and writes a
// transcript line per step. The first failing step ends the run.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "com/type_library.h"
#include "com/unknown.h"
#include "event_sink.h"
#include "script.h"

namespace container {

struct StepFailure {
  com::HRESULT code;
  std::string description;
};

class ScriptRunner {
 public:
  // `library` and `objectType` (the class's default interface) may be null: enumeration names and
  // by-reference parameter names are then unknown.
  ScriptRunner(com::IDispatch* object, const com::TypeLibDesc* library, const com::TypeDesc* objectType,
               const EventSink& events, EventSink::Printer print)
      : object_(object), library_(library), objectType_(objectType), events_(events), print_(std::move(print)) {}

  std::optional<StepFailure> run(const std::vector<ScriptStep>& steps);

 private:
  std::optional<StepFailure> runStep(const ScriptStep& step);
  struct ShownArguments {
    std::string arguments;   // "1, &\"x\""
    std::string references;  // " StreamNo=3"
  };
  std::optional<StepFailure> invoke(const ScriptStep& step, uint16_t flags, com::VARIANT* result,
                                    ShownArguments* shown);
  std::optional<StepFailure> wait(const ScriptStep& step);
  std::optional<StepFailure> persist(const ScriptStep& step);
  std::optional<int32_t> enumerationValue(const std::string& name) const;

  com::IDispatch* object_;
  const com::TypeLibDesc* library_;
  const com::TypeDesc* objectType_;
  const EventSink& events_;
  EventSink::Printer print_;
  std::map<std::string, int> waited_;  // arrivals of each event already taken by a wait
};

}  // namespace container

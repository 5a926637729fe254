// One object the container hosts: created by its class id, its widget in the host window, its
// events connected to a sink, and a script runner for the steps that act on it. The steps and
// events of an object other than the first show its name before their transcript lines.
#pragma once

#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "com/client.h"
#include "com/connection_point.h"
#include "com/type_library.h"
#include "event_sink.h"
#include "script_runner.h"

namespace container {

struct ClassOfObjects {
  com::CLSID clsid;
  std::string progId;
  const com::TypeLibDesc* library = nullptr;
  const com::TypeDesc* objectType = nullptr;
  const com::TypeDesc* eventsType = nullptr;
};

class HostedObject {
 public:
  // Null with the failure when the class cannot be created. `name` is empty for the first object.
  static std::unique_ptr<HostedObject> create(const ClassOfObjects& type, const std::string& name,
                                              QWidget& host, QVBoxLayout& layout, EventSink::Printer print,
                                              std::optional<StepFailure>& failure);
  // Disconnects the events, takes the widget out of the host and releases the object.
  ~HostedObject();

  std::optional<StepFailure> run(const ScriptStep& step) { return runner_->run({step}); }

 private:
  HostedObject(const ClassOfObjects& type, QVBoxLayout& layout, EventSink::Printer print);

  QVBoxLayout& layout_;
  EventSink sink_;
  com::ComPtr<com::IDispatch> object_;
  com::ComPtr<com::IConnectionPoint> point_;
  uint32_t cookie_ = 0;
  QWidget* widget_ = nullptr;
  std::unique_ptr<ScriptRunner> runner_;
};

}  // namespace container

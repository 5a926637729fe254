/*
 * Runs parsed steps one after another against a single IDispatch object and ends the run at the
 * first step that fails. Put, get and call go through invoke, which resolves the member name,
 * builds VARIANTs from the script values, calls invokeWithArguments and renders the arguments as
 * they are after the call for the transcript. Wait compares the event sink's arrival count for an
 * event with the arrivals that earlier waits already took, pumping the Qt event loop meanwhile.
 * Save and load move the object's state through IPersistPropertyBag and a file. Each step that
 * succeeds prints one line through print_.
 */
#include "script_runner.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "com/dispatch.h"
#include "com/error_info.h"
#include "com/property_bag.h"
#include "com/result_text.h"

namespace container {
namespace {

using namespace com;

// Reported when a wait's time limit runs out.
constexpr HRESULT kWaitTimedOut = hresultCode(0x800705B4);
constexpr HRESULT kFileUnusable = hresultCode(0x8003001D);  // a write or read of the file failed

// For DISP_E_EXCEPTION, the code and text are taken from the exception information the object
// filled in, which is then cleared. Any other result is described from its own code.
StepFailure failureOf(HRESULT hr, EXCEPINFO& exception) {
  if (hr == DISP_E_EXCEPTION) {
    StepFailure failure{exception.scode, utf8FromBstr(exception.bstrDescription)};
    clearExcepInfo(&exception);
    return failure;
  }
  return {hr, resultDescription(hr)};
}

// The do-while processes events at least once, even for 0 ms. Each round may last up to 20 ms, so
// the whole pump can overrun the time by about one round.
void pumpFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  } while (clock.elapsed() < milliseconds);
}

}  // namespace

// Steps after the first failure are not run.
std::optional<StepFailure> ScriptRunner::run(const std::vector<ScriptStep>& steps) {
  for (const ScriptStep& step : steps) {
    if (auto failure = runStep(step)) return failure;
  }
  return std::nullopt;
}

// The first matching name over all types wins. Without a library nothing matches, and invoke then
// sends the name as text.
std::optional<int32_t> ScriptRunner::enumerationValue(const std::string& name) const {
  if (!library_) return std::nullopt;
  for (const TypeDesc& type : library_->types)
    for (const EnumValue& value : type.values)
      if (namesMatch(value.name, name)) return value.value;
  return std::nullopt;
}

std::optional<StepFailure> ScriptRunner::invoke(const ScriptStep& step, uint16_t flags, VARIANT* result,
                                                ShownArguments* shown) {
  const std::u16string wide = utf16FromUtf8(step.name);
  OLECHAR* names[] = {const_cast<OLECHAR*>(wide.c_str())};
  DISPID member = DISPID_UNKNOWN;
  // An unknown member fails before any argument is built, and the member's name is added to the
  // message.
  if (HRESULT hr = object_->GetIDsOfNames(IID_IDispatch, names, 1, 0, &member); failed(hr))
    return StepFailure{hr, resultDescription(hr) + " (" + step.name + ")"};

  // Every argument lives in a VARIANT here; a by-reference one is handed over as a reference to it.
  std::vector<VARIANT> values(step.arguments.size());
  // passed[i] is either a plain copy of values[i] or a by-reference VARIANT that points into
  // values. That lets the object write its answer where the transcript reads it, and only values
  // has to be cleared.
  std::vector<VARIANT> passed(step.arguments.size());
  for (size_t i = 0; i < step.arguments.size(); ++i) {
    const ScriptValue& argument = step.arguments[i];
    switch (argument.kind) {
      case ScriptValue::Kind::Integer:
        // The parser has already refused numbers outside 32 bits, so this cast keeps the value
        // exact.
        values[i] = variantFromI4(int32_t(argument.integer));
        break;
      case ScriptValue::Kind::Boolean:
        values[i] = variantFromBool(argument.boolean);
        break;
      case ScriptValue::Kind::Text:
        values[i] = variantFromUtf8(argument.text);
        break;
      case ScriptValue::Kind::Name:
        // A name the type library does not know as an enumeration value is passed on as a string.
        if (auto value = enumerationValue(argument.text))
          values[i] = variantFromI4(*value);
        else
          values[i] = variantFromUtf8(argument.text);
        break;
    }
    passed[i] = values[i];
    if (argument.byReference) {
      // Cleared first so that none of the copied contents remain beside the reference.
      passed[i] = VARIANT{};
      passed[i].vt = VT_BYREF | VT_VARIANT;
      passed[i].pvarVal = &values[i];
    }
  }
  EXCEPINFO exception;
  uint32_t argumentError = 0;
  const HRESULT hr = invokeWithArguments(object_, member, flags, passed, result, &exception, &argumentError);
  // The arguments as they are after the call, by-reference ones also named with their parameter.
  const FuncDesc* function = objectType_ ? findFunction(*objectType_, member, flags) : nullptr;
  for (size_t i = 0; i < values.size(); ++i) {
    const bool byReference = step.arguments[i].byReference;
    shown->arguments += (i ? ", " : "") + std::string(byReference ? "&" : "") + formatValue(values[i]);
    if (!byReference) continue;
    const std::string parameter =
        function && i < function->params.size() ? function->params[i].name : "#" + std::to_string(i);
    shown->references += " " + parameter + "=" + formatValue(values[i]);
  }
  // Cleared only after formatting, so the transcript shows values as the call left them; this runs
  // before any return.
  for (VARIANT& v : values) VariantClear(&v);
  if (succeeded(hr)) return std::nullopt;
  StepFailure failure = failureOf(hr, exception);
  // argumentError counts from the last argument, since arguments are handed over last first. With
  // three arguments, an error position of 0 is argument 3.
  if (hr == DISP_E_TYPEMISMATCH)
    failure.description += " (argument " + std::to_string(passed.size() - argumentError) + ")";
  return failure;
}

// Each successful wait takes one arrival. If an event arrived twice before the first wait, the
// first two waits return at once and the third blocks until a new arrival or the time limit.
std::optional<StepFailure> ScriptRunner::wait(const ScriptStep& step) {
  QElapsedTimer clock;
  clock.start();
  while (events_.arrivals(step.name) <= waited_[step.name]) {
    if (clock.elapsed() >= step.milliseconds)
      return StepFailure{kWaitTimedOut,
                         step.name + " did not arrive within " + std::to_string(step.milliseconds) + " ms"};
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  ++waited_[step.name];
  print_("wait " + step.name);
  return std::nullopt;
}

// The object must offer IPersistPropertyBag. On save the object fills the bag and the bag is then
// written to the file; on load the file is read into the bag before the object loads from it.
std::optional<StepFailure> ScriptRunner::persist(const ScriptStep& step) {
  ComPtr<IPersistPropertyBag> persist;
  if (HRESULT hr = object_->QueryInterface(IID_IPersistPropertyBag, persist.out()); failed(hr))
    return StepFailure{hr, resultDescription(hr)};
  PropertyBag* bag = PropertyBag::create();
  HRESULT hr = S_OK;
  std::string problem;
  if (step.kind == ScriptStep::Kind::Save) {
    hr = persist->Save(bag, 1, 1);
    if (succeeded(hr) && !bag->saveToFile(step.name, &problem)) hr = kFileUnusable;
  } else {
    hr = bag->loadFromFile(step.name, &problem) ? persist->Load(bag, nullptr) : kFileUnusable;
  }
  // The bag is released on every path before the result is reported.
  bag->Release();
  if (failed(hr)) {
    // A file failure names the file and the reason; otherwise the object's error description is
    // used, or the code's own text when that is empty.
    const std::string description = hr == kFileUnusable ? step.name + " " + problem : takeErrorDescription();
    return StepFailure{hr, description.empty() ? resultDescription(hr) : description};
  }
  print_((step.kind == ScriptStep::Kind::Save ? "save " : "load ") + step.name);
  return std::nullopt;
}

std::optional<StepFailure> ScriptRunner::runStep(const ScriptStep& step) {
  switch (step.kind) {
    case ScriptStep::Kind::Put: {
      ShownArguments shown;
      // A put returns no value, so no result VARIANT is passed.
      auto failure = invoke(step, DISPATCH_PROPERTYPUT, nullptr, &shown);
      if (!failure) print_("put " + step.name + " = " + shown.arguments);
      return failure;
    }
    case ScriptStep::Kind::Get: {
      Variant result;
      ShownArguments shown;
      auto failure = invoke(step, DISPATCH_PROPERTYGET, result.get(), &shown);
      if (!failure) print_("get " + step.name + " = " + formatValue(*result.get()));
      return failure;
    }
    case ScriptStep::Kind::Call: {
      Variant result;
      ShownArguments shown;
      auto failure = invoke(step, DISPATCH_METHOD, result.get(), &shown);
      if (failure) return failure;
      std::string line = "call " + step.name + "(" + shown.arguments + ")";
      // The result is shown only when the call returned one; by-reference values follow after "
      // ;".
      if (result.get()->vt != VT_EMPTY) line += " = " + formatValue(*result.get());
      if (!shown.references.empty()) line += " ;" + shown.references;
      print_(line);
      return std::nullopt;
    }
    case ScriptStep::Kind::Wait:
      return wait(step);
    case ScriptStep::Kind::Pump:
      pumpFor(step.milliseconds);
      print_("pump " + std::to_string(step.milliseconds));
      return std::nullopt;
    case ScriptStep::Kind::Save:
    case ScriptStep::Kind::Load:
      return persist(step);
    case ScriptStep::Kind::Folder:
      // A host that changes its working folder while the object works, as some do.
      if (::chdir(step.name.c_str()) != 0)
        return StepFailure{kFileUnusable, step.name + " " + std::strerror(errno)};
      print_("cd " + step.name);
      return std::nullopt;
    case ScriptStep::Kind::Use:
    case ScriptStep::Kind::Release:
      // These steps have no effect here.
      break;  // the container's own steps
  }
  return std::nullopt;
}

}  // namespace container

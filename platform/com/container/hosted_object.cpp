/*
 * HostedObject::create builds a hosted object step by step. It gives the printer a name prefix,
 * creates the class through IDispatch, adds the object's widget if it offers one, connects its
 * events to the sink if the class has an events type, and finally makes a ScriptRunner that shares
 * the sink and the printer. The destructor disconnects the events and takes the widget out of the
 * layout. The members are then destroyed in reverse order, so the runner goes first and the sink
 * outlives the object.
 */
#include "hosted_object.h"

#include "com/error_info.h"
#include "com/qt_widget.h"
#include "com/result_text.h"

namespace container {

using namespace com;

HostedObject::HostedObject(const ClassOfObjects& type, QVBoxLayout& layout, EventSink::Printer print)
    : layout_(layout), sink_(type.eventsType, std::move(print)) {}

std::unique_ptr<HostedObject> HostedObject::create(const ClassOfObjects& type, const std::string& name,
                                                   QWidget& host, QVBoxLayout& layout,
                                                   EventSink::Printer print,
                                                   std::optional<StepFailure>& failure) {
  // A named object's lines are prefixed, for example "b: created ...".
  if (!name.empty()) print = [name, print](const std::string& line) { print(name + ": " + line); };
  // The constructor is private, so the object is built with new here.
  std::unique_ptr<HostedObject> hosted(new HostedObject(type, layout, print));
  if (HRESULT hr =
          CoCreateInstance(type.clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, hosted->object_.out());
      failed(hr)) {
    // The error description the object left is preferred; if there is none, the text for the
    // result code is used.
    const std::string description = takeErrorDescription();
    failure = StepFailure{hr, description.empty() ? resultDescription(hr) : description};
    return nullptr;
  }
  print("created " + type.progId + " " + formatGuid(type.clsid));
  ComPtr<IQtWidget> widgetSource;
  // A widget is optional. Without IQtWidget, or with a null widget, nothing is added and the host
  // is not shown.
  if (succeeded(hosted->object_->QueryInterface(IID_IQtWidget, widgetSource.out())) &&
      succeeded(widgetSource->GetWidget(&hosted->widget_)) && hosted->widget_) {
    layout.addWidget(hosted->widget_);
    host.show();
  }
  ComPtr<IConnectionPointContainer> points;
  // cookie_ keeps the connection's number so that the destructor can disconnect it.
  if (type.eventsType &&
      succeeded(hosted->object_->QueryInterface(IID_IConnectionPointContainer, points.out())) &&
      succeeded(points->FindConnectionPoint(type.eventsType->guid, hosted->point_.outTyped())))
    hosted->point_->Advise(&hosted->sink_, &hosted->cookie_);
  // The runner gets a raw pointer to the object, which object_ keeps alive for as long as this
  // HostedObject lives.
  hosted->runner_ = std::make_unique<ScriptRunner>(hosted->object_.get(), type.library, type.objectType,
                                                   hosted->sink_, print);
  return hosted;
}

HostedObject::~HostedObject() {
  // This runs before the members are released, so the events are disconnected while the object and
  // the sink still exist.
  if (point_) point_->Unadvise(cookie_);
  // removeWidget only takes the widget out of the layout; it does not delete the widget.
  if (widget_) layout_.removeWidget(widget_);
}

}  // namespace container

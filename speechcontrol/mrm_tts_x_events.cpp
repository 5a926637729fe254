// The control's events, raised to the connected sink: the ten speech notices, clicks, and the
// three resize events around every resize of the control's widget.
#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <algorithm>
#include <utility>

#include "mrm_tts_x_members.h"

namespace mrm {

using namespace com;

namespace {

VARIANT i4(int32_t value) {
  return variantFromI4(value);
}

VARIANT text(const QString& value) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = toBstr(value);
  return v;
}

VARIANT boolean(bool value) {
  return variantFromBool(value);
}

VARIANT reference(int32_t* value) {
  VARIANT v;
  v.vt = VT_BYREF | VT_I4;
  v.plVal = value;
  return v;
}

VARIANT reference(VARIANT_BOOL* value) {
  VARIANT v;
  v.vt = VT_BYREF | VT_BOOL;
  v.pboolVal = value;
  return v;
}

}  // namespace

// Watches the control's widget for clicks and resizes. A resize first asks the sink (OnCanResize,
// which may change the size or refuse it), then for limits (OnConstrainedResize, 0 = none); when
// the answer differs from the size Qt gave, the widget is resized to it and that resize is taken
// as it comes. Then OnResize.
class ResizeForwarder : public QObject {
 public:
  ResizeForwarder(TMrmTTSX& owner, QWidget* widget) : QObject(widget), owner_(owner) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonRelease:
        // The release that ends a double click is no click of its own.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            !std::exchange(doubleClicked_, false))
          owner_.fire(kOnClick, {});
        break;
      case QEvent::MouseButtonDblClick:
        doubleClicked_ = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        owner_.fire(kOnDblClick, {});
        break;
      case QEvent::Resize:
        resized(static_cast<QWidget*>(watched), static_cast<QResizeEvent*>(event));
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void resized(QWidget* widget, QResizeEvent* event) {
    if (settled_ && *settled_ == event->size()) {
      settled_.reset();
      owner_.fire(kOnResize, {});
      return;
    }
    int32_t width = event->size().width();
    int32_t height = event->size().height();
    VARIANT_BOOL resize = kVariantTrue;
    owner_.fire(kOnCanResize, {reference(&width), reference(&height), reference(&resize)});
    QSize answer = event->oldSize().isValid() ? event->oldSize() : event->size();
    if (resize) {
      int32_t minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
      owner_.fire(kOnConstrainedResize,
                  {reference(&minWidth), reference(&minHeight), reference(&maxWidth), reference(&maxHeight)});
      if (maxWidth > 0) width = std::min(width, maxWidth);
      if (maxHeight > 0) height = std::min(height, maxHeight);
      answer = QSize(std::max({width, minWidth, 0}), std::max({height, minHeight, 0}));
    }
    if (answer == event->size()) {
      owner_.fire(kOnResize, {});
      return;
    }
    settled_ = answer;
    widget->resize(answer);
  }

  TMrmTTSX& owner_;
  std::optional<QSize> settled_;  // the size this forwarder set, expected back as a resize
  bool doubleClicked_ = false;    // the left button's next release ends a double click
};

void TMrmTTSX::fire(DISPID event, std::initializer_list<VARIANT> arguments) {
  if (IDispatch* sink = events_.sink()) {
    AddRef();  // a container may release the control inside its own event
    ++firing_;
    sink->AddRef();  // a sink may disconnect inside its own event
    invokeWithArguments(sink, event, DISPATCH_METHOD, arguments, nullptr, nullptr, nullptr);
    sink->Release();
    --firing_;
    releaseAfterEvent();
  }
  // The list holds shallow copies: clearing a copy frees what the argument owns (a string).
  for (VARIANT v : arguments) VariantClear(&v);
}

com::ULONG TMrmTTSX::Release() {
  const com::ULONG left = releaseReference();
  // Only the references of the events being fired are left: the container has let go.
  if (left > 0 && left == firing_) letGoInsideEvent();
  return left;
}

void TMrmTTSX::letGoInsideEvent() {
  if (std::exchange(letGo_, true)) return;
  events_.disconnect();
  control_->detachEvents();
  control_->forgetJobs();
}

void TMrmTTSX::releaseAfterEvent() {
  if (references() > 1) {
    Release();
    return;
  }
  // The control, its engine binding and the bridge's code are still on the stack: the object goes
  // when the event loop is back.
  letGoInsideEvent();
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [this] { Release(); }, Qt::QueuedConnection);
}

void TMrmTTSX::connectEvents() {
  TMrmTTS& c = *control_;
  c.OnBookMark = [this](TMrmTTS*, int stream, int number, const QString& name) {
    fire(kOnBookMark, {i4(stream), i4(number), text(name)});
  };
  c.OnVoiceChange = [this](TMrmTTS*, int stream, const QString& token, bool persist) {
    fire(kOnVoiceChange, {i4(stream), text(token), boolean(persist)});
  };
  c.OnWordBoundary = [this](TMrmTTS*, int stream, int length, int offset) {
    fire(kOnWordBoundary, {i4(stream), i4(length), i4(offset)});
  };
  c.OnPhoneme = [this](TMrmTTS*, int stream, int current, int next, int feature, int duration) {
    fire(kOnPhoneme, {i4(stream), i4(current), i4(next), i4(feature), i4(duration)});
  };
  c.OnViseme = [this](TMrmTTS*, int stream, int current, int next, int feature, int duration) {
    fire(kOnViseme, {i4(stream), i4(current), i4(next), i4(feature), i4(duration)});
  };
  c.OnSentenceBoundary = [this](TMrmTTS*, int stream, int length, int offset) {
    fire(kOnSentenceBoundary, {i4(stream), i4(length), i4(offset)});
  };
  c.OnAudioLevel = [this](TMrmTTS*, int stream, int level) { fire(kOnAudioLevel, {i4(stream), i4(level)}); };
  c.OnPrivate = [this](TMrmTTS*, int stream) { fire(kOnPrivate, {i4(stream)}); };
  c.OnInputStreamStart = [this](TMrmTTS*, int stream) { fire(kOnInputStreamStart, {i4(stream)}); };
  c.OnInputStreamEnd = [this](TMrmTTS*, int stream) { fire(kOnInputStreamEnd, {i4(stream)}); };
  resizeForwarder_ = new ResizeForwarder(*this, control_);
}

}  // namespace mrm

// How a Qt container takes a control's window: the control hands over its QWidget, which the
// container places in its own layout (our stand-in for in-place activation).
#pragma once

#include "com/unknown.h"

class QWidget;

namespace com {

struct IQtWidget : IUnknown {
  // The control's widget, owned by the control; E_POINTER for a null out pointer.
  virtual HRESULT GetWidget(QWidget** widget) = 0;

 protected:
  ~IQtWidget() = default;
};

}  // namespace com

// Adds a control to a form at its place in twips, inside a container when one is given.
#pragma once

#include <forms/form.h>

namespace forms {

template <class T>
T* addPlaced(Form& form, const QString& name, int index, const TwipsRect& rect,
             Control* container = nullptr) {
  T& control = form.add<T>(name, index);
  if (container) control.setContainer(*container);
  control.setGeometry(rect);
  return &control;
}

template <class T>
T* addPlaced(Form& form, const QString& name, const TwipsRect& rect, Control* container = nullptr) {
  return addPlaced<T>(form, name, -1, rect, container);
}

}  // namespace forms

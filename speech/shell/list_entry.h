// Choosing a list box entry by its text.
#pragma once

#include <forms/controls.h>

#include <QString>

// Selects the first entry of the box equal to `text`; nothing when none is.
inline bool selectEntry(forms::ComboBox& box, const QString& text) {
  for (int i = 0; i < box.listCount(); ++i) {
    if (box.list(i) == text) {
      box.setListIndex(i);
      return true;
    }
  }
  return false;
}

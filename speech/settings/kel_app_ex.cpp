/*
 * Small helpers for the settings code: the program folder with a trailing "/", centring a window
 * in twips, and inserting text at a position.
 */
#include "settings/kel_app_ex.h"

#include <core/program_folder.h>
#include <core/rounding.h>
#include <forms/screen.h>

namespace KelAppEx {

QString AppPathWithSlash() {
  QString folder = QString::fromStdString(core::programFolder().string());
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

void CenterForm(forms::Form& form) {
  int32_t screenHeight = core::roundToInt32(forms::screenHeightTwips());
  int32_t screenWidth = core::roundToInt32(forms::screenWidthTwips());
  int32_t formHeight = core::roundToInt32(form.height());
  int32_t formWidth = core::roundToInt32(form.width());
  // The whole-twip difference is halved as a double: screen 15360 and window 4001 give 5679.5.
  form.setTop((screenHeight - formHeight) / 2.0);
  form.setLeft((screenWidth - formWidth) / 2.0);
}

QString InsertString(const int32_t& position, const QString& text, const QString& insertion) {
  if (position < 0 || position > text.size()) return {};
  // Position 2 of "abcd" with "XY" gives "abXYcd"; position 4 appends.
  return text.left(position) + insertion + text.right(text.size() - position);
}

}  // namespace KelAppEx

/*
 * Small path and string helpers.
 */
#include "kel_app_ex.h"

#include <core/program_folder.h>

namespace KelAppEx {

QString AppPathWithSlash() {
  QString folder = QString::fromStdString(core::programFolder().string());
  if (!folder.endsWith('/')) folder += '/';
  return folder;
}

// Example: position 2, text abcd and insertion X give abXcd; position 4 appends, and a position
// outside 0 to size gives an empty string.
QString InsertString(const int32_t& position, const QString& text, const QString& insertion) {
  if (position < 0 || position > text.size()) return {};
  return text.left(position) + insertion + text.right(text.size() - position);
}

}  // namespace KelAppEx

// Access keys: the letter after a lone "&" of a caption, which Alt and that letter reach. "&&"
// stands for an "&" shown as such.
#pragma once

#include <QChar>
#include <QString>

namespace forms {

// The caption's access key in lower case, or a null QChar when it has none.
QChar accessKeyOf(const QString& caption);
// The caption without its access-key marker: the same text, no letter underlined.
QString withoutAccessKey(const QString& caption);

}  // namespace forms

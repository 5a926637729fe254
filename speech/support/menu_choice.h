// Menu arrays used as a choice of one (interface language, chat personality, conversion table).
#pragma once

#include <forms/form.h>

#include <QString>

// Checks item `index` of the menu array `arrayName` of `window` and unchecks the others. The item
// newly chosen; nullptr when there is no such item or it was the choice already, and then nothing
// changes.
forms::MenuItem* chooseMenuItem(forms::Form& window, const QString& arrayName, int index);

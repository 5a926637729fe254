// Why a line was not spoken when the speech engine broke down on it (its process ended or hung).
#pragma once

#include <QString>

inline const QString kEngineFailedOnLine = QStringLiteral("the speech engine failed on this line");

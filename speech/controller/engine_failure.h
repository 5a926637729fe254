// Why a line was not spoken when the speech engine broke down on it (its process ended or hung).
#pragma once

#include <QString>

#include "support/multi_lang.h"

inline const QString kEngineFailedOnLine =
    QString::fromUtf8(MultiLang::Translatable("the speech engine failed on this line"));

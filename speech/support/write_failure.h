// Why a file could not be written, told the way the user sees it rather than as a system error.
#pragma once

#include <QString>

// The reason for the errno of a failed write, as a translated sentence ("Permission denied.").
QString writeFailureReason(int error);
// "<path> could not be written. <reason>", translated.
QString writeFailureMessage(const QString& path, int error);

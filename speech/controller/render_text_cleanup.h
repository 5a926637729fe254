// The clean-ups a render's options ask of its text before it is cut into lines: the line-break
// clean-up (soft, then hard form) and the conversion table.
#pragma once

#include <QString>

struct RenderOptions;

void cleanUpRenderText(QString& text, const RenderOptions& options);

/*
 * Applies the clean-ups that the render options turn on to the text in place: first the normal
 * line-break form, then the hard form, then the conversion table on the result.
 */
#include "controller/render_text_cleanup.h"

#include "controller/render_options.h"
#include "documents/conversion_table.h"
#include "documents/line_break_cleanup.h"

void cleanUpRenderText(QString& text, const RenderOptions& options) {
  if (options.removeLineBreaks)
    LineBreakCleanup::RemoveInappropriateReturns(text, LineBreakCleanup::Form::Normal);
  if (options.removeLineBreaksHard)
    LineBreakCleanup::RemoveInappropriateReturns(text, LineBreakCleanup::Form::Hard);
  if (!options.conversionTable.isEmpty()) ConversionTable::ApplyTableFile(text, options.conversionTable);
}

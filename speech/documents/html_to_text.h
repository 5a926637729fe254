// Plain text of a web page, as a reader sees it: the page is parsed with libxml2's forgiving HTML
// parser and its visible text is walked out with line breaks where blocks and <br> put them.
#pragma once

#include <QString>

namespace DocumentImport {

// Runs of blanks and line ends in ordinary text become one blank; a block element (div, li, tr,
// ...) starts and ends a line, a paragraph or heading is set off by an empty line, <br> breaks
// the line, cells of a row are separated by a tab, and <pre> keeps its text as written. The
// head, scripts and style sheets give nothing. Line breaks are CR LF. The text is taken as
// already decoded, so a charset that the page declares is not applied a second time.
QString HtmlToText(const QString& html);

}  // namespace DocumentImport

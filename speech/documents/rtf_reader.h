// Reads a rich text (RTF) document into the text an edit control would hold after loading it:
// paragraph ends as CR, soft line breaks (\line) as VT, tabs, and every character of the body
// decoded through the code page in force (\ansicpg, the font's \fcharset or \cpg) or taken from
// \uN. Formatting, tables of fonts, colours and styles, pictures, objects, headers, footers and
// every "\*" destination are left out. The paragraph end that closes the document merges into the
// last paragraph, as in an edit control, so a document does not grow an empty line when reloaded.
//
// Any input is accepted: unknown words are skipped, unbalanced braces and truncated escapes end
// quietly, and the work is linear in the length of the input.
#pragma once

#include <QString>
#include <QStringView>

namespace RtfReader {

inline constexpr char16_t kParagraphEnd = u'\r';
inline constexpr char16_t kSoftLineBreak = u'\v';

// True when `text` is a rich text document (it begins with "{\rtf"); anything else is plain text.
bool isRichText(QStringView text);

// The document's text; `rtf` should be rich text (see isRichText).
QString read(QStringView rtf);

}  // namespace RtfReader

// The audio file names of a batch conversion: each document's output lies beside it, named after
// it, and no two documents of one batch share a name, so none replaces another's audio.
#pragma once

#include <QString>
#include <QStringList>

// For each of `documents` (full paths, in the batch's order) its output path without extension:
// the document's name without its extension, or, when another document of the batch has the same
// one, with the extension kept after a "_" (rep.doc and rep.pdf give rep_doc and rep_pdf; a dot
// would make the part folder's name the document's own). A name still taken gets " (2)", " (3)"...
QStringList BatchOutputBases(const QStringList& documents);

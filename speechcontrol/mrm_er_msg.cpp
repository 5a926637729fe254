/*
 * Turns a result code into a one-line text by searching a fixed table of code and message pairs.
 * Speech API codes and the control's own engine codes share one array, which is searched front to
 * back. A code missing from the table still gets its hexadecimal form, followed by "Unknown
 * Error". The table is built at compile time and a static_assert pins its row count, so adding or
 * removing a row means changing that count too.
 */
#include "mrm_er_msg.h"

#include <array>

namespace mrm {
namespace {

// One table entry, kept as a plain aggregate so that the whole array can be constexpr.
struct Row {
  // The code's 32 bits as an unsigned value, matched against the argument after the cast in
  // GetErrorMessage.
  uint32_t code;
  // Static text, appended unchanged after the hexadecimal form and " - ".
  const char* message;
};

// The order is the lookup order; codes are unique.
// clang-format off
constexpr Row kMessages[] = {
    {0x00000000, "Success"},
    {0x00000001, "Success with false result"},
    {0x80004005, "Unspecified error"},
    {0x8007000E, "Ran out of memory"},
    {0x80070057, "Invalid argument to SAPI call"},
    {0x80030002, "File could not be found."},
    {0x80040154, "Class not registered."},
    {0x800401E4, "Invalid syntax"},
    {0x80045001, "The object has not been initialized"},
    {0x80045002, "The object has been initialized already."},
    {0x80045003, "The audio format is not supported."},
    {0x80045004, "The flags given are not valid for this call."},
    {0x80045005, "The end of the stream has been reached."},
    {0x80045006, "The wave device is busy"},
    {0x80045007, "The wave device does not support this operation."},
    {0x80045008, "The wave device is not enabled."},
    {0x80045009, "No wave device driver is installed."},
    {0x8004500A, "The file must be a Unicode text file."},
    {0x8004500B, "Insuffient Data"},
    {0x8004500C, "The phrase identifier does not name a phrase of this result."},
    {0x8004500D, "The buffer is too small for the data."},
    {0x8004500E, "No audio format was given for the stream."},
    {0x8004500F, "The audio device was stopped, so the operation cannot run."},
    {0x80045010, "The audio device is paused."},
    {0x80045011, "The rule named was not found in the grammar."},
    {0x80045012, "The speech engine raised an exception while speaking."},
    {0x80045013, "The speech engine raised an exception while analysing the text."},
    {0x80045014, "The engine is busy with another request."},
    {0x80045015, "Audio conversion is enabled for this stream."},
    {0x80045016, "No hypothesis is available for this recognition."},
    {0x80045017, "The object could not be created."},
    {0x00045018, "The word or the pronunciation/POS pair being added is already in lexicon."},
    {0x80045019, "The word is not in the lexicon."},
    {0x8004501A, "The lexicon has nothing to synchronise."},
    {0x8004501B, "The lexicon is too far out of step to be synchronised."},
    {0x8004501C, "A rule refers forward to a rule that is never defined."},
    {0x8004501D, "A rule of the grammar is empty."},
    {0x8004501E, "The grammar compiler failed inside."},
    {0x8004501F, "The rule cannot be changed because it is not dynamic."},
    {0x80045020, "Two rules of the grammar have the same name."},
    {0x80045021, "Two resources of the rule have the same name."},
    {0x80045022, "Too many grammars are loaded."},
    {0x80045023, "The grammar imports itself through a chain of references."},
    {0x80045024, "A rule imported by the grammar cannot be resolved."},
    {0x80045025, "The wave file is not in a supported format."},
    {0x80045026, "The request is pending and has not been completed yet."},
    {0x80045027, "Every word of the rule is optional, which is not allowed."},
    {0x80045028, "The instance cannot be changed at this point."},
    {0x80045029, "The rule name and the rule identifier name different rules."},
    {0x8004502A, "The grammar has no top-level rule."},
    {0x8004502B, "A rule refers to itself without consuming any word."},
    {0x8004502C, "Parse path cannot be parsed given the currently active rules."},
    {0x8004502D, "Parse path cannot be parsed given the currently active rules."},
    {0x8004502E, "A call to another process did not answer in time."},
    {0x8004502F, "The audio buffer overflowed and data was lost."},
    {0x80045030, "No audio data was received."},
    {0x80045031, "The alternate is no longer valid."},
    {0x80045032, "The high confidence threshold is below the low one."},
    {0x80045033, "The format text is not valid."},
    {0x80045034, "The operation is not supported on a stream input."},
    {0x80045035, "The application type has been set already."},
    {0x80045036, "SPERR_NO_TERMINATING_RULE_PATH"},
    {0x80045037, "The word exists in the lexicon without a pronunciation."},
    {0x80045038, "The stream has been closed."},
    {0x80045039, "There are no more items to enumerate."},
    {0x8004503A, "The requested item was not found."},
    {0x8004503B, "The audio state requested is not valid."},
    {0x8004503C, "The multimedia system reported an error."},
    {0x8004503D, "A call across processes raised an exception."},
    {0x8004503E, "The grammar cannot be changed because it is not dynamic."},
    {0x8004503F, "The property name is ambiguous."},
    {0x80045040, "The registry key is not valid."},
    {0x80045041, "The token identifier is not valid."},
    {0x80045042, "The XML text has a syntax error."},
    {0x80045043, "A resource named in the XML text was not found."},
    {0x80045044, "The token is in use and cannot be removed."},
    {0x80045045, "The token has been deleted."},
    {0x80045046, "The engine does not support more than one language."},
    {0x80045047, "A dynamic rule cannot be exported."},
    {0x80045048, "The grammar's storage file is damaged."},
    {0x80045049, "The word format is not valid."},
    {0x8004504A, "The stream is not active."},
    {0x8004504B, "The engine gave an answer that is not valid."},
    {0x8004504C, "The recognition engine raised an exception."},
    {0x8004504D, "The stream position is not valid."},
    {0x8004504E, "The recognizer is not active."},
    {0x8004504F, "The call came in on the wrong thread."},
    {0x80045050, "The speech server process has ended."},
    {0x80045051, "The speech server process is running already."},
    {0x80045052, "The language of the item does not match the engine's language."},
    {0x80045053, "Only part of the phrase could be parsed."},
    {0x80045054, "The rule is not a top-level rule."},
    {0x80045055, "No rule of the grammar is active."},
    {0x80045056, "The lexicon needs a cookie for this operation."},
    {0x80045057, "The stream has not been initialized."},
    {0x80045059, "The requested language is not supported."},
    {0x8004505A, "The operation cannot be performed because the voice is currently paused."},
    {0x8004505B, "The audio buffer ran empty while the device was playing."},
    {0x8004505C, "The audio device stopped without being asked to."},
    {0x8004505D, "The word has no pronunciation."},
    {0x8004505E, "The alternates would not agree with each other."},
    {0x8004505F, "The operation is not supported on the shared recognizer."},
    {0x80045060, "The operation did not finish in time."},
    {0x80045061, "The synchronisation was entered again while it was running."},
    {0x80045062, "A state of the grammar has no arcs leaving it."},
    {0x00AA0001, "Engine already initialized"},
    {0x80AA0002, "Engine has not been initialized"},
    {0x80AA0003, "Current engine does not support this function."},
    {0x80AA0004, "Text-To-Speech engine has not been initialized."},
    {0x80AA0005, "Unable to read input file"},
    {0x80AA0006, "Invalid file name"},
    {0x80AA0008, "TTS engine is speaking - Cannot perform requested operation."},
    {0x80AA0009, "Unable to load MRMMS5SH.dll"},
    {0x80AA000A, "Engine does not support requested property."},
};
// clang-format on
static_assert(std::size(kMessages) == 114);

}  // namespace

// Never fails: every code answers some text, whether or not the table knows it.
QString GetErrorMessage(int32_t code) {
  // The cast keeps the bit pattern, so a negative argument such as -2136342523 becomes 0x80AA0005
  // and matches its row. The table's literals above 0x7FFFFFFF are unsigned, so comparing them
  // with the signed argument directly would not match.
  const uint32_t bits = uint32_t(code);
  // Width 8, base 16, zero fill, then upper case: 1 gives "00000001" and 0x8004500A gives
  // "8004500A", never a shorter or lower-case form.
  const QString hex = QString("%1").arg(bits, 8, 16, QChar('0')).toUpper();
  // A linear scan over the 114 rows. Because the codes are unique, the first match is the only
  // one, and the row order affects nothing but speed.
  for (const Row& row : kMessages)
    if (row.code == bits) return hex + " - " + row.message;
  // The unknown case keeps the same shape, so callers can always split the text at " - ".
  return hex + " - Unknown Error";
}

}  // namespace mrm

/*
 * Builds the ready-made keyword scripts as lists of lines, and joins a list into one text for
 * inserting. Each function returns a new list, and nested blocks are indented by four spaces.
 */
#include "controller/sample_scripts.h"

namespace SampleScripts {

QStringList Recognition() {
  return {
      "#DO",
      "    #RECOGNIZE Yes, No, OTHER_WORDS",
      "    #IF RECOGNIZED Yes",
      "        You have said Yes",
      "        #EXIT DO",
      "    #END IF",
      "    #IF RECOGNIZED No",
      "        You have said No",
      "        #EXIT DO",
      "    #END IF",
      "    #IF RECOGNIZED OTHER_WORDS",
      "        Repeat Please",
      "    #END IF",
      "#LOOP",
  };
}

// The SUB stands after the CALL because the subroutine search only looks forward from the calling
// line; reached directly, the SUB line skips to its END SUB.
QStringList CallRoutine() {
  return {
      "#RECOGNIZE Yes, No",
      "",
      "#IF RECOGNIZED Yes",
      "    #CALL YES",
      "#END IF",
      "",
      "#IF RECOGNIZED No",
      "    You have said No",
      "#END IF",
      "",
      "#SUB YES",
      "    You have said Yes",
      "#END SUB",
  };
}

QStringList RandomSentences() {
  return {
      "#RANDOM",
      "#CASE",
      "    Random sentence 1",
      "#CASE",
      "    Random sentence 2",
      "#CASE",
      "    Random sentence 3",
      "#END RANDOM",
  };
}

// Keyword case does not matter, so "#End If" closes the block; "5,yes, no" gives a 5-second
// timeout and the words "yes" and " no", which IF RECOGNIZED trims and compares in any case.
QStringList RecognitionWithTimeout() {
  return {
      "#RECOGNIZE_WITH_TIMEOUT 5,yes, no",
      "#IF RECOGNIZED Yes",
      "    You have said Yes",
      "#END IF",
      "#IF RECOGNIZED No",
      "    You have said No",
      "#END IF",
      "#IF TIMEOUT",
      "    Timeout, sorry!",
      "#End If",
  };
}

QString AsInsertedText(const QStringList& lines) {
  QString text;
  // Every line gets CR LF, the last one included: {"a","b"} becomes "a\r\nb\r\n", and an empty
  // list gives an empty text.
  for (const QString& line : lines) text += line + QStringLiteral("\r\n");
  return text;
}

}  // namespace SampleScripts

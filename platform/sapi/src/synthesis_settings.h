// How a request's text is to be spoken: plain values, shared by the speech library's requests and
// the orders its synthesis worker (no Qt) takes.
#pragma once

namespace sapi {

struct SynthesisSettings {
  long rate = 0;      // -10..10
  long volume = 100;  // 0..100
  long pitch = 0;     // -10..10
  bool spell = false;
  bool emphasis = false;
  bool endOfText = true;     // the last words of a call end with a sentence pause
  bool punctuation = false;  // speak the punctuation marks' names
};

}  // namespace sapi

// A fake speech-engine bridge for the control's tests, built as libMrmMS5in.so into a test folder:
// every entry point answers a scripted code (0 unless scripted), records its call with decoded
// arguments, and the test sends notices through it to the window given at initialisation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "speechbridge/mrm_bridge.h"

namespace mrm::fake {

// Forgets scripts, the transcript and the window; stream numbers start again at 1.
void reset();
// The code `entryPoint` ("Mrm_TTSSpeak") answers from now on.
void script(const std::string& entryPoint, int32_t code);
// Calls as `Mrm_TTSSpeak("Hello", -1, 0, 0, 0)`; a text passed as a null pointer shows as <null>.
std::vector<std::string> transcript();
void clearTranscript();
// The window given to the last successful Mrm_TTSInit (0 before).
Window noticeWindow();
// Sends a notice to that window, as the bridge does on the UI thread.
void notify(uint32_t message, uintptr_t wParam, intptr_t lParam);

}  // namespace mrm::fake

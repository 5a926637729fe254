/*
 * Sends the parent one frame listing the installed espeak-ng voices.
 */
#include "voice_list_frame.h"

#include "engine_frames.h"
#include "espeak_voice_listing.h"

namespace sapi {

void sendVoiceList(ParentLink& parent) {
  // If the parent is gone, send ends the worker at once.
  parent.send(encodeVoiceList(listEspeakVoices()));
}

}  // namespace sapi

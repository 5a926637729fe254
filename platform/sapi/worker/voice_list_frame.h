// The worker's word to its parent, once after Ready: the installed espeak-ng's voices and variants,
// so that the parent resolves its voices without loading espeak-ng itself. Reading them also fills
// espeak-ng's own voice list before the first request sets a voice.
#pragma once

#include "parent_link.h"

namespace sapi {

void sendVoiceList(ParentLink& parent);

}  // namespace sapi

// A player's events on their way to scripts: queued by QuickTime's procedures, drained on the
// host's thread, each sent as a "SendSprite" command, a "VREvent" message or a cue event.
#include <strings.h>

#include "player/movie_player.h"

namespace cinebox {

void MoviePlayer::SetSpriteContext(AnchorHold holdAnchor, std::shared_ptr<SpriteHost> spriteHost,
                                   int32_t channel) {
  cueEventSink_.reset();
  holdAnchor_ = std::move(holdAnchor);
  spriteHost_ = std::move(spriteHost);
  if (spriteHost_) cueEventSink_ = spriteHost_->cueSink();
  spriteChannel_ = channel;
}

bool MoviePlayer::QueuePlayerEvent(int32_t kind, int32_t a, int32_t b) {
  // Pan, tilt and zoom come in bursts: one waiting "moved" event stands for all of them.
  if (kind == kViewMovedEvent && events_.isQueued(kViewMovedEvent)) return true;
  return events_.add({kind, a, b}) == 0;
}

int32_t MoviePlayer::DrainPlayerEvents() {
  // Scripts may let go of the sprite meanwhile.
  const std::shared_ptr<void> anchor = holdAnchor_ ? holdAnchor_() : nullptr;
  int32_t result = 0;
  PlayerEvent event;
  while (result == 0 && events_.remove(event) == 0) result = DispatchPlayerEvent(event);
  return result;
}

int32_t MoviePlayer::DispatchPlayerEvent(const PlayerEvent& event) {
  if (event.kind == kCueEvent) return SendCueEvent(event.a);
  bool cancelled = SendSpriteEvent(event.kind, event.a, event.b);
  if (cancelled || !vrInstance_) return 0;
  // The script let the held-back action happen: replay it past our own procedure.
  if (event.kind == kHotSpotTriggerEvent) {
    raise(VRPassThrough);
    vr().QTVRTriggerHotSpot(vrInstance_, uint32_t(event.a), nullptr, 0);
  } else if (event.kind == kNodeExitEvent) {
    raise(VRPassThrough);
    vr().QTVRGoToNodeID(vrInstance_, uint32_t(event.b));
  }
  return 0;
}

bool MoviePlayer::SendSpriteEvent(int32_t kind, int32_t a, int32_t b) {
  std::vector<int32_t> arguments;
  bool readsResult = kind == kHotSpotTriggerEvent || kind == kNodeExitEvent;
  switch (kind) {
    case kHotSpotEnterEvent:
    case kHotSpotExitEvent:
    case kHotSpotTriggerEvent:
    case kNodeEnterEvent:
      arguments = {a};
      break;
    case kViewMovedEvent:
      break;
    case kNodeExitEvent:
      arguments = {a, b};
      break;
    default:
      return false;
  }
  int32_t handler = vrCallbacks_[size_t(kind)];
  PlayerScriptHost* host = services_.host;
  if (!host || !handler) return false;
  if (host->hostKind() == kHostKindScripting) {
    if (spriteChannel_ == 0) return false;
    std::optional<std::string> name = host->symbolText(handler);
    if (!name) return false;
    std::string command = "SendSprite " + std::to_string(spriteChannel_) + ", #" + *name;
    for (int32_t argument : arguments) command += ", " + std::to_string(argument);
    if (!host->doCommand(command) || !readsResult) return false;
    std::optional<std::string> result = ReadScriptResult();
    return result && strcasecmp(result->c_str(), "Cancel") == 0;
  }
  if (host->hostKind() == kHostKindZero && spriteHost_) spriteHost_->sendVrEvent(handler, arguments);
  return false;
}

std::optional<std::string> MoviePlayer::ReadScriptResult() {
  PlayerScriptHost* host = services_.host;
  if (!host || host->hostKind() != kHostKindScripting) return std::nullopt;
  return host->resultSymbol();
}

int32_t MoviePlayer::SendCueEvent(int32_t index) {
  const CuePointList* cues = GetPlayerCueList();
  if (!cues || !cueEventSink_) return kResultNotReady;
  if (index < 0 || uint32_t(index) >= cues->count()) return kResultFailed;
  cueEventSink_->cueEvent(index, copyCuePointInfo(cues->at(uint32_t(index))));
  return 0;
}

}  // namespace cinebox

/*
 * Gives a sprite's actor the host-side interfaces it calls back into. Each interface is a face
 * with its operations table, stored in a part next to a pointer back to its SpriteSite.
 * SpriteSiteOps recovers the site from any face pointer. It shares one reference count among all
 * faces and counts redraw requests, state changes and change reports. When the site has an event
 * host, messages and cue events are also written into that host's transcript as text.
 */
#include <cstring>
#include <string>

#include "host/modlet_host.h"
#include "host/sprite_stage.h"

namespace host {

struct SpriteSiteOps {
  template <typename Face>
  static SpriteSite& of(Face* self) {
    // The face is the first member of each part, as the constructor lays it out, so the face
    // pointer is also the part's address.
    return *reinterpret_cast<SpriteSite::Part<Face>*>(self)->site;
  }
  template <typename Face>
  static std::uint32_t addRef(Face* self) {
    // Every face shares this one count.
    return std::uint32_t(++of(self).references_);
  }
  template <typename Face>
  static std::uint32_t release(Face* self) {
    return std::uint32_t(--of(self).references_);
  }
  static modlet::Result callbackQuery(modlet::HostSpriteCallback* self, const modlet::Guid* iid, void** out) {
    *out = nullptr;
    SpriteSite& site = of(self);
    // The sprite number face is always offered. The message and cue faces are offered only once
    // the site has an event host.
    if (*iid == modlet::kIidHostSpriteNumber)
      *out = &site.numberFace_.face;
    else if (site.eventHost_ && *iid == modlet::kIidHostSpriteMessages)
      *out = &site.messages_.face;
    else if (site.eventHost_ && *iid == modlet::kIidHostCueSink)
      *out = &site.cues_.face;
    else
      return modlet::kNoSuchInterface;
    // A successful query counts as a new reference, the same as addRef.
    ++site.references_;
    return modlet::kOk;
  }

  static modlet::Result sendMessage(modlet::HostSpriteMessages* self, modlet::Symbol message,
                                    std::int32_t count, const modlet::HostValue* args) {
    // A negative count, or a positive count with no argument array, is rejected.
    if (count < 0 || (count > 0 && !args)) return modlet::kBadArgument;
    ModletHost& host = *of(self).eventHost_;
    modlet::HostValues* values = host.values();
    char name[modlet::kSymbolTextCapacity] = "";
    values->ops->textOfSymbol(values, message, name, sizeof name);
    std::string line = name;
    // Message "hit" with arguments 1 and 2 becomes "hit 1, 2".
    for (std::int32_t i = 0; i < count; ++i) line += (i ? ", " : " ") + describeValue(values, args[i]);
    host.noteInTranscript(std::move(line));
    return modlet::kOk;
  }

  static modlet::Result cueEvent(modlet::HostCueSink* self, std::int32_t index,
                                 const modlet::HostCueRecord* cue) {
    if (!cue) return modlet::kBadArgument;
    // The name's field is fixed; a sender that fills it whole leaves no terminator.
    const std::string name(cue->name, strnlen(cue->name, sizeof cue->name));
    // Writes, for example, CueEvent 3, 1500, "intro" for cue index 3 at time 1500.
    of(self).eventHost_->noteInTranscript("CueEvent " + std::to_string(index) + ", " +
                                          std::to_string(cue->time) + ", \"" + name + "\"");
    return modlet::kOk;
  }
  template <typename Face>
  static modlet::Result noQuery(Face*, const modlet::Guid*, void** out) {
    *out = nullptr;
    return modlet::kNoSuchInterface;
  }

  static constexpr modlet::HostSpriteCallbackOps kCallbackOps = {
      callbackQuery, addRef, release,
      [](modlet::HostSpriteCallback* self) { return ++of(self).redraws_, modlet::kOk; },
      [](modlet::HostSpriteCallback* self) { return ++of(self).stateChanges_, modlet::kOk; }};
  static constexpr modlet::HostSpriteNumberOps kNumberOps = {
      noQuery, addRef, release, nullptr,
      [](modlet::HostSpriteNumber* self, std::int32_t* out) { return *out = of(self).number_, modlet::kOk; }};
  static constexpr modlet::HostChangeTargetOps kTargetOps = {
      noQuery, addRef, release, [](modlet::HostChangeTarget* self, modlet::SpriteChangeRecord*) {
        // Only the number of reports is kept; the record's contents are ignored.
        return ++of(self).reports_, modlet::kOk;
      }};
  static constexpr modlet::HostSpriteMessagesOps kMessagesOps = {noQuery, addRef, release, sendMessage};
  static constexpr modlet::HostCueSinkOps kCueSinkOps = {noQuery, addRef, release, cueEvent};
};

SpriteSite::SpriteSite(std::int32_t spriteNumber)
    : number_(spriteNumber),
      callback_{{&SpriteSiteOps::kCallbackOps}, this},
      numberFace_{{&SpriteSiteOps::kNumberOps}, this},
      target_{{&SpriteSiteOps::kTargetOps}, this},
      messages_{{&SpriteSiteOps::kMessagesOps}, this},
      cues_{{&SpriteSiteOps::kCueSinkOps}, this} {}

}  // namespace host

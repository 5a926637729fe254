#include "host/sprite_stage.h"

namespace host {

struct SpriteSiteOps {
  template <typename Face>
  static SpriteSite& of(Face* self) {
    return *reinterpret_cast<SpriteSite::Part<Face>*>(self)->site;
  }
  template <typename Face>
  static std::uint32_t addRef(Face* self) {
    return std::uint32_t(++of(self).references_);
  }
  template <typename Face>
  static std::uint32_t release(Face* self) {
    return std::uint32_t(--of(self).references_);
  }
  static modlet::Result callbackQuery(modlet::HostSpriteCallback* self, const modlet::Guid* iid, void** out) {
    *out = nullptr;
    if (!(*iid == modlet::kIidHostSpriteNumber)) return modlet::kNoSuchInterface;
    ++of(self).references_;
    *out = &of(self).numberFace_.face;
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
      noQuery, addRef, release,
      [](modlet::HostChangeTarget* self, modlet::SpriteChangeRecord*) { return ++of(self).reports_, modlet::kOk; }};
};

SpriteSite::SpriteSite(std::int32_t spriteNumber)
    : number_(spriteNumber),
      callback_{{&SpriteSiteOps::kCallbackOps}, this},
      numberFace_{{&SpriteSiteOps::kNumberOps}, this},
      target_{{&SpriteSiteOps::kTargetOps}, this} {}

}  // namespace host

/*
 * Wraps a modlet's asset object as a score member. The constructor asks the library for a class
 * offering the asset interface and creates one. It then links the movie file through its own site
 * and tells the asset that its media changed. The remaining methods forward to the asset's
 * operations, turning integers to and from host values and property names to symbols.
 */
#include "host/score_member.h"

#include "host/modlet_host.h"
#include "host/modlet_loader.h"
#include "host/value_text.h"

namespace host {

namespace {
constexpr double kTicksPerSecond = 60.0;  // the member's duration unit
}  // namespace

ScoreMember::ScoreMember(ModletHost& host, ModletLibrary& library, const std::string& movie) : host_(host) {
  const auto assetClass = library.classOffering(host, modlet::kIidAsset);
  void* made = nullptr;
  // On any failure asset_ stays null, and valid() then reports false.
  if (!assetClass || library.createInterface(host, *assetClass, modlet::kIidAsset, &made) != modlet::kOk)
    return;
  asset_ = static_cast<modlet::Asset*>(made);
  // The site is linked to the movie before it is handed to the asset, and the asset hears of the
  // change last, so it can read the file through the site.
  site_.linkFile(movie);
  asset_->ops->setAssetSite(asset_, site_.object());
  asset_->ops->mediaFileChanged(asset_, 0);
}

ScoreMember::~ScoreMember() {
  if (asset_) asset_->ops->release(asset_);
}

bool ScoreMember::valid() const {
  return asset_ && asset_->ops->isMediaValid(asset_);
}

modlet::HostRect ScoreMember::rect() const {
  modlet::HostRect r{};
  asset_->ops->getMediaRect(asset_, &r);
  return r;
}

double ScoreMember::seconds() const {
  // For example, a duration of 90 ticks gives 1.5 seconds. A failed read gives 0.
  return integerProperty("duration") / kTicksPerSecond;
}

modlet::Result ScoreMember::setInteger(const char* property, std::int32_t value) {
  modlet::HostValue v{};
  host_.values()->ops->fromInteger(host_.values(), value, &v);
  return asset_->ops->setMemberProperty(asset_, symbolOfName(host_, property), &v);
}

modlet::Actor* ScoreMember::newActor(modlet::Result* result) {
  modlet::Actor* actor = nullptr;
  const modlet::Result r = asset_->ops->newActor(asset_, &actor);
  // The caller gets the asset's result even on failure, and a null actor unless the result is kOk.
  if (result) *result = r;
  return r == modlet::kOk ? actor : nullptr;
}

std::int32_t ScoreMember::integerProperty(const char* property) const {
  modlet::HostValue v{};
  std::int32_t n = 0;
  if (asset_->ops->getMemberProperty(asset_, symbolOfName(host_, property), &v) == modlet::kOk)
    host_.values()->ops->toInteger(host_.values(), &v, &n);
  // The value is released even when the read failed.
  host_.values()->ops->releaseValue(host_.values(), &v);
  return n;
}

}  // namespace host

// QuickTimeAsset: the plug-in's media class, one instance per QuickTime cast member. It answers
// the host's asset interface (properties, methods, stored data, thumbnail, actors, the member's
// movie file and an editing period) over the member's MemberMedia record.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <host/modlet_member_abi.h>

#include "frame/modlet_frame.h"
#include "frame/plugin_context.h"
#include "member/member_media.h"
#include "member/thumbnail.h"
#include "sprite/sprite_links.h"

namespace cinebox {

// Asset flags.
inline constexpr std::uint32_t kAssetEditorOpen = 0x1;
inline constexpr std::uint32_t kAssetEditStarted = 0x8;

// The controller strip's width for a movie without picture.
inline constexpr int kNoPictureWidth = 180;

class QuickTimeAsset : public ActorAsset {
 public:
  QuickTimeAsset(PluginContext& context, InstanceHeader* instance);
  ~QuickTimeAsset() override;
  QuickTimeAsset(const QuickTimeAsset&) = delete;
  QuickTimeAsset& operator=(const QuickTimeAsset&) = delete;

  // QuickTime runs and the media record exists.
  bool ready() const;
  PluginContext& context() const { return context_; }
  MemberMedia* media() const { return media_.get(); }
  std::uint32_t flags() const { return flags_; }
  modlet::HostAssetSite* site() const { return site_; }
  // The stable number scripts get for this asset (never an address).
  std::int32_t tableNumber() const { return tableNumber_; }
  static QuickTimeAsset* fromTableNumber(std::int32_t number);

  // Slots of the asset interface; `self` is the interface object the call came through.
  Result GetMemberProperty(modlet::Symbol property, modlet::HostValue* out);
  Result SetMemberProperty(modlet::Symbol property, const modlet::HostValue* value);
  Result CallMemberMethod(modlet::Symbol method, std::int32_t count, modlet::HostValue* arguments,
                          modlet::HostValue* result);
  Result SetAssetSite(modlet::Object* site);
  Result AssetNotice(std::uint32_t code, std::uintptr_t argument);
  void GetMediaRect(modlet::HostRect& out);
  Result EditMedia(modlet::Asset* self, std::uint32_t flags);
  Result MediaFileChanged();
  Result PurgeMedia();
  Result ResolveMediaFile(std::uintptr_t* out);
  Result WriteStoredData(modlet::HostStream* stream);
  Result ReadStoredData(modlet::HostStream* stream);
  Result NewActor(modlet::Actor** out);
  Result OpenEditor(modlet::Asset* self);
  Result CloseEditor(std::int32_t tellEditor);
  Result DrawThumbnail(modlet::HostDrawingDestination* context, const modlet::HostRect& rect);
  bool IsMediaValid();
  Result ReportMediaBox();
  Result MarkMediaChanged();
  Result SetEditedMovie(modlet::Actor* actor);
  Result SaveEditedMovie();
  Result LinkMovieFile(const char* path, std::int32_t force);

  // What the member's actors ask of it.
  void returnPlayer(MoviePlayer* player) override {
    AssetNotice(kNoticePlayer, reinterpret_cast<std::uintptr_t>(player));
  }
  Result getMemberProperty(modlet::Symbol property, modlet::HostValue* out) override {
    return ready() ? GetMemberProperty(property, out) : modlet::kPropertyNotHandled;
  }
  Result setMemberProperty(modlet::Symbol property, const modlet::HostValue* value) override {
    return ready() ? SetMemberProperty(property, value) : modlet::kPropertyNotHandled;
  }
  Result callMemberMethod(modlet::Symbol method, std::int32_t count, modlet::HostValue* args,
                          modlet::HostValue* result) override {
    return ready() ? CallMemberMethod(method, count, args, result) : modlet::kMethodNotHandled;
  }
  // Through the member-reference interface of the asset site.
  Result memberNumbers(std::int32_t& castLib, std::int32_t& member) override;

 private:
  class HandedActor;
  // The host's media-file interface through the site (a counted reference), or null.
  modlet::HostMediaFile* siteMediaFile() const;
  // `counted` turns false when the host offers no member values, so nothing changed.
  Result setMask(const modlet::HostValue* value, bool& counted);
  Result trackMethod(modlet::Symbol method, std::int32_t count, std::int32_t number,
                     modlet::HostValue* result);

  PluginContext& context_;
  InstanceHeader* instance_;
  modlet::HostAssetSite* site_ = nullptr;
  modlet::MemberEditor* editor_ = nullptr;
  modlet::HostValues* values_ = nullptr;
  std::uint32_t flags_ = 0;
  modlet::Actor* sharedActor_ = nullptr;
  std::unique_ptr<MemberMedia> media_;
  Thumbnail thumbnail_;
  std::int32_t tableNumber_ = 0;
  // Which player each actor was handed, so an actor holding edits can name its movie.
  std::vector<std::pair<modlet::Actor*, MoviePlayer*>> handed_;
};

}  // namespace cinebox

// MemberMedia: everything one QuickTime member knows about its movie. The author's settings (flags,
// scale, rotation, mask), the facts read from the movie, the member's file, its pool of players
// and the actors that show it. Every setting change is passed on to the actors at once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <host/modlet_abi.h>
#include <quicktime/region.h>

#include "frame/plugin_context.h"
#include "player/cue_points.h"
#include "player/movie_player.h"
#include "player/player_seams.h"

namespace cinebox {

// Member flags (stored with the member and shown as member properties).
enum MemberFlag : uint32_t {
  kFlagController = 0x1,
  kFlagCrop = 0x2,
  kFlagCenter = 0x4,
  kFlagVideo = 0x8,
  kFlagDirectToStage = 0x10,
  kFlagInvertMask = 0x20,
  kFlagLoop = 0x40,
  kFlagPreload = 0x80,
  kFlagPausedAtStart = 0x100,
  kFlagSound = 0x200,
  kFlagMaskMember = 0x400,
  kFlagMaskFollowsInvert = 0x8000,
  kFlagStreaming = 0x10000,
};
inline constexpr uint32_t kDefaultMemberFlags = 0x00018218;

// What is known and open.
enum MemberState : uint32_t {
  kStateInfoStale = 0x1,
  kStateFileOpen = 0x2,
  kStateOpenFailed = 0x4,
  kStateDisposing = 0x8,
  kStateCuesStale = 0x10,
  kStateEditedMovie = 0x20,
  kStateEditedMovieToo = 0x40,
  kStateFileNameSet = 0x80,
};
inline constexpr uint32_t kDefaultMemberState = 0x11;

// Notices to actors besides the flag masks.
inline constexpr uint32_t kNoticeMask = 0x400;
inline constexpr uint32_t kNoticeRotation = 0x800;
inline constexpr uint32_t kNoticeTranslation = 0x1000;
inline constexpr uint32_t kNoticeScale = 0x2000;
inline constexpr uint32_t kNoticeFrameRate = 0x4000;
inline constexpr uint32_t kNoticeEditedMovie = 0x20000;
inline constexpr uint32_t kNoticeFileName = 0x40000;
inline constexpr uint32_t kNoticeAsset = 0x10000004;
inline constexpr uint32_t kNoticePlayer = 0x10000003;
inline constexpr uint32_t kNoticeSharedMode = 0x10000008;
inline constexpr uint32_t kNoticeMediaRecord = 0x10000009;

// A sprite that shows the member: receives the member's notices.
class MediaActor {
 public:
  virtual ~MediaActor() = default;
  virtual modlet::Result mediaNotice(uint32_t notice, uintptr_t argument) = 0;
};

// The actor whose player's movie holds unsaved edits of the member; one counted reference held.
class EditedMovieActor {
 public:
  virtual ~EditedMovieActor() = default;
  virtual void retain() = 0;
  virtual void releaseReference() = 0;
  virtual MoviePlayer* editingPlayer() = 0;
};

struct MovieFacts {
  qt::Rect naturalBox{-60, -80, 60, 80};
  int32_t timeScale = 0;
  int32_t duration = 0;  // ticks
  bool isVR = false;
  int32_t trackCount = 0;
  int16_t controllerHeight = 16;
};

struct StoredMemberId {
  uint8_t bytes[16] = {};
};

class MemberMedia : public PlayerOwner {
 public:
  // `mediaFile` may be null. The record reaches the host through `context`.
  MemberMedia(const PluginContext& context, modlet::HostMediaFile* mediaFile, PlayerServices services = {});
  ~MemberMedia() override;
  MemberMedia(const MemberMedia&) = delete;
  MemberMedia& operator=(const MemberMedia&) = delete;

  // --- settings ---------------------------------------------------------------------------
  uint32_t flags() const { return flags_; }
  bool flag(uint32_t mask) const { return (flags_ & mask) != 0; }
  uint32_t state() const { return state_; }
  int32_t frameRate() const { return frameRate_; }
  double scaleH() const { return scaleH_; }
  double scaleV() const { return scaleV_; }
  int32_t translateH() const { return translateH_; }
  int32_t translateV() const { return translateV_; }
  double rotation() const { return rotation_; }
  const StoredMemberId& maskMemberId() const { return maskMemberId_; }
  int32_t maskMemberNumber() const { return maskMemberNumber_; }
  bool hasMaskCache() const { return maskCache_ != nullptr; }

  modlet::Result SetFlag(uint32_t mask, bool on);
  modlet::Result SetRotation(double degrees);
  modlet::Result SetTranslation(int32_t h, int32_t v);
  modlet::Result SetScale(double h, double v);
  modlet::Result SetFrameRate(int32_t rate);
  modlet::Result SetStreaming(bool on);
  modlet::Result SetInvertMask(bool on);
  modlet::Result SetMaskFollowsInvert(bool on);
  modlet::Result SetMaskMember(const StoredMemberId& id);
  modlet::Result SetMaskMemberNumber(int32_t number);
  modlet::Result ClearMask();
  modlet::Result DiscardMaskCache();
  // Returns the previous value.
  bool SetNotify(bool on);

  // The stored-data reader writes a whole record at once, without notices.
  struct StoredFields {
    uint32_t flags;
    int32_t frameRate;
    double scaleH, scaleV;
    int32_t translateH, translateV;
    double rotation;
    qt::Rect naturalBox;
    int16_t controllerHeight;
  };
  StoredFields storedFields() const;
  void restoreStoredFields(const StoredFields& fields, bool withControllerHeight);
  void restoreOldFields(int32_t frameRate, double scaleH, double scaleV, int32_t translateH,
                        int32_t translateV, double rotation, const StoredMemberId& maskId,
                        int32_t maskNumber);

  // --- actors -----------------------------------------------------------------------------
  modlet::Result AddActor(MediaActor* actor);
  modlet::Result RemoveActor(MediaActor* actor);
  modlet::Result NotifyActors(uint32_t notice, uintptr_t argument);
  std::size_t actorCount() const { return actors_.size(); }

  // --- file and movie ---------------------------------------------------------------------
  modlet::HostMediaFile* mediaFile() const { return mediaFile_; }
  const PluginContext& context() const { return context_; }
  void SetMediaFile(modlet::HostMediaFile* file);
  void SetFileName(const std::string& path);
  const std::string& fileName() const { return fileName_; }
  modlet::Result SetEditedMovie(EditedMovieActor* actor);
  modlet::Result DropEditedMovie();
  EditedMovieActor* editedMovie() const { return editedMovie_; }
  // The open movie file (the path the member's players read), empty when none.
  const std::string& openMoviePath() const { return openMoviePath_; }
  void setOpenMovie(const std::string& path, int16_t resourceId);
  void closeMovieFile();
  int16_t movieResourceId() const { return movieResourceId_; }
  void setMovieResourceId(int16_t id) { movieResourceId_ = id; }
  void setState(uint32_t bits, bool on) { state_ = on ? (state_ | bits) : (state_ & ~bits); }

  // --- movie facts and cue points ---------------------------------------------------------
  const MovieFacts& facts();  // refreshed first when stale
  modlet::Result RefreshInfo(MoviePlayer* player);
  modlet::Result RefreshCuePoints(MoviePlayer* player);
  modlet::Result DropCuePoints();
  modlet::Result MarkInfoStale();

  // --- the player pool --------------------------------------------------------------------
  MoviePlayer* NewPlayer();
  MoviePlayer* GetAnyPlayer(bool create);
  MoviePlayer* AcquirePlayer(bool create);
  modlet::Result ReleasePlayer(MoviePlayer* player);
  modlet::Result ForgetPlayer(MoviePlayer* player);
  void DisposeIdlePlayers();
  std::size_t idleCount() const { return idle_.size(); }
  std::size_t inUseCount() const { return inUse_.size(); }

  // --- mask -------------------------------------------------------------------------------
  // The mask region, built from the mask member's picture when needed and kept until a mask change.
  std::shared_ptr<qt::Region> GetMaskRegion() const;
  std::shared_ptr<qt::Region> maskCache() const { return maskCache_; }
  void setMaskCache(std::shared_ptr<qt::Region> region) { maskCache_ = std::move(region); }

  // --- PlayerOwner ------------------------------------------------------------------------
  std::unique_ptr<qt::Movie> newMovieInstance() override;
  PlayerSettings settings() const override;
  const CuePointList* cuePoints() override;  // refreshed first when stale
  bool streams() const override;
  int32_t preloadRam() const override;
  void forgetPlayer(MoviePlayer& player) override { ForgetPlayer(&player); }

 private:
  modlet::Result notify(uint32_t notice) { return notifyActors_ ? NotifyActors(notice, 0) : modlet::kOk; }

  const PluginContext& context_;
  modlet::HostMediaFile* mediaFile_ = nullptr;
  PlayerServices services_;
  std::string openMoviePath_;  // non-empty while the member's movie file is open
  int16_t movieResourceId_ = 0;
  std::string fileName_;
  EditedMovieActor* editedMovie_ = nullptr;
  std::vector<MoviePlayer*> idle_;   // owned
  std::vector<MoviePlayer*> inUse_;  // lent out
  uint32_t flags_ = kDefaultMemberFlags;
  StoredMemberId maskMemberId_;
  int32_t maskMemberNumber_ = 0;
  int32_t frameRate_ = 0;
  double scaleH_ = 1.0, scaleV_ = 1.0;
  int32_t translateH_ = 0, translateV_ = 0;
  double rotation_ = 0.0;
  mutable std::shared_ptr<qt::Region> maskCache_;  // a cache: filled by the const getter
  std::vector<MediaActor*> actors_;
  bool notifyActors_ = true;
  uint32_t state_ = kDefaultMemberState;
  MovieFacts facts_;
  std::unique_ptr<CuePointList> cuePoints_;
};

}  // namespace cinebox

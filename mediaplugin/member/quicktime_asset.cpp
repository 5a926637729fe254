/*
 * QuickTimeAsset objects answer the host's asset interface for one member, holding its MemberMedia
 * record, thumbnail, host site, an optional member editor and the actors it handed players to.
 * Each asset enters a process-wide table when built and empties its slot when destroyed; scripts
 * name members by that table number. Most slots do nothing, or return kNotReady, until ready().
 * NewActor creates actors through the host, gives each a player and records the pair in handed_,
 * so HandedActor can name the editing player; a kNoticePlayer notice removes the pair and returns
 * the player. While kAssetEditorOpen is set, NewActor hands one shared actor to every caller.
 */
#include "member/quicktime_asset.h"

#include <algorithm>

#include "frame/allocation.h"
#include "frame/classes.h"
#include "frame/path_ref.h"
#include "frame/startup.h"
#include "member/movie_files.h"
#include "member/stored_member_data.h"
#include "player/host_draw_destination.h"
#include "player/player_script_host.h"

namespace cinebox {

namespace {

// Live assets by table number (index + 1); a gone asset leaves its slot empty.
std::vector<QuickTimeAsset*>& liveAssets() {
  // Slot index is table number minus 1; slots are only appended and nulled, never removed, so a
  // number is never reused by a later asset.
  static std::vector<QuickTimeAsset*> assets;
  return assets;
}

// Asked through the object's own slots: a slot is called as the type it was defined with.
template <typename Face, typename From>
Face* queryObject(From* object, const modlet::Guid& iid) {
  // The reference comes through the object's own queryInterface; callers drop it with
  // releaseObject.
  void* out = nullptr;
  if (!object || object->ops->queryInterface(object, &iid, &out) != modlet::kOk) return nullptr;
  return static_cast<Face*>(out);
}

template <typename Face>
void releaseObject(Face*& face) {
  // The pointer is nulled, so releasing twice does nothing the second time.
  if (face) face->ops->release(face);
  face = nullptr;
}

}  // namespace

// The actor that holds edits of the member, as the media record sees it: its movie is the movie
// of the player this asset handed it.
class QuickTimeAsset::HandedActor : public EditedMovieActor {
 public:
  HandedActor(QuickTimeAsset& asset, modlet::Actor* actor) : asset_(asset), actor_(actor) {}
  void retain() override { actor_->ops->addRef(actor_); }
  // Releases the actor and deletes this wrapper too, so the media record must not touch it
  // afterwards.
  void releaseReference() override {
    actor_->ops->release(actor_);
    delete this;
  }
  MoviePlayer* editingPlayer() override {
    // A player the plug-in's shutdown destroyed is no longer the actor's.
    const auto& live = MoviePlayer::AllPlayers();
    // handed_ is searched on each call because a returned player's pair is erased; once the player
    // goes back, this yields null.
    for (const auto& [actor, player] : asset_.handed_)
      if (actor == actor_ && std::find(live.begin(), live.end(), player) != live.end()) return player;
    return nullptr;
  }

 private:
  QuickTimeAsset& asset_;
  modlet::Actor* actor_;
};

QuickTimeAsset::QuickTimeAsset(PluginContext& context, InstanceHeader* instance)
    : context_(context), instance_(instance), thumbnail_(context) {
  // May stay null; CallMemberMethod then reports every method as not handled.
  values_ = queryObject<modlet::HostValues>(instance->callback, modlet::kIidHostValues);
  // The members' players share the plug-in's scripting host, QuickTime VR binding and drawing
  // destination.
  media_.reset(new (std::nothrow) MemberMedia(
      context, nullptr, PluginPlayerServices(context, &SharedDrawDestination(context))));
  liveAssets().push_back(this);
  // The number is the table size after the push, so the first asset gets 1.
  tableNumber_ = std::int32_t(liveAssets().size());
}

QuickTimeAsset::~QuickTimeAsset() {
  if (sharedActor_) {
    // A shared actor may outlive this member: it must not keep the member's interface.
    sharedActor_->ops->notify(sharedActor_, kNoticeAsset, 0);
    releaseObject(sharedActor_);
  }
  releaseObject(editor_);
  thumbnail_.Discard();
  releaseObject(values_);
  if (media_) {
    // Actors hear the asset is gone before the media record is destroyed.
    media_->NotifyActors(kNoticeAsset, 0);
    media_.reset();
  }
  releaseObject(site_);
  // From here fromTableNumber returns null for this number.
  liveAssets()[std::size_t(tableNumber_ - 1)] = nullptr;
}

QuickTimeAsset* QuickTimeAsset::fromTableNumber(std::int32_t number) {
  const auto& assets = liveAssets();
  // 0, negatives and numbers past the table give null, as do slots of destroyed assets.
  return number >= 1 && std::size_t(number) <= assets.size() ? assets[std::size_t(number - 1)] : nullptr;
}

bool QuickTimeAsset::ready() const {
  return media_ && context_.quickTimeReady();
}

modlet::HostMediaFile* QuickTimeAsset::siteMediaFile() const {
  return queryObject<modlet::HostMediaFile>(site_, modlet::kIidHostMediaFile);
}

Result QuickTimeAsset::SetAssetSite(modlet::Object* object) {
  // Not ready: the site is not taken, yet kOk is returned.
  if (!ready()) return modlet::kOk;
  void* out = nullptr;
  const Result r =
      object ? object->ops->queryInterface(object, &modlet::kIidHostAssetSite, &out) : modlet::kBadArgument;
  if (r != modlet::kOk) return r;
  // The old site is released only once the new interface is obtained, so a failed query keeps the
  // previous site.
  releaseObject(site_);
  site_ = static_cast<modlet::HostAssetSite*>(out);
  modlet::HostMediaFile* file = queryObject<modlet::HostMediaFile>(object, modlet::kIidHostMediaFile);
  // The new site is already kept when the object offers no media file; only the media file stays
  // unset.
  if (!file) return modlet::kBadArgument;
  media_->SetMediaFile(file);
  releaseObject(file);
  return modlet::kOk;
}

Result QuickTimeAsset::memberNumbers(std::int32_t& castLib, std::int32_t& member) {
  // Both numbers are 0 whenever the reference interface is missing or fails.
  castLib = member = 0;
  auto* reference = queryObject<modlet::HostMemberReference>(site_, modlet::kIidHostMemberReference);
  if (!reference) return modlet::kNoSuchInterface;
  const Result r = reference->ops->numbers(reference, &castLib, &member);
  releaseObject(reference);
  return r;
}

Result QuickTimeAsset::AssetNotice(std::uint32_t code, std::uintptr_t argument) {
  if (code == kNoticePlayer && media_) {
    auto* player = reinterpret_cast<MoviePlayer*>(argument);
    // Every pair naming this player is erased before the record takes the player back, so no
    // HandedActor can reach it.
    std::erase_if(handed_, [player](const auto& entry) { return entry.second == player; });
    media_->ReleasePlayer(player);
  } else if (code == 0x10000006) {
    ReportMediaBox();
  }
  return modlet::kOk;
}

void QuickTimeAsset::GetMediaRect(modlet::HostRect& out) {
  if (!ready()) {
    // Not ready: a 320 by 240 rect centred on the origin.
    out = {-120, -160, 120, 160};
    return;
  }
  const MovieFacts& facts = media_->facts();
  modlet::HostRect r{facts.naturalBox.top, facts.naturalBox.left, facts.naturalBox.bottom,
                     facts.naturalBox.right};
  // A movie without picture gets a 180-wide strip.
  if (r.right == r.left) r.right = r.left + kNoPictureWidth;
  // Centres the box on the origin: a natural box of 0,0,240,320 gives dh -160 and dv -120, so
  // -120,-160,120,160.
  const std::int32_t dh = -r.left - (r.right - r.left) / 2;
  const std::int32_t dv = -r.top - (r.bottom - r.top) / 2;
  r = {r.top + dv, r.left + dh, r.bottom + dv, r.right + dh};
  // A zero-height box or a controller drawn direct to stage gains the controller's height below
  // the centred box.
  if (r.bottom == r.top || (media_->flag(kFlagController) && media_->flag(kFlagDirectToStage)))
    r.bottom += facts.controllerHeight;
  out = r;
}

Result QuickTimeAsset::ReportMediaBox() {
  // The host is asked only from a scripting host outside plugin run mode with a site; otherwise
  // the rect is computed and discarded.
  if (ready() && context_.hostKind() == kHostKindScripting && context_.askRunMode() != kRunModePlugin &&
      site_)
    return site_->ops->mediaBoxChanged(site_);
  modlet::HostRect scratch;
  GetMediaRect(scratch);
  return modlet::kOk;
}

Result QuickTimeAsset::EditMedia(modlet::Asset* self, std::uint32_t editFlags) {
  PurgeMedia();
  // Purged and flagged even when not ready.
  flags_ |= kAssetEditStarted;
  if (!ready() || !(editFlags & 1)) return modlet::kOk;
  // The editor is opened and closed at once, with the editor told to close.
  const Result r = OpenEditor(self);
  CloseEditor(1);
  return r;
}

Result QuickTimeAsset::MediaFileChanged() {
  if (ready() && site_) {
    modlet::HostMediaFile* file = siteMediaFile();
    const PathRef path = PathRef::wrap(context_.callback(), nullptr);
    Result r = file ? modlet::kOk : modlet::kNoSuchInterface;
    if (r == modlet::kOk) r = path.path() ? file->ops->fileName(file, path.path()) : modlet::kOutOfMemory;
    releaseObject(file);
    if (r != modlet::kOk) return r;
    char* text = path.text(context_.allocator());
    // A null text sets an empty file name.
    media_->SetFileName(text ? text : "");
    release(context_.allocator(), text);
  }
  // Cleared even when not ready; a player is then requested from the record.
  flags_ &= ~kAssetEditStarted;
  if (media_) media_->GetAnyPlayer(true);
  return modlet::kOk;
}

Result QuickTimeAsset::PurgeMedia() {
  if (!ready()) return modlet::kOk;
  media_->DisposeIdlePlayers();
  thumbnail_.Discard();
  return modlet::kOk;
}

Result QuickTimeAsset::ResolveMediaFile(std::uintptr_t* out) {
  *out = 0;
  if (!media_) return modlet::kOutOfMemory;
  std::string local;
  const Result r = GetMemberPath(*media_, MemberPath::LocalCopy, local);
  if (r != modlet::kOk) return r;
  // The host resolves the local copy's path into out.
  return PathRef::fromText(context_.callback(), local.c_str()).resolve(out);
}

Result QuickTimeAsset::WriteStoredData(modlet::HostStream* stream) {
  return cinebox::WriteStoredData(media_.get(), stream, ready());
}

Result QuickTimeAsset::ReadStoredData(modlet::HostStream* stream) {
  StoredReadContext context;
  context.ready = ready();
  context.host.hostKind = context_.hostKind();
  context.site = site_;
  context.quickTimeVersion = context_.quickTimeVersion();
  return cinebox::ReadStoredData(media_.get(), stream, context);
}

Result QuickTimeAsset::NewActor(modlet::Actor** out) {
  *out = nullptr;
  if (!ready()) return modlet::kNotReady;
  // While the editor is open every caller gets the same shared actor, with one more reference each
  // time.
  if ((flags_ & kAssetEditorOpen) && sharedActor_) {
    sharedActor_->ops->addRef(sharedActor_);
    *out = sharedActor_;
    return modlet::kOk;
  }
  void* created = nullptr;
  const Result r = instance_->callback->ops->createInstance(instance_->callback, &kClsidQuickTimeActor,
                                                            &modlet::kIidActor, &created);
  if (r != modlet::kOk) return r;
  auto* actor = static_cast<modlet::Actor*>(created);
  // Actors reach their member through the asset itself (the interface object only routes calls).
  actor->ops->notify(actor, kNoticeAsset, reinterpret_cast<std::uintptr_t>(static_cast<ActorAsset*>(this)));
  MoviePlayer* player = media_->AcquirePlayer(true);
  if (!player) {
    // Without a player the new actor is released and nothing is handed out.
    actor->ops->release(actor);
    return modlet::kNotReady;
  }
  player->EnsurePlayerOpen();
  player->ResetPlayerFromAsset();
  // A panorama shown before starts the new sprite at its default node.
  if (player->HasFlag(Drawn)) player->GoToDefaultVRNode(true);
  // Recorded before the actor is told of its player, so editingPlayer can find it.
  handed_.emplace_back(actor, player);
  actor->ops->notify(actor, kNoticePlayer, reinterpret_cast<std::uintptr_t>(player));
  actor->ops->notify(actor, kNoticeMediaRecord, reinterpret_cast<std::uintptr_t>(media_.get()));
  if (flags_ & kAssetEditorOpen) {
    actor->ops->notify(actor, kNoticeSharedMode, 0);
    actor->ops->addRef(actor);
    // The first actor made while the editor is open becomes the shared one, with an extra
    // reference held here.
    sharedActor_ = actor;
  }
  *out = actor;
  return modlet::kOk;
}

Result QuickTimeAsset::OpenEditor(modlet::Asset* self) {
  if (!ready()) return modlet::kNotReady;
  flags_ |= kAssetEditorOpen;
  Result r = modlet::kOk;
  if (!editor_) {
    void* created = nullptr;
    r = instance_->callback->ops->createInstance(instance_->callback, &modlet::kClsidMemberEditor,
                                                 &modlet::kIidMemberEditor, &created);
    editor_ = static_cast<modlet::MemberEditor*>(created);
    // A kOk with no object is still treated as failure.
    if (r == modlet::kOk && !editor_) r = modlet::kNotReady;
  }
  if (r == modlet::kOk) r = editor_->ops->open(editor_, self, site_, context_.symbols());
  // On failure the editor is released, so the next call creates a fresh one.
  if (r != modlet::kOk) releaseObject(editor_);
  return r;
}

Result QuickTimeAsset::CloseEditor(std::int32_t tellEditor) {
  // The flag and the shared actor go even when not ready.
  flags_ &= ~kAssetEditorOpen;
  releaseObject(sharedActor_);
  if (ready() && editor_) {
    // With tellEditor 0 the editor is released without being closed.
    if (tellEditor) editor_->ops->close(editor_);
    releaseObject(editor_);
  }
  return modlet::kOk;
}

Result QuickTimeAsset::DrawThumbnail(modlet::HostDrawingDestination* context, const modlet::HostRect& rect) {
  if (!media_) return kThumbnailNone;
  return thumbnail_.Draw(*media_, context, rect, ready());
}

bool QuickTimeAsset::IsMediaValid() {
  return media_ && cinebox::IsMediaValid(*media_);
}

Result QuickTimeAsset::MarkMediaChanged() {
  thumbnail_.Discard();
  if (!site_) return modlet::kOk;
  std::uint32_t changeFlags = 0;
  const Result r = site_->ops->getFlags(site_, &changeFlags);
  // Bit 1 is added to the site's flags, keeping the others; only getFlags' result is returned.
  if (r == modlet::kOk) site_->ops->setFlags(site_, changeFlags | 1);
  return r;
}

Result QuickTimeAsset::SetEditedMovie(modlet::Actor* actor) {
  if (!ready()) return modlet::kOk;
  // The wrapper takes over the actor and releases it in releaseReference; a null actor passes null
  // to the record.
  return media_->SetEditedMovie(actor ? new HandedActor(*this, actor) : nullptr);
}

Result QuickTimeAsset::SaveEditedMovie() {
  if (!ready()) return modlet::kOk;
  const Result r = cinebox::SaveEditedMovie(*media_);
  // Only a successful save marks the media changed and discards the thumbnail.
  return r == modlet::kOk ? MarkMediaChanged() : r;
}

Result QuickTimeAsset::LinkMovieFile(const char* text, std::int32_t force) {
  if (!ready() || !text) return modlet::kNotReady;
  const PathRef path = PathRef::fromText(context_.callback(), text);
  // A file is created when forced or missing; a remote path is never created and fails instead.
  if (force || !path.exists()) {
    // A remote path is never made into a local file.
    if (IsRemotePath(context_.callback(), text) || CreateEmptyMovieFile(text) != modlet::kOk)
      return modlet::kNotReady;
  }
  modlet::HostMediaFile* file = siteMediaFile();
  const Result r = file && path.path() ? file->ops->setFile(file, path.path()) : modlet::kNotReady;
  releaseObject(file);
  // Every failure, whatever its code, is reported as kNotReady.
  return r == modlet::kOk ? modlet::kOk : modlet::kNotReady;
}

}  // namespace cinebox

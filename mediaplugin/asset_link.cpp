// The actor's calls on its member's asset interface.
#include "player/movie_player.h"
#include "quicktime_actor.h"

namespace cinebox {

// The player pointer travels to the member as an integer under kNoticePlayer.
void ActorAsset::returnPlayer(MoviePlayer* player) {
  face_->ops->assetNotice(face_, kNoticePlayer, reinterpret_cast<std::uintptr_t>(player));
}

// Each of these calls forwards to face_'s operation table and returns its result unchanged.
modlet::Result ActorAsset::getMemberProperty(modlet::Symbol property, modlet::HostValue* out) {
  return face_->ops->getMemberProperty(face_, property, out);
}

modlet::Result ActorAsset::setMemberProperty(modlet::Symbol property, const modlet::HostValue* value) {
  return face_->ops->setMemberProperty(face_, property, value);
}

modlet::Result ActorAsset::callMemberMethod(modlet::Symbol method, std::int32_t count, modlet::HostValue* args,
                                            modlet::HostValue* result) {
  return face_->ops->callMemberMethod(face_, method, count, args, result);
}

// castLib and member are written only by the numbers call, so an earlier failure leaves them
// unchanged.
modlet::Result ActorAsset::memberNumbers(std::int32_t& castLib, std::int32_t& member) {
  void* found = nullptr;
  modlet::Result result = face_->ops->queryInterface(face_, &modlet::kIidHostMemberReference, &found);
  // A failed query keeps its own code; a success that yields no pointer counts as
  // kNoSuchInterface.
  if (result != modlet::kOk || !found) return result != modlet::kOk ? result : modlet::kNoSuchInterface;
  auto* reference = static_cast<modlet::HostMemberReference*>(found);
  result = reference->ops->numbers(reference, &castLib, &member);
  // The reference from queryInterface is released whether or not numbers succeeded.
  reference->ops->release(reference);
  return result;
}

}  // namespace cinebox

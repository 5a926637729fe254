/*
 * Tests how the plug-in's sprite link talks to a host sprite through its callback interfaces.
 * FakeSpriteObjects stands in for the host side. One object carries three function tables, a query
 * that hands out its message target and cue sink, and a single reference count shared by all of
 * them. It records every message and cue as a line of text. The tests check that a callback sprite
 * host forwards VR and cue events and returns every reference it took. They also check that the
 * demo host's sprite site logs the same events, and that a player's actor is held only while its
 * events are drained.
 */
#include <string>
#include <vector>

#include "frame/tests/cinebox_host_fixture.h"
#include "host/sprite_stage.h"
#include "player/movie_player.h"
#include "player/player_sprite_link.h"

namespace cineboxtest {
namespace {

// A host sprite callback that answers the message target and the cue sink, counting references.
struct FakeSpriteObjects {
  // Each interface face starts with its ops pointer and keeps a back pointer, so the static
  // functions can reach the owning object.
  struct Part {
    const void* ops;
    FakeSpriteObjects* owner;
  };
  // Must stay a member of this struct: `of` subtracts its offset to get back to the object.
  modlet::HostSpriteCallback callback{&kCallbackOps};
  Part messages{&kMessagesOps, this}, cues{&kCueOps, this};
  // One count for the callback and both parts together; query, addRef and each release all change
  // it.
  int refs = 0;
  // When false, query refuses every interface, as a sprite that offers no messages and no cue
  // sink.
  bool answers = true;
  // Used to describe message arguments as text; SetUp points it at the host's value table.
  modlet::HostValues* values = nullptr;
  std::vector<std::string> received;

  // Only valid for a pointer to the `callback` member, since it subtracts that member's offset.
  static FakeSpriteObjects* of(void* face) {
    return reinterpret_cast<FakeSpriteObjects*>(reinterpret_cast<char*>(face) -
                                                offsetof(FakeSpriteObjects, callback));
  }
  static FakeSpriteObjects* ofPart(void* face) { return static_cast<Part*>(face)->owner; }
  // Hands out the messages part for the message interface and the cue part for the cue sink,
  // adding one reference each time. Any other id, or an object that does not answer, gives
  // kNoSuchInterface and leaves the count alone.
  static modlet::Result query(modlet::HostSpriteCallback* self, const modlet::Guid* iid, void** out) {
    FakeSpriteObjects* objects = of(self);
    if (!objects->answers) return modlet::kNoSuchInterface;
    if (*iid == modlet::kIidHostSpriteMessages)
      *out = &objects->messages;
    else if (*iid == modlet::kIidHostCueSink)
      *out = &objects->cues;
    else
      return modlet::kNoSuchInterface;
    ++objects->refs;
    return modlet::kOk;
  }
  // Records the message symbol as a number followed by each argument described through the host
  // values, for example "<symbol> #leaveNode 1 2".
  static modlet::Result sendMessage(modlet::HostSpriteMessages* self, modlet::Symbol message, int32_t count,
                                    const modlet::HostValue* args) {
    FakeSpriteObjects* objects = ofPart(self);
    std::string line = std::to_string(message);
    for (int32_t i = 0; i < count; ++i) line += " " + host::describeValue(objects->values, args[i]);
    objects->received.push_back(line);
    return modlet::kOk;
  }
  // Records "cue <index> <time> <name>".
  static modlet::Result cueEvent(modlet::HostCueSink* self, int32_t index, const modlet::HostCueRecord* cue) {
    ofPart(self)->received.push_back("cue " + std::to_string(index) + " " + std::to_string(cue->time) + " " +
                                     cue->name);
    return modlet::kOk;
  }
  static uint32_t addRef(modlet::HostSpriteCallback* s) { return uint32_t(++of(s)->refs); }
  static uint32_t release(modlet::HostSpriteCallback* s) { return uint32_t(--of(s)->refs); }
  // Shared release for both parts; their first two table entries are null, so they only ever lower
  // the shared count.
  template <typename Face>
  static uint32_t releasePart(Face* s) {
    return uint32_t(--ofPart(s)->refs);
  }
  // Defined below the class: their entries use the class's members, complete only there.
  static const modlet::HostSpriteCallbackOps kCallbackOps;
  static const modlet::HostSpriteMessagesOps kMessagesOps;
  static const modlet::HostCueSinkOps kCueOps;
};
// The last two entries of the callback table are left null.
const modlet::HostSpriteCallbackOps FakeSpriteObjects::kCallbackOps = {query, addRef, release, nullptr,
                                                                       nullptr};
const modlet::HostSpriteMessagesOps FakeSpriteObjects::kMessagesOps = {nullptr, nullptr, releasePart,
                                                                       sendMessage};
const modlet::HostCueSinkOps FakeSpriteObjects::kCueOps = {nullptr, nullptr, releasePart, cueEvent};

// An actor's instance that only counts the references on it.
struct CountedInstance {
  // The face is the first member, so the lambdas below can cast a modlet::Object* straight back to
  // the instance.
  modlet::Object face{&kOps};
  int refs = 0;
  static const modlet::ObjectOps kOps;
};
// The first entry is null; the second and third raise and lower `refs`.
const modlet::ObjectOps CountedInstance::kOps = {
    nullptr, [](modlet::Object* self) { return uint32_t(++reinterpret_cast<CountedInstance*>(self)->refs); },
    [](modlet::Object* self) { return uint32_t(--reinterpret_cast<CountedInstance*>(self)->refs); }};

class PlayerSpriteLinkTest : public CineboxHost {
 protected:
  void SetUp() override {
    CineboxHost::SetUp();
    // Set before InitPlugin, so the plug-in starts against this kind of host.
    host.setKind(host::ModletHost::Kind::KindZero);
    cinebox::InitPlugin(host.callback());
    // The fake describes arguments through the same value table that the host's symbols come from.
    sprite.values = host.values();
  }
  void TearDown() override {
    player.reset();  // before the plug-in's shutdown, which destroys the players still alive
    CineboxHost::TearDown();
  }
  FakeSpriteObjects sprite;
  cinebox::PlayerSpriteLink link{cinebox::Plugin()};
  // A player with no owner and empty services; only its event queue is used here.
  std::unique_ptr<cinebox::MoviePlayer> player =
      std::make_unique<cinebox::MoviePlayer>(nullptr, cinebox::PlayerServices{});
};

TEST_F(PlayerSpriteLinkTest, TheSpritesCallbackTakesVrAndCueEvents) {
  modlet::Symbol handler = 0, message = 0;
  host.values()->ops->symbolOfText(host.values(), "leaveNode", &handler);
  host.values()->ops->symbolOfText(host.values(), "VREvent", &message);
  {
    // The inner scope destroys the sprite host and its sink at the closing brace, which must give
    // back both references taken here.
    auto spriteHost = cinebox::MakeCallbackSpriteHost(cinebox::Plugin(), &sprite.callback);
    EXPECT_TRUE(spriteHost->sendVrEvent(int32_t(handler), {1, 2}));
    auto sink = spriteHost->cueSink();
    ASSERT_NE(sink, nullptr);
    cinebox::CuePointInfo cue{1500, "Chorus"};
    EXPECT_EQ(sink->cueEvent(2, cue), modlet::kOk);
    // The VR event goes out as the "VREvent" message, with the handler as its first argument,
    // followed by the event's numbers.
    EXPECT_EQ(sprite.received,
              (std::vector<std::string>{std::to_string(message) + " #leaveNode 1 2", "cue 2 1500 Chorus"}));
    EXPECT_EQ(sprite.refs, 2);  // the callback and the sink
  }
  // Leaving the scope released every sprite reference and every host value.
  EXPECT_EQ(sprite.refs, 0);
  EXPECT_EQ(host.liveValues(), 0u);

  // A sprite that answers no interface leaves the sprite host unable to send VR events or give a
  // cue sink; a null callback gives no sprite host at all.
  sprite.answers = false;
  auto plain = cinebox::MakeCallbackSpriteHost(cinebox::Plugin(), &sprite.callback);
  EXPECT_FALSE(plain->sendVrEvent(int32_t(handler), {1}));
  EXPECT_EQ(plain->cueSink(), nullptr);
  EXPECT_EQ(cinebox::MakeCallbackSpriteHost(cinebox::Plugin(), nullptr), nullptr);
}

TEST_F(PlayerSpriteLinkTest, TheDemoHostsSpriteSiteNotesWhatTheSpriteHostSends) {
  host::SpriteSite site(1);
  // The site writes what it receives into the host's transcript, which is read after the scope
  // closes.
  site.noteEventsIn(host);
  modlet::Symbol handler = 0;
  host.values()->ops->symbolOfText(host.values(), "leaveNode", &handler);
  {
    auto spriteHost = cinebox::MakeCallbackSpriteHost(cinebox::Plugin(), site.callback());
    EXPECT_TRUE(spriteHost->sendVrEvent(int32_t(handler), {1, 2}));
    cinebox::CuePointInfo cue{2500, "End"};
    spriteHost->cueSink()->cueEvent(2, cue);
  }
  EXPECT_EQ(host.transcript(),
            (std::vector<std::string>{"VREvent #leaveNode, 1, 2", "CueEvent 2, 2500, \"End\""}));
  // The site's references all came back when the sprite host went away.
  EXPECT_EQ(site.references(), 0);
  EXPECT_EQ(host.liveValues(), 0u);
}

TEST_F(PlayerSpriteLinkTest, TheActorIsHeldOnlyWhileItsPlayerSendsEvents) {
  CountedInstance actor;
  // The link takes two references on the sprite but none on the actor.
  link.SetSpriteContext(*player, &actor.face, &sprite.callback, 3);
  EXPECT_EQ(actor.refs, 0) << "a lasting hold would keep the actor, and so its player, alive for ever";
  EXPECT_EQ(sprite.refs, 2);
  // Queuing and draining an event takes a hold on the actor for the drain, and that hold must be
  // given back afterwards.
  ASSERT_TRUE(player->QueuePlayerEvent(cinebox::kNodeEnterEvent, 1, 0));
  player->DrainPlayerEvents();
  EXPECT_EQ(actor.refs, 0) << "the hold taken for the events is given back";
  // Clearing the context with nulls releases both sprite references.
  link.SetSpriteContext(*player, nullptr, nullptr, 0);
  EXPECT_EQ(actor.refs, 0);
  EXPECT_EQ(sprite.refs, 0);
}

}  // namespace
}  // namespace cineboxtest

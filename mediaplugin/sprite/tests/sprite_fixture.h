// A started plug-in with one sprite actor over a player of a test movie, the demo host's sprite
// site, and recording fakes of a graphics context, the member's asset and the player's link.
#pragma once

#include <gdi/gdi.h>
#include <host/sprite_stage.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/tests/cinebox_host_fixture.h"
#include "player/tests/fake_vr.h"
#include "player/tests/player_fakes.h"
#include "sprite/quicktime_actor.h"
#include "sprite/sprite_values.h"

namespace cinebox::testing {

struct FakeAsset : ActorAsset {
  void returnPlayer(MoviePlayer* player) override { returned.push_back(player); }
  modlet::Result getMemberProperty(modlet::Symbol property, modlet::HostValue*) override {
    memberGets.push_back(property);
    return modlet::kOk;
  }
  modlet::Result setMemberProperty(modlet::Symbol property, const modlet::HostValue*) override {
    memberSets.push_back(property);
    return modlet::kOk;
  }
  modlet::Result callMemberMethod(modlet::Symbol method, int32_t count, modlet::HostValue*,
                                  modlet::HostValue*) override {
    memberCalls.emplace_back(method, count);
    return 0x1234;
  }
  modlet::Result memberNumbers(int32_t& castLib, int32_t& member) override {
    castLib = 1, member = 7;
    return modlet::kOk;
  }
  std::vector<MoviePlayer*> returned;
  std::vector<modlet::Symbol> memberGets, memberSets;
  std::vector<std::pair<modlet::Symbol, int32_t>> memberCalls;
};

struct RecordingLink : SpritePlayerLink {
  int HandlePlayerMouse(MoviePlayer&, modlet::SpriteEventRecord& event) override {
    mice.push_back({event.v, event.h});
    return 1;
  }
  void AttachStageWindow(MoviePlayer&) override { ++attaches; }
  void SetSpriteContext(MoviePlayer&, void* actor, modlet::HostSpriteCallback*, int16_t channel) override {
    contexts.emplace_back(actor != nullptr, channel);
  }
  std::vector<modlet::HostPoint> mice;
  std::vector<std::pair<bool, int16_t>> contexts;
  int attaches = 0;
};

// A graphics context of a given kind; kinds 1 and 3 carry a memory DC whose window origin is set.
struct FakeContext {
  modlet::HostDrawingDestination face{&kOps};
  modlet::DrawDescription description{};
  int asked = 0;
  explicit FakeContext(std::uintptr_t kind, gdi::Hdc dc = 0) { description.words[0] = kind, description.words[1] = dc; }
  // Defined below the class: its entry uses the class's members, complete only there.
  static const modlet::HostDrawingDestinationOps kOps;
};
inline const modlet::HostDrawingDestinationOps FakeContext::kOps = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    [](modlet::HostDrawingDestination* self, modlet::DrawDescription* out) {
      auto* context = reinterpret_cast<FakeContext*>(self);
      ++context->asked;
      *out = context->description;
      return modlet::kOk;
    },
    nullptr,
    nullptr};

class SpriteTest : public cineboxtest::CineboxHost {
 protected:
  void SetUp() override {
    CineboxHost::SetUp();
    InitPlugin(host.callback());
    setSpritePlayerLink(&link);
  }
  void TearDown() override {
    actor.reset();
    // The asset owns the players given back to it.
    for (MoviePlayer* returned : asset.returned) delete returned;
    for (modlet::HostValue& made : madeTexts) values()->ops->releaseValue(values(), &made);
    setSpritePlayerLink(nullptr);
    CineboxHost::TearDown();
  }

  // A new actor as the asset makes it: asset, player (of `movie`), media record.
  QuickTimeActor& makeActor(const std::string& movie = "bars.mov", bool direct = false, bool vr = false) {
    owner.file = movie;
    actor = std::make_unique<QuickTimeActor>(Plugin());
    player = new MoviePlayer(&owner, PlayerServices{nullptr, &destination, vr ? &fakeVr.binding : nullptr});
    player->SetPlayerFlag(DirectToStage, direct);
    actor->Notify(kNoticeAsset, reinterpret_cast<uintptr_t>(&asset));
    actor->Notify(kNoticePlayer, reinterpret_cast<uintptr_t>(player));
    actor->Notify(kNoticeMediaRecord, reinterpret_cast<uintptr_t>(member.get()));
    return *actor;
  }

  // One drawing into an offscreen context, which activates the player.
  void drawOffscreen() {
    FakeContext context(modlet::kDrawDib);
    actor->Draw({{0, 0, 120, 160}, 0, 0, {0, 0}, 0}, &context.face);
  }
  modlet::Symbol sym(SymbolIndex index) { return Plugin().symbol(index); }
  modlet::HostValues* values() { return host.values(); }
  modlet::HostValue integer(int32_t n) {
    modlet::HostValue v{};
    values()->ops->fromInteger(values(), n, &v);
    return v;
  }
  modlet::HostValue floating(double d) {
    modlet::HostValue v{};
    values()->ops->fromFloat(values(), d, &v);
    return v;
  }
  modlet::HostValue symbolValue(SymbolIndex index) {
    modlet::HostValue v{};
    values()->ops->fromSymbol(values(), sym(index), &v);
    return v;
  }
  // Kept by the fixture, which gives it back at the end of the test.
  modlet::HostValue text(const char* t) {
    modlet::HostValue v{};
    values()->ops->fromText(values(), t, &v);
    madeTexts.push_back(v);
    return v;
  }
  // What a value the test was handed shows; the value goes back to the host.
  std::string describe(modlet::HostValue v) {
    std::string shown = host::describeValue(values(), v);
    values()->ops->releaseValue(values(), &v);
    return shown;
  }
  modlet::HostValue get(SymbolIndex property, modlet::Result expected = modlet::kOk) {
    modlet::HostValue out{};
    EXPECT_EQ(expected, actor->GetProp(sym(property), &out)) << kSymbolNames[property];
    return out;
  }

  FakeOwner owner;
  FakeDestination destination;
  FakeVr fakeVr;
  std::unique_ptr<MemberMedia> member = std::make_unique<MemberMedia>(Plugin(), nullptr);
  FakeAsset asset;
  RecordingLink link;
  std::unique_ptr<host::SpriteSite> callback = std::make_unique<host::SpriteSite>(3);
  std::unique_ptr<QuickTimeActor> actor;
  MoviePlayer* player = nullptr;
  std::vector<modlet::HostValue> madeTexts;
};

}  // namespace cinebox::testing

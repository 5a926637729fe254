// A sprite of a real member on the demo host's stage: the member's asset makes the plug-in's own
// actor, which the test reaches only through the host's interfaces (actor, playback interface,
// sprite callback, stage contexts).
#pragma once

#include <host/sprite_stage.h>
#include <host/value_text.h>

#include "frame/classes.h"
#include "member/tests/asset_fixture.h"

namespace cinebox::test {

class LiveSpriteFixture : public AssetFixture {
 protected:
  void SetUp() override {
    AssetFixture::SetUp();
    actors.reset();  // the plug-in's actor class answers from now on
  }
  void TearDown() override {
    dropSprite();
    AssetFixture::TearDown();
  }

  // The member's new sprite at `rect`, given its sprite callback.
  modlet::Actor* showSprite(const modlet::HostRect& rect) {
    EXPECT_EQ(modlet::kOk, asset->ops->newActor(asset, &actor));
    if (actor) actor->ops->setSpriteCallback(actor, sprite.callback());
    spriteRect = rect;
    return actor;
  }
  void dropSprite() {
    if (!actor) return;
    actor->ops->setSpriteCallback(actor, nullptr);
    actor->ops->release(actor);
    actor = nullptr;
  }
  // One score frame's drawing: the offscreen pass, then the window pass.
  void drawFrame() {
    const modlet::SpriteDrawRecord record{spriteRect, modlet::kDrawFreshFrame, host::kInkCopy, {0, 255}, 0};
    stage.fillOffscreen(gdi::rgb(255, 255, 255));
    actor->ops->draw(actor, &record, 0, stage.context(modlet::kDrawDib));
    stage.copyOffscreenToWindow();
    actor->ops->draw(actor, &record, 0, stage.context(modlet::kDrawWindowDc));
  }
  bool hits(std::int32_t v, std::int32_t h) {
    const modlet::HostPoint point{v, h};
    std::int32_t hit = -1;
    EXPECT_EQ(modlet::kOk, actor->ops->hitTest(actor, 0, &point, &hit));
    return hit == 1;
  }
  // The sprite's playback interface (released by the caller).
  modlet::SpritePlayback* playback(modlet::Actor* of = nullptr) {
    of = of ? of : actor;
    void* face = nullptr;
    EXPECT_EQ(modlet::kOk, of->ops->queryInterface(of, &kIidActorPlayback, &face));
    return static_cast<modlet::SpritePlayback*>(face);
  }
  // The sprite's movie as the playback interface hands it out, or null.
  qt::Movie* spriteMovie() {
    modlet::SpritePlayback* face = playback();
    void* movie = nullptr;
    face->ops->getMovie(face, &movie);
    face->ops->release(face);
    return static_cast<qt::Movie*>(movie);
  }
  // A sprite property as text, or its code when it fails.
  std::string spriteGet(const char* property) {
    modlet::HostValue value{};
    const modlet::Result r = actor->ops->getProp(actor, host::symbolOfName(host, property), &value);
    std::string shown = r == modlet::kOk ? text(value) : "error " + code(r);
    host.values()->ops->releaseValue(host.values(), &value);
    return shown;
  }

  host::SpriteStage stage{320, 240};
  host::SpriteSite sprite{1};
  modlet::Actor* actor = nullptr;
  modlet::HostRect spriteRect{};
};

}  // namespace cinebox::test

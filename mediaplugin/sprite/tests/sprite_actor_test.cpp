// The sprite actor: notices, capabilities, drawing into each kind of context, events, the cursor
// command and what becomes of its player.
#include <gtest/gtest.h>

#include "sprite/tests/sprite_fixture.h"

namespace cinebox::testing {
namespace {

using SpriteActor = SpriteTest;

// Rect fields are top, left, bottom, right, so the default is 320 wide by 240 high; ink,
// background and the rest stay 0.
modlet::SpriteDrawRecord drawRecord(int top = 0, int left = 0, int bottom = 240, int right = 320) {
  return {{top, left, bottom, right}, 0, 0, {0, 0}, 0};
}

// Fields not set stay zeroed; v is the vertical coordinate and h the horizontal, as the origin
// test's arithmetic shows.
modlet::SpriteEventRecord eventOf(int32_t kind, int32_t v, int32_t h) {
  modlet::SpriteEventRecord event{};
  event.kind = kind, event.v = v, event.h = h;
  return event;
}

TEST_F(SpriteActor, NewActorStartsVisibleNeedingUpdateAndDrawsNothingWithoutPlayer) {
  QuickTimeActor bare(Plugin());
  EXPECT_EQ(0x110u, bare.flags());
  FakeContext context(modlet::kDrawDib);
  // Without a player Draw still returns kOk but never asks the context anything.
  EXPECT_EQ(modlet::kOk, bare.Draw(drawRecord(), &context.face));
  EXPECT_EQ(0, context.asked);
  // The value is preset to 9 so the test sees HitTest write 0 without a player.
  int32_t hit = 9;
  bare.HitTest({10, 10}, &hit);
  EXPECT_EQ(0, hit);
}

TEST_F(SpriteActor, InvisibleSpriteDrawsNothingAndLeavesTheHandledFlag) {
  makeActor();
  modlet::HostValue zero = integer(0);
  // Even though the property is reported as not handled, the visible flag is cleared.
  EXPECT_EQ(modlet::kPropertyNotHandled, actor->SetProp(sym(kSymVisible), &zero));
  EXPECT_EQ(0u, actor->flags() & kActorVisible);
  FakeContext context(modlet::kDrawDib);
  actor->Draw(drawRecord(), &context.face);
  EXPECT_TRUE(destination.draws.empty());
  modlet::SpriteEventRecord event = eventOf(modlet::kSpriteEventIdle, 10, 10);
  // The value is preset to 7: an invisible sprite must neither write handled nor pass the mouse
  // on.
  int32_t handled = 7;
  actor->HandleEvent(event, nullptr, &handled);
  EXPECT_EQ(7, handled);
  EXPECT_TRUE(link.mice.empty());
}

TEST_F(SpriteActor, DrawsOnlyIntoContextsMatchingItsMode) {
  const gdi::Hdc dc = gdi::createCompatibleDC(0);
  for (bool direct : {false, true}) {
    // Kinds run from 1 to 5, and only 1 and 4 count as on-screen below.
    for (std::uintptr_t kind = 1; kind <= 5; ++kind) {
      makeActor("bars.mov", direct);
      FakeContext context(kind, dc);
      actor->Draw(drawRecord(), &context.face);
      const bool onScreen = kind == 1 || kind == 4;
      // The player becomes active only when the context matches its mode. For example, direct
      // false with kind 2 gives an active player and one draw through the destination, while
      // direct true with kind 4 gives an active player and no destination draw.
      EXPECT_EQ(onScreen == direct, player->HasFlag(Active)) << "direct " << direct << " kind " << kind;
      EXPECT_EQ(onScreen == direct && !direct, destination.draws.size() == 1) << "kind " << kind;
      destination.draws.clear();
    }
  }
  gdi::deleteDC(dc);
}

TEST_F(SpriteActor, WindowOriginOffsetsMouseEvents) {
  makeActor("bars.mov", true);
  const gdi::Hdc dc = gdi::createCompatibleDC(0);
  // A window origin of 10, 20 becomes offsets of -10, -20 when drawing to a window DC.
  gdi::setWindowOrgEx(dc, 10, 20, nullptr);
  FakeContext context(modlet::kDrawWindowDc, dc);
  actor->Draw(drawRecord(), &context.face);
  EXPECT_EQ(-10, actor->originH());
  EXPECT_EQ(-20, actor->originV());
  modlet::SpriteEventRecord event = eventOf(modlet::kSpriteEventIdle, 100, 50);
  int32_t handled = 0;
  actor->HandleEvent(event, nullptr, &handled);
  ASSERT_EQ(1u, link.mice.size());
  // The forwarded mouse is the event's position less the origin: v is 100 − 20 = 80 and h is 50 −
  // 10 = 40.
  EXPECT_EQ(80, link.mice[0].v);
  EXPECT_EQ(40, link.mice[0].h);
  EXPECT_EQ(1, handled);

  FakeContext offscreen(modlet::kDrawOffscreenDc, dc);
  // Direct to stage is switched off so that the offscreen context matches the player's mode.
  player->SetPlayerFlag(DirectToStage, false);
  actor->Draw(drawRecord(), &offscreen.face);
  EXPECT_EQ(0, actor->originH()) << "other kinds clear the offsets";
  gdi::deleteDC(dc);
}

TEST_F(SpriteActor, ChangeNoticesReachThePlayer) {
  struct Case {
    uint32_t code;
    void (*setUp)(MemberMedia&);
    bool (*check)(MoviePlayer&);
    bool redraw;
  };
  // In each case the member change is made quietly, the notice is then sent by hand, and the test
  // checks the player and how many redraws the sprite callback saw; the loop, sound and
  // paused-at-start notices ask for none.
  const Case cases[] = {
      {kFlagCrop, [](MemberMedia& m) { m.SetFlag(kFlagCrop, true); }, [](MoviePlayer& p) { return p.HasFlag(Crop); }, true},
      {kFlagCenter, [](MemberMedia& m) { m.SetFlag(kFlagCenter, true); }, [](MoviePlayer& p) { return p.HasFlag(Center); }, true},
      {kFlagVideo, [](MemberMedia& m) { m.SetFlag(kFlagVideo, false); }, [](MoviePlayer& p) { return !p.HasFlag(Video); }, true},
      {kFlagInvertMask, [](MemberMedia& m) { m.SetFlag(kFlagInvertMask, true); }, [](MoviePlayer& p) { return p.HasFlag(InvertMask); }, true},
      {kFlagLoop, [](MemberMedia& m) { m.SetFlag(kFlagLoop, true); }, [](MoviePlayer& p) { return p.HasFlag(Loop); }, false},
      {kFlagPreload, [](MemberMedia& m) { m.SetFlag(kFlagPreload, true); }, [](MoviePlayer& p) { return p.HasFlag(Preload); }, true},
      {kFlagSound, [](MemberMedia& m) { m.SetFlag(kFlagSound, false); }, [](MoviePlayer& p) { return !p.HasFlag(Sound); }, false},
      {kFlagController, [](MemberMedia& m) { m.SetFlag(kFlagController, true); }, [](MoviePlayer& p) { return !p.HasFlag(ControllerVisible); }, true},
      {kNoticeRotation, [](MemberMedia& m) { m.SetRotation(90); }, [](MoviePlayer& p) { return p.rotation() == 90; }, true},
      {kNoticeTranslation, [](MemberMedia& m) { m.SetTranslation(3, 4); }, [](MoviePlayer& p) { return p.translateH() == 3 && p.translateV() == 4; }, true},
      {kNoticeScale, [](MemberMedia& m) { m.SetScale(0.5, 2); }, [](MoviePlayer& p) { return p.scaleH() == 0.5 && p.scaleV() == 2; }, true},
      {kFlagDirectToStage, [](MemberMedia& m) { m.SetFlag(kFlagDirectToStage, true); }, [](MoviePlayer& p) { return p.HasFlag(DirectToStage) && !p.HasFlag(Active); }, true},
      {kNoticeFileName, [](MemberMedia&) {}, [](MoviePlayer& p) { return p.HasFlag(Open); }, true},
      {kFlagPausedAtStart, [](MemberMedia& m) { m.SetFlag(kFlagPausedAtStart, true); }, [](MoviePlayer&) { return true; }, false},
  };
  for (const Case& c : cases) {
    makeActor();
    // With notifying off, setUp sends no notice of its own, so the only notice is the one sent
    // below.
    member->SetNotify(false);
    c.setUp(*member);
    member->SetNotify(true);
    // A fresh callback for each case starts the redraw count at 0.
    callback = std::make_unique<host::SpriteSite>(3);
    actor->SetSpriteCallback(callback->callback());
    EXPECT_EQ(modlet::kOk, actor->Notify(c.code, 0));
    EXPECT_TRUE(c.check(*player)) << std::hex << c.code;
    EXPECT_EQ(c.redraw ? 1 : 0, callback->redraws()) << std::hex << c.code;
    // Actor and member are both replaced so no case inherits the previous one's flags.
    actor.reset();
    member = std::make_unique<MemberMedia>(Plugin(), nullptr);
  }
}

TEST_F(SpriteActor, SharedModeIgnoresEveryNoticeButTheFileName) {
  makeActor();
  EXPECT_EQ(modlet::kOk, actor->Notify(kNoticeSharedMode, 0));
  // Shared mode forces direct to stage and the controller on, and looping off.
  EXPECT_TRUE(actor->flags() & kActorShared);
  EXPECT_TRUE(player->HasFlag(DirectToStage) && player->HasFlag(ControllerVisible) && !player->HasFlag(Loop));
  member->SetNotify(false);
  member->SetFlag(kFlagCrop, true);
  // Crop is ignored in shared mode, but the file name notice below still acts: it leaves mouse
  // level 1 and marks the actor for update.
  actor->Notify(kFlagCrop, 0);
  EXPECT_FALSE(player->HasFlag(Crop));
  actor->Notify(kNoticeFileName, 0);
  EXPECT_EQ(1, player->mouseLevel());
  EXPECT_TRUE(actor->flags() & kActorNeedsUpdate);
  actor->Notify(kNoticeAsset, 0);
  EXPECT_EQ(nullptr, actor->asset()) << "a gone member's asset is dropped in shared mode too";
}

TEST_F(SpriteActor, CapsFollowDirectToStageAndVisibility) {
  makeActor();
  member->SetFlag(kFlagDirectToStage, false);
  modlet::SpriteCaps caps{};
  actor->GetCaps(&caps);
  // Not direct to stage gives bits 0xFB and mode 1, and direct gives 0xF3 and mode 2; the two bit
  // sets differ only in 0x08.
  EXPECT_EQ(0xFBu, caps.bits);
  EXPECT_EQ(1u, caps.mode);
  member->SetFlag(kFlagDirectToStage, true);
  actor->GetCaps(&caps);
  EXPECT_EQ(0xF3u, caps.bits);
  EXPECT_EQ(0u, caps.reserved);
  EXPECT_EQ(2u, caps.mode);
  modlet::HostValue zero = integer(0);
  // Turning visibility off brings back the value of a sprite that is not direct to stage.
  actor->SetProp(sym(kSymVisible), &zero);
  actor->GetCaps(&caps);
  EXPECT_EQ(0xFBu, caps.bits) << "invisible direct-to-stage sprite";
}

TEST_F(SpriteActor, PrivatePlayerIsDestroyedSharedOneGoesBack) {
  makeActor();
  MoviePlayer* lent = player;
  actor.reset();
  // The member's shared player goes back to the asset when the actor ends.
  EXPECT_EQ(std::vector<MoviePlayer*>{lent}, asset.returned);

  makeActor();
  modlet::HostValue full = symbolValue(kSymFull);
  // Full warp mode gives the actor a private player of its own.
  actor->SetProp(sym(kSymWarpMode), &full);
  EXPECT_TRUE(actor->flags() & kActorPrivatePlayer);
  MoviePlayer* own = player;
  actor.reset();
  // This is still the one entry from the first actor: the private player is destroyed, not
  // returned.
  EXPECT_EQ(1u, asset.returned.size());
  EXPECT_EQ(own, owner.forgotten.back()) << "destroyed";
}

TEST_F(SpriteActor, SecondCallbackReleasesTheFirst) {
  makeActor();
  host::SpriteSite second(4);
  actor->SetSpriteCallback(callback->callback());
  // The actor takes one reference to its callback and reads its sprite number, 3, from it.
  EXPECT_EQ(1, callback->references());
  EXPECT_EQ(3, actor->spriteNumber());
  actor->SetSpriteCallback(second.callback());
  // Setting a second callback drops the first one's reference, and ending the actor drops the
  // second's.
  EXPECT_EQ(0, callback->references());
  actor.reset();
  EXPECT_EQ(0, second.references());
}

TEST_F(SpriteActor, CursorCommandsForVrMoviesOnly) {
  // The third argument makes a VR movie, whose first draw sends the cursor command.
  makeActor("bars.mov", false, true);
  actor->SetSpriteCallback(callback->callback());
  FakeContext context(modlet::kDrawDib);
  actor->Draw(drawRecord(), &context.face);
  EXPECT_TRUE(actor->flags() & kActorCursorSent);
  modlet::SpriteEventRecord event = eventOf(modlet::kSpriteEventStopped, 0, 0);
  actor->HandleEvent(event, nullptr, nullptr);
  // The stopped event sends the second command, setting sprite 3's cursor back to 1.
  EXPECT_EQ((std::vector<std::string>{"set the cursor of sprite 3 = member 7 of castlib 1",
                                      "set the cursor of sprite 3 = 1"}),
            host.transcript());

  makeActor();  // no VR
  actor->SetSpriteCallback(callback->callback());
  actor->Draw(drawRecord(), &context.face);
  EXPECT_TRUE(actor->flags() & kActorCursorSent) << "set after every attempt";
  // The transcript still holds only the first actor's two commands: a non-VR movie adds none.
  EXPECT_EQ(2u, host.transcript().size());
}

TEST_F(SpriteActor, BeginEventStartsTheMovieUnlessTheMemberHoldsIt) {
  makeActor();
  drawOffscreen();
  int32_t state = 0;
  modlet::SpriteEventRecord begin = eventOf(modlet::kSpriteEventBegin, 0, 0);
  // Begin starts the movie and end stops it, with the same state word passed to both.
  actor->HandleEvent(begin, &state, nullptr);
  EXPECT_NE(0, player->GetPlayerRate());
  modlet::SpriteEventRecord end = eventOf(modlet::kSpriteEventEnd, 0, 0);
  actor->HandleEvent(end, &state, nullptr);
  EXPECT_EQ(0, player->GetPlayerRate());

  member->SetNotify(false);
  member->SetFlag(kFlagController, true);
  member->SetFlag(kFlagDirectToStage, true);
  // With the member showing the controller direct to stage, begin neither starts the movie nor
  // leaves a start pending.
  actor->HandleEvent(begin, &state, nullptr);
  EXPECT_EQ(0, player->GetPlayerRate()) << "controller shown direct to stage";
  EXPECT_EQ(0u, actor->flags() & kActorStartPending);
}

TEST_F(SpriteActor, ReportsChangesWhileTheMovieMoves) {
  modlet::HostChangeTarget* target = callback->changeTarget();
  makeActor();
  modlet::SpriteChangeRecord record{{}, 1};
  // Before the movie runs there is nothing to report.
  actor->ReportChanges(&record, target);
  EXPECT_EQ(0, callback->changeReports());
  drawOffscreen();
  actor->Play();
  actor->ReportChanges(&record, target);
  EXPECT_EQ(1, callback->changeReports());
  // An askChanges of 0 asks for no report even while the movie plays.
  record.askChanges = 0;
  actor->ReportChanges(&record, target);
  EXPECT_EQ(1, callback->changeReports());
}

TEST_F(SpriteActor, SharedModeMovieWithoutPicturePaintsAboveTheControllerStrip) {
  std::vector<uint8_t> pixels(320 * 240 * 4);
  const gdi::Hwnd window = 0x5150;
  // The window's DC draws into pixels, 320 by 240 at 4 bytes a pixel.
  gdi::registerWindowSurface(window, {pixels.data(), 320, 240, 320 * 4});
  const gdi::Hdc dc = gdi::getDC(window);
  FakeContext context(modlet::kDrawWindowDc, dc);
  // Only the first byte of a row's first pixel is checked; 0xFF there means the white fill was
  // left.
  const auto whiteAt = [&](int row) { return pixels[std::size_t(row) * 320 * 4] == 0xFF; };

  for (const char* movie : {"bars.mov", "cues.mov"}) {
    // Each movie starts from an all-white window.
    std::fill(pixels.begin(), pixels.end(), 0xFF);
    makeActor(movie, true);
    actor->EnterSharedMode();
    actor->Draw(drawRecord(), &context.face);
    const bool picture = player->HasVisualBox();
    // Row 0 stays white for a movie with a picture and is painted for one without.
    EXPECT_EQ(picture, whiteAt(0)) << movie;
    // With a strip of h rows, row 239 − h + 1 = 240 − h is the strip's first row, and it is left
    // white in both cases.
    EXPECT_TRUE(whiteAt(239 - player->controllerBarHeight() + 1)) << movie << ": the strip is the controller's";
    EXPECT_EQ(std::string(movie) == "bars.mov", picture) << "cues.mov holds text only";
  }
  gdi::releaseDC(window, dc);
  gdi::unregisterWindowSurface(window);
}

}  // namespace
}  // namespace cinebox::testing

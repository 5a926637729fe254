// Sprites of a real member driven through the host's interfaces: mask changes reaching sprites
// on the stage, the playback interface's movie, controller and VR instance, "the preloadRam",
// hosts without the list interface, and the plug-in's shutdown under live sprites.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <file_size_limit.h>
#include <local_http_server.h>
#include <scratch_files.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include <host/score_runner.h>

#include "member/tests/live_sprite_fixture.h"
#include "member/tests/packed_dib.h"
#include "player/movie_player.h"

namespace {

using namespace cinebox;
using cinebox::test::LiveSpriteFixture;
using cinebox::test::testMovie;

using LiveSprite = LiveSpriteFixture;

constexpr modlet::HostRect kBarsRect{0, 0, 120, 160};  // bars.mov's own size at the stage's corner

// The mask member is dark where x < 80. Each step changes one thing and draws a frame. A hit at h
// = 20 falls in the mask's left half and one at h = 140 in its right half, so the two flags say
// which half still hit-tests as the sprite: no mask gives both halves, a mask gives the left half,
// and an inverted mask gives the right half.
TEST_F(LiveSprite, MaskChangesReachTheSpriteOnStage) {
  // Picture member 2: dark on the sprite's left half, light on its right half.
  host.setMemberPicture(2, cinebox::test::packedDib({1, 160, 120, [](int x, int) { return x < 80; }}));
  link(testMovie("bars.mov"));
  ASSERT_EQ(modlet::kOk, set(kSymDirectToStage, integer(1)));  // masks clip sprites drawn to the stage
  ASSERT_NE(nullptr, showSprite(kBarsRect));
  drawFrame();
  const auto maskMember = [&] {
    modlet::HostValue member{};
    host.memberValue(host::kPictureCastLib, 2, &member);
    return member;
  };
  // clang-format off
  struct Step { const char* change; std::function<void()> apply; bool left, right; };
  // The steps run in order on one sprite, and each step starts from the state the one before it
  // left, so reordering them changes which halves are expected to hit.
  const Step steps[] = {
      {"no mask",                         [] {},                                             true,  true},
      {"mask set (0x400)",                [&] { set(kSymMask, maskMember()); },              true,  false},
      {"mask follows invert (0x8000)",    [&] { media().SetMaskFollowsInvert(true); },       true,  false},
      {"invertMask toggled (0x20, 0x400)", [&] { set(kSymInvertMask, integer(1)); },         false, true},
      {"invertMask back",                 [&] { set(kSymInvertMask, integer(0)); },          true,  false},
      {"mask cleared (0x400)",            [&] { set(kSymMask, integer(0)); },                true,  true},
  };
  // clang-format on
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.apply();
    drawFrame();
    // hits takes the vertical coordinate first: v = 60 is mid-height, h = 20 and h = 140 fall on
    // either side of column 80, and h = 200 lies past the sprite's 160 columns.
    EXPECT_EQ(step.left, hits(60, 20));
    EXPECT_EQ(step.right, hits(60, 140));
    EXPECT_FALSE(hits(60, 200)) << "outside the sprite";
  }
}

TEST_F(LiveSprite, PlaybackInterfaceHandsOutThePlayersMovieControllerAndVrInstance) {
  // The test runs once with a panorama and once with a plain movie; both must hand out a movie and
  // a controller, and only the panorama may hand out a VR instance.
  for (const char* movie : {"pano.mov", "bars.mov"}) {
    SCOPED_TRACE(movie);
    const bool panorama = std::string(movie) == "pano.mov";
    link(testMovie(movie));
    EXPECT_EQ(panorama ? "1" : "0", get(kSymIsVRMovie));
    ASSERT_NE(nullptr, showSprite(kBarsRect));
    modlet::SpritePlayback* face = playback();
    void *movieOut = nullptr, *controllerOut = nullptr, *vrOut = nullptr;
    EXPECT_EQ(modlet::kOk, face->ops->getMovie(face, &movieOut));
    EXPECT_EQ(modlet::kOk, face->ops->getController(face, &controllerOut));
    EXPECT_EQ(modlet::kOk, face->ops->getVRInstance(face, &vrOut));
    EXPECT_NE(nullptr, movieOut);
    EXPECT_NE(nullptr, controllerOut);
    EXPECT_EQ(panorama, vrOut != nullptr);
    // A pointer comparison: the controller's movie must be the very object getMovie handed out,
    // not an equal one.
    EXPECT_EQ(movieOut, &static_cast<qt::MovieController*>(controllerOut)->movie());
    // The interface is released before dropSprite, and the next pass links again and shows a fresh
    // sprite.
    face->ops->release(face);
    dropSprite();
  }
}

// After a frame is drawn with the 180-tick movie, the member is linked to a 60-tick file; the next
// drawFrame must leave the sprite on the new movie, and that movie must be active.
TEST_F(LiveSprite, AMovieReopenedUnderALiveSpriteIsActivatedWhenDrawn) {
  link(testMovie("bars.mov"));
  ASSERT_NE(nullptr, showSprite(kBarsRect));
  drawFrame();
  link(testMovie("one_second.mov"));  // the member's file changes under the sprite
  drawFrame();
  qt::Movie* movie = spriteMovie();
  ASSERT_NE(nullptr, movie);
  EXPECT_EQ("60", spriteGet("duration")) << "the new file's movie";
  EXPECT_TRUE(movie->active());
}

TEST_F(LiveSprite, WithoutAPlayerThePlaybackInterfaceAnswersNotReady) {
  // An actor the host made itself: no member handed it a player.
  modlet::Actor* lone = createInterface<modlet::Actor>(kClsidQuickTimeActor, modlet::kIidActor);
  ASSERT_NE(nullptr, lone);
  modlet::SpritePlayback* face = playback(lone);
  // Each out-parameter is preloaded with a marker value, so the test can see that a getter which
  // fails leaves its output unwritten.
  void* const untouched = reinterpret_cast<void*>(0x1234);
  void *movieOut = untouched, *controllerOut = untouched, *vrOut = untouched;
  EXPECT_EQ(modlet::kNotReady, face->ops->getMovie(face, &movieOut));
  EXPECT_EQ(modlet::kNotReady, face->ops->getController(face, &controllerOut));
  EXPECT_EQ(modlet::kNotReady, face->ops->getVRInstance(face, &vrOut));
  EXPECT_EQ(untouched, movieOut);
  EXPECT_EQ(untouched, controllerOut);
  EXPECT_EQ(untouched, vrOut);
  face->ops->release(face);
  lone->ops->release(lone);
}

// For each answer to "the preloadRam", a member with preload set is linked and drawn once, and
// packetData on the movie tells whether it was read into memory: a missing answer or 0 loads it,
// and 4096 does not.
TEST_F(LiveSprite, PreloadAsksTheHostForThePreloadRam) {
  // clang-format off
  struct Case { const char* answer; std::optional<std::int32_t> preloadRam; bool loadedIntoMemory; };
  const Case cases[] = {
      {"no answer", std::nullopt, true},   // a failing evaluation counts as 0
      {"4096",      4096,         false},  // a positive limit preloads nothing, as stored movies expect
      {"0",         0,            true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The "no answer" case sets no evaluation and is listed first, before either value has been
    // set.
    if (c.preloadRam) host.setEvaluation("the preloadRam", {*c.preloadRam, ""});
    link(testMovie("bars.mov"));
    ASSERT_EQ(modlet::kOk, set(kSymPreload, integer(1)));
    ASSERT_NE(nullptr, showSprite(kBarsRect));
    const int evaluationsBefore = host.evaluations();
    drawFrame();
    // The first draw must ask the host exactly once; a count of zero or two fails.
    EXPECT_EQ(evaluationsBefore + 1, host.evaluations()) << "the host was asked once";
    qt::Movie* movie = spriteMovie();
    ASSERT_NE(nullptr, movie);
    EXPECT_EQ(c.loadedIntoMemory, movie->description().packetData != nullptr);
    dropSprite();
    // The asset is replaced after each case, so each case starts from a new member.
    asset->ops->release(asset);
    asset = newAsset();
  }
}

// The list interface is withheld after the sprite is drawn. The list properties then read as
// "void", and setting scale or translation to an empty value answers kOk but leaves the scale at
// 1, the translation at 0 and no change flag set.
TEST_F(LiveSprite, WithoutTheHostsListInterfaceListPropertiesChangeNothing) {
  link(testMovie("bars.mov"));
  ASSERT_NE(nullptr, showSprite(kBarsRect));
  drawFrame();
  host.withhold(modlet::kIidHostLists);
  for (const char* property : {"scale", "translation", "loopBounds"}) {
    SCOPED_TRACE(property);
    EXPECT_EQ("void", spriteGet(property));
  }
  // The flags are cleared first, so the last check sees only what the two member property sets
  // counted.
  site.setChangeFlags(0);
  modlet::HostValue none{};  // no list can be made on this host
  EXPECT_EQ(modlet::kOk, asset->ops->setMemberProperty(asset, sym(kSymScale), &none));
  EXPECT_EQ(modlet::kOk, asset->ops->setMemberProperty(asset, sym(kSymTranslation), &none));
  EXPECT_EQ(1.0, media().scaleH());
  EXPECT_EQ(1.0, media().scaleV());
  EXPECT_EQ(0, media().translateH());
  EXPECT_EQ(0, media().translateV());
  EXPECT_EQ(0u, site.changeFlags()) << "no change counted";
}

using testmain::FileSizeLimit;

TEST_F(LiveSprite, AFailedSaveOfAnEditedMovieKeepsTheFileAndTheEdits) {
  const std::filesystem::path file = testmain::scratch("movies") / "edited.mov";
  std::filesystem::create_directories(file.parent_path());
  std::filesystem::copy_file(testMovie("bars.mov"), file, std::filesystem::copy_options::overwrite_existing);
  const std::vector<std::uint8_t> original = testmain::fileBytes(file.string());
  link(file.string());
  ASSERT_NE(nullptr, showSprite(kBarsRect));
  ASSERT_EQ(modlet::kOk, actor->ops->notify(actor, kNoticeSharedMode, 0));  // the editor's sprite
  drawFrame();
  ASSERT_EQ(modlet::kOk, asset->ops->setEditedMovie(asset, actor));
  ASSERT_NE(0, asset->ops->hasEditedMovie(asset));
  {
    // The size limit lasts only until this block ends, so the later save runs without it.
    FileSizeLimit full(original.size() / 2);  // the rewritten file cannot be written whole
    EXPECT_EQ(modlet::Result(qt::kPermissionErr), asset->ops->saveEditedMovie(asset));
  }
  EXPECT_NE(0, asset->ops->hasEditedMovie(asset)) << "the edits are kept";
  EXPECT_EQ(original, testmain::fileBytes(file.string())) << "the file is as it was";
  // Every entry in the folder must be the movie itself, so any leftover temporary file fails the
  // check.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
    EXPECT_EQ(file, entry.path()) << "no temporary file is left";

  // With no limit, the same edits save: hasEditedMovie drops to 0 and the file's bytes change.
  EXPECT_EQ(modlet::kOk, asset->ops->saveEditedMovie(asset));
  EXPECT_EQ(0, asset->ops->hasEditedMovie(asset));
  EXPECT_NE(original, testmain::fileBytes(file.string())) << "the new movie resource was written";
}

TEST_F(LiveSprite, ASpritesOwnMovieMayComeFromAUrl) {
  host::ScoreClock clock(true);  // the movies' time stands still until the test moves it
  testmain::LocalHttpServer server;
  server.serve("/one_second.mov", testmain::fileBytes(testMovie("one_second.mov")));
  link(testMovie("bars.mov"));
  ASSERT_NE(nullptr, showSprite(kBarsRect));
  drawFrame();
  ASSERT_EQ("180", spriteGet("duration")) << "the member's own movie, 3 s";
  modlet::SpritePlayback* face = playback();
  // clang-format off
  struct Case { const char* what; std::string path; bool streaming; modlet::Result result; const char* duration; };
  // The cases run in order on one sprite, so a failing case must leave what the case before it
  // set. The missing file keeps 180, and the unknown URL keeps the 60 fetched just before. The
  // non-streaming URL answers kOk with a duration of 0.
  const Case cases[] = {
      {"a missing file",                   "/no/such/movie.mov",                      true,  modlet::kBadArgument, "180"},
      {"a URL of a streaming member",      server.url("/one_second.mov"),             true,  modlet::kOk,          "60"},
      {"a URL the server does not have",   server.url("/gone.mov"),                   true,  modlet::kBadArgument, "60"},
      {"a URL of a member that does not stream: an empty movie, nothing fetched", server.url("/one_second.mov"), false, modlet::kOk, "0"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(modlet::kOk, set(kSymStreaming, integer(c.streaming ? 1 : 0)));
    const std::size_t requestsBefore = server.requests().size();
    EXPECT_EQ(c.result, face->ops->setMovieFile(face, c.path.c_str()));
    drawFrame();
    EXPECT_EQ(c.duration, spriteGet("duration"));
    // The request count is checked only for the non-streaming case, which must fetch nothing.
    if (!c.streaming) {
      EXPECT_EQ(requestsBefore, server.requests().size());
    }
  }
  // The fetched movie plays: half a second on, it stands half a second in.
  ASSERT_EQ(modlet::kOk, set(kSymStreaming, integer(1)));
  ASSERT_EQ(modlet::kOk, face->ops->setMovieFile(face, server.url("/one_second.mov").c_str()));
  drawFrame();
  ASSERT_EQ(modlet::kOk, face->ops->play(face));
  // The score clock moves by 500. A movietime of 30 ticks is half of the 60-tick movie, which
  // shows it played from the play call.
  clock.moveTo(500);
  drawFrame();
  EXPECT_EQ("30", spriteGet("movietime")) << "ticks";
  face->ops->release(face);
}

TEST_F(LiveSprite, ASpriteOutlivingItsMemberAnswersAsWithoutOne) {
  // The test runs offscreen and direct to stage. With the member released while the movie plays,
  // every event, notice, method and playback call below must still answer kOk; only fileName,
  // which needs the member, answers an error.
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct to stage" : "offscreen");
    link(testMovie("bars.mov"));
    ASSERT_EQ(modlet::kOk, set(kSymDirectToStage, integer(direct ? 1 : 0)));
    ASSERT_NE(nullptr, showSprite(kBarsRect));
    drawFrame();
    modlet::SpritePlayback* face = playback();
    ASSERT_EQ(modlet::kOk, face->ops->play(face));

    asset->ops->release(asset);  // the member is deleted; its sprite stays on the stage
    asset = nullptr;

    modlet::SpriteCaps caps{};
    EXPECT_EQ(modlet::kOk, actor->ops->getCaps(actor, &caps));
    EXPECT_EQ(1u, caps.mode) << "offscreen: no member asks for direct drawing";
    for (const std::int32_t kind :
         {modlet::kSpriteEventPlayState, modlet::kSpriteEventBegin, modlet::kSpriteEventIdle,
          modlet::kSpriteEventMouseDown, modlet::kSpriteEventMouseUp, modlet::kSpriteEventStopped,
          modlet::kSpriteEventEnd, modlet::kSpriteEventStageMoved}) {
      modlet::SpriteEventRecord event{};
      event.kind = kind;
      // The handler takes a non-const pointer, so the const flag is cast; its value of 1 tells the
      // handler the movie is playing.
      const std::int32_t playing = 1;
      std::int32_t handled = 0;
      EXPECT_EQ(modlet::kOk,
                actor->ops->handleEvent(actor, &event, const_cast<std::int32_t*>(&playing), &handled));
      drawFrame();
    }
    for (const std::uint32_t notice :
         {std::uint32_t(kFlagLoop), std::uint32_t(kFlagDirectToStage), kNoticeMask, kNoticeFileName,
          std::uint32_t(0x10000)})  // the last: streaming
      EXPECT_EQ(modlet::kOk, actor->ops->notify(actor, notice, 0));
    for (const char* property : {"movierate", "movietime", "duration", "volume", "mostRecentCuePoint"})
      spriteGet(property);  // whatever they answer, they answer from the player alone
    EXPECT_EQ("error 0x800407d5", spriteGet("fileName")) << "a member property, and no member to ask";
    modlet::HostValue args[2] = {integer(0), integer(1)};
    modlet::HostValue result{};
    EXPECT_EQ(modlet::kOk,
              actor->ops->callMethod(actor, host::symbolOfName(host, "trackEnabled"), 2, args, &result));
    host.values()->ops->releaseValue(host.values(), &result);
    // Both arguments and the result came from the host's value interface and go back to it.
    for (auto& arg : args) host.values()->ops->releaseValue(host.values(), &arg);
    EXPECT_EQ(modlet::kOk, face->ops->setMovieFile(face, testMovie("one_second.mov").c_str()));
    drawFrame();
    EXPECT_EQ("60", spriteGet("duration")) << "the sprite's own movie plays on";
    EXPECT_EQ(modlet::kOk, face->ops->togglePlay(face));
    EXPECT_EQ(modlet::kOk, face->ops->step(face, 1));
    EXPECT_EQ(modlet::kOk, face->ops->stop(face));
    std::uintptr_t bitmap = 0;
    EXPECT_EQ(modlet::kOk, face->ops->getImage(face, &bitmap, &kBarsRect));
    // getImage hands out a bitmap handle that the caller deletes; a zero handle means no bitmap
    // and is skipped.
    if (bitmap) gdi::deleteObject(gdi::Hgdiobj(bitmap));
    face->ops->release(face);
    hits(60, 80);
    dropSprite();  // the actor goes last: it gives its player back to nobody
    // A new asset is made so the next pass, and TearDown, have a member to work with.
    asset = newAsset();
  }
}

TEST_F(LiveSprite, ShutdownTakesThePlayersFromLiveSprites) {
  link(testMovie("pano.mov"));
  ASSERT_NE(nullptr, showSprite(kBarsRect));
  drawFrame();
  ASSERT_FALSE(MoviePlayer::AllPlayers().empty());
  // With RTLD_NOLOAD, dlopen returns a handle only if libqtvr.so is already loaded, and it never
  // loads the library itself; the extra reference it takes is dropped at once, so the check does
  // not keep the library loaded.
  const auto vrLoaded = [] {
    void* library = dlopen("libqtvr.so", RTLD_NOW | RTLD_NOLOAD);
    if (library) dlclose(library);
    return library != nullptr;
  };
  ASSERT_TRUE(vrLoaded());

  shutDown();  // the host's start-up class slot, as on quitting
  EXPECT_TRUE(MoviePlayer::AllPlayers().empty());
  EXPECT_FALSE(vrLoaded()) << "QuickTime VR is unloaded";

  // After shutdown the sprite has no player. The property read answers an error code; setProp,
  // callMethod and queryInterface answer kNotReady; the hit test misses.
  EXPECT_EQ("error 0x80040014", spriteGet("movierate"));
  modlet::HostValue rate = integer(1);
  EXPECT_EQ(modlet::kNotReady, actor->ops->setProp(actor, host::symbolOfName(host, "movierate"), &rate));
  modlet::HostValue result{};
  EXPECT_EQ(modlet::kNotReady,
            actor->ops->callMethod(actor, host::symbolOfName(host, "trackCount"), 1, &rate, &result));
  host.values()->ops->releaseValue(host.values(), &rate);
  void* face = nullptr;
  // Here queryInterface itself refuses, whereas the actor without a player earlier still handed
  // out its playback interface.
  EXPECT_EQ(modlet::kNotReady, actor->ops->queryInterface(actor, &kIidActorPlayback, &face));
  EXPECT_FALSE(hits(60, 80));
  drawFrame();  // nothing to draw, nothing touched
}

}  // namespace

// The asset interface: answers while QuickTime is not ready, the media rectangle, actors and the
// editing period, and linking a movie file.
#include <gtest/gtest.h>
#include <scratch_files.h>

#include <filesystem>
#include <fstream>

#include "member/tests/asset_fixture.h"

namespace {

using namespace cinebox;
using cinebox::test::AssetFixture;
using cinebox::test::testMovie;

using MediaAsset = AssetFixture;

// Collects the codes of one actor's notices in the order they came.
std::vector<std::uint32_t> codes(const host::RecordedActor& actor) {
  std::vector<std::uint32_t> out;
  for (const host::ActorNotice& n : actor.notices) out.push_back(n.code);
  return out;
}

// Restarts without a QuickTime gestalt. Stored size is then the 2-byte format word, the media rect
// is a 320 by 240 box centred on 0, newActor and linkMovieFile answer kNotReady, and setting the
// site keeps no reference.
TEST_F(MediaAsset, WithoutQuickTimeEveryOperationAnswersNotReady) {
  asset->ops->release(asset);
  shutDown();
  ResetLibraryStateForTests();
  qt::StartupSettings none;
  none.quickTimeGestalt = std::nullopt;
  useQuickTime(none);
  asset = newAsset();
  ASSERT_NE(nullptr, asset);
  std::int32_t size = 0;
  EXPECT_EQ(modlet::kOk, asset->ops->getStoredSize(asset, &size));
  EXPECT_EQ(2, size);
  modlet::HostRect rect{};
  asset->ops->getMediaRect(asset, &rect);
  EXPECT_EQ((std::vector<int>{-120, -160, 120, 160}),
            (std::vector<int>{rect.top, rect.left, rect.bottom, rect.right}));
  // Drawing a thumbnail with no target still returns 1.
  EXPECT_EQ(1, asset->ops->drawThumbnail(asset, nullptr, &rect));
  // Starts as a non-null value so the check below shows that newActor cleared it.
  modlet::Actor* actor = reinterpret_cast<modlet::Actor*>(1);
  EXPECT_EQ(modlet::kNotReady, asset->ops->newActor(asset, &actor));
  EXPECT_EQ(nullptr, actor);
  EXPECT_EQ(modlet::kNotReady, asset->ops->linkMovieFile(asset, "/tmp/x.mov", 1));
  EXPECT_EQ(0, asset->ops->isMediaValid(asset));
  EXPECT_EQ(modlet::kOk, asset->ops->setAssetSite(asset, site.object()));
  EXPECT_EQ(0, site.references()) << "nothing kept";
}

// Rects are centred on 0, so bars.mov's 160 by 120 box spans -80 to 80 and -60 to 60. The
// controller adds 16 at the bottom only with direct to stage on. A missing file gives a 180 by 16
// strip below 0, and h264.mp4 gives the 320 by 240 box.
TEST_F(MediaAsset, MediaRectIsCentredAndAddsTheControllerStrip) {
  // clang-format off
  struct Case { const char* movie; bool controller, directToStage; std::vector<int> rect; };
  const Case cases[] = {
      {"bars.mov",        false, true,  {-60, -80, 60, 80}},
      {"bars.mov",        true,  true,  {-60, -80, 76, 80}},
      {"bars.mov",        true,  false, {-60, -80, 60, 80}},
      {"missing.mov",     false, true,  {0, -90, 16, 90}},
      {"h264.mp4",        false, true,  {-120, -160, 120, 160}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.movie);
    modlet::Asset* a = newAsset();
    host::MemberSite at;
    link(testMovie(c.movie), a, &at);
    media(a).SetFlag(kFlagController, c.controller);
    media(a).SetFlag(kFlagDirectToStage, c.directToStage);
    modlet::HostRect r{};
    EXPECT_EQ(modlet::kOk, a->ops->getMediaRect(a, &r));
    EXPECT_EQ(c.rect, (std::vector<int>{r.top, r.left, r.bottom, r.right}));
    a->ops->release(a);
  }
}

// Each actor gets three notices in a fixed order. The third carries the member's address, and the
// second carries a player that differs between the two actors.
TEST_F(MediaAsset, NewActorHandsOverAssetPlayerAndRecordInOrder) {
  link(testMovie("bars.mov"));
  modlet::Actor *first = nullptr, *second = nullptr;
  ASSERT_EQ(modlet::kOk, asset->ops->newActor(asset, &first));
  ASSERT_EQ(modlet::kOk, asset->ops->newActor(asset, &second));
  ASSERT_EQ(2u, actors->actors().size());
  const host::RecordedActor& one = *actors->actors()[0];
  EXPECT_EQ((std::vector<std::uint32_t>{0x10000004, 0x10000003, 0x10000009}), codes(one));
  // The first notice carries a non-zero argument.
  EXPECT_NE(0u, one.notices[0].argument);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&media()), one.notices[2].argument);
  EXPECT_NE(one.notices[1].argument, actors->actors()[1]->notices[1].argument) << "two players";
  // Both players count as in use until their actors end.
  EXPECT_EQ(2u, media().inUseCount());

  first->ops->release(first);
  // An ending actor gives its player back.
  EXPECT_EQ(modlet::kOk, asset->ops->assetNotice(asset, 0x10000003, one.notices[1].argument));
  EXPECT_EQ(1u, media().inUseCount());
  EXPECT_EQ(1u, media().idleCount());
  second->ops->release(second);
  EXPECT_EQ(modlet::kOk, asset->ops->assetNotice(asset, 0x12345678, 1)) << "other notices change nothing";
  EXPECT_EQ(modlet::kOk,
            asset->ops->assetNotice(asset, 0x10000003, actors->actors()[1]->notices[1].argument));
  EXPECT_EQ(0u, media().inUseCount());
}

// While the editor is open, a second newActor returns the same actor, and that actor gets a fourth
// notice. The editor recorder sees exactly one open and one close.
TEST_F(MediaAsset, EditingPeriodSharesOneActor) {
  link(testMovie("bars.mov"));
  ASSERT_EQ(modlet::kOk, asset->ops->openEditor(asset));
  modlet::Actor *first = nullptr, *second = nullptr;
  ASSERT_EQ(modlet::kOk, asset->ops->newActor(asset, &first));
  ASSERT_EQ(modlet::kOk, asset->ops->newActor(asset, &second));
  // The same actor pointer comes back, so it is released twice below, once per newActor call.
  EXPECT_EQ(first, second);
  ASSERT_EQ(1u, actors->actors().size());
  EXPECT_EQ((std::vector<std::uint32_t>{0x10000004, 0x10000003, 0x10000009, 0x10000008}),
            codes(*actors->actors()[0]));
  EXPECT_EQ(modlet::kOk, asset->ops->closeEditor(asset, 1, 0));
  EXPECT_EQ((std::vector<std::string>{"open", "close"}), editors->calls());
  EXPECT_EQ(0, editors->live());
  first->ops->release(first);
  second->ops->release(second);
  // The ended actor gives its player back.
  EXPECT_EQ(modlet::kOk,
            asset->ops->assetNotice(asset, 0x10000003, actors->actors()[0]->notices[1].argument));
  EXPECT_EQ(0u, media().inUseCount());

  // A failing editor open surfaces from editMedia, and no editor is left live.
  editors->failOpen(modlet::kBadArgument);
  EXPECT_EQ(modlet::kBadArgument, asset->ops->editMedia(asset, 1));
  EXPECT_EQ(0, editors->live()) << "a failed editor is released and forgotten";
}

// linkMovieFile always points the site at the path. An existing local file is replaced by an empty
// movie only when forced, while a missing one is created either way.
TEST_F(MediaAsset, LinkMovieFileMakesAnEmptyMovieOnlyWhereAsked) {
  const std::filesystem::path dir = testmain::scratch("links");
  std::filesystem::create_directories(dir);
  ASSERT_EQ(modlet::kOk, asset->ops->setAssetSite(asset, site.object()));
  // clang-format off
  struct Case { const char* name; bool exists; int force; modlet::Result result; bool replaced; };
  const Case cases[] = {
      {"kept.mov",        true,  0, modlet::kOk,       false},
      {"forced.mov",      true,  1, modlet::kOk,       true},
      {"new.mov",         false, 0, modlet::kOk,       true},
      {"new_forced.mov",  false, 1, modlet::kOk,       true},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    // "old contents" is 12 bytes, so any other size means the file was replaced.
    if (c.exists) std::ofstream(path) << "old contents";
    EXPECT_EQ(c.result, asset->ops->linkMovieFile(asset, path.c_str(), c.force));
    EXPECT_EQ(path, site.fileName());
    // A size other than 12 stands for replaced, and a replaced file must open as a movie.
    EXPECT_EQ(c.replaced, std::filesystem::file_size(path) != 12);
    EXPECT_TRUE(!c.replaced || qt::Movie::openFile(path)) << "an empty movie file";
  }
  // A URL is never created: without force it links as if it existed, and with force the call
  // answers kNotReady.
  EXPECT_EQ(modlet::kOk, asset->ops->linkMovieFile(asset, "http://127.0.0.1:9/x.mov", 0))
      << "a URL counts as existing";
  EXPECT_EQ(modlet::kNotReady, asset->ops->linkMovieFile(asset, "http://127.0.0.1:9/x.mov", 1))
      << "a remote path is never created";
  // Replacing goes through temporary files whose names contain ".new-", and none may be left
  // behind.
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(std::string::npos, entry.path().string().find(".new-")) << "no temporary file stays";
}

// Once linked, the stored size is the full 54-byte record. Here resolveMediaFile gives back the
// file's size, and markMediaChanged adds 1 to the existing flags 4, giving 5.
TEST_F(MediaAsset, StoredDataAndSlotsAgreeWithTheRecord) {
  link(testMovie("bars.mov"));
  std::int32_t size = 0;
  asset->ops->getStoredSize(asset, &size);
  EXPECT_EQ(54, size);
  EXPECT_EQ(1, asset->ops->isMediaValid(asset));
  EXPECT_EQ(0, asset->ops->hasNoFile(asset));
  EXPECT_EQ(0, asset->ops->hasEditedMovie(asset));
  std::uintptr_t resolved = 0;
  EXPECT_EQ(modlet::kOk, asset->ops->resolveMediaFile(asset, &resolved));
  EXPECT_EQ(std::filesystem::file_size(testMovie("bars.mov")), resolved);
  site.setChangeFlags(4);
  EXPECT_EQ(modlet::kOk, asset->ops->markMediaChanged(asset));
  // The flag already on the site is kept.
  EXPECT_EQ(5u, site.changeFlags());
  EXPECT_EQ(modlet::kNotReady, asset->ops->saveEditedMovie(asset)) << "no edited movie";
  // slot26 is refused with kOperationNotOffered.
  EXPECT_EQ(modlet::kOperationNotOffered, asset->ops->slot26(asset, 0, 0));
}

// With the recorder gone, the plug-in's actor takes a player and joins the member's list.
// Releasing it alone returns the player to the idle pool, with no notice from the test.
TEST_F(MediaAsset, ThePluginsOwnActorTakesAPlayerAndGivesItBack) {
  actors.reset();  // the plug-in's actor class answers from now on
  link(cinebox::test::testMovie("bars.mov"));
  modlet::Actor* actor = nullptr;
  ASSERT_EQ(modlet::kOk, asset->ops->newActor(asset, &actor));
  ASSERT_NE(nullptr, actor);
  EXPECT_EQ(1u, media().inUseCount());
  EXPECT_EQ(1u, media().actorCount()) << "the actor joined the member's list";
  media().SetFlag(cinebox::kFlagLoop, true);  // reaches the actor as a notice
  actor->ops->release(actor);
  EXPECT_EQ(0u, media().inUseCount());
  EXPECT_EQ(1u, media().idleCount());
  EXPECT_EQ(0u, media().actorCount());
}

// The same pooled player comes back each time. If it had been drawn, the next actor starts at node
// 1; if not, the node 2 set earlier stays.
TEST_F(MediaAsset, APanoramaShownBeforeStartsTheNextActorAtItsDefaultNode) {
  link(testMovie("tour.mov"));
  for (const bool drawn : {false, true}) {
    SCOPED_TRACE(drawn);
    modlet::Actor* actor = nullptr;
    ASSERT_EQ(modlet::kOk, asset->ops->newActor(asset, &actor));
    const std::uintptr_t handed = actors->actors().back()->notices[1].argument;
    auto* player = reinterpret_cast<MoviePlayer*>(handed);
    ASSERT_NE(nullptr, player->vrInstance());
    player->GoToVRNode(2);
    player->SetPlayerFlag(Drawn, drawn);
    actor->ops->release(actor);
    asset->ops->assetNotice(asset, 0x10000003, handed);

    ASSERT_EQ(modlet::kOk, asset->ops->newActor(asset, &actor));
    ASSERT_EQ(handed, actors->actors().back()->notices[1].argument) << "the pooled player again";
    // drawn picks the expected node: 1 after a drawn player, 2 otherwise.
    EXPECT_EQ(drawn ? 1u : 2u, player->GetVRNode());
    actor->ops->release(actor);
    asset->ops->assetNotice(asset, 0x10000003, handed);
  }
}

// Before a site exists, memberNumbers answers kNoSuchInterface. After linking, it gives the
// numbers the site was set to.
TEST_F(MediaAsset, MemberNumbersComeFromTheSitesMemberReference) {
  QuickTimeAsset& owner = assetObject();
  std::int32_t castLib = -1, member = -1;
  EXPECT_EQ(modlet::kNoSuchInterface, owner.memberNumbers(castLib, member)) << "no site yet";
  // Both outputs started at -1 and sum to 0 after the failed call.
  EXPECT_EQ(0, castLib + member);
  link(testMovie("bars.mov"));
  site.setMemberNumbers(3, 17);
  EXPECT_EQ(modlet::kOk, owner.memberNumbers(castLib, member));
  EXPECT_EQ(3, castLib);
  EXPECT_EQ(17, member);
}

}  // namespace

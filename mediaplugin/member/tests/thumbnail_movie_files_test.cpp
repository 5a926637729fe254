// The thumbnail drawn into a window picture, and the movie file operations a member stands on.
#include <gtest/gtest.h>

#include <filesystem>

#include <fixture_frames.h>
#include <gdi/gdi.h>
#include <local_http_server.h>
#include <quicktime/movie_file.h>
#include <scratch_files.h>

#include "member/movie_files.h"
#include "member/tests/asset_fixture.h"

namespace {

using namespace cinebox;
using cinebox::test::AssetFixture;
using cinebox::test::testMovie;

// A white 32-bit window picture offered as the host's drawing destination.
struct WindowPicture {
  // face must stay the first member, because nativeDescription casts the face pointer straight
  // back to the WindowPicture.
  modlet::HostDrawingDestination face{&kOps};
  gdi::Hdc dc = gdi::createCompatibleDC(0);
  gdi::Hbitmap bitmap = 0;
  gdi::Hgdiobj previous = 0;
  int width, height;

  WindowPicture(int w, int h) : width(w), height(h) {
    // 40 is the header size. The negative height makes the DIB top-down, so row 0 is the top of
    // the picture.
    const gdi::BitmapInfoHeader header{40, w, -h, 1, 32, gdi::kBiRgb, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    bitmap = gdi::createDIBSection(dc, &header, gdi::kDibRgbColors, &bits, nullptr, 0);
    // The DC's previous bitmap is kept so the destructor can select it back before deleting this
    // one, as GDI needs.
    previous = gdi::selectObject(dc, bitmap);
    gdi::fillBitmapRect(bitmap, {0, 0, w, h}, gdi::rgb(255, 255, 255));
  }
  ~WindowPicture() {
    gdi::selectObject(dc, previous);
    gdi::deleteObject(bitmap);
    gdi::deleteDC(dc);
  }
  // The frame number a picture of bars.mov at the top left shows.
  int frameNumber() const {
    const auto view = gdi::dibView(bitmap);
    return qt::fixture::frameNumberOf(view->topRow, int(view->rowStep), width, 4);
  }
  // Rows holding anything but white.
  std::pair<int, int> paintedRows() const {
    // Scans each row for a non-white colour byte, skipping every fourth byte (the unused fourth
    // channel of a 32-bit pixel), and stops at the first hit. A blank picture gives {-1, -1}.
    const auto view = gdi::dibView(bitmap);
    int first = -1, last = -1;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width * 4; ++x)
        if (view->topRow[y * view->rowStep + x] != 255 && (x % 4) != 3) {
          if (first < 0) first = y;
          last = y;
          break;
        }
    return {first, last};
  }
  // Defined below the class: its entry reads the class's members, complete only there.
  static const modlet::HostDrawingDestinationOps kOps;
};
const modlet::HostDrawingDestinationOps WindowPicture::kOps = [] {
  modlet::HostDrawingDestinationOps ops{};
  ops.nativeDescription = [](modlet::HostDrawingDestination* self, modlet::DrawDescription* out) {
    *out =
        modlet::DrawDescription{{modlet::kDrawWindowDc, reinterpret_cast<WindowPicture*>(self)->dc, 0, 0, 0}};
    return modlet::kOk;
  };
  return ops;
}();

// A copy of bars.mov (160 x 120, its frame number in its pixels) whose header names `posterTime`.
std::string barsWithPosterAt(qt::TimeValue posterTime) {
  // One file per poster time, so the two cases never share a copy.
  const std::string path = testmain::scratch("poster" + std::to_string(posterTime) + ".mov").string();
  std::filesystem::copy_file(testMovie("bars.mov"), path, std::filesystem::copy_options::overwrite_existing);
  std::int16_t ref = 0;
  std::unique_ptr<qt::Movie> movie;
  // Opened read-write so updateMovieResource can store the new poster time in the copy's header.
  EXPECT_EQ(qt::kNoErr, qt::openMovieFile(path, &ref, qt::kReadWritePermission));
  EXPECT_EQ(qt::kNoErr, qt::newMovieFromFile(&movie, ref));
  if (movie) {
    movie->setPosterTime(posterTime);
    EXPECT_EQ(qt::kNoErr, qt::updateMovieResource(*movie, ref));
  }
  qt::closeMovieFile(ref);
  return path;
}

using Thumbnail = AssetFixture;

TEST_F(Thumbnail, IsThePosterFrameTheMovieHeaderNames) {
  struct Case {
    qt::TimeValue posterTime;
    int frame;
  };
  for (const Case c : {Case{0, 0}, Case{1510, 45}}) {
    SCOPED_TRACE(c.posterTime);
    modlet::Asset* member = newAsset();
    host::MemberSite at;
    link(barsWithPosterAt(c.posterTime), member, &at);
    WindowPicture window(160, 120);
    // Rectangles here are top, left, bottom, right: 160 wide and 120 high.
    const modlet::HostRect target{0, 0, 120, 160};
    EXPECT_EQ(0, member->ops->drawThumbnail(member, &window.face, &target));
    EXPECT_EQ(c.frame, window.frameNumber());
    member->ops->release(member);
  }
}

TEST_F(Thumbnail, A320By240MovieFitsA100By75BoxAtTop12) {
  link(testMovie("h264.mp4"));
  WindowPicture window(100, 100);
  const modlet::HostRect target{0, 0, 100, 100};
  EXPECT_EQ(0, asset->ops->drawThumbnail(asset, &window.face, &target));
  // FitRect on 320 x 240 into 100 x 100: aspect 0.75 < 1, so the height is 240*100/320 = 75, and
  // it is centred at (100-75)/2 = 12, giving rows 12 to 86.
  EXPECT_EQ(std::make_pair(12, 86), window.paintedRows());

  WindowPicture wide(200, 50);
  const modlet::HostRect wideTarget{0, 0, 50, 200};
  // The surface already exists, so it is stretched rather than rendered again: 320*50/240 = 66
  // wide, centred at x 67, over all 50 rows.
  EXPECT_EQ(0, asset->ops->drawThumbnail(asset, &wide.face, &wideTarget)) << "the cached picture, scaled";
  EXPECT_EQ(std::make_pair(0, 49), wide.paintedRows());
}

TEST_F(Thumbnail, NothingToDrawGivesOneAndIsNotTriedAgainUntilTheMediaChanges) {
  link(testMovie("bars.mov"));
  WindowPicture window(100, 100);
  const modlet::HostRect empty{0, 0, 0, 0}, target{0, 0, 100, 100};
  // An empty target fits the box to 0 x 0, so the attempt ends with no surface. The next call is
  // then refused without rendering, even with a real target.
  EXPECT_EQ(1, asset->ops->drawThumbnail(asset, &window.face, &empty));
  EXPECT_EQ(1, asset->ops->drawThumbnail(asset, &window.face, &target));
  EXPECT_EQ(std::make_pair(-1, -1), window.paintedRows());
  EXPECT_EQ(modlet::kOk, asset->ops->markMediaChanged(asset));
  // After the media is marked as changed, a new attempt is allowed and it draws.
  EXPECT_EQ(0, asset->ops->drawThumbnail(asset, &window.face, &target));

  modlet::Asset* missing = newAsset();
  host::MemberSite at;
  link(testMovie("missing.mov"), missing, &at);
  // A member whose file is missing fails the media-valid check, so nothing is drawn.
  EXPECT_EQ(1, missing->ops->drawThumbnail(missing, &window.face, &target));
  EXPECT_EQ(0, missing->ops->isMediaValid(missing));
  EXPECT_EQ("0", get(kSymMediaValid, missing));
  missing->ops->release(missing);
}

using MovieFiles = AssetFixture;

TEST_F(MovieFiles, OpeningRefusesEmptyAndUnreadablePaths) {
  EXPECT_EQ(modlet::kBadArgument, OpenMovieFile("", kPermissionRead));
  EXPECT_EQ(modlet::kBadArgument, OpenMovieFile(testMovie("missing.mov"), kPermissionRead));
  EXPECT_EQ(modlet::kOk, OpenMovieFile(testMovie("bars.mov"), kPermissionReadWrite));
  // Creating a file in a folder that does not exist must fail, whatever the exact code.
  EXPECT_NE(modlet::kOk, CreateEmptyMovieFile("/nonexistent-folder/new.mov"));
}

TEST_F(MovieFiles, AUrlStreamsOnlyWithTheStreamingFlag) {
  link(testMovie("bars.mov"));
  // clang-format off
  struct Case { const char* path; bool streaming; bool streams; };
  const Case cases[] = {
      {"http://127.0.0.1/a.mov", true,  true},
      {"http://127.0.0.1/a.mov", false, false},
      {"/tmp/a.mov",             true,  false},
  };
  // clang-format on
  for (const Case& c : cases) {
    media().SetStreaming(c.streaming);
    // Only a URL path together with the streaming flag counts as streaming; a local path never
    // does.
    EXPECT_EQ(c.streams, IsStreamingUrl(media(), c.path)) << c.path;
  }
}

TEST_F(MovieFiles, AUrlMemberOpensThroughItsUrlWhenStreamingElseThroughTheHostsCopy) {
  testmain::LocalHttpServer server;
  server.serve("/bars.mov", testmain::fileBytes(testMovie("bars.mov")));
  host::MemberSite local;
  modlet::Asset* fromFile = newAsset();
  link(testMovie("bars.mov"), fromFile, &local);
  for (const bool streaming : {true, false}) {
    SCOPED_TRACE(streaming);
    modlet::Asset* member = newAsset();
    host::MemberSite at;
    const modlet::HostValue flag = integer(streaming ? 1 : 0);
    // The streaming property is set before linking, so it decides how the URL is opened.
    ASSERT_EQ(modlet::kOk, member->ops->setMemberProperty(member, sym(kSymStreaming), &flag));
    const std::size_t before = server.requests().size();
    link(server.url("/bars.mov"), member, &at);
    // The local file serves as the reference, so equal durations show the real movie was opened
    // from the URL.
    EXPECT_EQ("100", get(kSymPercentStreamed, member));
    EXPECT_EQ("1", get(kSymMediaValid, member));
    EXPECT_EQ(get(kSymDuration, fromFile), get(kSymDuration, member)) << "the movie itself, not an empty one";
    // The host reads the URL into its cache; a streaming member's movie fetches it once more.
    EXPECT_EQ(streaming ? 2u : 1u, server.requests().size() - before);
    member->ops->release(member);
  }
  fromFile->ops->release(fromFile);
}

}  // namespace

// Member properties and methods through the asset interface, on test movies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "member/tests/asset_fixture.h"

namespace {

using namespace cinebox;
using cinebox::test::AssetFixture;
using cinebox::test::testMovie;

// Every test in this file starts with bars.mov linked to the fixture's asset.
struct AssetProperties : AssetFixture {
  void SetUp() override {
    AssetFixture::SetUp();
    link(testMovie("bars.mov"));
  }
};

// Reads each property in order against the defaults bars.mov gives: a 160 by 120 box, video, sound
// and direct to stage on, streaming on. The file name is not answered by the asset and comes back
// as an error.
TEST_F(AssetProperties, GettersInTheirTestOrder) {
  // clang-format off
  struct Case { SymbolIndex property; const char* value; };
  const Case cases[] = {
      {kSymRect,             "rect(0, 0, 160, 120)"},
      {kSymController,       "0"},
      {kSymPreload,          "0"},
      {kSymLoop,             "0"},
      {kSymCrop,             "0"},
      {kSymCenter,           "0"},
      {kSymVideo,            "1"},
      {kSymSound,            "1"},
      {kSymDirectToStage,    "1"},
      {kSymPausedAtStart,    "0"},
      {kSymFrameRate,        "0"},
      {kSymScale,            "[100.0, 100.0]"},
      {kSymTranslation,      "[0.0, 0.0]"},
      {kSymRotation,         "0.0"},
      {kSymTimeScale,        "1000"},
      {kSymDuration,         "180"},
      {kSymCuePointNames,    "[]"},
      {kSymCuePointTimes,    "[]"},
      {kSymInvertMask,       "0"},
      {kSymDigitalVideoType, "#quickTime"},
      {kSymMediaValid,       "1"},
      {kSymPercentStreamed,  "100"},
      {kSymIsVRMovie,        "0"},
      {kSymStreaming,        "1"},
      {kSymMediaReady,       "1"},
      {kSymFilename,         "error 0x800407d5"},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(c.value, get(c.property)) << kSymbolNames[c.property];
}

// A scale given as percentages 50 and 200 is stored as factors 0.5 and 2.0. The actor gets one
// scale notice, and the site gets change flags of 2.
TEST_F(AssetProperties, SettersStoreValuesNotifyActorsAndReportChanges) {
  test::RecordingActor actor;
  media().AddActor(&actor);
  EXPECT_EQ(modlet::kOk, set(kSymScale, list({50, 200})));
  EXPECT_EQ(0.5, media().scaleH());
  EXPECT_EQ(2.0, media().scaleV());
  EXPECT_EQ((std::vector<std::uint32_t>{kNoticeScale}), actor.codes());
  EXPECT_EQ(2u, site.changeFlags()) << "a change is reported";

  // clang-format off
  struct Case { SymbolIndex property; double number; const char* after; };
  const Case cases[] = {
      {kSymController,    1,   "1"},
      {kSymPreload,       5,   "1"},
      {kSymCrop,          1,   "1"},
      {kSymStreaming,     0,   "0"},
      {kSymFrameRate,     12,  "12"},
      {kSymLoop,          1,   "1"},
      {kSymCenter,        1,   "1"},
      {kSymPausedAtStart, 1,   "1"},
      {kSymDirectToStage, 0,   "0"},
      {kSymSound,         0,   "0"},
      {kSymVideo,         0,   "0"},
      {kSymRotation,      45,  "45.0"},
      {kSymInvertMask,    1,   "1"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each value starts as a float. Every property but rotation then gets an integer in its place,
    // so preload 5 reading back as 1 shows that a non-zero integer counts as on.
    modlet::HostValue value{};
    host.values()->ops->fromFloat(host.values(), c.number, &value);
    if (c.property != kSymRotation) value = integer(std::int32_t(c.number));
    EXPECT_EQ(modlet::kOk, set(c.property, value)) << kSymbolNames[c.property];
    EXPECT_EQ(c.after, get(c.property)) << kSymbolNames[c.property];
  }
  // Setting streaming to 0 reaches the site as well as the member.
  EXPECT_FALSE(site.streaming()) << "the host is told not to stream";
  EXPECT_EQ(modlet::kOk, set(kSymTranslation, list({3, -4})));
  EXPECT_EQ("[3.0, -4.0]", get(kSymTranslation));
  media().RemoveActor(&actor);
}

TEST_F(AssetProperties, WrongTypesAndUnknownPropertiesChangeNothing) {
  modlet::HostValue symbol{};
  host.values()->ops->fromSymbol(host.values(), sym(kSymLoop), &symbol);
  for (SymbolIndex property : {kSymController, kSymLoop, kSymStreaming, kSymFrameRate}) {
    // Each call gets its own copy of the one symbol value.
    modlet::HostValue copy = symbol;
    EXPECT_EQ(modlet::kWrongValueType, asset->ops->setMemberProperty(asset, sym(property), &copy));
  }
  // The refused sets leave every flag at its default and report no change to the site.
  EXPECT_EQ(kDefaultMemberFlags, media().flags());
  EXPECT_EQ(0u, site.changeFlags());
  // Read-only properties answer kPropertyNotHandled, not a type error.
  EXPECT_EQ(modlet::kPropertyNotHandled, set(kSymRect, integer(1)));
  EXPECT_EQ(modlet::kPropertyNotHandled, set(kSymDuration, integer(1)));
}

// With direct to stage on by default, turning the controller on adds a 16-pixel strip, from 120 to
// 136, and reports one media box change. Setting loop afterwards reports none.
TEST_F(AssetProperties, ControllerWithDirectToStageReportsTheMediaBox) {
  EXPECT_EQ(modlet::kOk, set(kSymController, integer(1)));
  EXPECT_EQ(1, site.mediaBoxChanges());
  EXPECT_EQ("rect(0, 0, 160, 136)", get(kSymRect));
  EXPECT_EQ(modlet::kOk, set(kSymLoop, integer(1)));
  EXPECT_EQ(1, site.mediaBoxChanges());
}

// The host handles the rename itself, yet the site still gets change flags 2.
TEST_F(AssetProperties, FilenameIsLeftToTheHostAndDropsTheThumbnail) {
  modlet::HostValue name{};
  host.values()->ops->fromText(host.values(), "other.mov", &name);
  EXPECT_EQ(modlet::kPropertyNotHandled, set(kSymFilename, name));
  EXPECT_EQ(2u, site.changeFlags());
}

// Percent is done over total, for example 50 of 200 gives 25. A total of 0 gives 0, and more than
// the total is capped at 100.
TEST_F(AssetProperties, StreamingOnAndOffDecidePercentStreamed) {
  EXPECT_EQ("100", get(kSymPercentStreamed)) << "a local file has arrived whole";
  site.setDownloadCounts(200, 50);
  EXPECT_EQ("25", get(kSymPercentStreamed));
  site.setDownloadCounts(0, 0);
  EXPECT_EQ("0", get(kSymPercentStreamed)) << "a total of 0 gives 0";
  site.setDownloadCounts(100, 150);
  EXPECT_EQ("100", get(kSymPercentStreamed)) << "more than announced is complete";
  // 50,000,000 times 100 is five billion, beyond 32 bits, yet 50 is expected.
  site.setDownloadCounts(100'000'000, 50'000'000);
  EXPECT_EQ("50", get(kSymPercentStreamed)) << "no overflow above 42 MB";
}

// Restarts the library on a kind-zero host so that the mask is read and set as a member number.
// Setting it to 0 clears the mask-member flag.
TEST_F(AssetProperties, MaskOnAKindZeroHostIsAMemberNumber) {
  asset->ops->release(asset);
  shutDown();
  ResetLibraryStateForTests();
  host.setKind(host::ModletHost::Kind::KindZero);
  asset = newAsset();
  link(testMovie("bars.mov"));
  EXPECT_EQ("0", get(kSymMask));
  EXPECT_EQ(modlet::kOk, set(kSymMask, integer(7)));
  EXPECT_EQ("7", get(kSymMask));
  EXPECT_EQ(modlet::kOk, set(kSymMask, integer(0)));
  EXPECT_FALSE(media().flag(kFlagMaskMember));
}

// The panorama gets its own asset and site, so the fixture's bars.mov stays linked.
TEST_F(AssetProperties, APanoramaIsAVRMovie) {
  modlet::Asset* pano = newAsset();
  host::MemberSite at;
  link(testMovie("pano.mov"), pano, &at);
  EXPECT_EQ("1", get(kSymIsVRMovie, pano));
  pano->ops->release(pano);
}

// Acquiring a player must already yield the three cue points, and the member holds the very list
// the player uses.
TEST_F(AssetProperties, PlayersFindTheMembersCuePointsWithoutAScriptAskingFirst) {
  link(testMovie("cues.mov"));
  MoviePlayer* player = media().AcquirePlayer(true);
  ASSERT_NE(nullptr, player);
  const CuePointList* cues = player->GetPlayerCueList();
  ASSERT_NE(nullptr, cues) << "a sprite's cue events need the list before any cuePointNames";
  EXPECT_EQ(3u, cues->count());
  EXPECT_EQ(cues, media().cuePoints()) << "read once, then kept";
  media().ReleasePlayer(player);
}

// Bytes this process has read from files so far.
long bytesRead() {
  // rchar counts the bytes this process passed to read calls; -1 means the key was not found.
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return -1;
}

TEST_F(AssetProperties, CuePointsReadTheCueTrackNotTheWholeMovie) {
  const std::string movie = testMovie("chapters.mov");
  const auto fileSize = long(std::filesystem::file_size(movie));
  link(movie);
  // The count is taken after link, so only the cue-point read is measured against half the file
  // size.
  const long before = bytesRead();
  EXPECT_EQ("[\"Chapter 1\", \"Chapter 2\", \"Chapter 3\"]", get(kSymCuePointNames));
  // The movie resource and the three chapter names, not the pictures around them.
  EXPECT_LT(bytesRead() - before, fileSize / 2) << "of a file of " << fileSize << " bytes";
}

using MemberMethods = AssetProperties;

// bars.mov has two tracks. No argument and two arguments give one error code, and track 0 or 3
// gives another. The mask is not a method here.
TEST_F(MemberMethods, TrackQueriesCheckCountAndNumber) {
  // clang-format off
  struct Case { SymbolIndex method; std::vector<std::int32_t> numbers; const char* result; };
  const Case cases[] = {
      {kSymTrackCount,     {},     "2"},
      {kSymTrackStartTime, {},     "error 0x800407e2"},
      {kSymTrackStartTime, {0},    "error 0x800407d8"},
      {kSymTrackStartTime, {3},    "error 0x800407d8"},
      {kSymTrackStartTime, {1},    "0"},
      {kSymTrackStopTime,  {1},    "178"},
      {kSymTrackType,      {1},    "#video"},
      {kSymTrackType,      {2},    "#sound"},
      {kSymTrackType,      {3},    "error 0x800407d8"},
      {kSymTrackType,      {1, 2}, "error 0x800407e2"},
      {kSymMask,           {},     "error 0x800407df"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Slot 0 stays empty as in the fixture's call, so the numbers start at slot 1.
    std::vector<modlet::HostValue> args(1 + c.numbers.size());
    for (std::size_t i = 0; i < c.numbers.size(); ++i) args[i + 1] = integer(c.numbers[i]);
    modlet::HostValue result{};
    const modlet::Result r =
        asset->ops->callMemberMethod(asset, sym(c.method), std::int32_t(args.size()), args.data(), &result);
    EXPECT_EQ(c.result, r == modlet::kOk ? text(result) : "error " + test::code(r)) << kSymbolNames[c.method];
    host.values()->ops->releaseValue(host.values(), &result);
  }
}

// getKivInterface gives a number that compare takes to find the other member. Compare gives 1 for
// equal settings. It gives 0 once the other member's loop flag differs, and also for an unknown
// number, a missing number or a released member.
TEST_F(MemberMethods, CompareTakesTheOtherMembersNumber) {
  modlet::Asset* other = newAsset();
  host::MemberSite otherSite;
  link(testMovie("bars.mov"), other, &otherSite);
  const std::string number = call(kSymGetKivInterface);
  EXPECT_EQ(number, call(kSymGetKivInterface)) << "stable";
  // The other asset's number is read as text and parsed back into an integer.
  const std::int32_t theirs = std::stoi(call(kSymGetKivInterface, {}, other));
  EXPECT_EQ("1", call(kSymCompare, {theirs}));
  media(other).SetFlag(kFlagLoop, true);
  EXPECT_EQ("0", call(kSymCompare, {theirs}));
  EXPECT_EQ("0", call(kSymCompare, {theirs + 1000})) << "an unknown number";
  EXPECT_EQ("0", call(kSymCompare)) << "no number";
  other->ops->release(other);
  EXPECT_EQ("0", call(kSymCompare, {theirs})) << "a member that has gone";
}

}  // namespace

/*
 * Checks what a panorama VR movie shows and answers. This covers the view cropped from the strip
 * against golden images, a 16-bit target against a 32-bit one, angles wrapped or limited to the
 * node's range, hot spot regions and hit tests, enabling hot spots, imaging properties kept per
 * mode, and which movies get an instance. viewAt is the one drawing path: each call gives the
 * movie a fresh pixel buffer and draws through QTVRUpdate.
 */
#include <QImage>

#include "qtvr_test_support.h"

namespace qtvr {
namespace {

using qt::testing::compareWithGolden;
using qt::testing::PixelBuffer;
using testing::VrMovie;

// Points the movie at a new 320 x 240 buffer of the given depth, sets the field of view and then
// the pan, and draws with QTVRUpdate before returning the picture.
QImage viewAt(VrMovie& vr, float pan, float fieldOfView, int depth = 32) {
  PixelBuffer pixels(320, 240, depth);
  vr.movie->setTarget(pixels.target());
  QTVRSetFieldOfView(vr.instance, fieldOfView);
  QTVRSetPanAngle(vr.instance, pan);
  QTVRUpdate(vr.instance, 0);
  return pixels.image();
}

TEST(QtvrView, CropsTheStripByPanAndFieldOfView) {
  struct Case {
    float pan, fieldOfView;
    const char* golden;
  };
  // clang-format off
  const Case cases[] = {
    {0,   80, "pano_pan0_fov80.png"},
    {90,  80, "pano_pan90_fov80.png"},
    {180, 80, "pano_pan180_fov80.png"},
    {0,   40, "pano_pan0_fov40.png"},
  };
  // clang-format on
  VrMovie vr("pano.mov");
  ASSERT_NE(vr.instance, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    // The picture must match its golden file with zero difference.
    EXPECT_EQ(compareWithGolden(viewAt(vr, c.pan, c.fieldOfView), c.golden), 0.0);
    // Reading the angles back confirms the view was drawn at the requested values; all of these
    // lie inside the node's limits.
    EXPECT_FLOAT_EQ(QTVRGetPanAngle(vr.instance), c.pan);
    EXPECT_FLOAT_EQ(QTVRGetFieldOfView(vr.instance), c.fieldOfView);
  }
}

TEST(QtvrView, SixteenBitTargetsShowTheSameView) {
  VrMovie vr("pano.mov");
  QImage deep = viewAt(vr, 90, 80), shallow = viewAt(vr, 90, 80, 16);
  // The 16-bit view is compared by mean difference, within 5, rather than exactly.
  EXPECT_LT(qt::testing::meanDifference(shallow, deep), 5.0);
}

TEST(QtvrView, AnglesWrapOrStopAtTheNodeLimits) {
  VrMovie vr("pano.mov");
  struct Case {
    float (*get)(QTVRInstance);
    qt::OSErr (*set)(QTVRInstance, float);
    float value, expected;
  };
  // clang-format off
  const Case cases[] = {
    {QTVRGetPanAngle,     QTVRSetPanAngle,     370,  10},
    {QTVRGetPanAngle,     QTVRSetPanAngle,     -90,  270},
    {QTVRGetTiltAngle,    QTVRSetTiltAngle,    35,   20},
    {QTVRGetTiltAngle,    QTVRSetTiltAngle,    -35,  -20},
    {QTVRGetFieldOfView,  QTVRSetFieldOfView,  5,    20},
    {QTVRGetFieldOfView,  QTVRSetFieldOfView,  120,  90},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Out-of-range values still return kQTVRNoErr. Pan wraps modulo 360, so 370 gives 10 and -90
    // gives 270. Tilt stops at the node's ±20 and field of view stops at 20 and 90.
    EXPECT_EQ(c.set(vr.instance, c.value), kQTVRNoErr);
    EXPECT_FLOAT_EQ(c.get(vr.instance), c.expected) << c.value;
  }
}

TEST(QtvrView, HotSpotsAnswerByPointAndRegion) {
  VrMovie vr("pano.mov");
  QTVRSetFieldOfView(vr.instance, 60);
  QTVRSetPanAngle(vr.instance, 0);
  qt::Region region;
  ASSERT_EQ(QTVRGetHotSpotRegion(vr.instance, 1, &region), kQTVRNoErr);
  // Strip pixels 20-80 across and 100-150 down at half a strip pixel per box pixel, centre (160, 120).
  EXPECT_EQ(region.bounds(), (qt::Rect{80, 200, 180, 320}));
  // id starts at 99 so that a call which fails to write it cannot pass.
  uint32_t id = 99;
  EXPECT_EQ(QTVRPtToHotSpotID(vr.instance, {130, 250}, &id), kQTVRNoErr);
  EXPECT_EQ(id, 1u);
  QTVRPtToHotSpotID(vr.instance, {10, 10}, &id);
  EXPECT_EQ(id, 0u);

  // Hot spot 2 is a quarter turn away: off screen now, in view at pan 90.
  QTVRGetHotSpotRegion(vr.instance, 2, &region);
  // At pan 0, hot spot 2 lies outside the view, so its region is empty.
  EXPECT_TRUE(region.empty());
  QTVRSetPanAngle(vr.instance, 90);
  QTVRGetHotSpotRegion(vr.instance, 2, &region);
  EXPECT_FALSE(region.empty());

  // An unknown id returns kQTVRHotSpotNotFound and still empties the region.
  EXPECT_EQ(QTVRGetHotSpotRegion(vr.instance, 7, &region), kQTVRHotSpotNotFound);
  EXPECT_TRUE(region.empty());

  QTVRSetPanAngle(vr.instance, 0);
  // Disabling hot spot 1 makes the same point miss.
  EXPECT_EQ(QTVREnableHotSpot(vr.instance, kQTVRHotSpotID, 1, false), kQTVRNoErr);
  QTVRPtToHotSpotID(vr.instance, {130, 250}, &id);
  EXPECT_EQ(id, 0u);
  // kQTVRAllHotSpots enables every hot spot, with the id argument 0.
  QTVREnableHotSpot(vr.instance, kQTVRAllHotSpots, 0, true);
  QTVRPtToHotSpotID(vr.instance, {130, 250}, &id);
  EXPECT_EQ(id, 1u);
  EXPECT_EQ(QTVREnableHotSpot(vr.instance, kQTVRHotSpotID, 7, true), kQTVRHotSpotNotFound);
}

TEST(QtvrView, ImagingPropertiesAreStoredPerMode) {
  VrMovie vr("pano.mov");
  int32_t value = -1;
  EXPECT_EQ(QTVRGetImagingProperty(vr.instance, kQTVRCurrentMode, kQTVRImagingCorrection, &value),
            kQTVRNoErr);
  EXPECT_EQ(value, 2);
  // Quality is set to 1023 for all modes, then motion alone is set to 0. The current mode still
  // reads 1023, so it is not the motion mode here.
  QTVRSetImagingProperty(vr.instance, kQTVRAllModes, kQTVRImagingQuality, 1023);
  QTVRSetImagingProperty(vr.instance, kQTVRMotion, kQTVRImagingQuality, 0);
  QTVRGetImagingProperty(vr.instance, kQTVRCurrentMode, kQTVRImagingQuality, &value);
  EXPECT_EQ(value, 1023);
  QTVRGetImagingProperty(vr.instance, kQTVRMotion, kQTVRImagingQuality, &value);
  EXPECT_EQ(value, 0);
  // An unknown property (77) or mode (5) gives kQTVRParamErr.
  EXPECT_EQ(QTVRSetImagingProperty(vr.instance, kQTVRStatic, 77, 1), kQTVRParamErr);
  EXPECT_EQ(QTVRGetImagingProperty(vr.instance, 5, kQTVRImagingQuality, &value), kQTVRParamErr);
}

TEST(QtvrView, OnlyVrMoviesGetAnInstance) {
  auto plain = qt::testing::openTestMovie("bars.mov");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(QTVRGetQTVRTrack(plain.get(), 1), nullptr);
  // instance is seeded with a non-null value so the test can see the failing call clear it.
  QTVRInstance instance = reinterpret_cast<QTVRInstance>(1);
  EXPECT_EQ(QTVRGetQTVRInstance(&instance, nullptr, nullptr), kQTVRNotAVRMovie);
  EXPECT_EQ(instance, nullptr);

  VrMovie vr("tour.mov");
  QTVRInstance again = nullptr;
  QTVRGetQTVRInstance(&again, QTVRGetQTVRTrack(vr.movie.get(), 1), nullptr);
  // Asking again for the same movie's track gives back the instance VrMovie already got.
  EXPECT_EQ(again, vr.instance);  // one instance per movie
  EXPECT_EQ(QTVRGetNodeType(vr.instance, kQTVRCurrentNode), kQTVRPanoramaType);
  // Node 9 does not exist, so its type is unknown.
  EXPECT_EQ(QTVRGetNodeType(vr.instance, 9), kQTVRUnknownType);
}

}  // namespace
}  // namespace qtvr

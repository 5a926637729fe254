// The face: which picture a viseme shows, and the control's sizes.
#include <QTest>

#include "control_fixture.h"
#include "mrm_tts_face.h"

namespace mrm {
namespace {

using testing::ControlTest;

// Fixture that drives the face through viseme notices.
class MrmTtsFace : public ControlTest {
 protected:
  // Sends kNoticeViseme straight to the control's window with wParam 0 and the viseme number in
  // lParam, whose low 16 bits carry the current viseme.
  void viseme(TMrmTTS& control, int number) {
    msgwin::sendMessage(control.handle(), kNoticeViseme, 0, number);
  }
};

// Each face picture is a distinct 93 by 103 8-bit image whose bottom-left pixel uses index 0. A
// shown control that is not animating draws the 24 by 24 idle icon, whose bottom-left pixel is
// transparent.
TEST_F(MrmTtsFace, PicturesHaveTheirSizesAndDepthAndABottomLeftBackground) {
  TMrmTTS control;
  for (int i = 0; i < TMrmTTSFace::kFaceCount; ++i) {
    const QImage& face = control.face().faceBitmap(i);
    EXPECT_EQ(face.size(), QSize(93, 103));
    EXPECT_EQ(face.depth(), 8);
    EXPECT_EQ(face.pixelIndex(0, 102), 0);
    if (i > 0) {
      EXPECT_NE(face, control.face().faceBitmap(i - 1));
    }
  }
  EXPECT_EQ(TMrmTTSFace::idleIcon().size(), QSize(24, 24));
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control, 60000));
  control.repaint();
  EXPECT_EQ(control.face().shownPicture(), TMrmTTSFace::kIdleIcon);
  EXPECT_TRUE(control.face().pixmap().toImage().pixelColor(0, 23).alpha() == 0);
}

TEST_F(MrmTtsFace, VisemesPickTheFaceWhileAnimating) {
  TMrmTTS control;
  control.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&control, 60000));
  control.setAnimate(true);
  // While animating, the control is the 93 by 103 face plus a one-pixel border on each side, hence
  // the 1 + offsets in the grab below.
  EXPECT_EQ(control.size(), QSize(95, 105));
  EXPECT_EQ(control.face().size(), QSize(93, 103));
  viseme(control, 13);
  EXPECT_EQ(control.face().shownPicture(), 1);
  // Drawn in its own colours: the skin above the eyes.
  EXPECT_EQ(control.grab().toImage().pixelColor(1 + 46, 1 + 20), QColor(250, 214, 170));
  // assignments() counts picture changes. 7 then 13 gives two, while a second 7 in a row gives
  // none, so a viseme that keeps the shown picture assigns nothing.
  const int before = control.face().assignments();
  viseme(control, 7);
  viseme(control, 13);
  EXPECT_EQ(control.face().assignments(), before + 2);
  viseme(control, 7);
  viseme(control, 7);
  EXPECT_EQ(control.face().assignments(), before + 3);

  // Not animating, the control shrinks to the idle icon plus its border and ignores visemes.
  control.setAnimate(false);
  EXPECT_EQ(control.size(), QSize(26, 26));
  EXPECT_EQ(control.face().size(), QSize(24, 24));
  EXPECT_EQ(control.face().shownPicture(), TMrmTTSFace::kIdleIcon);
  const int idle = control.face().assignments();
  viseme(control, 3);
  EXPECT_EQ(control.face().assignments(), idle);
}

// A control that was never shown takes no picture from a viseme.
TEST_F(MrmTtsFace, AnInvisibleControlIsNotRepainted) {
  TMrmTTS control;
  control.setAnimate(true);
  viseme(control, 2);
  EXPECT_EQ(control.face().assignments(), 0);
}

// The default size is 40 by 40. A side below 26 is raised to 26, and a larger one is kept.
TEST_F(MrmTtsFace, SidesAreAtLeast26) {
  TMrmTTS control;
  EXPECT_EQ(control.size(), QSize(40, 40));
  control.resize(10, 200);
  EXPECT_EQ(control.size(), QSize(26, 200));
}

}  // namespace
}  // namespace mrm

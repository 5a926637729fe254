// The About window's form and its closing picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>

#include "about_form.h"
#include "about_picture.h"

namespace mrm {
namespace {

// Checks the form's title, size, frameless flag and centring, then each child's place, text, link
// address and colours.
TEST(MrmAbout, TheWindowIsBorderlessCentredAndPlacesItsChildren) {
  TAboutForm about;
  EXPECT_EQ(about.windowTitle(), "About Tavrin Murmel");
  EXPECT_EQ(about.size(), QSize(494, 339));
  EXPECT_TRUE(about.windowFlags() & Qt::FramelessWindowHint);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QPoint offCentre = about.geometry().center() - screen.center();
  EXPECT_LE(offCentre.manhattanLength(), 1);  // an even size has no middle pixel
  // The picture is 496 by 340, larger than the 494 by 339 form, so it covers the whole window.
  EXPECT_EQ(about.Image1()->geometry(), QRect(0, 0, 496, 340));
  EXPECT_FALSE(about.Image1()->pixmap().isNull());
  EXPECT_EQ(about.Label1()->pos(), QPoint(180, 204));
  EXPECT_EQ(about.Label1()->text(), "For Support click below");
  // The label must be at least as wide as its text, so the text is not clipped.
  EXPECT_GE(about.Label1()->width(), about.Label1()->fontMetrics().horizontalAdvance(about.Label1()->text()));
  EXPECT_EQ(about.siteLink()->pos(), QPoint(160, 180));
  EXPECT_EQ(about.siteLink()->URL(), makerAddress());
  EXPECT_EQ(about.siteLink()->text(), makerAddress());
  EXPECT_EQ(about.newsGroupsLink()->pos(), QPoint(120, 228));
  EXPECT_EQ(about.newsGroupsLink()->URL(), makerAddress() + "/NewsGroups");
  EXPECT_EQ(about.siteLink()->fontColor(), clBlue);
  // The visited colour equals the font colour, so a click leaves the site link looking the same.
  EXPECT_EQ(about.siteLink()->VisitedColor(), clBlue);
  EXPECT_TRUE(about.siteLink()->font().underline());
}

TEST(MrmAbout, AClickOnThePictureClosesTheWindow) {
  TAboutForm about;
  about.show();
  ASSERT_TRUE(about.isVisible());
  // Only a release is sent, with no press before it; the picture closes the form on the release
  // alone.
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(about.Image1(), &release);
  EXPECT_FALSE(about.isVisible());
}

TEST(MrmAbout, TheToolboxBitmapIs16By15In16Colours) {
  const QImage bitmap = toolboxBitmap();
  EXPECT_EQ(bitmap.size(), QSize(16, 15));
  EXPECT_EQ(bitmap.colorCount(), 16);
}

}  // namespace
}  // namespace mrm

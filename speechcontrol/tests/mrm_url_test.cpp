// The link label: what a click opens, beeps and raises; the hover highlight and its restore.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "core/beep.h"
#include "core/open_address.h"
#include "mrm_url.h"

namespace mrm {
namespace {

// The fixture swaps in a fake beeper and a recording launcher so clicks never start a real
// program, and gives each test a fresh link.
class MrmUrl : public ::testing::Test {
 protected:
  void SetUp() override {
    previousBeeper_ = core::setBeeper(&beeper);
    // The launcher records "program arguments" as one string and reports success or failure from
    // launcherWorks, so a case can simulate a launch that fails.
    OpenAddress::SetLauncher([this](const QString& program, const QStringList& arguments) {
      launches.push_back(program + " " + arguments.join(" "));
      return launcherWorks;
    });
    link.OnClick = [this] { ++clicks; };
  }
  void TearDown() override {
    // Both hooks capture this fixture, so they are cleared here; restoring the earlier beeper
    // keeps other tests' beeps out of this fake.
    OpenAddress::SetLauncher({});
    core::setBeeper(previousBeeper_);
  }

  // A mouse move over the link at `point`, in the link's coordinates.
  void moveTo(QPoint point) {
    // The cursor is kept in global coordinates because the cursor source given to the link returns
    // this value.
    cursor = link.mapToGlobal(point);
    QMouseEvent move(QEvent::MouseMove, QPointF(point), QPointF(cursor), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&link, &move);
  }
  void leave() {
    // No leave event is sent: only the cursor source moves outside, so the test depends on the
    // link's hover timer polling it.
    cursor = link.mapToGlobal(QPoint(link.width() + 50, link.height() + 50));
    // The hover timer notices it at its next tick (a generous limit only).
    EXPECT_TRUE(QTest::qWaitFor([this] { return !link.hovering(); }, 60000));
  }

  core::FakeBeeper beeper;
  std::vector<QString> launches;
  bool launcherWorks = true;
  int clicks = 0;
  QPoint cursor;
  TMrmURL link;

 private:
  core::Beeper* previousBeeper_ = nullptr;
};

TEST_F(MrmUrl, AClickOpensTheAddressCutTo1023CharactersOrBeeps) {
  struct Case {
    QString url;
    bool launcherWorks;
    QString launched;  // empty: nothing starts
    size_t beeps;
  };
  // The prefix is 27 characters, so the whole address is 1100 long (checked at the end); the
  // launch must carry only its first 1023.
  const QString longUrl = "https://murmel.example.org/" + QString(1100 - 27, 'a');
  // clang-format off
  const Case cases[] = {
      {"",                            true,  "",                                       0},
      {"https://murmel.example.org",  true,  "xdg-open https://murmel.example.org",    0},
      {longUrl,                       true,  "xdg-open " + longUrl.left(1023),         0},
      {"mailto:help@example.org",     true,  "xdg-open mailto:help@example.org",       0},
      {"file:///etc/passwd",          true,  "",                                       1},
      {"https://murmel.example.org",  false, "xdg-open https://murmel.example.org",    1},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Every counter is reset per case so each row is checked on its own.
    launches.clear();
    beeper.tones.clear();
    clicks = 0;
    launcherWorks = c.launcherWorks;
    link.setURL(c.url);
    link.Click();
    // OnClick fires once for every row, even when nothing launches or the launch fails.
    EXPECT_EQ(clicks, 1) << c.url.left(40).toStdString();
    EXPECT_EQ(launches, c.launched.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.launched});
    EXPECT_EQ(beeper.tones.size(), c.beeps) << c.url.left(40).toStdString();
  }
  EXPECT_EQ(longUrl.size(), 1100);
}

TEST_F(MrmUrl, TheShownTextIsTheCaptionOrElseTheUrl) {
  link.setURL("https://a.example");
  EXPECT_EQ(link.text(), "https://a.example");
  link.setCaption("Support");
  link.setURL("https://b.example");
  EXPECT_EQ(link.text(), "Support");
  // An empty caption falls back to the address.
  link.setCaption("");
  EXPECT_EQ(link.text(), "https://b.example");
}

TEST_F(MrmUrl, HoverHighlightsAndLeavingRestoresTheColourItHadBefore) {
  link.setURL("https://murmel.example.org");
  link.setCursorSource([this] { return cursor; });
  link.setFontColor(0x123456);
  link.show();
  // A second round shows that the colour restored on leaving is saved again on the next hover, not
  // left at red.
  for (int round = 0; round < 2; ++round) {
    moveTo(QPoint(2, 2));
    EXPECT_TRUE(link.hovering());
    EXPECT_EQ(link.fontColor(), clRed);
    leave();
    EXPECT_FALSE(link.hovering());
    EXPECT_EQ(link.fontColor(), 0x123456u) << "round " << round;
  }
}

TEST_F(MrmUrl, AfterAClickTheVisitedColourIsWhatLeavingRestores) {
  link.setURL("https://murmel.example.org");
  link.setCursorSource([this] { return cursor; });
  link.setHighlightColor(0x00FF00);
  link.setVisitedColor(0x0000AA);
  link.setUseVisitedColor(true);
  link.show();
  moveTo(QPoint(2, 2));
  EXPECT_EQ(link.fontColor(), 0x00FF00u);
  // With visited colouring on, a click changes the colour that leaving restores, so it becomes the
  // visited colour rather than the original one.
  link.Click();
  leave();
  EXPECT_EQ(link.fontColor(), 0x0000AAu);
  // "None" stands for the font's current colour.
  link.setHighlightColor(clNone);
  // After the click the font colour is the visited colour, so clNone resolves to 0x0000AA.
  EXPECT_EQ(link.HighlightColor(), 0x0000AAu);
}

}  // namespace
}  // namespace mrm

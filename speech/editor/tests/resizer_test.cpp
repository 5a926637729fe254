/*
 * Tests Resizer on a form with tagged labels, a line, and a menu item and timer that have no
 * place. Form_Resize calls ResizeControls on each resize. After showing, the fixture calls
 * ReInitialise so the shown client size is the reference. clientResize sets an exact client size,
 * so expected places follow from the ratios. The tests cover scaling by tag, returning to the
 * recorded layout, the minimum size, SizeFormToScreen, the record-only first call and the
 * minimised case.
 */
#include "editor/resizer.h"

#include <gtest/gtest.h>

#include <forms/form.h>
#include <forms/screen.h>

namespace {

using forms::TwipsRect;

class LayoutForm : public forms::Form {
 public:
  LayoutForm() : Form("Form1"), resizer(*this) {
    const struct {
      const char* name;
      const char* tag;
    } controls[] = {{"All", ""}, {"Moves", "@L,T"}, {"Grows", "@wh"}, {"Fixed", "@"}, {"Other", "tag"}};
    for (const auto& c : controls) {
      auto& label = add<forms::Label>(c.name);
      label.setTag(c.tag);
      label.setGeometry({1500, 750, 3000, 600});
    }
    line = &add<forms::Line>("Line1");
    // "@W" lets only X2, the third measure, scale.
    line->setTag("@W");
    line->setPoints(300, 300, 3000, 600);
    // Neither has a geometry; they are recorded with zeros and must not keep the labels from
    // scaling.
    add<forms::MenuItem>("menuFile", -1, nullptr).setCaption("&File");
    add<forms::Timer>("TimerSpeech");
  }
  void Form_Resize() override {
    ++resizes;
    resizer.ResizeControls();
  }
  TwipsRect at(const char* name) const { return *find(name)->geometry(); }

  Resizer resizer;
  forms::Line* line;
  int resizes = 0;
};

class ResizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.load();
    form.resize(400, 300);
    form.show();
    forms::doEvents();
    // ReInitialise records only if a source is set, which here comes from Form_Resize having run
    // ResizeControls during show.
    form.resizer.ReInitialise();  // the shown size is the reference
  }
  void TearDown() override { forms::setScreenPixelsForTest({}); }
  void clientResize(int w, int h) {
    // Grows the outer window by the difference, so the client area ends exactly w by h.
    form.clientArea()->window()->resize(form.QMainWindow::width() + w - form.clientArea()->width(),
                                        form.QMainWindow::height() + h - form.clientArea()->height());
    forms::doEvents();
  }
  LayoutForm form;
};

TEST_F(ResizerTest, ScalesByTagFromTheRecordedLayout) {
  const int w = form.clientArea()->width(), h = form.clientArea()->height();
  EXPECT_EQ(form.at("All"), (TwipsRect{1500, 750, 3000, 600}));
  // Width 1.5 times, height 2 times: 1500, 750, 3000, 600 scales to 2250, 1500, 4500, 1200.
  clientResize(w * 3 / 2, h * 2);
  const struct {
    const char* name;
    TwipsRect expected;
  } rows[] = {{"All", {2250, 1500, 4500, 1200}},
              {"Moves", {2250, 1500, 3000, 600}},
              {"Grows", {1500, 750, 4500, 1200}},
              {"Fixed", {1500, 750, 3000, 600}},
              {"Other", {2250, 1500, 4500, 1200}}};
  for (const auto& r : rows) EXPECT_EQ(form.at(r.name), r.expected) << r.name;
  EXPECT_EQ(form.line->x1(), 300);
  EXPECT_EQ(form.line->x2(), 4500);
  EXPECT_EQ(form.line->y2(), 600);
}

TEST_F(ResizerTest, BackAndForthEndsAtTheRecordedLayout) {
  const int w = form.clientArea()->width(), h = form.clientArea()->height();
  // Every step scales from the records, so returning to the original size gives back the exact
  // values after odd ratios.
  for (int step : {37, 211, 13, 150, 71}) clientResize(w + step, h + step / 3);
  clientResize(w, h);
  EXPECT_EQ(form.at("All"), (TwipsRect{1500, 750, 3000, 600}));
  EXPECT_EQ(form.line->x2(), 3000);
}

TEST_F(ResizerTest, MinimumSizeSnapsBackUnlessTheScreenIsSmaller) {
  form.resizer.setMinSizeLimit(true);
  // The minimum is the outer size when setMinSizeLimit was called.
  const int minW = form.width(), minH = form.height();
  form.resize(100, 80);
  forms::doEvents();
  EXPECT_EQ(form.width(), minW);
  EXPECT_EQ(form.height(), minH);
  EXPECT_TRUE(form.isEnabled());

  // A 200 by 150 pixel screen is smaller than the minimum, so the form may now shrink.
  forms::setScreenPixelsForTest({200, 150});
  form.resize(100, 80);
  forms::doEvents();
  EXPECT_LT(form.width(), minW);
}

TEST_F(ResizerTest, SizeFormToScreenCentresAndScales) {
  forms::setScreenPixelsForTest({1000, 800});
  // 75 percent of 1000 by 800 pixels is 750 by 600, centred at 125, 100; the form reports all four
  // in twips, 15 per pixel.
  form.resizer.SizeFormToScreen(75);
  forms::doEvents();
  EXPECT_EQ(form.width(), 750 * 15);
  EXPECT_EQ(form.height(), 600 * 15);
  EXPECT_EQ(form.left(), 125 * 15);
  EXPECT_EQ(form.top(), 100 * 15);
}

// Nothing calls the resizer here but the test, so each ResizeControls is explicit.
TEST(Resizer, FirstCallOnlyRecordsAndMinimisedFormsAreLeftAlone) {
  forms::Form form("F");
  auto& label = form.add<forms::Label>("A");
  label.setGeometry({1500, 750, 3000, 600});
  Resizer resizer(form);
  form.resize(400, 300);
  form.show();
  forms::doEvents();
  // The first call sets the parent as source and only records; the label keeps its place.
  resizer.ResizeControls();
  EXPECT_EQ(resizer.SourceForm(), &form);
  EXPECT_EQ(*label.geometry(), (TwipsRect{1500, 750, 3000, 600}));
  form.resize(800, 600);
  forms::doEvents();
  form.setWindowState(forms::WindowState::Minimized);
  // The form is twice as large but minimised, so the label stays.
  resizer.ResizeControls();
  EXPECT_EQ(*label.geometry(), (TwipsRect{1500, 750, 3000, 600}));
  form.setWindowState(forms::WindowState::Normal);
  forms::doEvents();
  // Back to normal, the doubled size doubles every measure.
  resizer.ResizeControls();
  EXPECT_EQ(*label.geometry(), (TwipsRect{3000, 1500, 6000, 1200}));
}

}  // namespace

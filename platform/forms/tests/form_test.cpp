/*
 * Tests Form and FormSlot with a TestForm whose event overrides count loads, unloads and resizes
 * in static counters and take their QueryUnload answer from a static flag; tests that read the
 * counters reset them first. It covers lazy loading and unloading through a slot, lookup of
 * controls and control arrays by name regardless of case, geometry in twips at 15 per pixel, and
 * the screen size override.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QScreen>

#include "forms/form.h"
#include "forms/screen.h"

namespace {

using namespace forms;

struct Counts {
  int loads = 0;
  int unloads = 0;
  int resizes = 0;
};

class TestForm : public Form {
 public:
  static inline Counts counts;
  static inline int cancelQuery = 0;

  TestForm() : Form("TestForm") {
    add<Label>("Label1").setCaption("Name:");
    add<TextBox>("Text1");
    menuFile = &add<MenuItem>("menuFile", -1, nullptr);
    add<MenuItem>("menuLang", 0, menuFile).setCaption("English");
  }
  void Form_Load() override { ++counts.loads; }
  void Form_QueryUnload(int& cancel, int mode) override {
    lastMode = mode;
    cancel = cancelQuery;
  }
  void Form_Unload(int&) override { ++counts.unloads; }
  void Form_Resize() override { ++counts.resizes; }

  MenuItem* menuFile;
  int lastMode = -1;
};

TEST(FormSlot, LoadsOnFirstUseAndFreshAfterUnload) {
  TestForm::counts = {};
  FormSlot<TestForm> slot;
  EXPECT_FALSE(slot.isLoaded());
  TestForm* first = &slot.get();
  slot->setCaption("x");
  EXPECT_EQ(TestForm::counts.loads, 1);

  TestForm::cancelQuery = 1;
  // A nonzero cancel from QueryUnload makes unload fail and keeps the instance loaded.
  EXPECT_FALSE(slot.unload());
  EXPECT_TRUE(slot.isLoaded());
  TestForm::cancelQuery = 0;

  // The close button unloads too, and says so.
  QCloseEvent close;
  // Closing the window goes through QueryUnload with kFormControlMenu and leaves the slot
  // unloaded.
  QApplication::sendEvent(first, &close);
  EXPECT_EQ(first->lastMode, kFormControlMenu);
  EXPECT_FALSE(slot.isLoaded());
  EXPECT_EQ(TestForm::counts.unloads, 1);

  slot.get();
  EXPECT_EQ(TestForm::counts.loads, 2);
  // An empty caption shows get() built a new form after the close.
  EXPECT_EQ(slot->caption(), "");  // a fresh instance
  EXPECT_TRUE(slot.unload());
  EXPECT_EQ(slot->lastMode, -1);
}

TEST(Form, CatalogueFindsControlsAndArraysByName) {
  TestForm form;
  auto& item2 = form.add<MenuItem>("menuLang", 2, form.menuFile);
  item2.setCaption("Italiano");
  // MENULANG joins the menuLang array because names match regardless of case; the array is ordered
  // by index, so item1 sits at [1].
  auto& item1 = form.add<MenuItem>("MENULANG", 1, form.menuFile);
  item1.setCaption("Deutsch");
  form.add<MenuItem>("menuExit", -1, form.menuFile).setCaption("E&xit");

  EXPECT_EQ(form.find("label1"), &form.control(0));
  EXPECT_EQ(form.find<Label>("Label1")->caption(), "Name:");
  EXPECT_EQ(form.find<Label>("Text1"), nullptr);
  EXPECT_EQ(form.find("menuLang", 2), &item2);
  std::vector<Control*> array = form.controlArray("menuLang");
  ASSERT_EQ(array.size(), 3u);
  EXPECT_EQ(array[1], &item1);

  // New members of a menu array go after the array's last member, before the items that follow.
  QStringList order;
  for (QAction* a : form.menuFile->submenu()->actions()) order << a->text();
  EXPECT_EQ(order, (QStringList{"English", "Italiano", "Deutsch", "E&xit"}));

  form.remove(item2);
  EXPECT_EQ(form.controlArray("menuLang").size(), 2u);
  EXPECT_EQ(form.menuFile->submenu()->actions().size(), 3);
}

TEST(Form, GeometryIsInTwipsAndResizeRuns) {
  TestForm::counts = {};
  TestForm form;
  form.load();
  form.resize(400, 300);
  form.show();
  doEvents();
  int before = TestForm::counts.resizes;
  form.setWidth(form.width() + 1500);
  doEvents();
  EXPECT_GT(TestForm::counts.resizes, before);
  // 400 px plus 1500 twips (100 px) is 500 px, or 7500 twips.
  EXPECT_EQ(form.scaleWidth(), 500 * 15);
  // The client height leaves out the menu bar: 300 px less the bar, at 15 twips per pixel.
  EXPECT_EQ(form.scaleHeight() + form.menuBar()->height() * 15, 300 * 15);
  form.setLeft(150);
  form.setTop(300);
  doEvents();
  EXPECT_EQ(form.left(), 150);
  EXPECT_EQ(form.top(), 300);

  Control& label = *form.find("Label1");
  ASSERT_TRUE(label.setGeometry({120, 240, 1500, 300}));
  EXPECT_EQ(label.geometry()->left, 120);
  EXPECT_EQ(label.geometry()->width, 1500);
  // Menu items have no geometry and refuse position setters.
  EXPECT_FALSE(form.menuFile->geometry().has_value());
  EXPECT_FALSE(form.menuFile->setLeft(10));
}

TEST(Screen, ReportsThePrimaryScreenAndTestsMayOverride) {
  QSize real = QGuiApplication::primaryScreen()->size();
  EXPECT_EQ(screenPixels(), real);
  EXPECT_EQ(screenWidthTwips(), real.width() * 15);
  setScreenPixelsForTest({1024, 768});
  EXPECT_EQ(screenHeightTwips(), 768 * 15);
  // An empty size drops the override.
  setScreenPixelsForTest({});
  EXPECT_EQ(screenPixels(), real);
}

}  // namespace

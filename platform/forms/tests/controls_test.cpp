/*
 * Exercises the forms controls through a Form that owns them: combo box ordering and item data,
 * which kinds keep captions and tool tips, menu items and their submenus, timer ticks and the
 * kicked fireSoon tick, and how access-key markers in captions bind labels and give way to the
 * menu bar. Each test builds its own Form and adds controls by name, so tests share no state. The
 * timer tests spin the event loop with doEvents under a sixty-second guard, so they wait for
 * events rather than for a fixed time.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <string>
#include <vector>

#include "forms/access_keys.h"
#include "forms/form.h"
#include "forms/screen.h"

namespace {

using namespace forms;

TEST(ComboBox, SortedItemsKeepTheirDataAndProgramChoiceRaisesClick) {
  Form form("F");
  // The trailing true gives a sorted list, as the insertion indexes in the rows below show.
  auto& combo = form.add<ComboBox>("ComboFonts", -1, ComboBox::Style::DropDownList, true);
  int clicks = 0;
  combo.onClick = [&] { ++clicks; };
  const struct {
    const char* name;
    intptr_t data;
    int expectedNewIndex;
  } rows[] = {{"Verdana", 4, 0}, {"arial", 2, 0}, {"Courier", 1, 1}, {"Arial", 7, 1}, {"@Gothic", 4, 0}};
  for (const auto& r : rows) {
    combo.addItem(r.name);
    EXPECT_EQ(combo.newIndex(), r.expectedNewIndex) << r.name;
    // Data is set at newIndex right after each insert, so each value moves with its item as later
    // inserts shift it; itemData(2) is Arial's 7.
    combo.setItemData(combo.newIndex(), r.data);
  }
  // Adding items selects nothing and raises no click.
  EXPECT_EQ(combo.listIndex(), -1);
  EXPECT_EQ(clicks, 0);
  QStringList items;
  for (int i = 0; i < combo.listCount(); ++i) items << combo.list(i);
  EXPECT_EQ(items, (QStringList{"@Gothic", "arial", "Arial", "Courier", "Verdana"}));
  EXPECT_EQ(combo.itemData(2), 7);

  combo.setListIndex(3);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(combo.text(), "Courier");
  // Choosing the index already selected raises Click again, so no unchanged-value check may
  // swallow it.
  combo.setListIndex(3);
  EXPECT_EQ(clicks, 2);
  combo.clear();
  EXPECT_EQ(combo.listCount(), 0);
  EXPECT_EQ(combo.newIndex(), -1);
}

TEST(ComboBox, UnsortedBoxInsertsWhereAsked) {
  Form form("F");
  auto& combo = form.add<ComboBox>("C", -1, ComboBox::Style::DropDownCombo);
  combo.addItem("b");
  combo.addItem("a");
  // In an unsorted box the index argument places the item, and newIndex reports it.
  combo.addItem("c", 1);
  EXPECT_EQ(combo.list(1), "c");
  EXPECT_EQ(combo.newIndex(), 1);
  combo.setText("typed");
  EXPECT_EQ(combo.text(), "typed");
}

TEST(Controls, CaptionsToolTipsAndStatesByKind) {
  Form form("F");
  auto& check = form.add<CheckBox>("Check1");
  int clicks = 0;
  check.onClick = [&] { ++clicks; };
  // Setting the value from code raises Click once.
  check.setValue(1);
  EXPECT_EQ(check.value(), 1);
  EXPECT_EQ(clicks, 1);

  auto& text = form.add<TextBox>("Text1", -1, true);
  // With the true argument, the CR LF pair comes back exactly as set.
  text.setText("a\r\nb");
  EXPECT_EQ(text.text(), "a\r\nb");

  auto& timer = form.add<Timer>("Timer1");
  auto& menu = form.add<MenuItem>("menuX", -1, nullptr);
  menu.setChecked(true);
  int menuClicks = 0;
  menu.onClick = [&] { ++menuClicks; };
  menu.action()->trigger();
  EXPECT_EQ(menuClicks, 1);
  EXPECT_TRUE(menu.checked());  // a check mark changes only from code
  menu.setEnabled(false);
  // click() on a disabled menu item raises nothing.
  menu.click();
  EXPECT_EQ(menuClicks, 1);

  // Every kind is given both properties; only kinds that show them keep them: the text box drops
  // the caption, the timer and the menu item drop the tool tip.
  for (Control* c : std::vector<Control*>{&check, &text, &timer, &menu}) {
    c->setToolTip("tip");
    c->setCaption("cap");
  }
  EXPECT_EQ(check.toolTip(), "tip");
  EXPECT_EQ(check.caption(), "cap");
  EXPECT_EQ(text.caption(), "");
  EXPECT_EQ(timer.toolTip(), "");
  EXPECT_EQ(menu.toolTip(), "");
  EXPECT_EQ(menu.caption(), "cap");

  auto& line = form.add<Line>("Line1");
  line.setPoints(150, 150, 1500, 150);
  line.setX2(3000);
  EXPECT_EQ(line.x2(), 3000);
  EXPECT_EQ(line.x1(), 150);
  // A line has no rectangle geometry; its ends are moved through the point setters.
  EXPECT_FALSE(line.geometry().has_value());
}

TEST(MenuItem, OpeningTheSubmenuRaisesOpeningBeforeItShows) {
  Form form("F");
  auto& menuFile = form.add<MenuItem>("menuFile", -1, nullptr);
  auto& menuNew = form.add<MenuItem>("menuNew", -1, &menuFile);
  int openings = 0;
  bool visibleWhenRaised = true;
  menuFile.onOpening = [&] {
    ++openings;
    // Recorded inside the handler to prove it runs before the submenu shows, so item changes made
    // here apply to this opening.
    visibleWhenRaised = menuFile.submenu()->isVisible();
    menuNew.setEnabled(false);
  };
  menuFile.submenu()->popup(QPoint(0, 0));
  EXPECT_EQ(openings, 1);
  EXPECT_FALSE(visibleWhenRaised);
  EXPECT_FALSE(menuNew.enabled());
  menuFile.submenu()->hide();
  // Hiding and popping up again raises onOpening once more.
  menuFile.submenu()->popup(QPoint(0, 0));
  EXPECT_EQ(openings, 2);
  menuFile.submenu()->hide();
}

TEST(Timer, TicksOnlyWhileEnabledWithAnInterval) {
  Form form("F");
  auto& timer = form.add<Timer>("TimerSpeech");
  int ticks = 0;
  timer.onTimer = [&] { ++ticks; };
  timer.setInterval(1);
  QElapsedTimer clock;
  clock.start();
  while (ticks < 2 && clock.elapsed() < 60000) doEvents();
  // With a 1 ms interval, two ticks prove the timer repeats.
  EXPECT_GE(ticks, 2);
  timer.setEnabled(false);
  int stopped = ticks;
  // A second timer of the same interval, started after the first stopped: by its second tick the
  // first would have ticked too, however busy the machine.
  auto& marker = form.add<Timer>("TimerMarker");
  int markerTicks = 0;
  marker.onTimer = [&] { ++markerTicks; };
  marker.setInterval(1);
  clock.restart();
  while (markerTicks < 2 && clock.elapsed() < 60000) doEvents();
  EXPECT_GE(markerTicks, 2);
  EXPECT_EQ(ticks, stopped);
}

// A kicked tick follows the events already queued at once, not a timer period later; setting the
// interval or disabling the timer first cancels it.
TEST(Timer, FireSoonTicksOnceAfterTheQueuedEvents) {
  Form form("F");
  auto& timer = form.add<Timer>("TimerSpeech");
  std::vector<std::string> order;
  timer.onTimer = [&] { order.push_back("tick"); };
  timer.setInterval(60000);  // the regular interval never falls due here
  // Handles events until `order` holds `count` entries (a generous limit only), then those queued since.
  auto spinUntil = [&order](size_t count) {
    QElapsedTimer clock;
    clock.start();
    while (order.size() < count && clock.elapsed() < 60000) doEvents();
    doEvents();
  };

  // Posted before the kicks, so the expected order shows the tick waits behind events already
  // queued.
  QMetaObject::invokeMethod(
      form.clientArea(), [&] { order.push_back("queued event"); }, Qt::QueuedConnection);
  timer.fireSoon();
  // Two kicks in a row still produce one tick, as the expected order holds exactly one.
  timer.fireSoon();
  spinUntil(2);
  EXPECT_EQ(order, (std::vector<std::string>{"queued event", "tick"}));

  order.clear();
  timer.fireSoon();
  timer.setInterval(60000);
  timer.fireSoon();
  timer.setEnabled(false);
  // A kick while disabled produces no tick either.
  timer.fireSoon();
  // Another timer kicked after them: a kicked tick left over would come before its own.
  auto& marker = form.add<Timer>("TimerMarker");
  marker.onTimer = [&] { order.push_back("marker"); };
  marker.setInterval(60000);
  marker.fireSoon();
  spinUntil(1);
  // Only the marker's own kicked tick appears.
  EXPECT_EQ(order, std::vector<std::string>{"marker"});
}

}  // namespace

namespace {

using namespace forms;

TEST(AccessKeys, LabelsReachTheNextControlAndTheMenuBarKeepsItsKeys) {
  Form form("F");
  auto& help = form.add<MenuItem>("menuHelp", -1, nullptr);
  auto& label = form.add<Label>("Label1");
  auto& what = form.add<TextBox>("TextFind");
  auto& show = form.add<CheckBox>("CheckShow");
  auto& status = form.add<Label>("StatusBar");
  auto& frame = form.add<Frame>("Frame1");
  // The marked n binds this label to the next control added, the text box.
  label.setCaption("Fi&nd what:");
  show.setCaption("S&how Character");
  // An ampersand followed by a space marks no key.
  status.setCaption("Tom & Jerry.txt");
  frame.setCaption("&Help Topics");
  help.setCaption("&Help");

  auto* shownLabel = static_cast<QLabel*>(label.widget());
  EXPECT_EQ(shownLabel->buddy(), what.widget());
  EXPECT_EQ(shownLabel->text(), "Fi&nd what:");
  // A status text's "& " is no access key: shown as it stands, bound to nothing.
  EXPECT_EQ(static_cast<QLabel*>(status.widget())->buddy(), nullptr);
  // The menu bar's Alt+H wins: the others show their captions without that key and keep them.
  EXPECT_EQ(static_cast<QCheckBox*>(show.widget())->text(), "Show Character");
  EXPECT_EQ(static_cast<QGroupBox*>(frame.widget())->title(), "Help Topics");
  EXPECT_EQ(show.caption(), "S&how Character");
  // Once the menu caption takes another key, the check box shows its marker again, so the clash is
  // settled anew whenever a caption changes.
  help.setCaption("&Aiuto");
  EXPECT_EQ(static_cast<QCheckBox*>(show.widget())->text(), "S&how Character");

  // clang-format off
  const struct { const char* caption; char16_t key; const char* without; } rows[] = {
      {"Fi&nd what:",  u'n', "Find what:"},
      {"&&Save",       0,    "&&Save"},
      {"Tom && &Jerry", u'j', "Tom && Jerry"},
      {"End &",        0,    "End &"},
      {"No key",       0,    "No key"},
  };
  // clang-format on
  for (const auto& r : rows) {
    // A doubled ampersand is a literal one and a trailing ampersand marks nothing; the key is
    // reported in lower case, as Jerry gives j.
    EXPECT_EQ(accessKeyOf(r.caption), QChar(r.key)) << r.caption;
    EXPECT_EQ(withoutAccessKey(r.caption), r.without) << r.caption;
  }
}

}  // namespace

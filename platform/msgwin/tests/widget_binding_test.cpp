/*
 * Tests the widget binding on a plain-text editor: one handle per widget, context menus routed
 * through the procedure chain, file drops delivered only after kWsExAcceptFiles is set, and the
 * handle dying with the widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QUrl>

#include "msgwin/msgwin.h"

namespace {

using namespace msgwin;

// The widget's own context-menu handling is observed through the custom-menu signal.
struct MenuWatch {
  explicit MenuWatch(QPlainTextEdit& edit) {
    // With this policy the editor emits customContextMenuRequested instead of showing a menu, so
    // shown counts each time its own handling runs.
    edit.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&edit, &QWidget::customContextMenuRequested, [this](const QPoint&) { ++shown; });
  }
  int shown = 0;
};

void rightClick(QPlainTextEdit& edit) {
  // Sent to the viewport, where the binding also installs its filter for scroll areas.
  QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), edit.viewport()->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(edit.viewport(), &e);
}

TEST(WidgetBinding, ContextMenuGoesThroughTheProcedureChain) {
  QPlainTextEdit edit;
  MenuWatch watch(edit);
  Hwnd h = attachWidget(&edit);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(attachWidget(&edit), h);
  EXPECT_EQ(widgetOf(h), &edit);

  rightClick(edit);
  EXPECT_EQ(watch.shown, 1);  // the first procedure shows the widget's own menu

  bool swallow = true;
  int seen = 0;
  WindowProc previous = setWindowProc(h, [&](Hwnd hw, uint32_t m, Wparam w, Lparam l) -> Lresult {
    if (m == kWmContextMenu) {
      ++seen;
      EXPECT_EQ(w, hw);
      // Not calling the previous procedure keeps the first one from showing the widget's menu.
      if (swallow) return 0;
    }
    return callWindowProc(previous, hw, m, w, l);
  });
  rightClick(edit);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(watch.shown, 1);
  swallow = false;
  rightClick(edit);
  EXPECT_EQ(watch.shown, 2);
}

TEST(WidgetBinding, FileDropsArriveOnlyWhileFilesAreAccepted) {
  QPlainTextEdit edit;
  Hwnd h = attachWidget(&edit);
  QStringList dropped;
  WindowProc previous = setWindowProc(h, [&](Hwnd hw, uint32_t m, Wparam w, Lparam l) -> Lresult {
    if (m == kWmDropFiles) {
      for (unsigned i = 0; i < dragQueryFileCount(w); ++i) dropped << dragQueryFile(w, i);
      // An index equal to the count is past the end, so it gives an empty string.
      EXPECT_EQ(dragQueryFile(w, dragQueryFileCount(w)), "");
    }
    return callWindowProc(previous, hw, m, w, l);
  });
  auto drop = [&] {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a b.txt"), QUrl::fromLocalFile("/tmp/c.wav")});
    QDragEnterEvent enter(QPoint(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &enter);
    QDropEvent e(QPointF(3, 3), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(edit.viewport(), &e);
  };
  // The style starts as kWsExClientEdge alone, so the filter ignores this drop and sends no
  // message.
  drop();
  EXPECT_TRUE(dropped.isEmpty());
  EXPECT_EQ(windowExStyle(h), kWsExClientEdge);
  setWindowExStyle(h, windowExStyle(h) | kWsExAcceptFiles);
  drop();
  EXPECT_EQ(dropped, (QStringList{"/tmp/a b.txt", "/tmp/c.wav"}));
  EXPECT_EQ(edit.toPlainText(), "");  // the widget itself did not take the drop as text
}

TEST(WidgetBinding, HandleGoesAwayWithTheWidget) {
  auto* edit = new QPlainTextEdit;
  Hwnd h = attachWidget(edit);
  EXPECT_TRUE(isWindow(h));
  // The message window is the widget's child, so it is deleted with it and its destructor removes
  // the handle from the table.
  delete edit;
  EXPECT_FALSE(isWindow(h));
}

}  // namespace

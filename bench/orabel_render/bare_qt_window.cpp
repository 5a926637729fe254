// The least a program with a window does: Qt Widgets' start, a main window with a menu bar and an
// editor, shown, then ended. The one-line render is timed against it plus espeak-ng -w of the line.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  QMenu* file = window.menuBar()->addMenu(QStringLiteral("&File"));
  file->addAction(QStringLiteral("&Open..."));
  file->addAction(QStringLiteral("E&xit"), &app, &QApplication::quit);
  window.setCentralWidget(new QPlainTextEdit(&window));
  window.show();
  QTimer::singleShot(0, &app, &QApplication::quit);
  return app.exec();
}

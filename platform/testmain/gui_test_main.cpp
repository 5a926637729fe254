// Entry point of every GUI test binary: widgets need a QApplication, and tests must never
// need a display, so the offscreen platform is the default.
#include <gtest/gtest.h>
#include <QApplication>

#include "test_environment.h"

int main(int argc, char** argv) {
  orabelPrepareTestEnvironment(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

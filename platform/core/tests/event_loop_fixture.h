// Tests of code that needs the thread's event loop: each case has its own application object.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace core {

class EventLoopTest : public ::testing::Test {
 protected:
  int argc_ = 1;
  char name_[16] = "core_tests";
  char* argv_[2] = {name_, nullptr};
  QCoreApplication app_{argc_, argv_};
};

}  // namespace core

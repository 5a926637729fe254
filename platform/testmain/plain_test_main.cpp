// Entry point of every test binary without widgets.
#include <gtest/gtest.h>

#include "test_environment.h"

int main(int argc, char** argv) {
  orabelPrepareTestEnvironment(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

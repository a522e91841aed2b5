// The repository tests run Qt Network's event loop, so a core application exists first.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "engine/NumberLocale.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  engine::use_point_for_numbers();  // as the headless commands do
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

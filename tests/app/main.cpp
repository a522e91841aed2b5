// The one test entry of the app tests: widgets need a QApplication, and tests must run without a
// display or a sound device, so both are forced to their headless forms before Qt starts. The per-user
// folder points into a temporary folder for the whole run so that no test reaches the real home. What the
// process holds for all tests is checked and put back after each one.
#include <cstdlib>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>

#include "app/ProcessStateGuard.h"
#include "engine/Files.h"
#include "engine/NumberLocale.h"

int main(int argc, char** argv) {
  // A look at a spark on a (virtual) display keeps the platform it was started with.
  setenv("QT_QPA_PLATFORM", "offscreen", std::getenv("STILLFRAME_SHOW_SPARK") ? 0 : 1);
  setenv("ALSOFT_DRIVERS", "null", 0);
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ProcessStateGuard);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  const std::string root = home.path().toStdString();
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  engine::set_user_data_dir_override(root + "/user");
  QApplication app(argc, argv);
  engine::use_point_for_numbers();  // as the game does
  return RUN_ALL_TESTS();
}

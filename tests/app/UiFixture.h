#pragma once
// A UI manager started on a shown 640 x 360 screen, over player data in a temporary folder.

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/PointerInput.h"
#include "app/core/Global.h"
#include "app/core/UIManager.h"

namespace app::test {

class UiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
    ui_ = std::make_unique<UIManager>(*global_);
    show_screen(screen_);
    ui_->start(&screen_);
  }

  QWidget screen_;
  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<UIManager> ui_;
};

}  // namespace app::test

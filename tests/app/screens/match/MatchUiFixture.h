#pragma once
// A main scene on a shown 640 x 360 window, with the default key bindings, and a hot-seat match of two
// base fighters, for the match interface's tests.

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/PointerInput.h"
#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "app/screens/match/UILayer.h"
#include "app/shell/MainScene.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"

namespace app::test {

inline constexpr const char* HOT_SEAT_MATCH =
    R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
  "2": {"name": "res://characters/BaseChar"}}, "seed": 5, "stage_width": 1100, "game_length": 600})";

class MatchUiFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(root() / "data");
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
    scene_ = new MainScene(*global_, window_, hotkeys_.get(), root() / "user");
    show_screen(window_);
  }

  std::filesystem::path root() const { return std::filesystem::path(dir_.path().toStdString()); }
  // Opens a match from its JSON text; game_length replaced when given.
  bool open(std::string text = HOT_SEAT_MATCH, const char* game_length = nullptr) {
    if (game_length) text.replace(text.find("600"), 3, game_length);
    const std::filesystem::path file = root() / "match.json";
    std::ofstream(file, std::ios::binary) << text;
    return scene_->open_match_file(file);
  }
  sim::Game& game() { return *scene_->game(); }
  UILayer& ui() { return *scene_->ui_layer(); }
  // Frames until both sides can choose.
  void run_to_turn(int limit = 3000) {
    for (int i = 0; i < limit && !(game().p1_turn && game().p2_turn); ++i) frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene_->physics_frame();
      scene_->render_frame(1.0 / 60.0);
    }
  }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
  // Last: it takes the scene with it before the services go.
  QWidget window_;
  MainScene* scene_ = nullptr;
};

}  // namespace app::test

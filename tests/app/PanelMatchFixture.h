#pragma once
// A local match of one fighter against itself on the main scene, opened to its first turn with both
// action panels up, and driven frame by frame as the window drives it: the fighters' panel tests play
// through it as a player would.

#include <gtest/gtest.h>

#include <QSize>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/core/Global.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/shell/MainScene.h"
#include "app/widgets/DataWidget.h"
#include "sim/match/Game.h"

namespace app::test {

class PanelMatchFixture : public ::testing::Test {
 protected:
  // character: a registered name ("Mutant") or a scene path ("res://characters/stickman/Stickman");
  // more: further match fields, as JSON members (", \"starting_meter\": 2"); window: the window's size.
  void open_match(const std::string& character, const std::string& more = "",
                  QSize window = QSize(1280, 720)) {
    ASSERT_TRUE(dir_.isValid());
    const std::filesystem::path root(dir_.path().toStdString());
    global_ = std::make_unique<Global>(root / "data");
    window_.setFixedSize(window);
    scene_ = new MainScene(*global_, window_, nullptr, root / "user");
    const std::filesystem::path file = root / "match.json";
    std::ofstream(file) << R"({"selected_characters": {"1": {"name": ")" << character
                        << R"("}, "2": {"name": ")" << character
                        << R"("}}, "seed": 5, "stage_width": 1100, "game_length": 600)" << more << "}";
    ASSERT_TRUE(scene_->open_match_file(file));
    window_.show();
    ASSERT_TRUE(run_until([&] { return panel(1)->active() && panel(2)->active() && !panel(1)->isHidden(); }));
    frames(2);
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      scene_->physics_frame();
      scene_->render_frame(1.0 / 60.0);
    }
  }
  bool run_until(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      frames(1);
    }
    return done();
  }

  ActionPanel* panel(int side) const { return scene_->action_panel(side); }
  PlayerExtra* extra(int side) const { return panel(side)->fighter_extra(); }
  template <class F>
  F& fighter(int side) const {
    auto* f = dynamic_cast<F*>(scene_->game()->get_player(side));
    EXPECT_NE(f, nullptr) << "side " << side << " is not the fighter the test asks for";
    return *f;
  }
  static bool shown(const PlayerExtra* extra, const char* name) {
    const DataWidget* w = extra->widget(name);
    return w && !w->isHidden();
  }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  QWidget window_;
  MainScene* scene_ = nullptr;
};

}  // namespace app::test

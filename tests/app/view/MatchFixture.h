#pragma once
// A real match of the base fighter against itself, in its own scene tree with the game's data, driven
// frame by frame as the main scene drives it; and helpers to look at a rendered view.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "app/view/MatchView.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "engine/Variant.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"

namespace app::test {

inline engine::Dictionary base_match_record(std::int64_t stage_width = 1100) {
  engine::Dictionary chars;
  chars.set(1, engine::Dictionary{{"name", "res://characters/BaseChar"}});
  chars.set(2, engine::Dictionary{{"name", "res://characters/BaseChar"}});
  return engine::Dictionary{{"selected_characters", chars},
                            {"seed", 3},
                            {"stage_width", stage_width},
                            {"game_length", 900},
                            {"singleplayer", true}};
}

class MatchWorld {
 public:
  explicit MatchWorld(const engine::Dictionary& record = base_match_record())
      : resources_(STILLFRAME_DATA_DIR),
        loader_(resources_, classes()),
        replays_(std::filesystem::temp_directory_path()) {
    auto match = std::make_unique<sim::Game>("Game");
    match->scene_loader = &loader_;
    match->replay_manager = &replays_;
    game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(match)));
    const sim::GameStartResult started = game_->start_game(true, record);
    EXPECT_TRUE(started.ok()) << started.error();
  }
  ~MatchWorld() { tree_.get_root().remove_child(*game_); }

  sim::Game& game() { return *game_; }
  engine::ResourceTree& resources() { return resources_; }

  // Physics frames until both sides can choose (or the limit).
  void run_to_turn(int limit = 2000) {
    for (int i = 0; i < limit && !(game_->p1_turn && game_->p2_turn); ++i) frame();
  }
  void frame() {
    driver_.physics_frame(*game_);
    tree_.end_frame();
  }
  void submit(std::int64_t side, const std::string& action, const engine::Variant& data = {}) {
    game_->get_player(side)->on_action_selected(action, data, engine::Variant());
  }

 private:
  static engine::ClassRegistry& classes() {
    engine::ClassRegistry& registry = engine::ClassRegistry::global();
    sim::register_all_sim_classes(registry);
    return registry;
  }
  engine::SceneTree tree_;
  engine::ResourceTree resources_;
  engine::SceneLoader loader_;
  sim::ReplayManager replays_;
  sim::FrameDriver driver_;
  sim::Game* game_ = nullptr;
};

// The view drawn offscreen at its logical size times scale.
inline QImage render_view(const MatchView& view, int scale = 1) {
  QImage image(MatchView::VIEW_WIDTH * scale, MatchView::VIEW_HEIGHT * scale,
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  QPainter painter(&image);
  view.render(painter, MatchView::VIEW_WIDTH * scale);
  return image;
}

// The match as it stands, the camera on its target, drawn offscreen.
inline QImage render_match(MatchView& view, const sim::Game& game) {
  view.set_game(&game);
  view.show_state();
  view.snap_to_target();
  return render_view(view);
}

inline bool near_color(QColor a, QColor b, int tolerance = 14) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

inline QColor to_qcolor(const engine::Color& c) { return QColor::fromRgbF(c.r, c.g, c.b); }

// The pixels of an image the view rendered (scale 1) within the world rectangle from `a` to `b`, ends
// included, whose colour `matches` accepts.
template <class Matches>
int count_pixels(const QImage& image, const MatchView& view, engine::Vector2 a, engine::Vector2 b,
                 Matches matches) {
  const engine::Vector2 p = view.world_to_screen(a);
  const engine::Vector2 q = view.world_to_screen(b);
  int n = 0;
  for (int x = static_cast<int>(std::floor(std::min(p.x, q.x))); x <= static_cast<int>(std::max(p.x, q.x));
       ++x)
    for (int y = static_cast<int>(std::floor(std::min(p.y, q.y))); y <= static_cast<int>(std::max(p.y, q.y));
         ++y)
      if (image.valid(x, y) && matches(image.pixelColor(x, y))) ++n;
  return n;
}

}  // namespace app::test

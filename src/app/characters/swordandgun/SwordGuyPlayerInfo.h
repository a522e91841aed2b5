#pragma once
// The cowboy's part of the HUD: the revolver's cylinder, turned a chamber for each bullet spent.
// The cylinder has four frames a chamber; when a bullet is spent with b left, it plays the four
// frames after (5 - b) * 4 over a tenth of a second. Player 2's row aligns to the right.
// Registered for the cowboy's player_info_scene.

#include <cstdint>

#include <QLabel>

#include "app/hud/PlayerInfoContent.h"

class QHBoxLayout;
class QVariantAnimation;

namespace app {

class PlayerInfoRegistry;

class SwordGuyPlayerInfo : public PlayerInfoContent {
  Q_OBJECT
 public:
  static constexpr const char* SCENE = "res://characters/swordandgun/SwordGuyPlayerInfo";
  // Four frames a chamber, six chambers, and the full cylinder at frame 0.
  static constexpr int FRAMES_PER_CHAMBER = 4;
  static constexpr int FRAME_COUNT = 6 * FRAMES_PER_CHAMBER + 1;
  static constexpr int TURN_MS = 100;
  static void register_in(PlayerInfoRegistry& registry);

  explicit SwordGuyPlayerInfo(QWidget* parent = nullptr);

  void set_fighter(const sim::Fighter& fighter, std::int64_t player_id) override;
  void frame(const sim::Fighter& fighter) override;

  // Shows floor(x), clamped to the cylinder's frames.
  void set_frame(double x);
  int shown_frame() const { return frame_; }
  QLabel* cylinder() const { return cylinder_; }
  // The running turn, or null.
  QVariantAnimation* tween() const { return tween_; }

 private:
  // A bullet was spent and `left` remain.
  void on_bullet_used(std::int64_t left);
  void draw();

  QHBoxLayout* row_ = nullptr;
  QLabel* cylinder_ = nullptr;
  QVariantAnimation* tween_ = nullptr;
  int frame_ = 0;
  // The bullets the panel last saw; -1 before the first frame.
  std::int64_t seen_bullets_ = -1;
};

}  // namespace app

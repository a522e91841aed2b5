#pragma once
// The robot's part of the HUD: the strike meter (ready or charging), the ground-pound indicator and
// the armor indicator, which blink while earned and stay faint otherwise; the armor turns pink while
// the next armor is hyper armor. Player 2's row mirrors player 1's: it aligns to the end, the armor
// indicator comes first and the meter fills from right to left. Registered for the robot's
// player_info_scene.

#include <QColor>

#include "app/hud/PlayerInfoContent.h"

class QHBoxLayout;
class QLabel;
class QProgressBar;

namespace app {

class PlayerInfoRegistry;

class RobotInfo : public PlayerInfoContent {
  Q_OBJECT
 public:
  static constexpr const char* SCENE = "res://characters/robo/RobotInfo";
  static constexpr double FAINT = 0.15;
  static void register_in(PlayerInfoRegistry& registry);

  explicit RobotInfo(QWidget* parent = nullptr);

  void set_fighter(const sim::Fighter& fighter, std::int64_t player_id) override;
  void frame(const sim::Fighter& fighter) override;

  QProgressBar* meter() const { return meter_; }
  QLabel* landing_indicator() const { return landing_; }
  QLabel* armor_indicator() const { return armor_; }
  double landing_alpha() const { return landing_alpha_; }
  double armor_alpha() const { return armor_alpha_; }
  QColor armor_tint() const { return armor_tint_; }
  bool meter_ready() const { return meter_ready_; }

 private:
  QHBoxLayout* row_ = nullptr;
  QWidget* meter_container_ = nullptr;
  QWidget* armor_container_ = nullptr;
  QProgressBar* meter_ = nullptr;
  QLabel* landing_ = nullptr;
  QLabel* armor_ = nullptr;
  // The indicators are drawn at their opacity and tint into their pictures: an opacity effect on a
  // widget inside the scaled view draws it away from its place.
  void show_indicator(QLabel* label, bool shield, double alpha, const QColor& tint, double& shown_alpha,
                      QColor& shown_tint);
  double landing_alpha_ = 1.0;
  double armor_alpha_ = 1.0;
  QColor landing_tint_ = Qt::white;
  QColor armor_tint_ = Qt::white;
  bool meter_ready_ = false;
  std::int64_t frames_ = 0;
};

}  // namespace app

#pragma once
// The wizard's part of the HUD: the hover gauge (dimmed at or below the hovering minimum; its fill
// shows a held telekinesis object, and hovering or fast falling, which wins), three geyser droplets,
// the spark-speed icon (blinking while spark speed runs) and the flame wave's charge, empty while a
// wave is out and filling during its cooldown. Player 2's panel mirrors player 1's. Registered for
// the wizard's player_info_scene.

#include <QString>

#include "app/hud/PlayerInfoContent.h"

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QProgressBar;

namespace app {

class PlayerInfoRegistry;

class WizardPlayerInfo : public PlayerInfoContent {
  Q_OBJECT
 public:
  // The wizard's player_info_scene.
  static constexpr const char* SCENE = "res://characters/wizard/WizardPlayerInfo";
  static void register_in(PlayerInfoRegistry& registry);

  explicit WizardPlayerInfo(QWidget* parent = nullptr);

  void set_fighter(const sim::Fighter& fighter, std::int64_t player_id) override;
  void frame(const sim::Fighter& fighter) override;

  QProgressBar* hover_bar() const { return hover_bar_; }
  QProgressBar* flame_charge() const { return flame_charge_; }
  // Droplet "1", "2" or "3".
  QLabel* droplet(int number) const { return droplets_[number - 1]; }
  QLabel* spark_speed() const { return spark_speed_; }
  // The hover bar's fill picture: "grav_bar3", "grav_bar_tk" or "grav_bar4".
  const QString& hover_fill() const { return hover_fill_; }
  double hover_opacity() const;
  double droplet_opacity(int number) const;
  double spark_speed_opacity() const;

 private:
  void set_fill(const QString& fill);

  QHBoxLayout* droplet_row_ = nullptr;
  QProgressBar* hover_bar_ = nullptr;
  QProgressBar* flame_charge_ = nullptr;
  QLabel* droplets_[3] = {};
  QLabel* spark_speed_ = nullptr;
  QLabel* label_ = nullptr;
  QGraphicsOpacityEffect* hover_opacity_ = nullptr;
  QGraphicsOpacityEffect* droplet_opacity_[3] = {};
  QGraphicsOpacityEffect* spark_opacity_ = nullptr;
  QString hover_fill_;
  std::int64_t player_id_ = 1;
};

}  // namespace app

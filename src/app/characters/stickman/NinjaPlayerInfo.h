#pragma once
// The ninja's part of the HUD: three momentum store icons (shown by the number of stores) and the
// three stored speeds with one decimal. Player 2's row mirrors player 1's: it aligns to the end and
// its first and third icons swap places. Registered for the ninja's player_info_scene.

#include <QList>

#include "app/hud/PlayerInfoContent.h"

class QHBoxLayout;
class QLabel;

namespace app {

class PlayerInfoRegistry;

class NinjaPlayerInfo : public PlayerInfoContent {
  Q_OBJECT
 public:
  // The ninja's player_info_scene.
  static constexpr const char* SCENE = "res://characters/stickman/NinjaPlayerInfo";
  static void register_in(PlayerInfoRegistry& registry);

  explicit NinjaPlayerInfo(QWidget* parent = nullptr);

  void set_fighter(const sim::Fighter& fighter, std::int64_t player_id) override;
  void frame(const sim::Fighter& fighter) override;

  QLabel* icon(int i) const { return icons_[i]; }
  QLabel* label(int i) const { return labels_[i]; }
  // The icons in their order on screen.
  QList<QLabel*> icons_in_row() const;

 private:
  QHBoxLayout* row_ = nullptr;
  QLabel* icons_[3] = {};
  QLabel* labels_[3] = {};
};

}  // namespace app

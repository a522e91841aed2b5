#pragma once
// The mutant's part of the HUD: six juke pip icons in pairs, with a separator after each pair. A
// complete pair lights fully and an odd pip shows dim. Player 2's row is player 1's reversed and
// aligned to the end, its icons standing for the pips from the other end. Registered for the mutant's
// player_info_scene.

#include <QList>

#include "app/hud/PlayerInfoContent.h"

class QHBoxLayout;
class QLabel;

namespace app {

class PlayerInfoRegistry;

class MutantPlayerInfo : public PlayerInfoContent {
  Q_OBJECT
 public:
  static constexpr const char* SCENE = "res://characters/mutant/MutantPlayerInfo";
  static constexpr int PIPS = 6;
  static void register_in(PlayerInfoRegistry& registry);

  explicit MutantPlayerInfo(QWidget* parent = nullptr);

  void set_fighter(const sim::Fighter& fighter, std::int64_t player_id) override;
  void frame(const sim::Fighter& fighter) override;

  // Icon k is "TextureRect<k + 1>"; bright: it shows the active pip image, else the half one.
  QLabel* icon(int k) const { return icons_[k]; }
  bool bright(int k) const;
  QLabel* separator(int i) const { return separators_[i]; }
  // The icons and separators in their order on screen.
  QList<QLabel*> row() const;

 private:
  QHBoxLayout* row_ = nullptr;
  QLabel* icons_[PIPS] = {};
  QLabel* separators_[2] = {};
  std::int64_t player_id_ = 1;
};

}  // namespace app

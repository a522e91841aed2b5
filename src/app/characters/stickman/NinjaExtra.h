#pragma once
// The ninja's turn options beside the action panel: detonate the bomb, pull on the hook, detach it,
// release the momentum store in a direction. Its value is the ninja's part of the record's extra
// ("explode", "pull", "detach", "release", "release_dir"). The toggles show only when they can do
// something; a hidden pull toggle sends false, so an unlocked hook is never pulled on.
//
// Plugging in: the action panel's owner builds one for a ninja side (the fighter's class is
// characters::stickman::Ninja), calls show_options at each turn that is not a busy interrupt,
// update_selected_move whenever the chosen move changes, merges get_extra() into the record's extra,
// and listens to data_changed to refresh the preview.

#include <QWidget>

#include "app/characters/stickman/NinjaPanelState.h"
#include "engine/Variant.h"

class QPushButton;

namespace app {

class XYPlot;

class NinjaExtra : public QWidget {
  Q_OBJECT
 public:
  explicit NinjaExtra(QWidget* parent = nullptr);

  engine::Dictionary get_extra() const;
  void show_options(const NinjaPanelState& fighter);
  // move_type: the chosen move's category ("Attack", "Movement", "Defense", ...; empty for no move);
  // parry_move: the chosen move is a parry.
  void update_selected_move(const QString& move_type, bool parry_move, const NinjaPanelState& fighter);
  void reset(const NinjaPanelState* fighter);

  QPushButton* bomb_button() const { return bomb_; }
  QPushButton* pull_button() const { return pull_; }
  QPushButton* detach_button() const { return detach_; }
  QPushButton* release_button() const { return release_; }
  XYPlot* boost_dir() const { return boost_dir_; }

 Q_SIGNALS:
  void data_changed();

 private:
  void movement_check(const NinjaPanelState& fighter);
  static void unpress(QPushButton* button);

  QPushButton* bomb_ = nullptr;
  QPushButton* pull_ = nullptr;
  QPushButton* detach_ = nullptr;
  QPushButton* release_ = nullptr;
  XYPlot* boost_dir_ = nullptr;
};

}  // namespace app

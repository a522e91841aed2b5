#pragma once
// The ninja's part of the HUD: three momentum store icons (shown by the number of stores) and the
// three stored speeds with one decimal. Player 2's row mirrors player 1's: it aligns to the end and
// its first and third icons swap places.
//
// Plugging in: the HUD's owner adds one per ninja side, calls set_side once and update() once a
// displayed frame with NinjaPanelState::of(the fighter).

#include <QWidget>

#include "app/characters/stickman/NinjaPanelState.h"

class QHBoxLayout;
class QLabel;

namespace app {

class NinjaPlayerInfo : public QWidget {
  Q_OBJECT
 public:
  explicit NinjaPlayerInfo(QWidget* parent = nullptr);

  void set_side(int side);
  void update_from(const NinjaPanelState& fighter);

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

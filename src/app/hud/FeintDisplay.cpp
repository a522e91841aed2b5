/*
 * Repaints a side's row of feint pips when the fighter's count changes; refresh remembers that
 * count, using -1 for no fighter.
 */
#include "app/hud/FeintDisplay.h"

#include <QPainter>

#include "sim/fighter/Fighter.h"

namespace app {

FeintDisplay::FeintDisplay(QWidget* parent) : PipDisplay(parent) { setObjectName("FeintDisplay"); }

void FeintDisplay::refresh() {
  const std::int64_t feints = fighter ? fighter->feints : -1;
  if (feints == shown_) return;
  shown_ = feints;
  update();
}

void FeintDisplay::paintEvent(QPaintEvent*) {
  if (!fighter) return;
  QPainter p(this);
  draw_pips(p, fighter->feints, player_id == 1);
}

}  // namespace app

/*
 * Draws a fighter's air options either as a filled bar or as a row of pips. refresh() copies the
 * bar's state out of the fighter and schedules a repaint; paintEvent() works from those copies,
 * but reads the pip count straight from the fighter.
 */
#include "app/ui/hud/AirMovementDisplay.h"

#include <algorithm>

#include <QPainter>

#include "app/ui/hud/HudPalette.h"
#include "sim/fighter/Fighter.h"

namespace app {

AirMovementDisplay::AirMovementDisplay(QWidget* parent) : PipDisplay(parent) {
  setObjectName("AirMovementDisplay");
}

void AirMovementDisplay::refresh() {
  bar_visible_ = fighter && fighter->use_air_option_bar;
  bar_value_ = bar_visible_ ? fighter->air_option_bar : 0;
  bar_max_ = bar_visible_ ? fighter->air_option_bar_max : 0;
  update();
}

void AirMovementDisplay::paintEvent(QPaintEvent*) {
  if (!fighter) return;
  QPainter p(this);
  if (bar_visible_) {
    const QRectF frame(0.5, height() / 2.0 - 3.0, width() - 1.0, 6.0);
    p.setPen(QPen(hud::RULE, 1.0));
    p.setBrush(hud::NIGHT);
    p.drawRect(frame);
    // A maximum of zero or less gives an empty bar, not a division by zero; 30 of 120 fills 0.25,
    // 150 of 120 is held at 1.
    const double share = bar_max_ > 0 ? std::clamp(double(bar_value_) / double(bar_max_), 0.0, 1.0) : 0.0;
    const double w = (frame.width() - 2.0) * share;
    // The bar fills from the same edge the pips grow from.
    const double x = player_id == 2 ? frame.left() + 1.0 : frame.right() - 1.0 - w;
    p.fillRect(QRectF(x, frame.top() + 1.0, w, frame.height() - 2.0), circle_color());
    return;
  }
  draw_pips(p, fighter->air_movements_left, player_id == 2);
}

}  // namespace app

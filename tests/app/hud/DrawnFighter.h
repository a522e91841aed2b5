#pragma once
// Where a fighter shows on the match view, for tests that keep the screen's boxes off the fighters.

#include <cstdint>

#include <QRectF>

#include "app/view/MatchView.h"

namespace app::test {

// The side's fighter from the feet to the top of the head, as drawn (view coordinates).
inline QRectF drawn_body(const MatchView& view, std::int64_t side) {
  const engine::Vector2 feet = view.world_to_screen(view.fighter_draw_position(side));
  const double head = feet.y - MatchView::FIGHTER_HEIGHT / view.z();
  return QRectF(feet.x - 12.0 / view.z(), head, 24.0 / view.z(), feet.y - head);
}

}  // namespace app::test

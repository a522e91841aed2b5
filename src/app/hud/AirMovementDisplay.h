#pragma once
// A side's air options: a row of pips, or a bar for fighters that spend an air option bar instead.
// Side 1's row grows leftward from the right edge (toward the screen's centre), side 2's rightward.

#include "app/hud/PipDisplay.h"

namespace app {

class AirMovementDisplay : public PipDisplay {
  Q_OBJECT

 public:
  explicit AirMovementDisplay(QWidget* parent = nullptr);

  // The bar, as the last frame showed it.
  bool bar_visible() const { return bar_visible_; }
  std::int64_t bar_value() const { return bar_value_; }
  std::int64_t bar_max() const { return bar_max_; }
  // Reads the fighter for this frame.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool bar_visible_ = false;
  std::int64_t bar_value_ = 0;
  std::int64_t bar_max_ = 0;
  // The pips last painted; -1 before the first paint.
  std::int64_t shown_pips_ = -1;
};

}  // namespace app

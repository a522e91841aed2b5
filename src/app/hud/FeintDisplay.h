#pragma once
// A side's feints as a row of pips; the rows run opposite to the air options': side 1's grows
// rightward from the left edge, side 2's leftward from the right edge.

#include "app/hud/PipDisplay.h"

namespace app {

class FeintDisplay : public PipDisplay {
  Q_OBJECT

 public:
  explicit FeintDisplay(QWidget* parent = nullptr);
  // Fed every tick; repaints only when the count of feints changes.
  void refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int64_t shown_ = -1;
};

}  // namespace app

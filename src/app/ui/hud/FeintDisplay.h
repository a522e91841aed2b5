#pragma once
// A side's feints as a row of pips; the rows run opposite to the air options': side 1's grows
// rightward from the left edge, side 2's leftward from the right edge.

#include "app/ui/hud/PipDisplay.h"

namespace app {

class FeintDisplay : public PipDisplay {
  Q_OBJECT

 public:
  explicit FeintDisplay(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace app

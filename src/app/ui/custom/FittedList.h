#pragma once
// A drop-down list of the style editor whose items open inside the game's window. The window is drawn
// scaled in a graphics view, where a list keeps only to the screen, and the screen is larger than the
// window's own frame: near the editor's foot the items ran off the bottom edge, out of the pointer's reach.

#include <QComboBox>

namespace app {

class FittedList : public QComboBox {
  Q_OBJECT

 public:
  using QComboBox::QComboBox;

  void showPopup() override;
};

}  // namespace app

#pragma once
// The game's drop-down. It takes the wheel only while it has focus (see WheelFocus.h), and it keeps
// the focus its click gave it once its list closes: in the scaled view the open list is an item of its
// own, and closing it would otherwise leave no control of the window with focus. Its list opens inside
// the game's window: drawn scaled in a graphics view, a list keeps only to the screen, which is larger
// than the window's own frame, so near the window's foot the items ran out of the pointer's reach.

#include <QComboBox>

namespace app {

class DropDown : public QComboBox {
  Q_OBJECT

 public:
  explicit DropDown(QWidget* parent = nullptr);

  void showPopup() override;
  void hidePopup() override;
};

}  // namespace app

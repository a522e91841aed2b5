#pragma once
// The drop-down of the style editors. It takes the wheel only while it has focus (see WheelFocus.h),
// and it keeps the focus its click gave it once its list closes: in the scaled view the open list is
// an item of its own, and closing it would otherwise leave no control of the window with focus.

#include <QComboBox>

namespace app {

class DropDown : public QComboBox {
  Q_OBJECT

 public:
  explicit DropDown(QWidget* parent = nullptr);

  void hidePopup() override;
};

}  // namespace app

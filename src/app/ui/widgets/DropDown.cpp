#include "app/ui/widgets/DropDown.h"

#include <QGraphicsProxyWidget>

#include "app/ui/widgets/WheelFocus.h"

namespace app {

DropDown::DropDown(QWidget* parent) : QComboBox(parent) { take_wheel_only_with_focus(this); }

void DropDown::hidePopup() {
  const bool had_focus = window()->focusWidget() == this;
  QComboBox::hidePopup();
  // The window's own item takes the focus back, and with it this drop-down.
  QGraphicsProxyWidget* item = window()->graphicsProxyWidget();
  if (had_focus && item && !item->hasFocus()) item->setFocus(Qt::PopupFocusReason);
}

}  // namespace app

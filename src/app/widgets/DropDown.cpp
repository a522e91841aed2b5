#include "app/widgets/DropDown.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QGraphicsProxyWidget>

#include "app/widgets/WheelFocus.h"

namespace app {

DropDown::DropDown(QWidget* parent) : QComboBox(parent) { take_wheel_only_with_focus(this); }

void DropDown::showPopup() {
  QComboBox::showPopup();
  QWidget* popup = view()->window();
  const QWidget* frame = window();
  if (popup == this || popup == frame) return;
  // Both stand in the same frame of reference: the window's own, when it is drawn in the view.
  const QRect room(frame->mapToGlobal(QPoint(0, 0)), frame->size());
  QRect placed = popup->geometry();
  if (room.contains(placed)) return;
  placed.setHeight(std::min(placed.height(), room.height()));
  // Slid up (or down) just enough, the way the list is placed where the screen allows.
  if (placed.bottom() > room.bottom()) placed.moveBottom(room.bottom());
  if (placed.top() < room.top()) placed.moveTop(room.top());
  popup->setGeometry(placed);
}

void DropDown::hidePopup() {
  const bool had_focus = window()->focusWidget() == this;
  QComboBox::hidePopup();
  // The window's own item takes the focus back, and with it this drop-down.
  QGraphicsProxyWidget* item = window()->graphicsProxyWidget();
  if (had_focus && item && !item->hasFocus()) item->setFocus(Qt::PopupFocusReason);
}

}  // namespace app

#include "app/ui/custom/FittedList.h"

#include <algorithm>

#include <QAbstractItemView>

namespace app {

void FittedList::showPopup() {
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

}  // namespace app

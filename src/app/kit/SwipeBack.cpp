#include "app/kit/SwipeBack.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace app {

SwipeBack::SwipeBack(QObject* parent) : QObject(parent) { qApp->installEventFilter(this); }

SwipeBack::~SwipeBack() = default;

bool SwipeBack::is_back_request(const QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    // A held key repeats; it is still one request.
    return key->key() == Qt::Key_Back && !key->isAutoRepeat();
  }
  if (event->type() == QEvent::MouseButtonPress)
    return static_cast<const QMouseEvent*>(event)->button() == Qt::BackButton;
  return false;
}

bool SwipeBack::eventFilter(QObject* watched, QEvent* event) {
  // Native windows only: the same event is offered again for every widget it propagates to.
  if (watched->isWindowType() && is_back_request(event)) Q_EMIT swiped_back();
  return false;
}

}  // namespace app

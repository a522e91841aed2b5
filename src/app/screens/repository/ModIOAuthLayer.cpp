#include "app/screens/repository/ModIOAuthLayer.h"

#include <QChildEvent>
#include <QEvent>
#include <QRegion>
#include <QTimer>

namespace app {

ModIOAuthLayer::ModIOAuthLayer(QWidget* parent) : QWidget(parent) {
  setObjectName(NAME);
  setGeometry(parent->rect());
  parent->installEventFilter(this);
  hide();
}

ModIOAuthLayer* ModIOAuthLayer::find_for(QWidget* widget) {
  for (QWidget* at = widget; at; at = at->parentWidget()) {
    if (auto* layer = qobject_cast<ModIOAuthLayer*>(at)) return layer;
    if (auto* layer = at->findChild<ModIOAuthLayer*>(NAME, Qt::FindDirectChildrenOnly)) return layer;
  }
  return nullptr;
}

bool ModIOAuthLayer::event(QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType()) child->installEventFilter(this);
    // The child's own set-up (a first show) runs after it is added.
    QTimer::singleShot(0, this, [this] { follow_children(); });
  } else if (event->type() == QEvent::ChildRemoved) {
    QTimer::singleShot(0, this, [this] { follow_children(); });
  }
  return QWidget::event(event);
}

bool ModIOAuthLayer::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == parentWidget()) {
    if (type == QEvent::Resize) setGeometry(parentWidget()->rect());
  } else if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::ShowToParent ||
             type == QEvent::HideToParent || type == QEvent::Move || type == QEvent::Resize ||
             type == QEvent::ZOrderChange) {
    // A window raised by a press comes over the screens too, not just over its fellow windows.
    follow_children();
  }
  return QWidget::eventFilter(watched, event);
}

void ModIOAuthLayer::follow_children() {
  QRegion shown;
  for (QObject* child : children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    if (widget && !widget->isHidden()) shown += widget->geometry();
  }
  if (shown.isEmpty()) {
    hide();
    return;
  }
  // An empty mask would mean no mask at all, which is why the layer hides instead.
  setMask(shown);
  if (isHidden()) show();
  raise();
}

}  // namespace app

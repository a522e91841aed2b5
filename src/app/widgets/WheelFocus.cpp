#include "app/widgets/WheelFocus.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace app {

namespace {

class WheelWatch : public QObject {
 public:
  explicit WheelWatch(QWidget* control) : QObject(control), control_(control) {
    setObjectName(NAME);
    control->installEventFilter(this);
  }

  static constexpr const char* NAME = "WheelWatch";

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != control_ || event->type() != QEvent::Wheel || control_->hasFocus()) return false;
    // Not handled here: the wheel goes on to the parents, as an ignored wheel does.
    event->ignore();
    return true;
  }

 private:
  QWidget* control_;
};

}  // namespace

void take_wheel_only_with_focus(QWidget* control) {
  if (!control || control->findChild<QObject*>(WheelWatch::NAME, Qt::FindDirectChildrenOnly)) return;
  // Focus from a click or the keyboard, never from the wheel passing over.
  if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
  new WheelWatch(control);
}

}  // namespace app

#pragma once
// What a HUD part is, on hover. The HUD takes no pointer (a click or drag goes to the stage under it),
// so the stage's widget carries the tip of the HUD part under the pointer, which the scaled tool tips
// then show as for any control.

#include <QObject>
#include <QPointer>

class QWidget;

namespace app {

class HudLayer;

class HudTips : public QObject {
  Q_OBJECT

 public:
  // stage: the widget under the HUD that takes the pointer; both must share the canvas's coordinates.
  HudTips(HudLayer& hud, QWidget& stage);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  HudLayer& hud_;
  QPointer<QWidget> stage_;
};

}  // namespace app

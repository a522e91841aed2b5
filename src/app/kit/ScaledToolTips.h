#pragma once
// Tool tips of the controls inside the scaled canvas, at the canvas's scale. A tool tip is a window of
// its own, outside the view's scaling, so its text would stand at the canvas's pixel size on a window
// drawn twice as large (about 7 window pixels tall at 1280x720). Watching the application's events,
// this shows the tip of a control whose window is the canvas with its text enlarged by the scale.

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace app {

class ScaledToolTips : public QObject {
  Q_OBJECT

 public:
  // The theme's text size on the canvas, which the tip's text is scaled from.
  static constexpr int BASE_PIXELS = 9;

  // scale: the canvas's current scale (window pixels per canvas pixel).
  ScaledToolTips(QWidget* canvas, std::function<double()> scale, QObject* parent = nullptr);

  // The tip's text as shown at a scale: as written at 1 or less, else enlarged (plain text escaped).
  static QString scaled_text(const QString& tip, double scale);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> canvas_;
  std::function<double()> scale_;
};

}  // namespace app

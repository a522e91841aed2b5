#pragma once
// The slowly breathing circles behind the menus, drawn around the control's own origin while no
// match exists. They move a few pixels in several seconds, so the control repaints only when a
// radius has moved by a step that shows (DRAW_STEP), not at every frame: the menus then rest.

#include <array>
#include <optional>

#include <QElapsedTimer>
#include <QWidget>

namespace app {

class Global;

class BgCircle : public QWidget {
  Q_OBJECT

 public:
  static constexpr double SIZE = 70.0;
  static constexpr double SIZE2 = 300.0;
  static constexpr double SIZE3 = 350.0;
  static constexpr double VARIANCE = 5.0;
  static constexpr double VARIANCE2 = 8.0;
  static constexpr double SPEED = 8.40;
  static constexpr double SPEED2 = 9.40;
  static constexpr int SEGMENTS = 64;
  // The radii as drawn move in steps of this many logical pixels (a window pixel at the default 2x).
  static constexpr double DRAW_STEP = 0.5;

  explicit BgCircle(Global& global, QWidget* parent = nullptr);

  // The three radii at that many seconds of the wall clock.
  static std::array<double, 3> radii(double seconds);
  // The same, in steps of DRAW_STEP: what is drawn.
  static std::array<double, 3> drawn_radii(double seconds);
  // A sine between the two values with that period in seconds.
  static double wave(double from, double to, double period, double seconds);
  // Whether it draws now (no live match).
  bool drawing() const;
  // Where the circles are centred, relative to the control.
  QPointF origin;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  static double now_seconds();

  Global& global_;
  QElapsedTimer clock_;
  // The radii of the last paint, or none while nothing was painted since the circles were hidden.
  std::optional<std::array<double, 3>> painted_;
};

}  // namespace app

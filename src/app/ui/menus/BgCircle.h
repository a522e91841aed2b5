#pragma once
// The slowly breathing circles behind the menus, drawn around the control's own origin while no
// match exists.

#include <array>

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

  explicit BgCircle(Global& global, QWidget* parent = nullptr);

  // The three radii at that many seconds of the wall clock.
  static std::array<double, 3> radii(double seconds);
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
  Global& global_;
  QElapsedTimer clock_;
};

}  // namespace app

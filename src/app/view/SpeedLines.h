#pragma once
// Streaks drifting against the camera's motion while the match simulates: up to NUM_LINES short
// white lines, stronger the faster the camera moves and faded near the two fighters so that they stay
// readable. It only reads what the main scene feeds it each render frame (the camera's smoothed
// motion, the match tick, the fighters' screen positions) and works in the logical 640 by 360 screen.

#include <QWidget>

#include "app/view/SimplexNoise.h"
#include "engine/Variant.h"

namespace app {

class SpeedLines : public QWidget {
  Q_OBJECT

 public:
  static constexpr int NUM_LINES = 100;
  static constexpr double LINE_MIN_SIZE = 20.0;
  static constexpr double LINE_MAX_SIZE = 200.0;
  static constexpr double TICK_DIV = 100.0;
  static constexpr double CAMERA_SPEED_DIVISOR = 16.0;
  static constexpr double MIN_INTENSITY = 0.05;
  static constexpr double INTENSITY_LERP_AT_60HZ = 0.95;
  static constexpr double SUSTAINED_TARGET_THRESHOLD = 0.5;
  static constexpr double SUSTAINED_TIME_THRESHOLD = 0.05;
  static constexpr double CHARACTER_FADE_RADIUS_X = 350.0;
  static constexpr double CHARACTER_FADE_RADIUS_Y = 250.0;
  static constexpr double LOW_SPEED_VISIBILITY = 0.25;
  static constexpr double MIN_DRAW_INTENSITY = 0.01;
  static constexpr double WIDTH = 640.0;
  static constexpr double HEIGHT = 360.0;

  explicit SpeedLines(QWidget* parent = nullptr);

  // Scene settings.
  SimplexNoise noise{11, 40.0};
  SimplexNoise noise2{23, 40.0};
  double intensity_easing = 0.6;
  // The player's option.
  bool enabled = true;

  // Fed every render frame.
  bool on = false;
  double tick = 0.0;
  void set_direction(engine::Vector2 d) { dir_ = {-d.x, -d.y}; }
  void set_speed(double s);
  void set_player_anchors(engine::Vector2 p1, engine::Vector2 p2) {
    p1_anchor_ = p1;
    p2_anchor_ = p2;
  }
  // A render frame of dt seconds passed (before the feed's set_speed).
  void set_frame_length(double dt) { last_dt_ = dt; }
  void physics_frame() { tick += 1.0; }

  double intensity() const { return intensity_; }
  double smoothed_target() const { return smoothed_target_; }
  double sustained_above() const { return sustained_above_; }
  double speed() const { return speed_; }
  engine::Vector2 direction() const { return dir_; }
  // Whether a draw would put anything on screen now.
  bool draws() const;
  // The smoothing weight for a frame of dt seconds.
  static double smoothing_weight(double dt);
  static double ease(double x, double c);
  // A line's position wrapped into the screen, always non-negative.
  static engine::Vector2 wrap(engine::Vector2 p);
  // Lines drawn by the last draw (visible ones).
  int lines_drawn() const { return lines_drawn_; }

  void draw(QPainter& painter);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  engine::Vector2 dir_;
  double speed_ = 0.0;
  double intensity_ = 0.0;
  double smoothed_target_ = 0.0;
  double sustained_above_ = 0.0;
  double last_dt_ = 1.0 / 60.0;
  engine::Vector2 p1_anchor_{320.0, 180.0};
  engine::Vector2 p2_anchor_{320.0, 180.0};
  int lines_drawn_ = 0;
};

}  // namespace app

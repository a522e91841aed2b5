#pragma once
// The half-circle vector input: the centre in the middle of the bottom edge, a point dragged in the
// upper half circle. Its settings come from a host; its value is {"x", "y"} scaled to the host's
// range. A drag is announced once, in the frame after the left release; a right click places the
// forced direction (or zero) and is announced at the next left release.

#include <QPointF>

#include "app/widgets/DataWidget.h"

namespace app {

class SemicirclePlot : public DataWidget {
  Q_OBJECT

 public:
  static constexpr double SNAP_AMOUNT = 0.1;

  struct Host {
    bool always_max = false;
    double min_length = 0.0;
    bool limit_angle = false;
    double limit_center = -1.5707963267948966;  // radians, straight up
    double limit_range = 3.141592653589793;
    bool limit_symmetrical = false;
    bool snap = true;
    double snap_radius = 0.0;
    bool normalize_display = false;
    double range = 100.0;
    QPointF default_value{0.0, -1.0};
  };

  SemicirclePlot(const QString& name, const Host& host, int width = 80, QWidget* parent = nullptr);

  // The placement rule, relative to the centre, for a radius r; from_pointer shortens first.
  static QPointF place(const Host& host, double r, QPointF p, bool from_pointer);
  static engine::Dictionary value_of(const Host& host, double r, QPointF p);

  engine::Variant get_data() const override;
  void frame() override;
  double radius() const { return width() / 2.0; }
  QPointF midpoint() const { return {width() / 2.0, static_cast<double>(height())}; }
  QPointF point() const { return point_; }
  void update_value(QPointF p);
  void init();
  void set_flash(bool on) {
    flash_ = on;
    update();
  }

  void press_at(QPointF pos);
  void drag_to(QPointF pos);
  void release();
  void right_click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Host host_;
  QPointF point_{0.0, 0.0};
  bool held_ = false;
  bool placed_since_release_ = false;
  bool waiting_ = false;
  bool flash_ = false;
};

}  // namespace app

#pragma once
// A row of pips on the horizontal centre line of the element, growing from its left or right edge:
// the base of the air option and feint displays. The pip picture is made once, tinted with
// circle_color; drawing a frame allocates nothing.

#include <cstdint>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>

namespace sim {
class Fighter;
}

namespace app {

class PipDisplay : public QWidget {
  Q_OBJECT

 public:
  static constexpr int CIRCLE_RADIUS = 6;
  static constexpr int CIRCLE_DIST = 14;
  static constexpr int PIP_SIZE = 9;

  explicit PipDisplay(QWidget* parent = nullptr);

  // 1 or 2: the side, which sets the direction of the row.
  std::int64_t player_id = 1;
  // Set by the HUD's init; nothing is drawn until it is.
  const sim::Fighter* fighter = nullptr;

  QColor circle_color() const { return circle_color_; }
  void set_circle_color(const QColor& color);
  const QImage& pip() const { return pip_; }
  // The centre of pip i (from 0) on a row that starts at the left edge or at the right edge.
  QPoint pip_center(int i, bool from_left) const;
  // Draws count pips onto the painter in the element's own coordinates.
  void draw_pips(QPainter& painter, std::int64_t count, bool from_left) const;

 private:
  void make_pip();
  QColor circle_color_ = Qt::white;
  QImage pip_;
};

}  // namespace app

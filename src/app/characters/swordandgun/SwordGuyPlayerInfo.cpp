/*
 * Shows a revolver cylinder painted into a label. The panel learns of shots by comparing the
 * cowboy's bullet count on each frame call with the count it saw last: a fall starts a short turn,
 * a rise jumps straight to the matching picture. Both end in set_frame, which clamps the frame and
 * repaints, so frame_ alone decides what is drawn.
 */
#include "app/characters/swordandgun/SwordGuyPlayerInfo.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/hud/PlayerInfoRegistry.h"
#include "characters/swordandgun/Cowboy.h"

namespace app {

namespace {

constexpr int SIZE = 30;
constexpr double PI = 3.14159265358979323846;

}  // namespace

void SwordGuyPlayerInfo::register_in(PlayerInfoRegistry& registry) {
  registry.add(SCENE, [] { return new SwordGuyPlayerInfo(); });
}

SwordGuyPlayerInfo::SwordGuyPlayerInfo(QWidget* parent) : PlayerInfoContent(parent) {
  setObjectName("SwordGuyPlayerInfo");
  // The slot is one portrait tall and the cylinder nearly so: no margins of the style's around it.
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  auto* holder = new QWidget(this);
  holder->setObjectName("HBoxContainer");
  row_ = new QHBoxLayout(holder);
  row_->setContentsMargins(0, 0, 0, 0);
  cylinder_ = new QLabel(holder);
  cylinder_->setObjectName("Cylinder");
  cylinder_->setToolTip("revolver: bullets left in the cylinder");
  cylinder_->setFixedSize(SIZE, SIZE);
  row_->addWidget(cylinder_);
  row_->addStretch();
  column->addWidget(holder);
  // Paints frame 0 now, so the label has a picture before a fighter is set.
  draw();
}

void SwordGuyPlayerInfo::set_fighter(const sim::Fighter& fighter, std::int64_t player_id) {
  PlayerInfoContent::set_fighter(fighter, player_id);
  if (player_id == 2) {
    // The row starts as cylinder, then stretch; moving the cylinder behind a stretch pushes it to
    // the right edge.
    row_->removeWidget(cylinder_);
    row_->insertStretch(0);
    row_->addWidget(cylinder_);
  }
  set_frame(0);
}

void SwordGuyPlayerInfo::frame(const sim::Fighter& fighter) {
  const auto* cowboy = dynamic_cast<const characters::swordandgun::Cowboy*>(&fighter);
  if (!cowboy) return;
  // The simulation only ever lowers the count; each step down is one spent bullet. A count that rose
  // (a rewound match) just shows its cylinder.
  if (seen_bullets_ >= 0 && cowboy->bullets_left < seen_bullets_) {
    on_bullet_used(cowboy->bullets_left);
  } else if (seen_bullets_ >= 0 && cowboy->bullets_left > seen_bullets_) {
    set_frame((6 - cowboy->bullets_left) * FRAMES_PER_CHAMBER);
  }
  // The first call finds -1 here, so it only records the count and plays no turn.
  seen_bullets_ = cowboy->bullets_left;
}

void SwordGuyPlayerInfo::on_bullet_used(std::int64_t left) {
  // With 3 bullets left, first is (5 - 3) * 4 = 8 and the turn plays frames 9 to 12. Frame 12 is
  // also what the rise branch of frame() shows for 3 bullets: (6 - 3) * 4.
  const int first = static_cast<int>(5 - std::clamp<std::int64_t>(left, 0, 5)) * FRAMES_PER_CHAMBER;
  if (tween_) {
    // Stopped first, or the old turn would go on calling set_frame against the new one.
    tween_->stop();
    tween_->deleteLater();
  }
  tween_ = new QVariantAnimation(this);
  tween_->setStartValue(static_cast<double>(first + 1));
  tween_->setEndValue(static_cast<double>(first + FRAMES_PER_CHAMBER));
  tween_->setDuration(TURN_MS);
  connect(tween_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& v) { set_frame(v.toDouble()); });
  set_frame(first + 1);
  tween_->start();
}

void SwordGuyPlayerInfo::set_frame(double x) {
  frame_ = std::clamp(static_cast<int>(std::floor(x)), 0, FRAME_COUNT - 1);
  draw();
}

void SwordGuyPlayerInfo::draw() {
  QPixmap pixmap(SIZE, SIZE);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QPointF centre(SIZE / 2.0, SIZE / 2.0);
  p.setPen(QPen(QColor(25, 22, 20), 2));
  p.setBrush(QColor(150, 150, 160));
  p.drawEllipse(centre, SIZE / 2.0 - 2, SIZE / 2.0 - 2);
  // Each frame turns the cylinder a quarter of a chamber; a chamber is spent once its turn began.
  const int spent = (frame_ + FRAMES_PER_CHAMBER - 1) / FRAMES_PER_CHAMBER;
  // Rounding up makes spent 0 at frame 0, 1 at frames 1 to 4 and 2 at frame 5. At 15 degrees a
  // frame, four frames move every chamber one place on.
  const double turn = frame_ * (60.0 / FRAMES_PER_CHAMBER);
  for (int i = 0; i < 6; ++i) {
    // The -90 puts chamber 0 at the top; as y grows downwards, a growing angle turns clockwise.
    const double a = (i * 60.0 - 90.0 + turn) * PI / 180.0;
    const QPointF c(centre.x() + std::cos(a) * 8.5, centre.y() + std::sin(a) * 8.5);
    p.setBrush(i < spent ? QColor(30, 28, 26) : QColor(212, 170, 60));
    p.drawEllipse(c, 3.4, 3.4);
  }
  p.setBrush(QColor(60, 58, 56));
  p.drawEllipse(centre, 2.5, 2.5);
  p.end();
  cylinder_->setPixmap(pixmap);
}

}  // namespace app

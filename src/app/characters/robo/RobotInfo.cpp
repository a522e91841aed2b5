#include "app/characters/robo/RobotInfo.h"

#include <cmath>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>

#include "app/ui/hud/PlayerInfoRegistry.h"
#include "characters/robo/Robot.h"

namespace app {

namespace {

constexpr int METER_MAX = 100;
constexpr double PULSE_SECONDS = 0.3;
constexpr double PULSE_LOW = 0.75;
constexpr double FRAMES_PER_SECOND = 60.0;
const QColor HYPER_ARMOR_TINT(0xd4, 0x40, 0xb6);
constexpr const char* READY_BAR = "QProgressBar::chunk { background: #ffcf3a; }";
constexpr const char* CHARGING_BAR = "QProgressBar::chunk { background: #5a8fd8; }";

// A small shield or boot icon, drawn once, in white so the tint shows.
QPixmap indicator_icon(bool shield) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 30), 2));
  p.setBrush(Qt::white);
  if (shield) {
    const QPointF points[] = {{2, 2}, {12, 2}, {12, 7}, {7, 12}, {2, 7}};
    p.drawPolygon(points, 5);
  } else {
    const QPointF points[] = {{7, 12}, {2, 5}, {5, 5}, {5, 2}, {9, 2}, {9, 5}, {12, 5}};
    p.drawPolygon(points, 7);
  }
  return pixmap;
}

// Blinks between 1.0 and PULSE_LOW over a period of PULSE_SECONDS.
double pulse(std::int64_t frame) {
  const double period = PULSE_SECONDS * FRAMES_PER_SECOND;
  return std::fmod(static_cast<double>(frame), period) < period * 0.65 ? 1.0 : PULSE_LOW;
}

}  // namespace

void RobotInfo::register_in(PlayerInfoRegistry& registry) {
  registry.add(SCENE, [] { return new RobotInfo(); });
}

RobotInfo::RobotInfo(QWidget* parent) : PlayerInfoContent(parent) {
  setObjectName("RobotInfo");
  row_ = new QHBoxLayout(this);
  row_->setAlignment(Qt::AlignLeft);
  meter_container_ = new QWidget(this);
  meter_container_->setObjectName("LOICMeterContainer");
  auto* meter_row = new QHBoxLayout(meter_container_);
  meter_ = new QProgressBar(meter_container_);
  meter_->setObjectName("LOICMeter");
  meter_->setRange(0, METER_MAX);
  meter_->setTextVisible(false);
  meter_->setFixedSize(48, 6);
  meter_row->addWidget(meter_);
  landing_ = new QLabel(meter_container_);
  landing_->setObjectName("LandingIndicator");
  landing_->setPixmap(indicator_icon(false));
  landing_opacity_ = new QGraphicsOpacityEffect(landing_);
  landing_->setGraphicsEffect(landing_opacity_);
  meter_row->addWidget(landing_);
  armor_container_ = new QWidget(this);
  armor_container_->setObjectName("ArmorIndicatorContainer");
  auto* armor_row = new QHBoxLayout(armor_container_);
  armor_ = new QLabel(armor_container_);
  armor_->setObjectName("ArmorIndicator");
  armor_->setPixmap(indicator_icon(true));
  armor_opacity_ = new QGraphicsOpacityEffect(armor_);
  armor_->setGraphicsEffect(armor_opacity_);
  armor_row->addWidget(armor_);
  row_->addWidget(meter_container_);
  row_->addWidget(armor_container_);
}

void RobotInfo::set_fighter(const sim::Fighter& fighter, std::int64_t player_id) {
  PlayerInfoContent::set_fighter(fighter, player_id);
  if (player_id != 2) return;
  row_->setAlignment(Qt::AlignRight);
  row_->removeWidget(armor_container_);
  row_->insertWidget(0, armor_container_);
  meter_->setInvertedAppearance(true);
}

double RobotInfo::landing_alpha() const { return landing_opacity_->opacity(); }
double RobotInfo::armor_alpha() const { return armor_opacity_->opacity(); }

void RobotInfo::frame(const sim::Fighter& fighter) {
  const auto* robot = dynamic_cast<const characters::robo::Robot*>(&fighter);
  if (!robot) return;
  ++frames_;
  landing_opacity_->setOpacity(robot->can_ground_pound ? pulse(frames_) : FAINT);
  const QColor tint = robot->super_armor_installed ? HYPER_ARMOR_TINT : QColor(Qt::white);
  // A style sheet set again re-styles and repaints the widget, so only when the tint changes.
  if (tint != armor_tint_ || frames_ == 1) armor_->setStyleSheet(QString("background: %1;").arg(tint.name()));
  armor_tint_ = tint;
  armor_opacity_->setOpacity(robot->armor_pips > 0 ? pulse(frames_) : FAINT);
  if (robot->can_loic != meter_ready_ || frames_ == 1)
    meter_->setStyleSheet(robot->can_loic ? READY_BAR : CHARGING_BAR);
  meter_ready_ = robot->can_loic;
  meter_->setValue(static_cast<int>(robot->loic_meter * METER_MAX / characters::robo::Robot::LOIC_METER));
}

}  // namespace app

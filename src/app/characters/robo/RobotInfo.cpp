/*
 * Builds a HUD row of a progress bar and two painted icons, then refreshes it from the fighter on
 * each call to frame. The constructor lays the widgets out in player 1's order, and set_fighter
 * rearranges them for player 2. frame turns the robot's flags into an opacity and a tint, and
 * show_indicator repaints an icon when either differs from what it last painted. One frame counter
 * drives the blinking of both icons and forces the bar's first styling.
 */
#include "app/characters/robo/RobotInfo.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>

#include "app/hud/PlayerInfoRegistry.h"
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

constexpr int ICON = 14;

// A small shield or boot icon in its tint and opacity, drawn at twice its size for the scaled view.
QPixmap indicator_icon(bool shield, const QColor& tint, double alpha) {
  // The picture is 28 by 28 pixels with a ratio of 2, so the painting below works in 14 by 14
  // logical units. Points between 2 and 12 leave room for the outline around them.
  QPixmap pixmap(ICON * 2, ICON * 2);
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setOpacity(alpha);
  p.setPen(QPen(QColor(20, 20, 30), 2));
  p.setBrush(tint);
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
  // The period is 0.3 * 60 = 18 frames and the bright part ends at 11.7, so remainders 0 to 11
  // give 1.0 and 12 to 17 give 0.75.
  const double period = PULSE_SECONDS * FRAMES_PER_SECOND;
  return std::fmod(static_cast<double>(frame), period) < period * 0.65 ? 1.0 : PULSE_LOW;
}

}  // namespace

void RobotInfo::register_in(PlayerInfoRegistry& registry) {
  registry.add(SCENE, [] { return new RobotInfo(); });
}

RobotInfo::RobotInfo(QWidget* parent) : PlayerInfoContent(parent) {
  setObjectName("RobotInfo");
  // The panel's slot is one portrait tall: the rows take no margins of the style's, or the meter and
  // the icons fall outside it.
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(4);
  row_->setAlignment(Qt::AlignLeft);
  meter_container_ = new QWidget(this);
  meter_container_->setObjectName("LOICMeterContainer");
  meter_container_->setToolTip("strike meter");
  auto* meter_row = new QHBoxLayout(meter_container_);
  meter_row->setContentsMargins(0, 0, 0, 0);
  meter_row->setSpacing(4);
  meter_ = new QProgressBar(meter_container_);
  meter_->setObjectName("LOICMeter");
  meter_->setRange(0, METER_MAX);
  meter_->setTextVisible(false);
  meter_->setFixedSize(48, 6);
  meter_row->addWidget(meter_);
  landing_ = new QLabel(meter_container_);
  landing_->setObjectName("LandingIndicator");
  landing_->setToolTip("ground pound: lit once earned");
  landing_->setFixedSize(ICON, ICON);
  // The first picture must match the remembered tint and opacity: show_indicator skips equal
  // values, so a label left empty here would stay empty if its first frame asked for them.
  landing_->setPixmap(indicator_icon(false, landing_tint_, landing_alpha_));
  meter_row->addWidget(landing_);
  armor_container_ = new QWidget(this);
  armor_container_->setObjectName("ArmorIndicatorContainer");
  armor_container_->setToolTip("armor: lit while the next hit is armored (pink: hyper armor)");
  auto* armor_row = new QHBoxLayout(armor_container_);
  armor_row->setContentsMargins(0, 0, 0, 0);
  armor_ = new QLabel(armor_container_);
  armor_->setObjectName("ArmorIndicator");
  armor_->setFixedSize(ICON, ICON);
  armor_->setPixmap(indicator_icon(true, armor_tint_, armor_alpha_));
  armor_row->addWidget(armor_);
  row_->addWidget(meter_container_);
  row_->addWidget(armor_container_);
}

void RobotInfo::set_fighter(const sim::Fighter& fighter, std::int64_t player_id) {
  PlayerInfoContent::set_fighter(fighter, player_id);
  if (player_id != 2) return;
  row_->setAlignment(Qt::AlignRight);
  // removeWidget only takes the container out of the layout; it stays a child of this widget and
  // goes back in at the front. Inside the meter's container the bar still comes before the landing
  // icon.
  row_->removeWidget(armor_container_);
  row_->insertWidget(0, armor_container_);
  meter_->setInvertedAppearance(true);
}

void RobotInfo::show_indicator(QLabel* label, bool shield, double alpha, const QColor& tint, double& shown_alpha,
                               QColor& shown_tint) {
  // Skips the repaint while an icon stays faint or within one phase of its blink. The landing call
  // passes landing_tint_ as both the wanted and the remembered tint, so only its opacity can cause
  // a repaint.
  if (alpha == shown_alpha && tint == shown_tint) return;
  shown_alpha = alpha;
  shown_tint = tint;
  label->setPixmap(indicator_icon(shield, tint, alpha));
}

void RobotInfo::frame(const sim::Fighter& fighter) {
  const auto* robot = dynamic_cast<const characters::robo::Robot*>(&fighter);
  if (!robot) return;
  ++frames_;
  show_indicator(landing_, false, robot->can_ground_pound ? pulse(frames_) : FAINT, landing_tint_, landing_alpha_,
                 landing_tint_);
  // Tint and opacity are chosen independently: with super armor installed but no pips, the icon is
  // faint and pink.
  show_indicator(armor_, true, robot->armor_pips > 0 ? pulse(frames_) : FAINT,
                 robot->super_armor_installed ? HYPER_ARMOR_TINT : QColor(Qt::white), armor_alpha_, armor_tint_);
  // meter_ready_ starts false, so a meter still charging on the first frame would seem unchanged
  // and get no style; the frames_ == 1 test covers that case.
  if (robot->can_loic != meter_ready_ || frames_ == 1)
    meter_->setStyleSheet(robot->can_loic ? READY_BAR : CHARGING_BAR);
  meter_ready_ = robot->can_loic;
  // Scales the charge to the bar's range, so half of LOIC_METER shows as 50. QProgressBar ignores
  // values outside its range.
  meter_->setValue(static_cast<int>(robot->loic_meter * METER_MAX / characters::robo::Robot::LOIC_METER));
}

}  // namespace app

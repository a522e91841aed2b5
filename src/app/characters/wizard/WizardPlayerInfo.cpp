/*
 * Builds the wizard's gauges once and then refreshes them from the fighter on each frame call. The
 * constructor makes the widgets in player 1's order, set_fighter mirrors them for player 2, and
 * frame only changes values, opacities and the hover bar's style. Dimming goes through one opacity
 * effect per widget, kept as a pointer so that frame can set it directly. player_id_ must be set
 * before frame runs, because it decides the order in which the droplets light.
 */
#include "app/characters/wizard/WizardPlayerInfo.h"

#include <algorithm>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include "app/hud/PlayerInfoRegistry.h"
#include "characters/wizard/Wizard.h"
#include "engine/Utils.h"

namespace app {

namespace {

using characters::wizard::Wizard;

// The blink of the spark-speed icon: the wall clock's pulse of 0.2 s, on about two thirds of it.
constexpr double SPARK_PULSE_SECONDS = 0.2;
constexpr double SPARK_PULSE_WIDTH = 0.75;

QPixmap droplet_icon() {
  QPixmap pixmap(12, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(15, 25, 45), 1.5));
  p.setBrush(QColor(70, 160, 255));
  QPainterPath drop;
  drop.moveTo(6, 1);
  drop.cubicTo(10, 6, 11, 8, 11, 9.5);
  // A negative sweep runs clockwise: from the right side at (11, 9) under the bottom at (6, 13) to
  // the left side at (1, 9), from where the last curve climbs back to the tip.
  drop.arcTo(1, 5, 10, 8, 0, -180);
  drop.cubicTo(1, 8, 2, 6, 6, 1);
  p.drawPath(drop);
  return pixmap;
}

QPixmap spark_icon() {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 25, 5), 1.5));
  p.setBrush(QColor(255, 220, 80));
  const QPointF bolt[] = {{8, 0}, {2, 8}, {6, 8}, {5, 14}, {12, 5}, {8, 5}};
  p.drawPolygon(bolt, 6);
  return pixmap;
}

QString bar_style(const QString& fill) {
  // Any name but the two tested gets the last colour; that is how "grav_bar3" is served.
  const char* colour = fill == "grav_bar4" ? "#7fe0ff" : fill == "grav_bar_tk" ? "#c58cff" : "#3f8fe0";
  return QString(
             "QProgressBar { border: 1px solid #101828; background: #1a2030; height: 6px; }"
             "QProgressBar::chunk { background: %1; }")
      .arg(colour);
}

QGraphicsOpacityEffect* opacity_on(QWidget* widget) {
  auto* effect = new QGraphicsOpacityEffect(widget);
  // The widget takes ownership of the effect and can hold just one. The returned pointer is
  // therefore good only while the widget lives and no other effect is set on it, and every dimmed
  // widget needs its own.
  widget->setGraphicsEffect(effect);
  return effect;
}

}  // namespace

void WizardPlayerInfo::register_in(PlayerInfoRegistry& registry) {
  registry.add(SCENE, [] { return new WizardPlayerInfo(); });
}

WizardPlayerInfo::WizardPlayerInfo(QWidget* parent) : PlayerInfoContent(parent) {
  setObjectName("WizardPlayerInfo");
  auto* column = new QVBoxLayout(this);
  hover_bar_ = new QProgressBar(this);
  hover_bar_->setObjectName("HoverBar");
  hover_bar_->setToolTip("hover gauge: hovering and fast falling use it");
  hover_bar_->setRange(0, static_cast<int>(Wizard::HOVER_AMOUNT));
  hover_bar_->setTextVisible(false);
  hover_opacity_ = opacity_on(hover_bar_);
  column->addWidget(hover_bar_);
  auto* holder = new QWidget(this);
  holder->setObjectName("HBoxContainer");
  droplet_row_ = new QHBoxLayout(holder);
  const QPixmap drop = droplet_icon();
  for (int i = 0; i < 3; ++i) {
    droplets_[i] = new QLabel(holder);
    // Names run from 1 to 3 and array indexes from 0 to 2, hence the number - 1 in the accessors.
    droplets_[i]->setObjectName(QString::number(i + 1));
    droplets_[i]->setToolTip("geyser charges");
    droplets_[i]->setPixmap(drop);
    droplet_opacity_[i] = opacity_on(droplets_[i]);
    droplet_row_->addWidget(droplets_[i]);
  }
  spark_speed_ = new QLabel(holder);
  spark_speed_->setObjectName("SparkSpeed");
  spark_speed_->setToolTip("spark speed");
  spark_speed_->setPixmap(spark_icon());
  spark_opacity_ = opacity_on(spark_speed_);
  droplet_row_->addWidget(spark_speed_);
  column->addWidget(holder);
  flame_charge_ = new QProgressBar(this);
  flame_charge_->setObjectName("FlameCharge");
  flame_charge_->setToolTip("flame wave charge (empty while a wave is out)");
  flame_charge_->setRange(0, static_cast<int>(Wizard::FLAME_WAVE_COOLDOWN));
  flame_charge_->setTextVisible(false);
  flame_charge_->setStyleSheet(
      "QProgressBar { border: 1px solid #281008; background: #2a1810; height: 4px; }"
      "QProgressBar::chunk { background: #ff8a3a; }");
  column->addWidget(flame_charge_);
  label_ = new QLabel(tr("Hover"), this);
  label_->setObjectName("Label");
  column->addWidget(label_);
  // Gives the bar its style before the first frame; it has to come after hover_bar_ is made.
  set_fill("grav_bar3");
}

void WizardPlayerInfo::set_fill(const QString& fill) {
  // frame calls this every time, and setting a style sheet makes Qt restyle the widget, so an
  // unchanged fill stops here.
  if (fill == hover_fill_) return;
  hover_fill_ = fill;
  hover_bar_->setStyleSheet(bar_style(fill));
}

void WizardPlayerInfo::set_fighter(const sim::Fighter& fighter, std::int64_t player_id) {
  PlayerInfoContent::set_fighter(fighter, player_id);
  player_id_ = player_id;
  // The constructor's layout already suits player 1. The mirroring below is one-way: a later call
  // with another id does not undo it.
  if (player_id != 2) return;
  hover_bar_->setInvertedAppearance(true);
  flame_charge_->setInvertedAppearance(true);
  droplet_row_->setAlignment(Qt::AlignRight);
  label_->setAlignment(Qt::AlignRight);
  // The spark icon goes to the outer end, as the bar fills from it.
  droplet_row_->removeWidget(spark_speed_);
  // The row now reads spark, 1, 2, 3 from the left.
  droplet_row_->insertWidget(0, spark_speed_);
}

void WizardPlayerInfo::frame(const sim::Fighter& fighter) {
  const auto* w = dynamic_cast<const Wizard*>(&fighter);
  if (!w) return;
  // Clamped while still 64-bit, so the cast to int cannot overflow and the bar never gets a value
  // outside its range, which QProgressBar would ignore.
  hover_bar_->setValue(static_cast<int>(std::clamp<std::int64_t>(w->hover_left, 0, Wizard::HOVER_AMOUNT)));
  hover_opacity_->setOpacity(w->hover_left <= Wizard::HOVER_MIN_AMOUNT ? 0.25 : 1.0);
  QString fill = "grav_bar3";
  if (w->holding_unlaunched_object()) fill = "grav_bar_tk";
  // The order of these tests is the priority: a wizard who hovers while holding an object gets
  // "grav_bar4".
  if (w->hovering || w->fast_falling) fill = "grav_bar4";
  set_fill(fill);
  // Charge i lights "3", "2", "1" in that order for player 1, "1", "2", "3" for player 2.
  for (int i = 0; i < 3; ++i) {
    // With two charges, player 1 has "3" and "2" lit and player 2 has "1" and "2". In both rows
    // the first to light is the droplet next to the spark icon.
    const int number = player_id_ == 2 ? i + 1 : 3 - i;
    droplet_opacity_[number - 1]->setOpacity(w->geyser_charge > i ? 1.0 : 0.5);
  }
  const bool blink_on =
      w->spark_speed_frames > 0 && engine::Utils::pulse(SPARK_PULSE_SECONDS, SPARK_PULSE_WIDTH);
  // Without spark speed the icon stays at 0.6; with it, it alternates between 0.6 and 1.0.
  spark_opacity_->setOpacity(blink_on ? 1.0 : 0.6);
  // Shows the part of the cooldown already over: with a quarter of it left the bar is three
  // quarters full, and at 0 left it is full.
  flame_charge_->setValue(
      w->can_flame_wave ? static_cast<int>(Wizard::FLAME_WAVE_COOLDOWN - w->flame_wave_cooldown) : 0);
}

double WizardPlayerInfo::hover_opacity() const { return hover_opacity_->opacity(); }

// number must be 1, 2 or 3; it is not checked, and another value would index outside the array.
double WizardPlayerInfo::droplet_opacity(int number) const { return droplet_opacity_[number - 1]->opacity(); }

double WizardPlayerInfo::spark_speed_opacity() const { return spark_opacity_->opacity(); }

}  // namespace app

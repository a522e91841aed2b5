/*
 * Shows the ninja's momentum stores as icons and the stored speeds as text. The constructor
 * creates three of each, set_fighter reorders the icons for player 2, and frame updates visibility
 * and text from the fighter. Icon and label indices keep their meaning whatever the order on
 * screen, so frame needs no case for the player.
 */
#include "app/characters/stickman/NinjaPlayerInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "app/hud/PlayerInfoRegistry.h"
#include "characters/stickman/Ninja.h"

namespace app {

namespace {

// A store icon: a small forward-leaning chevron, drawn once.
QPixmap store_icon() {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 30), 2));
  p.setBrush(QColor(120, 200, 255));
  const QPointF points[] = {{2, 2}, {12, 7}, {2, 12}, {5, 7}};
  p.drawPolygon(points, 4);
  return pixmap;
}

double shown(sim::Fixed value) { return static_cast<double>(value.raw()) / sim::Fixed::UNITS_PER_ONE; }

}  // namespace

void NinjaPlayerInfo::register_in(PlayerInfoRegistry& registry) {
  registry.add(SCENE, [] { return new NinjaPlayerInfo(); });
}

NinjaPlayerInfo::NinjaPlayerInfo(QWidget* parent) : PlayerInfoContent(parent) {
  setObjectName("NinjaPlayerInfo");
  auto* column = new QVBoxLayout(this);
  auto* holder = new QWidget(this);
  holder->setObjectName("HBoxContainer");
  holder->setToolTip("momentum stores and their stored speeds");
  row_ = new QHBoxLayout(holder);
  const QPixmap pixmap = store_icon();
  for (int i = 0; i < 3; ++i) {
    icons_[i] = new QLabel(holder);
    icons_[i]->setObjectName(QString("TextureRect%1").arg(i + 1));
    icons_[i]->setPixmap(pixmap);
    // Icons start hidden, so no store is shown before the first frame reports one.
    icons_[i]->hide();
    row_->addWidget(icons_[i]);
  }
  column->addWidget(holder);
  for (int i = 0; i < 3; ++i) {
    labels_[i] = new QLabel(this);
    labels_[i]->setObjectName(QString("Label%1").arg(i + 1));
    column->addWidget(labels_[i]);
  }
}

void NinjaPlayerInfo::set_fighter(const sim::Fighter& fighter, std::int64_t player_id) {
  PlayerInfoContent::set_fighter(fighter, player_id);
  if (player_id != 2) return;
  row_->setAlignment(Qt::AlignRight);
  // From order 0, 1, 2, removing both ends leaves 1; putting 2 in front and 0 at the end gives 2,
  // 1, 0. Repeating the call gives the same order. The array is untouched, so a single store
  // lights the rightmost icon.
  row_->removeWidget(icons_[0]);
  row_->removeWidget(icons_[2]);
  row_->insertWidget(0, icons_[2]);
  row_->addWidget(icons_[0]);
}

QList<QLabel*> NinjaPlayerInfo::icons_in_row() const {
  QList<QLabel*> row;
  for (int i = 0; i < row_->count(); ++i) {
    // Goes by the layout rather than the array, so it reflects the swap. Hidden icons are
    // included, since hiding a widget does not take it out of its layout.
    if (auto* label = qobject_cast<QLabel*>(row_->itemAt(i)->widget())) row.push_back(label);
  }
  return row;
}

void NinjaPlayerInfo::frame(const sim::Fighter& fighter) {
  const auto* ninja = dynamic_cast<const characters::stickman::Ninja*>(&fighter);
  if (!ninja) return;
  const sim::Fixed speeds[3] = {ninja->stored_speed_1, ninja->stored_speed_2, ninja->stored_speed_3};
  for (int i = 0; i < 3; ++i) {
    // With two stores, indices 0 and 1 are visible and 2 is hidden. The speed labels are filled in
    // for all three whatever the count.
    icons_[i]->setVisible(ninja->momentum_stores > i);
    labels_[i]->setText(QString::asprintf("%0.1f", shown(speeds[i])));
  }
}

}  // namespace app

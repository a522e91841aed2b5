/*
 * Shows the mutant's juke_pips as a row of icons that are all created hidden and dim, then shown,
 * hidden or relit by frame. set_fighter must run before frame, because it stores the player id
 * that decides which pip an icon stands for. For player 2 it reverses only the layout: icons_ and
 * separators_ keep their creation order, so frame mirrors the indices to match.
 */
#include "app/characters/mutant/MutantPlayerInfo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include "app/hud/PlayerInfoRegistry.h"
#include "characters/mutant/Mutant.h"

namespace app {

namespace {

constexpr const char* BRIGHT = "bright";

// A pip: a small claw mark, bright for a complete pair and dim for an odd pip; drawn once each.
QPixmap pip_icon(bool bright) {
  QPixmap pixmap(10, 14);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(20, 20, 30), 1.5));
  p.setBrush(bright ? QColor(150, 240, 90) : QColor(70, 110, 50));
  const QPointF points[] = {{3, 1}, {8, 5}, {6, 13}, {2, 8}};
  p.drawPolygon(points, 4);
  return pixmap;
}

QPixmap separator_icon() {
  QPixmap pixmap(3, 14);
  pixmap.fill(QColor(200, 200, 210));
  return pixmap;
}

}  // namespace

void MutantPlayerInfo::register_in(PlayerInfoRegistry& registry) {
  registry.add(SCENE, [] { return new MutantPlayerInfo(); });
}

MutantPlayerInfo::MutantPlayerInfo(QWidget* parent) : PlayerInfoContent(parent) {
  setObjectName("MutantPlayerInfo");
  row_ = new QHBoxLayout(this);
  row_->setAlignment(Qt::AlignLeft);
  const QPixmap separator = separator_icon();
  for (int k = 0; k < PIPS; ++k) {
    icons_[k] = new QLabel(this);
    icons_[k]->setObjectName(QString("TextureRect%1").arg(k + 1));
    icons_[k]->setToolTip("juke pips: a lit pair is one juke");
    icons_[k]->setPixmap(pip_icon(false));
    icons_[k]->setProperty(BRIGHT, false);
    icons_[k]->hide();
    row_->addWidget(icons_[k]);
    if (k == 1 || k == 3) {
      // k / 2 turns the last icon of a pair into its separator slot: 1 gives 0 and 3 gives 1.
      QLabel*& sep = separators_[k / 2];
      sep = new QLabel(this);
      sep->setObjectName(QString("Separator%1").arg(k / 2 + 1));
      sep->setPixmap(separator);
      sep->hide();
      row_->addWidget(sep);
    }
  }
}

void MutantPlayerInfo::set_fighter(const sim::Fighter& fighter, std::int64_t player_id) {
  PlayerInfoContent::set_fighter(fighter, player_id);
  player_id_ = player_id;
  if (player_id != 2) return;
  // Mirrored: the same widgets, in reverse order, aligned to the end.
  row_->setAlignment(Qt::AlignRight);
  QList<QWidget*> widgets;
  while (row_->count() > 0) {
    // takeAt hands over the layout item but not its widget, so the item is deleted here while the
    // label lives on as a child of this panel.
    QLayoutItem* item = row_->takeAt(0);
    if (item->widget()) widgets.push_front(item->widget());
    delete item;
  }
  for (QWidget* w : widgets) row_->addWidget(w);
}

bool MutantPlayerInfo::bright(int k) const { return icons_[k]->property(BRIGHT).toBool(); }

// Read from the layout rather than icons_, so player 2's reversed order shows in the result.
QList<QLabel*> MutantPlayerInfo::row() const {
  QList<QLabel*> labels;
  for (int i = 0; i < row_->count(); ++i)
    if (auto* label = qobject_cast<QLabel*>(row_->itemAt(i)->widget())) labels.push_back(label);
  return labels;
}

void MutantPlayerInfo::frame(const sim::Fighter& fighter) {
  const auto* mutant = dynamic_cast<const characters::mutant::Mutant*>(&fighter);
  if (!mutant) return;
  // Built at the first frame and shared by all instances, so later frames only swap pixmaps.
  static const QPixmap bright_pip = pip_icon(true);
  static const QPixmap dim_pip = pip_icon(false);
  const std::int64_t pips = mutant->juke_pips;
  for (int k = 1; k <= PIPS; ++k) {
    // Player 2's icons stand for the pips from the other end, so its reversed row fills the same way.
    const std::int64_t index = player_id_ == 2 ? PIPS - k : k - 1;
    QLabel* icon = icons_[k - 1];
    // Integer division compares whole pairs. With 3 pips, 3 / 2 = 1 exceeds 0 for indices 0 and 1,
    // which light up; index 2 gives 1 > 1, so it is visible but dim.
    const bool lit = pips / 2 > index / 2;
    icon->setVisible(pips > index);
    // The property remembers which pixmap the label holds, so the pixmap is set only when the
    // state changes.
    if (icon->property(BRIGHT).toBool() != lit) {
      icon->setProperty(BRIGHT, lit);
      icon->setPixmap(lit ? bright_pip : dim_pip);
    }
  }
  const bool mirrored = player_id_ == 2;
  // A separator appears with the first pip of the pair beyond it. In the mirrored row
  // separators_[0] lies between the icons for indices 4 and 3, so it waits for a fifth pip, and
  // separators_[1] for a third.
  separators_[0]->setVisible(pips > (mirrored ? 4 : 2));
  separators_[1]->setVisible(pips > (mirrored ? 2 : 4));
}

}  // namespace app

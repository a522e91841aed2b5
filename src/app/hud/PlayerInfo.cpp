/*
 * Lays out a portrait square and a content slot, and passes the fighter on to the content part
 * each frame. set_fighter picks the side and has the registry make the part; portrait_rect and
 * content_rect then derive the geometry from the side and current size. frame is also where the
 * panel notices that its fighter is gone and schedules its own deletion.
 */
#include "app/hud/PlayerInfo.h"

#include <algorithm>

#include <QPainter>

#include "app/hud/HudPalette.h"
#include "app/hud/PlayerInfoContent.h"
#include "app/hud/PlayerInfoRegistry.h"
#include "sim/fighter/Fighter.h"

namespace app {

PlayerInfo::PlayerInfo(QWidget* parent, const PlayerInfoRegistry* registry)
    : QWidget(parent), registry_(registry ? registry : &PlayerInfoRegistry::instance()) {
  setObjectName("PlayerInfo");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(PANEL_WIDTH, PORTRAIT_SIZE);
}

void PlayerInfo::set_fighter(const sim::Fighter* fighter) {
  fighter_ = fighter ? fighter->get_ref() : engine::NodeRef();
  // Tells a panel that never had a fighter, which stays alive, from one whose fighter was freed;
  // the reference resolves to null in both cases.
  has_fighter_ = fighter != nullptr;
  if (!fighter) return;
  // The side must be known before content_rect is asked below, since it decides which end the slot
  // is at.
  player_id_ = fighter->id;
  delete content_;
  content_ = registry_->make(fighter->player_info_scene);
  if (content_) {
    content_->setParent(this);
    content_->setGeometry(content_rect());
    content_->set_fighter(*fighter, player_id_);
    content_->show();
  }
  update();
}

const sim::Fighter* PlayerInfo::fighter() const { return freed_ ? nullptr : fighter_.get_as<sim::Fighter>(); }

bool PlayerInfo::frame() {
  if (freed_) return false;
  if (!has_fighter_) return true;
  const sim::Fighter* f = fighter_.get_as<sim::Fighter>();
  if (!f) {
    // The match this panel showed is gone; the next match brings panels of its own.
    freed_ = true;
    hide();
    // Deletion waits for the event loop, so the caller can still read the false result; freed_
    // keeps later calls from scheduling it again.
    deleteLater();
    return false;
  }
  if (content_) content_->frame(*f);
  return true;
}

QRect PlayerInfo::portrait_rect() const {
  const int size = std::min(PORTRAIT_SIZE, height());
  // At the default width of 124, side 2's square starts at 124 - 32 = 92.
  return player_id_ == 2 ? QRect(width() - size, 0, size, size) : QRect(0, 0, size, size);
}

QRect PlayerInfo::content_rect() const {
  const int inset = portrait_rect().width() + SPACING;
  // Default size: the inset is 32 + 4 = 36, leaving 88 for the content; a panel narrower than the
  // inset gets width 0 rather than a negative one.
  const int w = std::max(0, width() - inset);
  return player_id_ == 2 ? QRect(0, 0, w, height()) : QRect(inset, 0, w, height());
}

void PlayerInfo::set_portrait(const QPixmap& portrait) {
  portrait_ = portrait;
  scale_portrait();
  update();
}

void PlayerInfo::scale_portrait() {
  // One pixel on each side is left for the frame, so a 32-pixel square holds a picture of at most
  // 30.
  const QSize inner = portrait_rect().adjusted(1, 1, -1, -1).size();
  scaled_portrait_ = portrait_.isNull() || inner.isEmpty()
                         ? QPixmap()
                         : portrait_.scaled(inner, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void PlayerInfo::resizeEvent(QResizeEvent*) {
  // Scales from the kept original, so repeated resizing does not degrade the picture.
  scale_portrait();
  if (content_) content_->setGeometry(content_rect());
}

void PlayerInfo::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QRect frame = portrait_rect();
  p.setPen(QPen(hud::RULE, 1.0));
  p.setBrush(hud::NIGHT);
  p.drawRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5));
  if (scaled_portrait_.isNull()) return;
  const QRect inner = frame.adjusted(1, 1, -1, -1);
  // Keeping the aspect ratio can leave the picture smaller than the square in one direction, so it
  // is centred.
  const QPoint at(inner.x() + (inner.width() - scaled_portrait_.width()) / 2,
                  inner.y() + (inner.height() - scaled_portrait_.height()) / 2);
  p.drawPixmap(at, scaled_portrait_);
}

}  // namespace app

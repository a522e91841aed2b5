/*
 * Holds the fighter by reference handle and, each frame that handle still resolves, brings the
 * label's visibility in line with the option.
 */
#include "app/hud/HudVelocityLabel.h"

#include "app/core/Global.h"
#include "sim/fighter/Fighter.h"

namespace app {

HudVelocityLabel::HudVelocityLabel(Global& global, QWidget* parent) : QLabel(parent), global_(global) {
  setObjectName("ExtraInfoLabel");
  hide();
}

void HudVelocityLabel::set_fighter(const sim::Fighter* fighter) {
  fighter_ = fighter ? fighter->get_ref() : engine::NodeRef();
}

const sim::Fighter* HudVelocityLabel::fighter() const { return fighter_.get_as<sim::Fighter>(); }

void HudVelocityLabel::refresh() {
  if (!fighter()) return;
  // Hidden equal to wanted means the two disagree, so setVisible runs on a change only.
  if (isHidden() == global_.show_extra_info) setVisible(global_.show_extra_info);
}

}  // namespace app

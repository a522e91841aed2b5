/*
 * Holds four toggles and a direction plot, and turns them into the dictionary returned by
 * get_extra. show_options sets them up from the fighter's state, and update_selected_move then
 * narrows them to what the chosen move permits. Both end with movement_check, so its ban on
 * release and pull overrides what they enabled or showed. User changes go out through
 * data_changed, while the toggles' own resets are made with signals blocked.
 */
#include "app/characters/stickman/NinjaExtra.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/panel/XYPlot.h"

namespace app {

namespace {

QPushButton* make_toggle(const QString& name, const QString& text, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(name);
  button->setCheckable(true);
  return button;
}

XYPlot::Settings boost_settings() {
  XYPlot::Settings s;
  s.panel_type = XYPlot::PanelType::Full;
  s.always_max = true;
  s.limit_angle = true;
  s.limit_range_degrees = 180.0;
  s.default_value = QPointF(100.0, 0.0);
  return s;
}

}  // namespace

NinjaExtra::NinjaExtra(QWidget* parent) : QWidget(parent) {
  setObjectName("NinjaExtra");
  auto* column = new QVBoxLayout(this);
  auto* row = new QHBoxLayout();
  bomb_ = make_toggle("BombButton", tr("Detonate"), this);
  pull_ = make_toggle("PullButton", tr("Pull"), this);
  detach_ = make_toggle("DetachButton", tr("Detach"), this);
  release_ = make_toggle("ReleaseButton", tr("Release"), this);
  for (QPushButton* b : {bomb_, pull_, detach_, release_}) {
    row->addWidget(b);
    // toggled also fires when code calls setChecked, which is why the resets below block signals.
    connect(b, &QPushButton::toggled, this, [this] { Q_EMIT data_changed(); });
  }
  column->addLayout(row);
  boost_dir_ = new XYPlot("BoostDir", boost_settings(), this);
  column->addWidget(boost_dir_);
  connect(boost_dir_, &DataWidget::data_changed, this, [this] { Q_EMIT data_changed(); });
  connect(release_, &QPushButton::toggled, this, [this](bool on) { boost_dir_->setVisible(on); });
  boost_dir_->setVisible(false);
}

void NinjaExtra::unpress(QPushButton* button) {
  // Restores the earlier blocking state rather than plain false, so a caller that had already
  // blocked the button keeps its block.
  const bool blocked = button->blockSignals(true);
  button->setChecked(false);
  button->blockSignals(blocked);
}

engine::Dictionary NinjaExtra::get_extra() const {
  return engine::Dictionary{{"explode", bomb_->isChecked()},
                            {"pull", !pull_->isHidden() && pull_->isChecked()},
                            {"detach", detach_->isChecked()},
                            {"release", release_->isChecked()},
                            {"release_dir", boost_dir_->get_data()}};
}

void NinjaExtra::show_options(const NinjaPanelState& fighter) {
  for (QWidget* w : std::initializer_list<QWidget*>{bomb_, pull_, detach_, release_, boost_dir_}) w->hide();
  boost_dir_->reset();
  unpress(bomb_);
  unpress(detach_);
  unpress(release_);
  pull_->blockSignals(true);
  // Pull starts from the fighter's present state instead of being cleared, so a pull under way
  // carries on unless the player releases it.
  pull_->setChecked(fighter.pulling);
  pull_->blockSignals(false);
  boost_dir_->set_facing(fighter.opponent_dir);
  bomb_->setVisible(fighter.bomb_thrown);
  release_->setVisible(fighter.momentum_stores > 0);
  // With a hook out but not locked, detach is offered and pull is not.
  pull_->setVisible(fighter.hook_active && fighter.hook_locked);
  detach_->setVisible(fighter.hook_active);
  movement_check(fighter);
}

void NinjaExtra::update_selected_move(const QString& move_type, bool parry_move,
                                      const NinjaPanelState& fighter) {
  // Enabling both first lifts the limits left by the previously chosen move; the checks below
  // apply the new ones.
  release_->setEnabled(true);
  pull_->setEnabled(true);
  if (move_type.isEmpty() || move_type == "Movement" || move_type == "Defense") {
    // unpress blocks the toggled signal that would otherwise hide the plot, so it is hidden here
    // directly. An "Attack" move skips this branch and keeps release available.
    boost_dir_->hide();
    unpress(release_);
    release_->setEnabled(false);
  }
  // With no move chosen, a parry already in progress counts the same as choosing one.
  if (parry_move || (move_type.isEmpty() && fighter.in_parry)) {
    unpress(pull_);
    pull_->setEnabled(false);
  }
  movement_check(fighter);
}

void NinjaExtra::movement_check(const NinjaPanelState& fighter) {
  if (!fighter.disable_aerial_movement) return;
  boost_dir_->hide();
  unpress(release_);
  release_->setEnabled(false);
  unpress(pull_);
  pull_->setEnabled(false);
}

void NinjaExtra::reset(const NinjaPanelState* fighter) {
  unpress(bomb_);
  unpress(release_);
  pull_->blockSignals(true);
  // A null fighter leaves pull unchecked.
  pull_->setChecked(fighter && fighter->pulling);
  pull_->blockSignals(false);
}

}  // namespace app

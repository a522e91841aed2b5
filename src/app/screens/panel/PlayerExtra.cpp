/*
 * Turns a fighter's declared options into a row of widgets and reads them back as one dictionary.
 * set_fighter parses the declaration and builds the row; reset and show_options go through build
 * again, which replaces only widgets that no longer stand as their opening needs. A change in a
 * widget first adjusts the toggles tied to it and the visibility, and then leaves as the panel's
 * own data_changed. widgets_, openings_ and offered_ run in parallel by index, so they must be
 * changed together. get_extra depends on the hidden and enabled flags that show_options and
 * update_selected_move set.
 */
#include "app/screens/panel/PlayerExtra.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

#include "app/screens/panel/EightWay.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/XYPlot.h"
#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/states/CharacterState.h"

namespace app {

PlayerExtra::PlayerExtra(QWidget* parent) : QWidget(parent) {
  setObjectName("PlayerExtra");
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
}

void PlayerExtra::set_fighter(const sim::Fighter* fighter) {
  // The panel keeps the bare pointer and does not own it, so the fighter must outlive its use here
  // or be replaced by another call.
  fighter_ = fighter;
  player_id_ = fighter ? static_cast<int>(fighter->id) : 0;
  // Emptied before parsing, so a declaration that fails to parse leaves no options from the
  // previous fighter.
  options_ = sim::MoveOptions();
  offered_.clear();
  if (fighter && !fighter->extra_options.is_nil()) {
    std::string error;
    if (std::optional<sim::MoveOptions> parsed =
            sim::MoveOptions::from_variant(fighter->extra_options, &error))
      options_ = *parsed;
    else
      engine::log_error("panel", fighter->obj_name + " extra_options: " + error);
  }
  // The old row goes first; otherwise build could keep a widget of the previous fighter that
  // happened to match.
  clear_widgets();
  build();
}

namespace {

// Widgets without a check box give an empty text, so the text comparison in build never makes them
// differ.
QString check_text(const DataWidget& w) {
  const auto* box = w.findChild<QCheckBox*>();
  return box ? box->text() : QString();
}

}  // namespace

void PlayerExtra::clear_widgets() {
  for (DataWidget* w : widgets_) delete w;
  widgets_.clear();
  openings_.clear();
}

void PlayerExtra::build() {
  if (!fighter_) {
    clear_widgets();
    return;
  }
  // A direction of 0 counts as 1, so plots always get one of two facings.
  const int facing = fighter_->get_opponent_dir() < 0 ? -1 : 1;
  const bool in_combo = fighter_->combo_count > 0;
  // The same options give widgets at the same places each time: the widget at a place is the option's.
  std::size_t at = 0;
  for (const sim::MoveOption& option : options_.widgets()) {
    sim::MoveOption opening = option;
    const engine::Variant held = fighter_->extra_option_value(option.name);
    // A held value is used only if the option finds no fault with it; otherwise the declared
    // default stands.
    const bool opens_held = !held.is_nil() && option.value_fault(held, option.name).empty();
    if (opens_held) opening.default_value = held.duplicate(true);
    DataWidget* old = at < widgets_.size() ? widgets_[at] : nullptr;
    if (old) {
      const Opening& was = openings_[at];
      const bool plot = qobject_cast<XYPlot*>(old) != nullptr;
      // Compares both what the widget was built for and how it stands now. A toggle the player
      // pressed no longer equals was.data, so it is rebuilt at its opening value; a turned facing
      // or a started combo rebuilds plots only, because other widgets store 0 and false.
      if (was.value == opening.default_value && was.facing == (plot ? facing : 0) &&
          was.in_combo == (plot && in_combo) && old->get_data() == was.data && check_text(*old) == was.text) {
        // As a new one would be; the selected move's rules disable it again where they say so.
        old->setEnabled(true);
        ++at;
        continue;
      }
    }
    DataWidget* w = MoveDataPanel::make_widget(opening, this);
    if (!w) continue;
    // A selector is built on Neutral; a direction the fighter holds (a flight's) opens pressed.
    if (auto* selector = qobject_cast<EightWay*>(w); selector && opens_held)
      selector->set_dir_from_data(opening.default_value);
    // A plot's value is in screen terms: facing the opponent turns its default and its limit
    // towards them. (A direction selector's value is facing-relative and keeps its own facing.)
    auto* plot = qobject_cast<XYPlot*>(w);
    if (plot) {
      plot->set_facing(facing);
      if (in_combo) plot->set_limit_angle(false);
    }
    static_cast<QBoxLayout*>(layout())->insertWidget(static_cast<int>(at), w);
    // Connected after the opening value is set, so building sends nothing through the panel.
    // Releasing comes before pressing, so a toggle named by both lists ends pressed; the signal
    // goes last, so listeners calling get_extra see the settled row.
    connect(w, &DataWidget::data_changed, this, [this, w] {
      release_excluded(*w);
      press_linked(*w);
      apply_visibility();
      Q_EMIT data_changed();
    });
    // Taken after the direction, facing and limit have been applied; an earlier snapshot could
    // differ from the finished widget and force a rebuild at every opening.
    Opening built{opening.default_value, plot ? facing : 0, plot && in_combo, w->get_data(), check_text(*w)};
    if (old) {
      // Deleting a widget also takes it out of the layout, so the new one inserted before it is
      // left at this place.
      delete old;
      widgets_[at] = w;
      openings_[at] = std::move(built);
    } else {
      widgets_.push_back(w);
      openings_.push_back(std::move(built));
    }
    ++at;
  }
  // Adds true for new widgets and keeps the answers already there, so options count as offered
  // until show_options asks the fighter.
  offered_.resize(widgets_.size(), true);
}

void PlayerExtra::release_excluded(const DataWidget& pressed) {
  if (!pressed.get_data().to_bool()) return;
  for (const std::string& name : fighter_->extra_options_released_by(pressed.objectName().toStdString())) {
    const DataWidget* other = widget(QString::fromStdString(name));
    auto* box = other ? other->findChild<QCheckBox*>() : nullptr;
    if (!box || !box->isChecked()) continue;
    // With its signals on, the box could bring the other widget's data_changed back into the
    // handler connected in build, and one press would be announced more than once.
    const QSignalBlocker quiet(box);
    box->setChecked(false);
  }
}

void PlayerExtra::press_linked(const DataWidget& changed) {
  for (const std::string& name : fighter_->extra_options_pressed_by(changed.objectName().toStdString())) {
    const DataWidget* other = widget(QString::fromStdString(name));
    auto* box = other ? other->findChild<QCheckBox*>() : nullptr;
    // An enabled but hidden toggle is left alone. Of the rest, an enabled one is pressed and a
    // disabled one released, hidden or not.
    if (!box || (other->isEnabled() && other->isHidden())) continue;
    const QSignalBlocker quiet(box);
    box->setChecked(other->isEnabled());
  }
}

void PlayerExtra::apply_visibility() {
  const std::vector<sim::MoveOption>& options = options_.widgets();
  const auto offered = [&](std::size_t i) { return i < offered_.size() && offered_[i]; };
  for (std::size_t i = 0; i < widgets_.size() && i < options.size(); ++i) {
    bool show = offered(i);
    // Starts from hidden, so an option whose named toggle is not in the row stays hidden.
    if (show && !options[i].shown_with.empty()) {
      show = false;
      for (std::size_t j = 0; j < widgets_.size() && j < options.size(); ++j) {
        if (options[j].name != options[i].shown_with) continue;
        show = offered(j) && widgets_[j]->isEnabled() && widgets_[j]->get_data().to_bool();
      }
    }
    widgets_[i]->setVisible(show);
  }
}

engine::Dictionary PlayerExtra::get_extra() const {
  engine::Dictionary extra;
  if (!fighter_) return extra;
  const std::vector<sim::MoveOption>& options = options_.widgets();
  for (std::size_t i = 0; i < widgets_.size() && i < options.size(); ++i) {
    const sim::MoveOption& option = options[i];
    // isHidden is the widget's own flag, so a panel whose parent is off screen still gives its
    // values, while hiding the panel itself puts every option back to its default.
    const bool offered = !widgets_[i]->isHidden() && widgets_[i]->isEnabled() && !isHidden();
    extra.set(option.name, offered ? MoveDataPanel::sanitized(option, widgets_[i]->get_data())
                                   : option.default_value.duplicate(true));
  }
  // Asked last, because the fighter judges by the finished options; the two keys are added only
  // when it gives an answer.
  if (const std::optional<sim::Fighter::ExtraAirType> air = fighter_->extra_air_type(extra)) {
    extra.set("input_aerial", air->aerial);
    extra.set("input_grounded", air->grounded);
  }
  return extra;
}

void PlayerExtra::show_options() {
  if (!fighter_) return;
  // The row is built before the fighter is asked, so offered_ gets one entry for each widget that
  // stands now.
  build();
  offered_.clear();
  for (DataWidget* w : widgets_)
    offered_.push_back(fighter_->extra_option_shown(w->objectName().toStdString()));
  apply_visibility();
}

void PlayerExtra::reset() {
  selected_move_ = nullptr;
  build();
  update_selected_move(nullptr);
}

void PlayerExtra::update_selected_move(const sim::CharacterState* move) {
  // Stays true when there is no fighter; otherwise the last line replaces it.
  can_feint = true;
  selected_move_ = move;
  if (!fighter_) return;
  for (DataWidget* w : widgets_) {
    const std::string name = w->objectName().toStdString();
    // selected_move_will_restart is read here and in apply_label, so callers set it before this
    // call.
    w->setEnabled(fighter_->extra_option_enabled(name, move, selected_move_will_restart));
    apply_label(*w, name, move);
    if (auto* selector = qobject_cast<EightWay*>(w)) offer_directions(*selector, move);
  }
  apply_visibility();
  // Has to follow the loop and apply_visibility: get_extra gives defaults for options that these
  // have just disabled or hidden.
  can_feint = fighter_->extra_allows_feint(move, get_extra());
}

// A changed text also makes the widget differ from its Opening, so the next build replaces it and
// the original text returns.
void PlayerExtra::apply_label(DataWidget& w, const std::string& name, const sim::CharacterState* move) {
  // A fighter may give a check its text with the selected move; an empty answer keeps the text.
  auto* box = w.findChild<QCheckBox*>();
  if (!box) return;
  const std::string label = fighter_->extra_option_label(name, move, selected_move_will_restart);
  if (!label.empty()) box->setText(QString::fromStdString(label));
}

void PlayerExtra::offer_directions(EightWay& selector, const sim::CharacterState* move) {
  // The selector is not turned to face the opponent, so its buttons are the record's own directions.
  const std::uint16_t offered = fighter_->extra_option_directions(selector.objectName().toStdString(), move);
  // Bit i of the mask stands for the direction at NAMES[i]: a mask of 5, binary 101, enables the
  // first and third names and disables the others.
  for (std::size_t i = 0; i < EightWay::NAMES.size(); ++i)
    selector.set_flag(EightWay::NAMES[i], (offered >> i) & 1u);
  // Checked after all flags are set, so the replacement is chosen among the directions offered
  // now. An empty choice is left empty.
  const std::string chosen = selector.get_dir_name();
  if (!chosen.empty() && !selector.flag(chosen)) selector.set_sensible_default(chosen, false);
}

// Null when no widget has the name; release_excluded and press_linked rely on that to pass over
// names outside the row.
DataWidget* PlayerExtra::widget(const QString& name) const {
  for (DataWidget* w : widgets_)
    if (w->objectName() == name) return w;
  return nullptr;
}

void PlayerExtra::frame() {
  // Nothing reached from a widget's frame() may rebuild the row, as that would change widgets_
  // under this loop.
  for (DataWidget* w : widgets_) w->frame();
}

}  // namespace app

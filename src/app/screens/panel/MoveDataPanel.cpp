/*
 * Turns a move's declared options into widgets and their contents back into one value for the
 * move. make_widget picks the widget for each kind, and the constructor fills widgets_ in the
 * order of options_.widgets(), which later methods rely on to pair the two by index. get_data
 * passes the widget values through sanitized, except for a homing aim, and hands the list to
 * panel_value. fighter_update fits the widgets to the fighter's state, while on_button_selected
 * presets a parry from the opponent's move. Changes in the widgets leave through the panel's own
 * data_changed.
 */
#include "app/screens/panel/MoveDataPanel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/screens/panel/CountOption.h"
#include "app/screens/panel/EightWay.h"
#include "app/screens/panel/SemicirclePlot.h"
#include "app/screens/panel/XYPlot.h"
#include "app/widgets/HorizSlider.h"
#include "sim/fighter/Fighter.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/CharacterState.h"
#include "sim/states/GroundedParryState.h"

namespace app {

namespace {

QString qname(const std::string& s) { return QString::fromStdString(s); }

// A bare whole number.
class NumberWidget : public DataWidget {
 public:
  NumberWidget(const sim::MoveOption& option, QWidget* parent) : DataWidget(parent) {
    setObjectName(qname(option.name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(objectName(), this));
    spin_ = new QSpinBox(this);
    // The range goes in before the value, because a spin box clamps what it is given to its
    // current range, 0 to 99 at first. The signal is connected last, so the starting value is not
    // announced.
    spin_->setRange(static_cast<int>(option.min), static_cast<int>(option.max));
    spin_->setValue(static_cast<int>(option.default_value.to_int()));
    layout->addWidget(spin_);
    connect(spin_, &QSpinBox::valueChanged, this, [this] { Q_EMIT data_changed(); });
  }
  engine::Variant get_data() const override { return static_cast<std::int64_t>(spin_->value()); }

 private:
  QSpinBox* spin_ = nullptr;
};

// A tick box whose value is a plain bool. It keeps the declared default, so that fighter_update
// can put back an option marked reset.
class CheckWidget : public DataWidget {
 public:
  CheckWidget(const sim::MoveOption& option, QWidget* parent) : DataWidget(parent) {
    setObjectName(qname(option.name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new QCheckBox(option.label.empty() ? objectName() : QString::fromStdString(option.label), this);
    default_ = option.default_value.to_bool();
    box_->setChecked(default_);
    box_->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(box_);
    connect(box_, &QCheckBox::toggled, this, [this] { Q_EMIT data_changed(); });
  }
  engine::Variant get_data() const override { return box_->isChecked(); }
  // Back to the declared default without a change announced.
  void restore_default() {
    // Blocking the box alone is enough, since data_changed is sent only from its toggled signal.
    // Whoever needs the restored value has to read it.
    const QSignalBlocker quiet(box_);
    box_->setChecked(default_);
  }

 private:
  QCheckBox* box_ = nullptr;
  bool default_ = false;
};

// High or low guard: exactly one of the two is pressed after any click.
class HeightWidget : public DataWidget {
 public:
  HeightWidget(const sim::MoveOption& option, QWidget* parent) : DataWidget(parent) {
    setObjectName(qname(option.name));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    high_ = new QPushButton("High", this);
    low_ = new QPushButton("Low", this);
    high_->setObjectName("High");
    low_->setObjectName("Low");
    for (QPushButton* b : {high_, low_}) {
      b->setCheckable(true);
      b->setFocusPolicy(Qt::NoFocus);
      layout->addWidget(b);
    }
    // A default y of 0 means high and any other value low, matching what get_data writes.
    set_height(option.default_value.as_dictionary().get("y").to_int() == 0, false);
    // A click has already toggled its own button when this runs; setting both again keeps the
    // pressed one down when it is clicked twice. setChecked does not emit clicked, so the handlers
    // do not set each other off.
    connect(high_, &QPushButton::clicked, this, [this] { set_height(true, true); });
    connect(low_, &QPushButton::clicked, this, [this] { set_height(false, true); });
  }
  // With announce set, the signal goes out even when the height stays the same.
  void set_height(bool high, bool announce) {
    high_->setChecked(high);
    low_->setChecked(!high);
    if (announce) Q_EMIT data_changed();
  }
  engine::Variant get_data() const override {
    return engine::Dictionary{{"x", 0}, {"y", high_->isChecked() ? 0 : 1}};
  }

 private:
  QPushButton* high_ = nullptr;
  QPushButton* low_ = nullptr;
};

XYPlot::Settings plot_settings(const sim::MoveOption& option) {
  XYPlot::Settings s;
  s.panel_type = option.shape == sim::MoveOption::Shape::Half      ? XYPlot::PanelType::Half
                 : option.shape == sim::MoveOption::Shape::Quarter ? XYPlot::PanelType::Quarter
                                                                   : XYPlot::PanelType::Full;
  // A half plot of the lower half opens downward.
  s.bottom_half = option.shape != sim::MoveOption::Shape::Full && option.y_min >= 0;
  // The declaration counts lengths in hundredths of the radius, the plot in fractions of it: 50
  // becomes 0.5.
  s.min_length = static_cast<double>(option.min_length) / 100.0;
  s.limit_angle = option.angle_limit > 0;
  s.limit_range_degrees = static_cast<double>(option.angle_limit);
  const engine::Dictionary d = option.default_value.as_dictionary();
  s.default_value =
      QPointF(static_cast<double>(d.get("x").to_int()), static_cast<double>(d.get("y").to_int()));
  return s;
}

}  // namespace

// The option's name becomes the widget's object name, by which widget() finds it later. The parent
// owns the result.
DataWidget* MoveDataPanel::make_widget(const sim::MoveOption& option, QWidget* parent) {
  using Kind = sim::MoveOption::Kind;
  switch (option.kind) {
    case Kind::Direction: {
      // Bit i stands for EightWay::NAMES[i], so direction_x and direction_y must count the
      // directions in that same order. With only W (3) and E (5) enabled the flags are 0x28.
      std::uint16_t flags = 0;
      for (std::size_t i = 0; i < 9; ++i)
        if (option.direction_enabled(sim::MoveOption::direction_x(i), sim::MoveOption::direction_y(i)))
          flags = static_cast<std::uint16_t>(flags | (1u << i));
      auto* selector = new EightWay(qname(option.name), flags, parent);
      if (auto* label = selector->findChild<QLabel*>("Label"); label && !option.label.empty())
        label->setText(QString::fromStdString(option.label));
      return selector;
    }
    case Kind::Vector: {
      auto* plot = new XYPlot(qname(option.name), plot_settings(option), parent);
      if (!option.label.empty()) plot->set_label(QString::fromStdString(option.label));
      const engine::Dictionary d = option.default_value.as_dictionary();
      // The declared default is in hundredths, while update_value takes the plot's own units: an x
      // of 50 on a radius of 40 becomes 20.
      plot->update_value(
          QPointF(static_cast<double>(d.get("x").to_int()), static_cast<double>(d.get("y").to_int())) /
          100.0 * plot->radius());
      return plot;
    }
    case Kind::Semicircle: {
      SemicirclePlot::Host host;
      host.range = static_cast<double>(option.range);
      auto* plot = new SemicirclePlot(qname(option.name), host, 80, parent);
      plot->init();
      return plot;
    }
    case Kind::Slider: {
      HorizSlider::Setup setup;
      setup.min = static_cast<int>(option.min);
      setup.max = static_cast<int>(option.max);
      setup.value = static_cast<int>(option.default_value.as_dictionary().get("x").to_int());
      auto* slider = new HorizSlider(qname(option.name), setup, parent);
      if (auto* label = slider->findChild<QLabel*>("Label"); label && !option.label.empty())
        label->setText(QString::fromStdString(option.label));
      return slider;
    }
    case Kind::Count:
      return new CountOption(qname(option.name), option.min, option.max,
                             option.default_value.as_dictionary().get("count").to_int(), parent);
    case Kind::Check:
      return new CheckWidget(option, parent);
    case Kind::Height:
      return new HeightWidget(option, parent);
    case Kind::Number:
      return new NumberWidget(option, parent);
  }
  return nullptr;
}

// The options are copied, but the state is only pointed to and must outlive the panel's use of it.
MoveDataPanel::MoveDataPanel(const sim::MoveOptions& options, const sim::CharacterState* state,
                             QWidget* parent)
    : QWidget(parent), options_(options), state_(state) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(4);
  for (const sim::MoveOption& option : options_.widgets()) {
    // One widget for each option, none skipped: a gap would shift the pairing by index in get_data
    // and fighter_update.
    DataWidget* w = make_widget(option, this);
    layout->addWidget(w);
    connect(w, &DataWidget::data_changed, this, &MoveDataPanel::data_changed);
    widgets_.push_back(w);
  }
  if (is_parry_panel()) {
    // Inside the height widget, not beside it: the panel's value is built from its own widgets only.
    QWidget* height = widget(PARRY_HEIGHT);
    cant_parry_ = new QLabel("Can't parry", height);
    cant_parry_->setObjectName("CantParry");
    cant_parry_->hide();
    height->layout()->addWidget(cant_parry_);
    // A parry starts high whatever its declared default says. The checks in is_parry_panel make
    // this cast valid.
    static_cast<HeightWidget*>(height)->set_height(true, true);
    // Run without an opponent's move, this applies the combo preset and the re-block display from
    // the start.
    on_button_selected(nullptr);
  }
}

// Both the names and the types must match; a missing widget is null, stays null through the cast
// and makes the answer false. HeightWidget has no Q_OBJECT, hence the dynamic_cast.
bool MoveDataPanel::is_parry_panel() const {
  return qobject_cast<CountOption*>(widget(PARRY_TIMING)) &&
         dynamic_cast<HeightWidget*>(widget(PARRY_HEIGHT));
}

bool MoveDataPanel::is_reblock() const {
  // A null state, or one of another type, casts to null and so is no re-block.
  const auto* parry = dynamic_cast<const sim::GroundedParryState*>(state_);
  return parry && parry->reblock;
}

// The presets run from general to specific: the combo guess first, then the opponent's known move,
// which overrides it. The re-block comes last because it has to undo the show() at the top.
void MoveDataPanel::on_button_selected(const sim::CharacterState* opponent_move) {
  if (!is_parry_panel()) return;
  auto* timing = static_cast<CountOption*>(widget(PARRY_TIMING));
  auto* height = dynamic_cast<HeightWidget*>(widget(PARRY_HEIGHT));
  timing->show();
  const sim::Fighter* fighter = state_ ? state_->fighter() : nullptr;
  // In a combo the opponent's next hit comes at once.
  if (fighter && fighter->combo_count > 0) {
    timing->set_value(2);
    height->set_height(true, true);
  }
  // Timed to the first hit of the move the opponent chose, at the height it strikes.
  if (opponent_move && opponent_move->earliest_hitbox > 0) {
    // Kept within the counter: a first hit at 30 with a max_value of 20 gives 20. The clamp needs
    // a max_value of at least 1.
    timing->set_value(std::clamp<std::int64_t>(opponent_move->earliest_hitbox, 1, timing->max_value));
    // Without a hitbox node the timing is still set and the height stays as it was. Any hit that
    // is not Low is guarded high.
    if (const sim::Hitbox* first = opponent_move->earliest_hitbox_node)
      height->set_height(first->hit_height != sim::HitHeight::Low, true);
  }
  if (is_reblock()) {
    timing->hide();
    cant_parry_->show();
  }
}

engine::Variant MoveDataPanel::sanitized(const sim::MoveOption& option, const engine::Variant& value) {
  // An empty fault text means the value is accepted, and it is then returned untouched.
  if (option.value_fault(value, option.name).empty()) return value;
  if (option.kind == sim::MoveOption::Kind::Vector && value.is_dictionary()) {
    double x = static_cast<double>(value.as_dictionary().get("x").to_int());
    double y = static_cast<double>(value.as_dictionary().get("y").to_int());
    x = std::clamp(x, static_cast<double>(option.x_min), static_cast<double>(option.x_max));
    y = std::clamp(y, static_cast<double>(option.y_min), static_cast<double>(option.y_max));
    const double len = std::hypot(x, y);
    // A point at the centre has no direction to lengthen along, so it goes on unchanged to the
    // check below. With a min_length of 50, (3, 4) has length 5 and becomes (30, 40).
    if (len > 0.0 && len < static_cast<double>(option.min_length)) {
      x = x / len * static_cast<double>(option.min_length);
      y = y / len * static_cast<double>(option.min_length);
    }
    const engine::Variant clamped = engine::Dictionary{{"x", static_cast<std::int64_t>(std::round(x))},
                                                       {"y", static_cast<std::int64_t>(std::round(y))}};
    // Checked again because the steps can undo each other: lengthening may leave the ranges, and
    // rounding may shorten, as (1, 1) with a min_length of 10 becomes (7, 7), about 9.9 long. What
    // still fails falls to the default.
    if (option.value_fault(clamped, option.name).empty()) return clamped;
  }
  return option.default_value.duplicate(true);
}

engine::Variant MoveDataPanel::get_data() const {
  // A panel without widgets answers an empty Variant and does not ask the declaration.
  if (widgets_.empty()) return {};
  std::vector<engine::Variant> values;
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const sim::MoveOption& option = options_.widgets()[i];
    // The homing text bypasses sanitized, which would judge it as a point; the plot keeps its own
    // value for later. Visibility plays no part here: other hidden widgets still contribute their
    // values, as panel_value gets a bare list in declaration order.
    values.push_back(homing_now(option) ? engine::Variant("homing")
                                        : sanitized(option, widgets_[i]->get_data()));
  }
  return options_.panel_value(values);
}

int MoveDataPanel::get_facing() const {
  for (DataWidget* w : widgets_)
    if (w->has_facing() && w->facing() != 0) return w->facing();
  return 0;
}

void MoveDataPanel::set_facing(int facing) {
  for (DataWidget* w : widgets_)
    if (w->has_facing()) w->set_facing(facing);
}

// Without a state or a fighter nothing homes, so the plot stays in use.
bool MoveDataPanel::homing_now(const sim::MoveOption& option) const {
  if (option.kind != sim::MoveOption::Kind::Vector || !option.homing || !state_) return false;
  const sim::Fighter* fighter = state_->fighter();
  return fighter && fighter->visible_combo_count <= 0;
}

void MoveDataPanel::fighter_update() {
  const sim::Fighter* fighter = state_ ? state_->fighter() : nullptr;
  // This goes by combo_count, whereas homing_now reads visible_combo_count, so a plot's limit and
  // its visibility need not change on the same turn.
  const bool in_combo = fighter && fighter->combo_count > 0;
  for (std::size_t i = 0; i < widgets_.size(); ++i) {
    const sim::MoveOption& option = options_.widgets()[i];
    bool show = !homing_now(option);
    if (state_) {
      show = show && state_->data_option_shown(option.name);
      auto* count = qobject_cast<CountOption*>(widgets_[i]);
      if (const auto range = state_->data_option_range(option.name); count && range) {
        // Both bounds are replaced before update_values runs, so it never works with one old and
        // one new bound. Without a range from the state the counter keeps its bounds.
        count->min_value = range->first;
        count->max_value = range->second;
        count->update_values();
      }
    }
    // Quiet, so this reset sends no data_changed, although the panel's value may have changed.
    if (auto* check = dynamic_cast<CheckWidget*>(widgets_[i]); check && option.reset)
      check->restore_default();
    // A re-block takes no timing.
    if (is_reblock() && option.name == PARRY_TIMING) show = false;
    widgets_[i]->setVisible(show);
    // A combo frees a plot's aim; the next turn narrows it again.
    if (auto* plot = qobject_cast<XYPlot*>(widgets_[i]))
      plot->set_limit_angle(option.angle_limit > 0 && !in_combo);
  }
  // A move may narrow its direction selectors with the fighter; a pressed direction it withdrew gives way.
  for (DataWidget* w : widgets_) {
    // Without a state no selector is touched, which also keeps the state_ calls below from a null
    // pointer.
    auto* selector = state_ ? qobject_cast<EightWay*>(w) : nullptr;
    if (!selector) continue;
    const std::string name = w->objectName().toStdString();
    for (std::string_view dir : EightWay::NAMES)
      if (const std::optional<bool> on = state_->data_option_direction_offered(name, std::string(dir)))
        selector->set_flag(dir, *on);
    // Looked at only after all nine flags are up to date; a test inside the loop could fall back
    // to a direction about to be withdrawn.
    const std::string pressed = selector->get_dir_name();
    // Nothing to replace when no direction is selected or the selected one is still offered.
    if (pressed.empty() || selector->flag(pressed)) continue;
    const std::string fallback = state_->data_option_direction_fallback(name);
    if (fallback.empty()) {
      selector->set_sensible_default(pressed);
    } else {
      // The true forces an absolute direction, so the state's fallback is not read relative to the
      // facing.
      selector->set_dir(fallback, true);
    }
  }
}

void MoveDataPanel::frame() {
  for (DataWidget* w : widgets_) w->frame();
}

DataWidget* MoveDataPanel::widget(const QString& name) const {
  // The first match wins, so option names must be unique within a panel. An unknown name gives
  // null, which is_parry_panel relies on.
  for (DataWidget* w : widgets_)
    if (w->objectName() == name) return w;
  return nullptr;
}

}  // namespace app

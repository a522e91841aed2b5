/*
 * Turns the match rules into a scrolling column of controls and back into a dictionary. build()
 * walks two parallel tables, SETTING_ROWS and LAYOUT, and makes one row per setting; the object
 * names it hands out are what the later lookups depend on. A change by the player runs through
 * _setting_value_changed, which publishes for an online host, updates which rows are shown and
 * signals the change. Saved formats and settings from the other side come in through
 * load_settings, while get_data reads the controls out again. The list of formats and the menu
 * that shows it share one order, so a menu index is also an index into loaded_formats.
 */
#include "app/screens/settings/GameSettingsPanelContainer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/core/UIManager.h"
#include "app/screens/settings/SettingSlider.h"
#include "app/widgets/WheelFocus.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Utils.h"

namespace app {

namespace {

using Kind = GameSettingsPanelContainer::Kind;

// The order matters twice: build() pairs entry i with LAYOUT[i], and get_data() writes its keys in
// this order. The kind decides which control is built and in what form its value travels.
constexpr std::array<GameSettingsPanelContainer::SettingRow, GameSettingsPanelContainer::SETTING_COUNT>
    SETTING_ROWS = {{
        {"stage_width", "StageWidth", Kind::Whole},
        {"p2_dummy", "P2Dummy", Kind::Toggle},
        {"di_enabled", "DIEnabled", Kind::Toggle},
        {"prorated_di", "ProratedDI", Kind::Toggle},
        {"turbo_mode", "TurboMode", Kind::Toggle},
        {"infinite_resources", "InfiniteResources", Kind::Toggle},
        {"one_hit_ko", "OneHitKO", Kind::Toggle},
        {"game_length", "GameLength", Kind::Whole},
        {"turn_time", "TurnLength", Kind::Whole},
        {"burst_enabled", "BurstEnabled", Kind::Toggle},
        {"frame_by_frame", "FrameByFrame", Kind::Toggle},
        {"always_perfect_parry", "AlwaysPerfectParry", Kind::Toggle},
        {"char_distance", "CharDist", Kind::Whole},
        {"char_height", "CharHeight", Kind::Whole},
        {"gravity_enabled", "GravityEnabled", Kind::Toggle},
        {"timer_mode", "TimerMode", Kind::Menu},
        {"increment_starting_time", "IncrementStarting", Kind::Whole},
        {"increment_per_turn", "IncrementPerTurn", Kind::Whole},
        {"increment_max_time", "IncrementMaxTime", Kind::Whole},
        {"extremely_turbo_mode", "ExtremelyTurboMode", Kind::Toggle},
        {"clashing_enabled", "ClashingEnabled", Kind::Toggle},
        {"asymmetrical_clashing", "AsymmetricalClashing", Kind::Toggle},
        {"global_damage_modifier", "DamageModifier", Kind::Decimal},
        {"parry_combo_scaling", "ParryComboScalingMeter", Kind::Decimal},
        {"burst_parry_combo_scaling", "BurstParryComboScalingMeter", Kind::Decimal},
        {"prediction_enabled", "PredictionEnabled", Kind::Toggle},
        {"has_ceiling", "CeilingEnabled", Kind::Toggle},
        {"global_hitstun_modifier", "HitstunModifier", Kind::Decimal},
        {"global_hitstop_modifier", "HitstopModifier", Kind::Decimal},
        {"global_gravity_modifier", "GravityModifier", Kind::Decimal},
        {"ceiling_height", "CeilingHeight", Kind::Whole},
        {"sadness_enabled", "SadnessEnabled", Kind::Toggle},
        {"turn_min_length", "TurnMinLength", Kind::Whole},
        {"starting_meter", "StartingMeter", Kind::Decimal},
        {"min_di_scaling", "MinDIScalingMeter", Kind::Decimal},
        {"max_di_scaling", "MaxDIScalingMeter", Kind::Decimal},
        {"di_combo_limit", "DIComboLimit", Kind::Whole},
        {"brace_enabled", "BraceEnabled", Kind::Toggle},
        {"show_last_di_state", "ShowLastDIState", Kind::Toggle},
        {"asymmetrical_health_meter", "AsymmetricalHealthMeter", Kind::Toggle},
        {"p1_starting_health", "P1Health", Kind::Whole},
        {"p2_starting_health", "P2Health", Kind::Whole},
        {"p1_starting_meter", "P1Meter", Kind::Decimal},
        {"p2_starting_meter", "P2Meter", Kind::Decimal},
    }};

// The screen's layout data, by control: row text, range and starting value (in the control's units:
// hundredths for decimal sliders), and the value label of a slider. The ranges lie inside what the
// match data checks and the fighters' settings accept, so no position of a control refuses a match.
struct Layout {
  const char* control;
  const char* text;
  // The defaults describe a toggle: range 0 to 1, start 0 for unticked.
  int min = 0;
  int max = 1;
  int start = 0;
  int step = 1;
  // Null for rows without a label that repeats the value; build() makes one only where a name is
  // given.
  const char* value_label = nullptr;
  // Read for numeric kinds only: true builds a SettingSlider, false a QSpinBox.
  bool slider = false;
};

// Decimal rows count in hundredths: StartingMeter with 0, 900, 0, 25 runs from 0 to 9 bars, starts
// at 0 and moves by a quarter of a bar. Whole rows hold the plain number, so StageWidth starts at
// 1100.
constexpr Layout LAYOUT[] = {
    {"StageWidth", "Stage Width", 100, 50000, 1100, 50},
    {"P2Dummy", "P2 Is Training Dummy", 0, 1, 0},
    {"DIEnabled", "DI Enabled", 0, 1, 1},
    {"ProratedDI", "Prorated DI", 0, 1, 1},
    {"TurboMode", "Turbo Mode", 0, 1, 0},
    {"InfiniteResources", "Infinite Resources", 0, 1, 0},
    {"OneHitKO", "One Hit KO", 0, 1, 0},
    {"GameLength", "Game Length (ticks)", 100, 99999, 3000, 100},
    {"TurnLength", "Turn Clock (sec)", 1, 600, 30, 1},
    {"BurstEnabled", "Bursts Enabled", 0, 1, 1},
    {"FrameByFrame", "Frame By Frame", 0, 1, 0},
    {"AlwaysPerfectParry", "Always Perfect Parry", 0, 1, 0},
    {"CharDist", "Starting Distance", 0, 5000, 200, 10},
    {"CharHeight", "Starting Height", 0, 5000, 0, 10},
    {"GravityEnabled", "Gravity Enabled", 0, 1, 1},
    {"TimerMode", "Turn Timer", 0, 3, 0},
    {"IncrementStarting", "Starting Time (sec)", 0, 3600, 60, 5},
    {"IncrementPerTurn", "Increment (sec)", 0, 600, 10, 1},
    {"IncrementMaxTime", "Max Time (min, 0: none)", 0, 600, 0, 1},
    {"ExtremelyTurboMode", "Extremely Turbo Mode", 0, 1, 0},
    {"ClashingEnabled", "Clashing Enabled", 0, 1, 0},
    {"AsymmetricalClashing", "Asymmetrical Clashing", 0, 1, 0},
    {"DamageModifier", "Damage Modifier", 0, 500, 100, 5, "DamageModifierValueLabel", true},
    {"ParryComboScalingMeter", "Parry Combo Scaling", 0, 100, 85, 5, "ParryComboScalingValueLabel", true},
    {"BurstParryComboScalingMeter", "Burst Parry Combo Scaling", 0, 100, 85, 5,
     "BurstParryComboScalingValueLabel", true},
    {"PredictionEnabled", "Prediction Enabled", 0, 1, 1},
    {"CeilingEnabled", "Ceiling Enabled", 0, 1, 1},
    {"HitstunModifier", "Hitstun Modifier", 0, 500, 100, 5, "HitstunModifierValueLabel", true},
    {"HitstopModifier", "Hitstop Modifier", 0, 500, 100, 5, "HitstopModifierValueLabel", true},
    {"GravityModifier", "Gravity Modifier", 0, 500, 100, 5, "GravityModifierValueLabel", true},
    {"CeilingHeight", "Ceiling Height", 0, 5000, 400, 10},
    {"SadnessEnabled", "Passivity Penalty", 0, 1, 0},
    {"TurnMinLength", "Minimum Turn Time (sec)", 0, 600, 5, 1},
    {"StartingMeter", "Starting Meter (bars)", 0, 900, 0, 25, "StartingMeterValueLabel", true},
    {"MinDIScalingMeter", "Min DI Scaling", 0, 1000, 100, 10, "MinDIScalingMeterValueLabel", true},
    {"MaxDIScalingMeter", "Max DI Scaling", 0, 1000, 600, 10, "MaxDIScalingMeterValueLabel", true},
    {"DIComboLimit", "DI Combo Limit", 1, 100, 15, 1},
    {"BraceEnabled", "Brace Enabled", 0, 1, 0},
    {"ShowLastDIState", "Show Last DI", 0, 1, 1},
    {"AsymmetricalHealthMeter", "Per-Player Health And Meter", 0, 1, 0},
    {"P1Health", "P1 Health", 1, 100, 100, 1, "P1HealthValueLabel", true},
    {"P2Health", "P2 Health", 1, 100, 100, 1, "P2HealthValueLabel", true},
    {"P1Meter", "P1 Meter (bars)", 0, 900, 0, 25, "P1MeterValueLabel", true},
    {"P2Meter", "P2 Meter (bars)", 0, 900, 0, 25, "P2MeterValueLabel", true},
};
// This compares the counts only. Two entries in a different order than in SETTING_ROWS would still
// compile and give a setting the text and range of another, so insert new rows at the same place
// in both tables.
static_assert(std::size(LAYOUT) == GameSettingsPanelContainer::SETTING_COUNT);

// Matched by index with TIMER_MODES: entry 2, "Chess Clock", stands for the value "chess". Both
// lists have to change together.
constexpr const char* TIMER_MODE_TEXTS[] = {"Per Turn", "None", "Chess Clock", "Increment"};
// Rows that go into the indented group shown only while AsymmetricalHealthMeter is ticked.
constexpr const char* ASYMMETRICAL_CONTROLS[] = {"P1Health", "P2Health", "P1Meter", "P2Meter"};

// Text of a dictionary key for the log. Keys need not be strings, so any other type is written as
// JSON first.
QString key_text(const engine::Variant& key) {
  std::string text = key.is_string() ? key.as_string() : engine::to_json_text(key);
  // A hostile file's key must not flood the console.
  if (text.size() > 80) text = text.substr(0, 80) + "...";
  return QString::fromStdString(text);
}

// A number a numeric control can take, from a whole number or a text that spells one; none for any
// other value.
std::optional<double> number_of(const engine::Variant& value) {
  if (value.is_int()) return static_cast<double>(value.as_int());
  // A bool ends here too and yields no number.
  if (!value.is_string()) return std::nullopt;
  bool ok = false;
  const double parsed = QString::fromStdString(value.as_string()).trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(parsed)) return std::nullopt;
  return parsed;
}

}  // namespace

const std::array<GameSettingsPanelContainer::SettingRow, GameSettingsPanelContainer::SETTING_COUNT>&
GameSettingsPanelContainer::SETTINGS() {
  return SETTING_ROWS;
}

// The list is built on the first call and kept, so the returned reference stays valid for the rest
// of the run.
const std::vector<std::string>& GameSettingsPanelContainer::float_to_string() {
  static const std::vector<std::string> keys = [] {
    std::vector<std::string> out;
    for (const SettingRow& row : SETTING_ROWS)
      if (row.kind == Kind::Decimal) out.emplace_back(row.key);
    return out;
  }();
  return keys;
}

GameSettingsPanelContainer::GameSettingsPanelContainer(Global& global, QWidget* parent)
    : QWidget(parent), global_(global), files_(global.data_dir()) {
  setObjectName("GameSettingsPanelContainer");
  build();
  // Taken while the controls still hold their LAYOUT values. After a format is loaded the same
  // call would record that format, and "default" could no longer bring the starting values back.
  scene_defaults = get_data();
  init_flag = false;
  update_menu();
  // Makes sure the menu has at least one entry to offer when the folder was empty and the write
  // succeeds.
  if (load_all_formats().empty()) save_format(scene_defaults, "default");
  load_formats_to_menu();
  // Needs both loaded_formats and the menu filled, so it follows load_formats_to_menu.
  _restore_last_format();
  register_touch_scaling();
}

GameSettingsPanelContainer::~GameSettingsPanelContainer() = default;

// Creates the widgets and their connections. Starting values are set before the matching signal is
// connected; otherwise _setting_value_changed would run on a half-built panel.
void GameSettingsPanelContainer::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(2, 2, 2, 2);
  outer->setSpacing(2);

  auto* format_row = new QHBoxLayout();
  formats_menu_ = new QComboBox(this);
  formats_menu_->setObjectName("GameFormats");
  line_edit_ = new QLineEdit(this);
  line_edit_->setObjectName("LineEdit");
  line_edit_->setPlaceholderText("format name");
  line_edit_->setMaxLength(static_cast<int>(GameFormatFiles::MAX_NAME_BYTES));
  save_button_ = new QPushButton("Save", this);
  save_button_->setObjectName("SaveButton");
  format_row->addWidget(formats_menu_, 1);
  format_row->addWidget(line_edit_, 1);
  format_row->addWidget(save_button_);
  outer->addLayout(format_row);

  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Made without a parent because the scroll area takes ownership in setWidget below.
  settings_container_ = new QWidget();
  settings_container_->setObjectName("GameSettingsContainer");
  auto* settings_layout = new QVBoxLayout(settings_container_);
  settings_layout->setContentsMargins(0, 0, 0, 0);
  column_ = new QWidget(settings_container_);
  column_->setObjectName("VBoxContainer");
  auto* column = new QVBoxLayout(column_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  settings_layout->addWidget(column_);
  // The stretch takes up spare height, so the rows stay together at the top.
  settings_layout->addStretch(1);
  scroll->setWidget(settings_container_);
  outer->addWidget(scroll, 1);

  // Created before the loop so that its rows can be parented to it, but placed in the column only
  // when the AsymmetricalHealthMeter row is built. That puts the group directly under its switch.
  auto* asymmetrical = new QWidget(column_);
  asymmetrical->setObjectName("AsymmetricalContainer");
  auto* asymmetrical_column = new QVBoxLayout(asymmetrical);
  asymmetrical_column->setContentsMargins(8, 0, 0, 0);
  asymmetrical_column->setSpacing(1);

  controls_.reserve(SETTING_COUNT);
  for (std::size_t i = 0; i < SETTING_COUNT; ++i) {
    const SettingRow& setting = SETTING_ROWS[i];
    const Layout& layout = LAYOUT[i];
    const QString name = setting.control;
    const bool in_asymmetrical =
        std::any_of(std::begin(ASYMMETRICAL_CONTROLS), std::end(ASYMMETRICAL_CONTROLS),
                    [&](const char* n) { return name == n; });
    QWidget* holder = in_asymmetrical ? asymmetrical : column_;
    auto* row = new QWidget(holder);
    // update_menu and init find rows by this pattern, for example "TurnLengthContainer", and hide
    // label and control together through it. Renaming a control therefore means changing those
    // strings as well.
    row->setObjectName(name + "Container");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    auto* label = new QLabel(layout.text, row);
    label->setObjectName(name + "Label");
    line->addWidget(label, 1);

    Control control;
    control.row = &setting;
    switch (setting.kind) {
      case Kind::Toggle: {
        auto* box = new QCheckBox(row);
        box->setChecked(layout.start != 0);
        control.toggle = box;
        // The lambda captures the name by value, as the loop's variable is gone when the signal
        // fires.
        connect(box, &QCheckBox::toggled, this, [this, name] { _setting_value_changed(name); });
        break;
      }
      case Kind::Menu: {
        auto* menu = new QComboBox(row);
        for (const char* text : TIMER_MODE_TEXTS) menu->addItem(text);
        menu->setCurrentIndex(layout.start);
        control.menu = menu;
        connect(menu, &QComboBox::currentIndexChanged, this, [this, name] { _setting_value_changed(name); });
        break;
      }
      case Kind::Whole:
      case Kind::Decimal: {
        if (layout.slider) {
          // The first argument is the number of slider steps per unit: position 85 of a decimal
          // slider means 0.85, while a whole slider's position is the value itself.
          auto* slider = new SettingSlider(setting.kind == Kind::Decimal ? 100 : 1, layout.min, layout.max,
                                           layout.step, row);
          slider->setValue(layout.start);
          control.slider = slider;
          // Whole sliders are the two health rows, whose label shows the position with a percent
          // sign, such as "100%".
          control.percent = setting.kind == Kind::Whole;
          connect(slider, &QSlider::valueChanged, this, [this, name] {
            // The control is looked up when the signal fires, since it joins controls_ only at the
            // end of this pass and its local copy does not outlive it. The label is refreshed
            // before settings_changed goes out.
            if (Control* c = find_control(name)) refresh_value_label(*c);
            _setting_value_changed(name);
          });
        } else {
          auto* spin = new QSpinBox(row);
          spin->setRange(layout.min, layout.max);
          spin->setSingleStep(layout.step);
          spin->setValue(layout.start);
          control.spin = spin;
          connect(spin, &QSpinBox::valueChanged, this, [this, name] { _setting_value_changed(name); });
        }
        break;
      }
    }
    // Exactly one of the four pointers is set for a row, so the last branch can take the spin box
    // without a test.
    QWidget* widget = control.toggle   ? static_cast<QWidget*>(control.toggle)
                      : control.menu   ? static_cast<QWidget*>(control.menu)
                      : control.slider ? static_cast<QWidget*>(control.slider)
                                       : static_cast<QWidget*>(control.spin);
    // The bare control name belongs to the input widget itself; its row and label carry suffixes,
    // so findChild cannot confuse them.
    widget->setObjectName(name);
    // The settings scroll: a wheel passing over a control scrolls on and leaves its value alone.
    if (!control.toggle) take_wheel_only_with_focus(widget);
    line->addWidget(widget, 1);
    if (layout.value_label) {
      control.value_label = new QLabel(row);
      control.value_label->setObjectName(layout.value_label);
      control.value_label->setMinimumWidth(34);
      line->addWidget(control.value_label);
    }
    if (in_asymmetrical)
      asymmetrical_column->addWidget(row);
    else
      column->addWidget(row);
    if (name == "AsymmetricalHealthMeter") column->addWidget(asymmetrical);
    // Inside the scrolling column a row keeps its natural height instead of being squeezed.
    row->setMinimumHeight(row->sizeHint().height());
    rows_.push_back(row);
    controls_.push_back(control);
    // The slider got its starting value before its signal was connected, so the label has to be
    // filled by hand once.
    refresh_value_label(controls_.back());
  }

  // activated fires for a choice by the player and not for setCurrentIndex, so refilling or
  // preselecting the menu does not load a format.
  connect(formats_menu_, &QComboBox::activated, this,
          &GameSettingsPanelContainer::_on_game_formats_item_selected);
  connect(line_edit_, &QLineEdit::returnPressed, this,
          &GameSettingsPanelContainer::_on_LineEdit_text_entered);
  connect(save_button_, &QPushButton::clicked, this, &GameSettingsPanelContainer::_on_SaveButton_pressed);
}

// The pointer refers into controls_, which does not grow after build(). Null when no control has
// the name.
GameSettingsPanelContainer::Control* GameSettingsPanelContainer::find_control(const QString& name) {
  for (Control& c : controls_)
    if (name == c.row->control) return &c;
  return nullptr;
}

// Searches all descendants by object name, so rows and labels can be found as well as inputs. Null
// when nothing matches.
QWidget* GameSettingsPanelContainer::control(const QString& name) const { return findChild<QWidget*>(name); }

void GameSettingsPanelContainer::refresh_value_label(const Control& control) {
  if (!control.value_label || !control.slider) return;
  control.value_label->setText(control.percent ? QString::number(control.slider->value()) + "%"
                                               : control.slider->value_text());
}

engine::Dictionary GameSettingsPanelContainer::get_data() const {
  engine::Dictionary data;
  for (const Control& c : controls_) {
    const char* key = c.row->key;
    if (c.menu) {
      const int index = c.menu->currentIndex();
      // A combo box without a selection reports -1; that is written as entry 0, "default".
      const bool known = index >= 0 && index < static_cast<int>(TIMER_MODES.size());
      data.set(key, std::string(TIMER_MODES[known ? static_cast<std::size_t>(index) : 0]));
    } else if (c.slider && c.row->kind == Kind::Decimal) {
      // Decimal values leave as text and not as a number, the form that number_of reads back in
      // load_settings.
      data.set(key, c.slider->value_text().toStdString());
    } else if (c.slider) {
      data.set(key, static_cast<std::int64_t>(c.slider->value()));
    } else if (c.spin) {
      data.set(key, static_cast<std::int64_t>(c.spin->value()));
    } else if (c.toggle) {
      data.set(key, c.toggle->isChecked());
    }
  }
  // Applied last so that the override replaces the raw state of the P2Dummy box written in the
  // loop.
  for (const auto& [key, value] : get_data_overrides()) data.set(key, value);
  return data;
}

engine::Dictionary GameSettingsPanelContainer::get_data_overrides() const {
  const QAbstractButton* dummy = findChild<QAbstractButton*>("P2Dummy");
  // A box ticked for a single-player match keeps its tick when the row is later hidden. Tying the
  // value to singleplayer makes it false for a match between two players.
  return engine::Dictionary{{"p2_dummy", singleplayer && dummy && dummy->isChecked()}};
}

void GameSettingsPanelContainer::merge_into_match_data(engine::Dictionary& match_data,
                                                       const engine::Dictionary& settings) {
  for (const SettingRow& row : SETTING_ROWS) {
    // A key absent from settings leaves the value in match_data as it is.
    if (const engine::Variant* value = settings.find(row.key)) match_data.set(row.key, *value);
  }
}

void GameSettingsPanelContainer::load_settings(const engine::Dictionary& settings_in) {
  engine::Dictionary settings = settings_in;
  // A bare "chess_timer" flag is translated to a timer mode: true gives "chess", false gives
  // "default". When both keys are present timer_mode wins, and chess_timer is then reported below
  // as an invalid setting.
  if (settings.has("chess_timer") && !settings.has("timer_mode")) {
    // The edit is made on a duplicate, so the caller's dictionary is not the one that loses its
    // key.
    settings = settings_in.duplicate(false);
    settings.set("timer_mode", std::string(settings.get("chess_timer").truthy() ? "chess" : "default"));
    settings.erase("chess_timer");
  }
  for (const auto& [key, value] : settings) {
    // The format's own name travels in the same dictionary but is no setting, so it is passed over
    // without a warning.
    if (key.is_string() && key.as_string() == "format_name") continue;
    Control* c = nullptr;
    if (key.is_string()) {
      for (Control& candidate : controls_)
        if (key.as_string() == candidate.row->key) c = &candidate;
    }
    if (!c) {
      engine::log_warning(LOG, "invalid setting: " + key_text(key).toStdString());
      continue;
    }
    if (c->menu) {
      if (!value.is_string()) continue;
      const auto found = std::find(TIMER_MODES.begin(), TIMER_MODES.end(), value.as_string());
      // Without the blocker this would run _setting_value_changed in the middle of the load and
      // publish a mix of old and new values. The update_menu call at the end catches up on the
      // rows.
      const QSignalBlocker quiet(c->menu);
      // An unknown mode name selects "default" and does not keep the previous choice.
      c->menu->setCurrentIndex(found == TIMER_MODES.end() ? 0
                                                          : static_cast<int>(found - TIMER_MODES.begin()));
      continue;
    }
    if (value.is_bool()) {
      // A bool meant for a number is ignored, and the test after this block ignores a number or
      // text meant for a toggle: 1 or "true" does not tick a box.
      if (!c->toggle) continue;
      const QSignalBlocker quiet(c->toggle);
      c->toggle->setChecked(value.as_bool());
      continue;
    }
    if (c->toggle) continue;
    const std::optional<double> number = number_of(value);
    if (!number) continue;
    // Whole numbers too large for the control are held to its range, never wrapped.
    if (c->slider) {
      // Handed over in the setting's own unit: the text "1.50" arrives as 1.5, not as position
      // 150.
      c->slider->set_real_value(*number);
    } else if (c->spin) {
      // Clamped while still a double, because casting a double beyond the range of int is
      // undefined. For StageWidth 1e12 becomes 50000 and 20 becomes 100; a fraction is then cut,
      // so 250.9 gives 250.
      const double held = std::clamp(*number, static_cast<double>(c->spin->minimum()),
                                     static_cast<double>(c->spin->maximum()));
      c->spin->setValue(static_cast<int>(std::trunc(held)));
    }
  }
  // Any load empties the name field, so a name typed before it is lost.
  line_edit_->clear();
  // Needed because menus and toggles were set with their signals blocked, which left the visible
  // rows out of date.
  update_menu();
  Q_EMIT settings_changed();
}

// Shows the rows that fit the timer mode and the per-player switch. It reads the controls and
// changes no setting, so it can be called at any time after build().
void GameSettingsPanelContainer::update_menu() {
  const auto* menu = findChild<QComboBox*>("TimerMode");
  const int index = menu ? menu->currentIndex() : 0;
  const std::string mode =
      TIMER_MODES[index >= 0 && index < static_cast<int>(TIMER_MODES.size()) ? static_cast<std::size_t>(index)
                                                                             : 0];
  // Hiding a row affects the display only: get_data still includes the values of hidden controls.
  const auto show = [this](const char* name, bool on) {
    if (auto* w = findChild<QWidget*>(name)) w->setVisible(on);
  };
  show("TurnLengthContainer", mode == "chess" || mode == "default");
  show("TurnMinLengthContainer", mode == "chess");
  show("IncrementStartingContainer", mode == "increment");
  show("IncrementPerTurnContainer", mode == "increment");
  show("IncrementMaxTimeContainer", mode == "increment");
  // Only the unit in the label changes. A value of 30 stays 30 when the mode switches, meaning 30
  // seconds per turn but 30 minutes on the chess clock.
  if (auto* label = findChild<QLabel*>("TurnLengthLabel"))
    label->setText(mode == "chess" ? "Turn Clock (min)" : "Turn Clock (sec)");
  const auto* asymmetrical = findChild<QAbstractButton*>("AsymmetricalHealthMeter");
  show("AsymmetricalContainer", asymmetrical && asymmetrical->isChecked());
}

void GameSettingsPanelContainer::_setting_value_changed(const QString& /*key*/) {
  // Publishing comes before the local signal, and update_lobby_data itself checks that an online
  // match is on.
  if (init_flag) update_lobby_data();
  update_menu();
  Q_EMIT settings_changed();
}

// The default Online is inactive with host true, so the panel stays visible and nothing is
// published.
void GameSettingsPanelContainer::init(bool single) { init(single, Online()); }

void GameSettingsPanelContainer::init(bool single, const Online& online) {
  show();
  // Both fields are stored before any control is touched: the changes below fire signals whose
  // handlers read them through get_data and update_lobby_data.
  singleplayer = single;
  online_ = online;
  auto* timer = findChild<QComboBox*>("TimerMode");
  if (single) {
    // Index 1 is "none" and index 0 below is "default". With settings already received the mode is
    // left alone, as load_settings applies them further down.
    timer->setCurrentIndex(1);
  } else if (_received_settings.empty()) {
    timer->setCurrentIndex(0);
  }
  findChild<QWidget*>("TimerModeContainer")->setVisible(!single);
  if (!single) {
    if (!online.host) {
      // A guest's panel is hidden but keeps its controls, which still take the host's values and
      // supply get_data.
      hide();
    } else {
      // From here on each change the host makes is sent out.
      init_flag = true;
    }
  }
  findChild<QWidget*>("P2DummyContainer")->setVisible(single);
  auto* sadness = findChild<QAbstractButton*>("SadnessEnabled");
  if (single) {
    sadness->setChecked(false);
  } else {
    // Settings can arrive before the panel is opened, so the stored copy is applied again after
    // the resets above.
    if (!_received_settings.empty()) load_settings(_received_settings);
    // Comes after the load and so overrides a received "sadness_enabled": a match between two
    // players opens with it on.
    sadness->setChecked(true);
  }
  update_menu();
  // Sends the complete set once, so the guest gets the host's values even if no control changed
  // while opening.
  if (init_flag && !single && online.active) update_lobby_data();
}

void GameSettingsPanelContainer::update_lobby_data() {
  if (!online_.active) return;
  engine::Dictionary data = get_data();
  // Added on top of the table's keys for the trip only; the receiving side takes it out again
  // before loading.
  data.set("charloader_enabled", online_.charloader_enabled);
  // Only the host's settings go out; a guest's panel is hidden and never publishes.
  if (online_.host) Q_EMIT publish_match_settings(data);
}

void GameSettingsPanelContainer::_on_received_match_settings(const engine::Variant& settings, bool force) {
  if (force && !init_flag) update_lobby_data();
  if (!settings.is_dictionary()) return;
  // Kept as well as applied, because a later init loads it again and uses its presence to decide
  // whether to reset the timer mode.
  _received_settings = settings.as_dictionary().duplicate(true);
  load_settings(_received_settings);
}

void GameSettingsPanelContainer::_on_relay_match_settings_received(const engine::Variant& settings) {
  if (!settings.is_dictionary()) return;
  engine::Dictionary copy = settings.as_dictionary().duplicate(true);
  if (const engine::Variant* charloader = copy.find("charloader_enabled")) {
    // Read before the erase, since the pointer refers to an entry of copy.
    online_.charloader_enabled = charloader->truthy();
    Q_EMIT charloader_enabled_received(online_.charloader_enabled);
    // This key has no control; left in, load_settings would report it as an invalid setting.
    copy.erase("charloader_enabled");
  }
  _on_received_match_settings(engine::Variant(copy), true);
}

// The name field and the Save button stay usable, so the shown settings can still be saved while
// the panel is disabled.
void GameSettingsPanelContainer::set_widgets_enabled(bool on) {
  for (const Control& c : controls_) {
    QWidget* w = c.toggle   ? static_cast<QWidget*>(c.toggle)
                 : c.menu   ? static_cast<QWidget*>(c.menu)
                 : c.slider ? static_cast<QWidget*>(c.slider)
                            : static_cast<QWidget*>(c.spin);
    w->setEnabled(on);
  }
  formats_menu_->setEnabled(on);
}

void GameSettingsPanelContainer::enable() {
  set_widgets_enabled(true);
  update_menu();
}

void GameSettingsPanelContainer::disable() {
  set_widgets_enabled(false);
  update_menu();
}

std::string GameSettingsPanelContainer::save_format(const engine::Dictionary& format,
                                                    const std::string& format_name) {
  const engine::Expected<std::string> saved = files_.save_format(format, format_name);
  // Runs after a failed save too. Refilling the menu drops the player's selection, so a caller
  // that wants the new format selected has to select it afterwards.
  load_formats_to_menu();
  return saved ? *saved : std::string();
}

// Each loaded format adds one entry in the same order. The other methods rely on this when they
// use a menu index on loaded_formats, so neither may be refilled alone.
void GameSettingsPanelContainer::load_formats_to_menu() {
  loaded_formats = load_all_formats();
  const QSignalBlocker quiet(formats_menu_);
  formats_menu_->clear();
  for (const engine::Dictionary& format : loaded_formats)
    formats_menu_->addItem(QString::fromStdString(format.get("format_name").as_string()));
}

void GameSettingsPanelContainer::remember_last_format(const std::string& name) {
  global_.save_player_data(engine::Dictionary{{"last_game_format", name}});
}

void GameSettingsPanelContainer::_select_format_by_name(const std::string& name) {
  // Empty is what save_format returns after a refusal; the selection and the remembered name then
  // stay as they are.
  if (name.empty()) return;
  for (std::size_t i = 0; i < loaded_formats.size(); ++i) {
    if (loaded_formats[i].get("format_name").as_string() != name) continue;
    const QSignalBlocker quiet(formats_menu_);
    // Selects without loading: after a save the controls already show the values just written.
    formats_menu_->setCurrentIndex(static_cast<int>(i));
    remember_last_format(name);
    return;
  }
}

void GameSettingsPanelContainer::_apply_format(const engine::Dictionary& format) {
  const engine::Variant name = format.get("format_name");
  // Choosing "default" restores the starting values from memory, whatever the file of that name
  // contains.
  if (name.is_string() && name.as_string() == "default")
    load_settings(scene_defaults);
  else
    load_settings(format);
}

void GameSettingsPanelContainer::_restore_last_format() {
  // Possible even after the constructor's attempt to write a default, as that write can fail. The
  // starting values then stay in place.
  if (loaded_formats.empty()) return;
  const engine::Variant last = global_.get_player_data().get("last_game_format", "");
  int index = -1;
  if (last.is_string()) {
    for (std::size_t i = 0; i < loaded_formats.size() && index < 0; ++i)
      if (loaded_formats[i].get("format_name").as_string() == last.as_string()) index = static_cast<int>(i);
  }
  // When the remembered name is missing or its file is gone, the menu's current entry is used,
  // with -1 raised to 0. The list is not empty here, so the index is valid.
  if (index < 0) index = std::max(formats_menu_->currentIndex(), 0);
  {
    const QSignalBlocker quiet(formats_menu_);
    formats_menu_->setCurrentIndex(index);
  }
  _apply_format(loaded_formats[static_cast<std::size_t>(index)]);
}

void GameSettingsPanelContainer::_on_game_formats_item_selected(int index) {
  if (index < 0 || index >= static_cast<int>(loaded_formats.size())) return;
  // A copy and not a reference: applying emits settings_changed, and a slot that reloads the
  // formats would replace the vector underneath it.
  const engine::Dictionary format = loaded_formats[static_cast<std::size_t>(index)];
  _apply_format(format);
  remember_last_format(format.get("format_name").as_string());
}

void GameSettingsPanelContainer::save_current_format() {
  const std::string name = engine::Utils::filter_filename(line_edit_->text().toStdString());
  const std::string saved = save_format(get_data(), name);
  // Uses the name save_format reports back, not the typed one, so the selection matches what was
  // stored.
  _select_format_by_name(saved);
}

void GameSettingsPanelContainer::_on_LineEdit_text_entered() {
  save_current_format();
  // Enter empties the field after saving, whereas the Save button leaves the name there for
  // another save.
  line_edit_->clear();
}

void GameSettingsPanelContainer::_on_SaveButton_pressed() { save_current_format(); }

// Hands the controls and their row layouts to the UIManager, if one exists. It looks the controls
// up by name, so it has to run after build().
void GameSettingsPanelContainer::register_touch_scaling() {
  UIManager* ui = UIManager::instance();
  if (!ui) return;
  QList<UIManager::ElementEntry> elements;
  QList<QObject*> boxes;
  for (const Control& c : controls_) {
    QWidget* w = control(c.row->control);
    elements.append(w);
    QObject* box = w->parentWidget() ? w->parentWidget()->layout() : nullptr;
    // Collected apart from the widgets so that a layout is listed once even if it holds several
    // controls.
    if (box && !boxes.contains(box)) boxes.append(box);
  }
  elements.append(formats_menu_);
  elements.append(line_edit_);
  elements.append(save_button_);
  elements.append(column_);
  elements.append(settings_container_);
  for (QObject* box : boxes) elements.append(box);
  // Registered under the parent when there is one, otherwise under the panel itself.
  ui->register_menu(parentWidget() ? parentWidget() : this, elements);
}

}  // namespace app

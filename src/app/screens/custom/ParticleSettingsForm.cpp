/*
 * Builds a form of sliders, tick boxes, lists and colour pickers from tables of control names and
 * setting keys, and converts between those controls and a settings dictionary. The constructor
 * fills the sections while the make_ helpers note which key a control edits; wire() then turns
 * that map round into nodes_map_ and connects the signals, so it has to run last. load_settings
 * puts a dictionary into the controls and get_settings reads one back. A change made in a control
 * sends out the whole dictionary through settings_changed, and the _update_ methods show or hide
 * the controls that depend on another one.
 */
#include "app/screens/custom/ParticleSettingsForm.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/view/QtColor.h"
#include "app/widgets/CollapsibleSection.h"
#include "app/widgets/DropDown.h"
#include "app/widgets/SettingsSlider.h"
#include "app/widgets/VarnColorPicker.h"
#include "sim/style/ParticleSettings.h"

namespace app {

namespace {

// The name becomes the widget's object name, which node() and findChild look up as literal text
// elsewhere in the code; the key is the entry in the settings dictionary. Renaming a control here
// means changing those lookups too.
struct NamedKey {
  const char* name;
  const char* key;
};

// The placed controls, section by section, in their order. The kind comes from the settings table.
const NamedKey LOOK[] = {
    {"Particle Amount", "amount"},
    {"Particle Lifetime", "lifetime"},
    {"InFront", "in_front"},
    {"Local", "local_coords"},
    {"Shape", "shape"},
    {"Speed Scale", "speed_scale"},
    {"DisableOnKO", "disable_on_ko"},
    {"HideWhenInactive", "hide_when_inactive"},
    {"CapFramerate", "cap_framerate"},
    {"Framerate", "framerate"},
    {"StartColor", "start_color"},
    {"EndColor", "end_color"},
    {"Start Alpha", "start_alpha"},
    {"End Alpha", "end_alpha"},
    {"Color Midpoint", "color_midpoint"},
    {"Alpha Midpoint", "alpha_midpoint"},
    {"Start Scale", "start_scale"},
    {"End Scale", "end_scale"},
    {"Scale Randomness", "scale_amount_random"},
    {"Scale Midpoint", "scale_midpoint"},
};
// The constructor inserts the emission list and the circle radius right after "gravity_y", so the
// two rect sizes have to follow that row to stand beside the list that shows or hides them.
const NamedKey MOTION[] = {
    {"Explosiveness", "explosiveness"},
    {"Lifetime Randomness", "lifetime_randomness"},
    {"Direction", "direction"},
    {"Direction Spread", "spread"},
    {"Gravity X", "gravity_x"},
    {"Gravity Y", "gravity_y"},
    {"Rect Size X", "rect_size_x"},
    {"Rect Size Y", "rect_size_y"},
    {"Initial Velocity", "initial_velocity"},
    {"Initial Velocity Randomness", "initial_velocity_random"},
    {"Linear Accel", "linear_accel"},
    {"Linear Accel Randomness", "linear_accel_random"},
    {"Radial Accel", "radial_accel"},
    {"Radial Accel Randomness", "radial_accel_random"},
    {"Tangential Accel", "tangential_accel"},
    {"Tangential Accel Randomness", "tangential_accel_random"},
    {"Orbit Velocity", "orbit_velocity"},
    {"Orbit Velocity Randomness", "orbit_velocity_random"},
    {"Angle", "angle"},
    {"Angle Randomness", "angle_random"},
    {"AngularVelocity", "angular_velocity"},
    {"AngularVelocityRandom", "angular_velocity_random"},
    {"Damping", "damping"},
    {"DampingRandom", "damping_random"},
};
// These rows come first in their section; the constructor adds the limb attachment controls below
// them.
const NamedKey POSITION[] = {
    {"Transform Scale X", "transform_scale_x"},
    {"Transform Scale Y", "transform_scale_y"},
    {"Transform Rotation", "transform_rotation"},
    {"X Offset", "x_offset"},
    {"Y Offset", "y_offset"},
    {"FlipWithCharacter", "flip_with_character"},
};

// Trigger rows: the toggle, its key, its companion sliders (control, key, caption).
struct Companion {
  // A slider that belongs to a trigger's tick box. The ending of its key picks its range in
  // build_triggers, and its name decides through THRESHOLDS when it is visible.
  const char* name;
  const char* key;
  const char* caption;
};
// One row yields a tick box followed by its sliders. build_triggers, wire and
// _update_trigger_visibility walk the same rows, so an added row is built, connected and shown or
// hidden without further code.
struct TriggerRow {
  const char* toggle;
  const char* key;
  const char* text;
  std::vector<Companion> companions;
};

const std::vector<TriggerRow>& placed_triggers() {
  // Built on the first call and shared from then on, so the returned reference stays valid.
  static const std::vector<TriggerRow> rows = {
      {"TriggerDuringCombo",
       "trigger_during_combo",
       "  during combo",
       {{"TriggerDuringComboLinger", "trigger_during_combo_linger", "Linger Duration"}}},
      {"TriggerDuringMelee",
       "trigger_during_melee_attacks",
       "  during melee attacks",
       {{"TriggerDuringMeleeLinger", "trigger_during_melee_attacks_linger", "Linger Duration"}}},
      {"TriggerWhileBeingComboed",
       "trigger_while_being_comboed",
       "  while being comboed",
       {{"TriggerWhileBeingComboedLinger", "trigger_while_being_comboed_linger", "Linger Duration"}}},
      {"TriggerLowHealth",
       "trigger_low_health",
       "  at low health",
       {{"TriggerLowHealthThreshold", "trigger_low_health_threshold", "Health %"},
        {"TriggerLowHealthLinger", "trigger_low_health_linger", "Linger Duration"}}},
      {"TriggerHighHealth",
       "trigger_high_health",
       "  at high health",
       {{"TriggerHighHealthThreshold", "trigger_high_health_threshold", "Health %"},
        {"TriggerHighHealthLinger", "trigger_high_health_linger", "Linger Duration"}}},
      {"TriggerSuperLevel",
       "trigger_super_level",
       "  at super level",
       {{"TriggerSuperLevelMin", "trigger_super_level_min", "Min Level"},
        {"TriggerSuperLevelLinger", "trigger_super_level_linger", "Linger Duration"}}},
      {"TriggerAfterSpawnProj",
       "trigger_after_spawn_projectile",
       "  after spawning a projectile",
       {{"TriggerAfterSpawnProjDuration", "trigger_after_spawn_projectile_duration", "Duration"}}},
      {"TriggerProjectilesActive",
       "trigger_projectiles_active",
       "  while projectiles are active",
       {{"TriggerProjectilesActiveLinger", "trigger_projectiles_active_linger", "Linger Duration"}}},
      {"TriggerAfterTakeDmg",
       "trigger_after_take_damage",
       "  after taking damage",
       {{"TriggerAfterTakeDmgDuration", "trigger_after_take_damage_duration", "Duration"}}},
      {"TriggerAfterOppTakeDmg",
       "trigger_after_opponent_take_damage",
       "  after the opponent is hit",
       {{"TriggerAfterOppTakeDmgDuration", "trigger_after_opponent_take_damage_duration", "Duration"}}},
      {"TriggerAfterPerfectParry",
       "trigger_after_perfect_parry",
       "  after a perfect parry",
       {{"TriggerAfterPerfectParryDuration", "trigger_after_perfect_parry_duration", "Duration"}}},
      {"TriggerAfterBurst",
       "trigger_after_burst",
       "  after a burst",
       {{"TriggerAfterBurstDuration", "trigger_after_burst_duration", "Duration"}}},
  };
  return rows;
}

// The rows built after the placed ones; the parry-combo pair goes after the perfect parry's slider.
const std::vector<TriggerRow>& built_triggers() {
  // build_triggers picks these rows by index: 0 is the action type, 1 and 2 follow it, and 3 goes
  // behind the perfect parry. Reordering them or inserting one ahead of another moves the wrong
  // row.
  static const std::vector<TriggerRow> rows = {
      {"TriggerActionType",
       "trigger_action_type",
       "  during action type",
       {{"TriggerActionTypeLinger", "trigger_action_type_linger", "Linger Duration"}}},
      {"TriggerDuringInstall",
       "trigger_during_install",
       "  during install",
       {{"TriggerDuringInstallLinger", "trigger_during_install_linger", "Linger Duration"}}},
      {"TriggerDuringTaunt",
       "trigger_during_taunt",
       "  during kestro",
       {{"TriggerDuringTauntLinger", "trigger_during_taunt_linger", "Linger Duration"}}},
      {"TriggerDuringParryCombo",
       "trigger_during_parry_combo",
       "  during parry combo",
       {{"TriggerDuringParryComboLinger", "trigger_during_parry_combo_linger", "Linger Duration"}}},
  };
  return rows;
}

// Sliders that set a condition instead of a time. They stay visible in one-shot mode, where the
// linger and duration sliders are hidden. The texts must equal the companion names in the trigger
// tables.
const char* const THRESHOLDS[] = {"TriggerLowHealthThreshold", "TriggerHighHealthThreshold",
                                  "TriggerSuperLevelMin"};

QString caption_of(const QString& name) {
  static const std::map<QString, QString> labels = {{"AngularVelocity", "Angular Velocity"},
                                                    {"AngularVelocityRandom", "Angular Vel. Randomness"},
                                                    {"Damping", "Damping"},
                                                    {"DampingRandom", "Damping Randomness"},
                                                    {"CustomPreprocessValue", "Preprocess Time"}};
  const auto it = labels.find(name);
  // A name without an entry gives an empty caption, which make_control hands on to the slider as
  // its label text.
  return it == labels.end() ? QString() : it->second;
}

QString toggle_text(const QString& name) {
  static const std::map<QString, QString> texts = {
      {"InFront", "in front of the fighter"}, {"Local", "local coordinates"},
      {"DisableOnKO", "disable on KO"},       {"HideWhenInactive", "hide when inactive"},
      {"CapFramerate", "cap framerate"},      {"FlipWithCharacter", "flip with character"}};
  const auto it = texts.find(name);
  // A name without an entry is shown as it stands, unlike in caption_of, so a new flag still gets
  // a readable tick box.
  return it == texts.end() ? name : it->second;
}

QStringList to_list(std::span<const std::string_view> names) {
  QStringList out;
  // A string_view need not end in a zero byte, so its length is passed along. The order is kept,
  // which get_settings relies on when it uses the shape list's index to look up a name.
  for (std::string_view n : names) out << QString::fromUtf8(n.data(), static_cast<int>(n.size()));
  return out;
}

// A text that the list does not hold leaves the selection alone. Setting the index from code does
// not emit activated, so the handlers connected in wire() do not run and callers update the
// visibility themselves.
void select_text(QComboBox* list, const QString& text) {
  const int i = list->findText(text);
  if (i >= 0) list->setCurrentIndex(i);
}

void set_toggle_silently(QCheckBox* box, bool on) {
  if (!box) return;
  // The earlier blocking state is put back instead of plain false, so a box that a caller had
  // already blocked stays blocked.
  const bool was = box->blockSignals(true);
  box->setChecked(on);
  box->blockSignals(was);
}

// A number given as a whole or decimal value.
bool number_of(const engine::Variant& v, double& out) {
  // On any other type out keeps its value, so callers set their fallback in it beforehand. A bool
  // is not taken as a number.
  if (v.is_int())
    out = static_cast<double>(v.as_int());
  else if (v.is_real())
    out = v.as_real();
  else
    return false;
  return true;
}

}  // namespace

// Translates limb names from a loaded style into those selected in the attach list. The three body
// names become an empty text, which load_settings treats as no attachment; arms and legs become
// the hand or foot of the same side, so "LeftArm" gives "LeftHand". Other names pass through
// unchanged.
QString ParticleSettingsForm::migrate_limb(const QString& limb) {
  if (limb == "UpperBody" || limb == "LowerBody" || limb == "Body") return QString();
  if (limb == "LeftArm") return "LeftHand";
  if (limb == "RightArm") return "RightHand";
  if (limb == "LeftLeg") return "LeftFoot";
  if (limb == "RightLeg") return "RightFoot";
  return limb;
}

ParticleSettingsForm::ParticleSettingsForm(const QString& name, Switches switches, QWidget* parent)
    : QWidget(parent), switches_(switches) {
  setObjectName(name);
  const bool hitspark = name == "HitsparkParticles";
  // The form's name alone decides this: a hitspark form has neither limb attachment nor triggers,
  // whatever switches the caller passed.
  if (hitspark) switches_ = {false, false};
  auto* box = new QVBoxLayout(this);
  box->setContentsMargins(0, 0, 0, 0);

  // Sections are collected in sections_ so that setup() can run on them once their contents are in
  // place.
  auto section = [&](const QString& section_name, const QString& title) {
    auto* s = new CollapsibleSection(section_name, this);
    s->set_section_title(title);
    box->addWidget(s);
    sections_.push_back(s);
    return s;
  };
  // Lays out one table row by row and adds the controls that have no row of their own behind the
  // row they belong to: the flip list behind the shape, the custom preprocess behind the lifetime,
  // and the emission controls behind gravity_y.
  auto place = [&](CollapsibleSection* s, const auto& rows) {
    for (const NamedKey& row : rows) {
      QWidget* w = make_control(row.name, row.key, s);
      // The key is compared as a std::string, since comparing two const char pointers would
      // compare addresses. make_control has already registered the list itself, so wrapping it in
      // a row does not change what the key points to.
      if (row.key == std::string("shape")) w = make_row("ShapeRow", "Shape: ", w, s);
      s->settings_layout()->addWidget(w);
      if (row.key == std::string("shape")) {
        // The flip list is left out of settings_map_ because its one choice stands for two keys,
        // flip_shape and random_flip; load_settings and get_settings translate it by hand.
        flip_option_ = make_list("FlipShape", {"none", "all", "random"}, s);
        flip_option_->setToolTip("How asymmetric particle shapes are mirrored.");
        s->settings_layout()->addWidget(make_row("FlipRow", "Flip: ", flip_option_, s));
      } else if (row.key == std::string("lifetime")) {
        auto* custom = make_toggle("CustomPreprocess", "custom preprocess", s);
        custom->setToolTip(
            "Override the auto-preprocess (which defaults to the particle lifetime, so continuous auras "
            "look already-running on load).");
        // make_toggle and make_list do not register what they build. Without this entry the box
        // would be neither loaded nor saved, nor would it report its changes.
        settings_map_[custom] = "custom_preprocess";
        s->settings_layout()->addWidget(custom);
        s->settings_layout()->addWidget(make_control("CustomPreprocessValue", "custom_preprocess_value", s));
      } else if (row.key == std::string("gravity_y")) {
        auto* emission = make_list("EmissionShape", to_list(sim::EMISSION_SHAPE_NAMES), s);
        settings_map_[emission] = "emission_shape";
        s->settings_layout()->addWidget(make_row("EmissionShapeRow", "Emission: ", emission, s));
        s->settings_layout()->addWidget(make_slider("CircleRadius", "emission_circle_radius", "Circle Radius",
                                                    s, CIRCLE_RADIUS_RESET, 0.0, 32.0, 0.1));
      }
    }
  };

  place(section("LookSection", "Look"), LOOK);
  place(section("MotionSection", "Motion"), MOTION);
  CollapsibleSection* position = section("PositionSection", hitspark ? "Position" : "Position and Attach");
  place(position, POSITION);
  // The list and the three tick boxes below are created even when attachment is switched off, and
  // are hidden later. get_settings and load_settings can therefore use them without a null check.
  attach_limb_ = make_list("AttachLimb", ATTACH_LIMB_OPTIONS, position);
  attach_row_ = make_row("AttachLimbRow", "Attach to: ", attach_limb_, position);
  position->settings_layout()->addWidget(attach_row_);
  // The eye sliders exist only with this switch on, which is why _update_attach_visibility tests
  // for null before it touches them.
  if (switches_.enable_limb_attach) {
    position->settings_layout()->addWidget(
        make_slider("EyeSpacing", "attach_eye_spacing", "Eye Spacing", position, 6.0, 0.0, 40.0, 0.1));
    position->settings_layout()->addWidget(make_slider("EyeLeftYOffset", "attach_eye_left_y_offset",
                                                       "Left Eye Y Offset", position, 0.0, -20.0, 20.0, 0.1));
    position->settings_layout()->addWidget(make_slider("EyeRightYOffset", "attach_eye_right_y_offset",
                                                       "Right Eye Y Offset", position, 0.0, -20.0, 20.0,
                                                       0.1));
  }
  // These three stay out of settings_map_ as well: position_only_ shows the opposite of its key,
  // and all three are loaded without signals.
  mirror_pair_ = make_toggle("MirrorPair", "mirror the pair", position);
  position_only_ = make_toggle("PositionOnly", "turn with the limb", position);
  consistent_side_ = make_toggle("ConsistentSide", "keep to the same side", position);
  for (QCheckBox* t : {mirror_pair_, position_only_, consistent_side_})
    position->settings_layout()->addWidget(t);

  if (switches_.enable_triggers) {
    CollapsibleSection* triggers = section("TriggersSection", "Triggers");
    build_triggers(triggers->settings_layout(), triggers);
  }
  // Runs after the last control has been added, so each section is set up with its full contents.
  for (CollapsibleSection* s : sections_) s->setup();

  if (hitspark) {
    // The two controls are hidden but still exist, so get_settings goes on writing their keys for
    // a hitspark.
    for (const char* n : {"Local", "FlipWithCharacter"})
      if (QWidget* w = node(n)) w->hide();
  }
  if (!switches_.enable_limb_attach) {
    // The row is hidden here and nowhere else; _update_attach_visibility deals with the tick boxes
    // and the eye sliders, not with the list.
    attach_row_->hide();
    for (QCheckBox* t : {mirror_pair_, position_only_, consistent_side_}) t->hide();
  }
  wire();
}

ParticleSettingsForm::ParticleSettingsForm(const QString& name, QWidget* parent)
    : ParticleSettingsForm(name, Switches{}, parent) {}

ParticleSettingsForm::~ParticleSettingsForm() = default;

// Searches all descendants by object name, so sections and rows in between do not matter. The
// result is null for a control that these switches left out, and names have to be unique within
// the form.
QWidget* ParticleSettingsForm::node(const QString& name) const { return findChild<QWidget*>(name); }

// Picks the widget from the kind in the settings table, so the key must be listed there; the
// assertion checks this in debug builds only. The finished control is registered under its key.
QWidget* ParticleSettingsForm::make_control(const QString& name, const std::string& key, QWidget* parent) {
  const sim::ParticleSettingRule* rule = sim::find_particle_setting(key);
  Q_ASSERT(rule);
  QWidget* w = nullptr;
  switch (rule->kind) {
    case sim::SettingKind::Flag:
      w = make_toggle(name, toggle_text(name), parent);
      break;
    case sim::SettingKind::Whole:
    case sim::SettingKind::Decimal: {
      // A key without a default resets to its full value (alpha 1, the longest... held to the range).
      double reset = rule->max >= 1.0 && rule->min <= 1.0 ? 1.0 : rule->min;
      double d = 0.0;
      // A default is pulled into the range. Without one, a range of 0 to 4 resets to 1, while 0 to
      // 0.5 does not contain 1 and resets to its minimum, 0.
      if (number_of(rule->default_value, d)) reset = std::clamp(d, rule->min, rule->max);
      auto* s = make_slider(name, key, caption_of(name), parent, reset, rule->min, rule->max, rule->step);
      // Returns early because make_slider has already put the slider into settings_map_.
      return s;
    }
    case sim::SettingKind::Text:
      // Only the shape list is filled here. Another text key gets an empty list, which has no
      // selection, and get_settings then leaves that key out.
      w = make_list(name, key == "shape" ? to_list(sim::particle_shape_names()) : QStringList(), parent);
      // Kept in the same order as the list, so that the selected index leads back to the setting's
      // name.
      if (key == "shape") shape_names_ = to_list(sim::particle_shape_names());
      break;
    case sim::SettingKind::Colour: {
      auto* picker = new VarnColorPicker(parent);
      picker->setObjectName(name);
      w = picker;
      break;
    }
    case sim::SettingKind::Vector: {
      // The direction as its two components, each held to -1..1 (the check shortens it to unit length).
      w = new QWidget(parent);
      w->setObjectName(name);
      auto* row = new QVBoxLayout(w);
      row->setContentsMargins(0, 0, 0, 0);
      // X is created before Y, and findChildren returns them in that order; load_settings and
      // get_settings depend on it when they take axes[0] as x and axes[1] as y.
      for (const char* axis : {"X", "Y"}) {
        SettingsSlider::Setup setup;
        setup.min_value = -1.0;
        setup.max_value = 1.0;
        setup.step = 0.01;
        setup.label_text = QString("Direction %1").arg(axis);
        auto* s = new SettingsSlider(name + axis, setup, w);
        row->addWidget(s);
      }
      break;
    }
  }
  // For a vector the holder widget is registered, not its two sliders. It matches none of the
  // known control classes, and that is how wire, load_settings and get_settings recognise it.
  settings_map_[w] = key;
  return w;
}

// Range and reset value come from the caller, because linger sliders and the circle radius do not
// use the table's own. The table is consulted for the curve only, and a key missing from it gives
// a linear slider.
SettingsSlider* ParticleSettingsForm::make_slider(const QString& name, const std::string& key,
                                                  const QString& caption, QWidget* parent, double reset,
                                                  double min, double max, double step) {
  const sim::ParticleSettingRule* rule = sim::find_particle_setting(key);
  SettingsSlider::Setup setup;
  setup.default_value = reset;
  setup.min_value = min;
  setup.max_value = max;
  // A step of zero or less is replaced by 0.01, so the slider has a usable step.
  setup.step = step > 0.0 ? step : 0.01;
  setup.exponential = rule && rule->curve == sim::SliderCurve::Exponential;
  setup.label_text = caption;
  auto* s = new SettingsSlider(name, setup, parent);
  s->setObjectName(name);
  settings_map_[s] = key;
  return s;
}

// The caller has to register the box in settings_map_ if it edits a key directly.
QCheckBox* ParticleSettingsForm::make_toggle(const QString& name, const QString& text, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(name);
  return box;
}

QComboBox* ParticleSettingsForm::make_list(const QString& name, const QStringList& items, QWidget* parent) {
  auto* list = new DropDown(parent);
  list->setObjectName(name);
  list->addItems(items);
  // An empty list is left without a selection, index -1, which the reading code checks for.
  if (!items.isEmpty()) list->setCurrentIndex(0);
  return list;
}

QWidget* ParticleSettingsForm::make_row(const QString& name, const QString& label, QWidget* control,
                                        QWidget* parent) {
  auto* row = new QWidget(parent);
  row->setObjectName(name);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel(label, row);
  caption->setObjectName(name + "Label");
  h->addWidget(caption);
  // The control moves from its section to the row. Lookups by name still find it, since they
  // search at any depth.
  control->setParent(row);
  h->addWidget(control, 1);
  return row;
}

// Fills the trigger section in display order: the general switches, the placed rows, then the
// built ones. The parent has to sit inside this form already, since node() searches the form for
// the first tick box right after it is made.
void ParticleSettingsForm::build_triggers(QVBoxLayout* box, QWidget* parent) {
  auto toggle_for = [&](const char* name, const char* key, const QString& text) {
    QCheckBox* t = make_toggle(name, text, parent);
    settings_map_[t] = key;
    return t;
  };
  auto add_row = [&](const TriggerRow& row) {
    box->addWidget(toggle_for(row.toggle, row.key, row.text));
    for (const Companion& c : row.companions) {
      // The rule is used directly below, so each companion key must be present in the settings
      // table.
      const sim::ParticleSettingRule* rule = sim::find_particle_setting(c.key);
      double reset = 0.0;
      number_of(rule->default_value, reset);
      // Linger sliders run from 0 to LINGER_MAX and reset to 0, while thresholds and durations use
      // the table's range and default. So trigger_low_health_linger gets the fixed range and
      // trigger_low_health_threshold its own.
      const bool linger = std::string_view(c.key).ends_with("_linger");
      box->addWidget(make_slider(c.name, c.key, c.caption, parent, linger ? 0.0 : reset,
                                 linger ? 0.0 : rule->min, linger ? LINGER_MAX : rule->max, 1.0));
    }
  };
  box->addWidget(toggle_for("PreprocessOnRetrigger", "preprocess_on_retrigger", "preprocess on retrigger"));
  node("PreprocessOnRetrigger")
      ->setToolTip(
          "Re-apply preprocess each time a dynamic trigger re-fires, so the aura snaps to its full look "
          "instead of building up gradually.");
  box->addWidget(toggle_for("DynamicTriggers", "dynamic_triggers", "dynamic triggers"));
  QCheckBox* one_shot = toggle_for("DynamicOneShot", "dynamic_one_shot", "enable one-shot mode");
  one_shot->setToolTip("creates a new particle on every trigger which disappears after it's finished.");
  box->addWidget(one_shot);
  const auto& built = built_triggers();
  for (const TriggerRow& row : placed_triggers()) {
    add_row(row);
    if (row.key == std::string("trigger_after_perfect_parry")) add_row(built[3]);
  }
  // The action type: its toggle, its list and its linger.
  box->addWidget(toggle_for(built[0].toggle, built[0].key, built[0].text));
  auto* types = make_list("TriggerActionTypeOption", to_list(sim::ACTION_TYPE_NAMES), parent);
  // If the list holds no "Attack", findText gives -1 and the list starts without a selection.
  types->setCurrentIndex(types->findText("Attack"));
  settings_map_[types] = "trigger_action_type_value";
  box->addWidget(types);
  const Companion& linger = built[0].companions[0];
  box->addWidget(make_slider(linger.name, linger.key, linger.caption, parent, 0.0, 0.0, LINGER_MAX, 1.0));
  add_row(built[1]);
  add_row(built[2]);
  box->addWidget(toggle_for("TriggersInverted", "triggers_inverted", "invert triggers"));
}

// Connects the finished controls and sets the first visibility. Everything it looks up must exist
// by now, as the results of findChild are used without a check.
void ParticleSettingsForm::wire() {
  const auto changed = [this] { _setting_value_changed(); };
  connect(findChild<QComboBox*>("EmissionShape"), &QComboBox::activated, this, [this] {
    _update_emission_visibility();
    _setting_value_changed();
  });
  connect(attach_limb_, &QComboBox::activated, this, [this] {
    _update_attach_visibility();
    _setting_value_changed();
  });
  // The flip list has no entry in settings_map_, so the loop at the end would miss it; the same
  // goes for the attach list above and the three attach tick boxes below.
  connect(flip_option_, &QComboBox::activated, this, changed);
  connect(findChild<QCheckBox*>("CapFramerate"), &QCheckBox::toggled, this,
          [this] { _update_framerate_visibility(); });
  // Changes only what is shown. The setting itself is reported through the connection made in the
  // loop below.
  connect(findChild<QCheckBox*>("CustomPreprocess"), &QCheckBox::toggled, this,
          [this] { _update_custom_preprocess_visibility(); });
  // The trigger controls are built under the same switch; without it these lookups would return
  // null.
  if (switches_.enable_triggers) {
    std::vector<const char*> toggles = {"DynamicTriggers", "DynamicOneShot"};
    for (const auto* rows : {&placed_triggers(), &built_triggers()})
      for (const TriggerRow& row : *rows) toggles.push_back(row.toggle);
    for (const char* n : toggles)
      connect(findChild<QCheckBox*>(n), &QCheckBox::toggled, this, [this] { _on_trigger_toggled(); });
    connect(findChild<QComboBox*>("TriggerActionTypeOption"), &QComboBox::activated, this,
            [this] { _on_trigger_toggled(); });
  }
  _update_framerate_visibility();
  _update_custom_preprocess_visibility();
  _update_emission_visibility();
  _update_attach_visibility();
  if (switches_.enable_triggers) _update_trigger_visibility();
  for (QCheckBox* t : {mirror_pair_, position_only_, consistent_side_})
    connect(t, &QCheckBox::toggled, this, changed);
  for (const auto& [w, key] : settings_map_) {
    // Turns the map round, from widget to key into key to widget. load_settings and get_settings
    // walk nodes_map_, so before this loop they would find nothing to fill or read.
    nodes_map_[key] = w;
    if (auto* s = qobject_cast<SettingsSlider*>(w))
      connect(s, &SettingsSlider::value_changed, this, changed);
    else if (auto* c = qobject_cast<QComboBox*>(w))
      connect(c, &QComboBox::activated, this, changed);
    else if (auto* b = qobject_cast<QCheckBox*>(w))
      connect(b, &QCheckBox::toggled, this, changed);
    else if (auto* p = qobject_cast<VarnColorPicker*>(w))
      connect(p, &VarnColorPicker::color_changed, this, changed);
    else
      for (SettingsSlider* axis : w->findChildren<SettingsSlider*>())
        connect(axis, &SettingsSlider::value_changed, this, changed);
  }
}

// Keys that are missing or hold another type leave their control unchanged in the loop. The
// attach, emission and flip settings fall back to fixed values instead, so they do not carry over
// from the settings shown before.
void ParticleSettingsForm::load_settings(const engine::Dictionary& settings) {
  for (const auto& [key, w] : nodes_map_) {
    const engine::Variant* v = settings.find(key);
    if (!v) continue;
    double d = 0.0;
    if (auto* s = qobject_cast<SettingsSlider*>(w)) {
      if (number_of(*v, d)) s->set_value(d);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      // setChecked emits toggled when the state changes, so settings_changed can go out from
      // inside this loop while other controls still hold their earlier values.
      if (v->is_bool()) b->setChecked(v->as_bool());
    } else if (auto* p = qobject_cast<VarnColorPicker*>(w)) {
      if (v->is_color()) p->set_color(to_qcolor(v->as_color()));
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      if (v->is_string()) select_text(c, QString::fromStdString(v->as_string()));
    } else if (v->is_vector2()) {
      const auto axes = w->findChildren<SettingsSlider*>();
      axes[0]->set_value(v->as_vector2().x);
      axes[1]->set_value(v->as_vector2().y);
    }
  }
  // A value of the wrong type counts as missing and gives the fallback.
  auto flag = [&](const char* key, bool fallback) {
    const engine::Variant* v = settings.find(key);
    return v && v->is_bool() ? v->as_bool() : fallback;
  };
  auto text = [&](const char* key, const QString& fallback) {
    const engine::Variant* v = settings.find(key);
    return v && v->is_string() ? QString::fromStdString(v->as_string()) : fallback;
  };
  if (switches_.enable_limb_attach) {
    QString limb = migrate_limb(text("attach_limb", QString()));
    // An empty limb selects the "none" entry; a name that the list does not know leaves the
    // current selection.
    select_text(attach_limb_, limb.isEmpty() ? ATTACH_LIMB_NONE : limb);
  }
  set_toggle_silently(mirror_pair_, flag("attach_pair_mirror", true));
  // The box reads "turn with the limb", the opposite of the key: attach_position_only true shows
  // it unticked, and a missing key does the same. get_settings inverts it back.
  set_toggle_silently(position_only_, !flag("attach_position_only", true));
  set_toggle_silently(consistent_side_, flag("attach_consistent_side", true));
  // Called by hand, because lists set from code and silently set tick boxes do not run the
  // handlers that would do this.
  _update_framerate_visibility();
  _update_custom_preprocess_visibility();
  _update_attach_visibility();
  if (switches_.enable_triggers) _update_trigger_visibility();
  // Selected again after the loop so that a missing key brings the list back to "rectangle". The
  // visibility update reads the list and has to come after it.
  select_text(findChild<QComboBox*>("EmissionShape"), text("emission_shape", "rectangle"));
  _update_emission_visibility();
  // Random wins when both flags are set. With neither the list shows none.
  flip_option_->setCurrentIndex(flag("random_flip", false)  ? FLIP_OPTION_RANDOM
                                : flag("flip_shape", false) ? FLIP_OPTION_ALL
                                                            : FLIP_OPTION_NONE);
}

// Collects the current state of all controls, hidden ones included. The keys that need translating
// are written first, and the loop then fills in the rest.
engine::Dictionary ParticleSettingsForm::get_settings() const {
  engine::Dictionary out;
  auto colour_of = [](const QColor& c) { return engine::Color{c.redF(), c.greenF(), c.blueF(), c.alphaF()}; };
  out.set("start_color", colour_of(findChild<VarnColorPicker*>("StartColor")->current_color));
  out.set("end_color", colour_of(findChild<VarnColorPicker*>("EndColor")->current_color));
  const int shape = findChild<QComboBox*>("Shape")->currentIndex();
  // The name is taken by index from shape_names_; without a valid selection the shape is written
  // as "circle".
  out.set("shape", shape >= 0 && shape < shape_names_.size() ? shape_names_[shape].toStdString()
                                                             : std::string("circle"));
  const QString limb = attach_limb_->currentIndex() < 0 ? ATTACH_LIMB_NONE : attach_limb_->currentText();
  // No attachment is stored as an empty text, which load_settings turns back into the "none"
  // entry.
  out.set("attach_limb", limb == ATTACH_LIMB_NONE ? std::string() : limb.toStdString());
  out.set("attach_pair_mirror", mirror_pair_->isChecked());
  out.set("attach_position_only", !position_only_->isChecked());
  out.set("attach_consistent_side", consistent_side_->isChecked());
  for (const auto& [key, w] : nodes_map_) {
    // Keys written above are left alone; without this test the loop would write the shape a second
    // time, from the list's displayed text.
    if (out.find(key)) continue;
    if (auto* s = qobject_cast<SettingsSlider*>(w)) {
      // Whole keys are written whole, as the style check keeps them.
      const sim::ParticleSettingRule* rule = sim::find_particle_setting(key);
      // The slider works in decimals, so its value is rounded to the nearest whole number: 7.98 is
      // written as 8, where a plain cast would cut it to 7.
      if (rule && rule->kind == sim::SettingKind::Whole)
        out.set(key, static_cast<std::int64_t>(std::llround(s->get_data())));
      else
        out.set(key, s->get_data());
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
      // A list without a selection leaves its key out instead of writing an empty text.
      if (c->currentIndex() >= 0) out.set(key, c->currentText().toStdString());
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
      out.set(key, b->isChecked());
    } else if (!qobject_cast<VarnColorPicker*>(w)) {
      const auto axes = w->findChildren<SettingsSlider*>();
      out.set(key, engine::Vector2{axes[0]->get_data(), axes[1]->get_data()});
    }
  }
  // One choice gives two flags, at most one of them true: none writes false and false, all sets
  // flip_shape, and random sets random_flip.
  out.set("flip_shape", flip_option_->currentIndex() == FLIP_OPTION_ALL);
  out.set("random_flip", flip_option_->currentIndex() == FLIP_OPTION_RANDOM);
  return out;
}

void ParticleSettingsForm::set_start_color(const QColor& color) {
  start_color = color;
  _setting_value_changed();
}

void ParticleSettingsForm::set_end_color(const QColor& color) {
  end_color = color;
  _setting_value_changed();
}

// Listeners get the complete dictionary, not the single key that changed, so they need no state of
// their own to merge it into.
void ParticleSettingsForm::_setting_value_changed() { Q_EMIT settings_changed(get_settings()); }

void ParticleSettingsForm::_on_trigger_toggled() {
  // The visibility is brought up to date first, so listeners of settings_changed find the form
  // already matching the new trigger state.
  _update_trigger_visibility();
  _setting_value_changed();
}

void ParticleSettingsForm::_update_framerate_visibility() {
  // Hiding the slider does not clear it: get_settings still writes its value, and it shows again
  // unchanged when the box is ticked.
  node("Framerate")->setVisible(findChild<QCheckBox*>("CapFramerate")->isChecked());
}

void ParticleSettingsForm::_update_custom_preprocess_visibility() {
  node("CustomPreprocessValue")->setVisible(findChild<QCheckBox*>("CustomPreprocess")->isChecked());
}

QString ParticleSettingsForm::_current_emission_shape() const {
  auto* list = findChild<QComboBox*>("EmissionShape");
  // Without a selection the shape counts as "rectangle", the same fallback that load_settings
  // uses.
  return list->currentIndex() < 0 ? QString("rectangle") : list->currentText();
}

void ParticleSettingsForm::_update_emission_visibility() {
  // Anything but "circle" shows the two rect sizes, so another emission shape would get them as
  // well.
  const bool circle = _current_emission_shape() == "circle";
  node("Rect Size X")->setVisible(!circle);
  node("Rect Size Y")->setVisible(!circle);
  node("CircleRadius")->setVisible(circle);
}

void ParticleSettingsForm::_update_attach_visibility() {
  // Index 0 counts as not attached, and so does a list without a selection, whose index is -1. The
  // "none" entry therefore has to stay first.
  const bool attached = switches_.enable_limb_attach && attach_limb_->currentIndex() > 0;
  for (QCheckBox* t : {mirror_pair_, position_only_, consistent_side_}) t->setVisible(attached);
  const bool eyes = switches_.enable_limb_attach && attach_limb_->currentText() == "Eyes";
  for (const char* n : {"EyeSpacing", "EyeLeftYOffset", "EyeRightYOffset"})
    if (QWidget* w = node(n)) w->setVisible(eyes);
}

// Needs the trigger controls, so callers check enable_triggers first. A tick box's state is read
// whether or not it is visible, which is why each condition below also includes the main switch.
void ParticleSettingsForm::_update_trigger_visibility() {
  auto on = [this](const char* n) { return findChild<QCheckBox*>(n)->isChecked(); };
  const bool triggers = on("DynamicTriggers");
  // Lingers and durations are shown only while dynamic triggers are on and one-shot mode is off.
  const bool timers = triggers && !on("DynamicOneShot");
  node("DynamicOneShot")->setVisible(triggers);
  for (const auto* rows : {&placed_triggers(), &built_triggers()}) {
    for (const TriggerRow& row : *rows) {
      node(row.toggle)->setVisible(triggers);
      const bool own = on(row.toggle);
      for (const Companion& c : row.companions) {
        const bool threshold = std::find_if(std::begin(THRESHOLDS), std::end(THRESHOLDS), [&](const char* t) {
                                 return std::string_view(t) == c.name;
                               }) != std::end(THRESHOLDS);
        // With dynamic triggers, one-shot mode and "at low health" all ticked, the "Health %"
        // slider is visible and its linger hidden; leaving one-shot mode shows both, and unticking
        // the row hides both.
        node(c.name)->setVisible(own && (threshold ? triggers : timers));
      }
    }
  }
  // The list is not a companion of its row, so the loop above does not reach it. It follows its
  // tick box but, like the thresholds, stays visible in one-shot mode.
  node("TriggerActionTypeOption")->setVisible(triggers && on("TriggerActionType"));
  node("TriggersInverted")->setVisible(timers);
}

}  // namespace app

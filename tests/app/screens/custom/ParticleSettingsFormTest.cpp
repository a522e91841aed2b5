// The particle settings form: a dictionary loaded into it reads back as the style check would keep it
// (out-of-range values clamped to the same table's ranges), every key of the table has a control,
// typed slider values are clamped, the hit spark role writes no trigger or eye key, and the form
// hosted in the game's window at both sizes shows every text whole with nothing overlapping.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>

#include <cmath>
#include <set>
#include <string>

#include "app/ScaledWindowFixture.h"
#include "app/screens/custom/ParticleSettingsForm.h"
#include "app/widgets/CollapsibleSection.h"
#include "app/widgets/SettingsSlider.h"
#include "sim/style/ParticleSettings.h"

namespace app {
namespace {

using engine::Dictionary;
using engine::Variant;

// Every key of the table with a value: the defaults, and for the keys without one a value of their kind.
Dictionary full_settings() {
  // The result holds no alpha key, so it can be compared key by key with what a form writes, which
  // leaves alpha out too.
  Dictionary d = sim::default_particle_settings().values;
  d.erase("alpha");  // read by the aura logic only; no control edits it
  d.set("lifetime", 1.0);
  d.set("hide_when_inactive", false);
  d.set("start_alpha", 1.0);
  d.set("end_alpha", 0.0);
  d.set("flip_with_character", true);
  d.set("attach_limb", std::string());
  d.set("attach_pair_mirror", true);
  d.set("attach_position_only", true);
  d.set("attach_consistent_side", true);
  return d;
}

// A set sorts the names, so two dictionaries filled in a different order still compare equal.
std::set<std::string> keys_of(const Dictionary& d) {
  std::set<std::string> out;
  for (const auto& [k, v] : d) out.insert(k.as_string());
  return out;
}

// The key sets are compared first, so a missing or extra key is reported there and the loop can
// skip it. Values are then compared by kind: colours, vectors and decimals with a tolerance, the
// rest exactly. If the two sides differ in kind, such as a decimal wanted and a whole number got,
// the exact comparison at the end decides.
void expect_same(const Dictionary& got, const Dictionary& want, const std::string& what) {
  EXPECT_EQ(keys_of(got), keys_of(want)) << what;
  for (const auto& [k, v] : want) {
    const Variant* g = got.find(k);
    if (!g) continue;
    if (v.is_color() && g->is_color()) {
      const engine::Color a = g->as_color(), b = v.as_color();
      EXPECT_NEAR(a.r, b.r, 1e-4) << what << " " << k.as_string();
      EXPECT_NEAR(a.g, b.g, 1e-4) << what << " " << k.as_string();
      EXPECT_NEAR(a.b, b.b, 1e-4) << what << " " << k.as_string();
      EXPECT_NEAR(a.a, b.a, 1e-4) << what << " " << k.as_string();
    } else if (v.is_vector2() && g->is_vector2()) {
      EXPECT_NEAR(g->as_vector2().x, v.as_vector2().x, 1e-9) << what << " " << k.as_string();
      EXPECT_NEAR(g->as_vector2().y, v.as_vector2().y, 1e-9) << what << " " << k.as_string();
    } else if (v.is_real() && g->is_real()) {
      EXPECT_NEAR(g->as_real(), v.as_real(), 1e-9) << what << " " << k.as_string();
    } else {
      EXPECT_TRUE(*g == v) << what << " " << k.as_string();
    }
  }
}

class ParticleSettingsFormTest : public ::testing::Test {};

// Nothing is loaded here, so a newly built form must already write a value for each key of the
// table.
TEST_F(ParticleSettingsFormTest, EveryTableKeyHasAControlAndIsWritten) {
  ParticleSettingsForm form("TrailSettings");
  const Dictionary out = form.get_settings();
  for (const sim::ParticleSettingRule& rule : sim::particle_settings_table()) {
    const std::string key(rule.key);
    // The table has this key but the form has no control for it, so here the test is that it stays
    // out of the output.
    if (key == "alpha") {
      EXPECT_FALSE(out.has(key));
      continue;
    }
    EXPECT_TRUE(out.has(key)) << key;
    // These keys may be missing from nodes_map(), because their controls are not required to be
    // registered there. A new table key outside this list fails until its control is in the map.
    const bool own_control = key == "flip_shape" || key == "random_flip" || key.starts_with("attach_limb") ||
                             key == "attach_pair_mirror" || key == "attach_position_only" ||
                             key == "attach_consistent_side";
    EXPECT_TRUE(own_control || form.nodes_map().count(key)) << key;
  }
  // The loop above finds missing keys; this count also catches extra ones. A key added to the
  // table changes the number here and in AnEditRaisesTheWholeDictionary.
  EXPECT_EQ(out.size(), 103u);
  // Every numeric control is a slider with the table's range.
  for (const auto& [key, w] : form.nodes_map()) {
    // Null for controls that are not sliders. Their keys must still be in the table, so the rule
    // is asserted before they are skipped.
    auto* s = qobject_cast<SettingsSlider*>(w);
    const sim::ParticleSettingRule* rule = sim::find_particle_setting(key);
    ASSERT_NE(rule, nullptr) << key;
    if (!s) continue;
    // A slider may be narrower than its rule but not wider, since a wider one would offer values
    // outside the table's range.
    EXPECT_GE(s->min_value(), rule->min) << key;
    EXPECT_LE(s->max_value(), rule->max) << key;
  }
}

// The expected result comes from sim::sanitize_particle_settings rather than from written-out
// numbers, so a range changed in the table needs no change here as long as the form follows it.
TEST_F(ParticleSettingsFormTest, ADictionaryRoundTripsAsTheStyleCheckKeepsIt) {
  struct Case {
    const char* what;
    // Laid over full_settings(), so a case names just the keys it is about.
    Dictionary changes;
    Dictionary expected_differences;  // where the form differs from the check on purpose
  } cases[] = {
      {"the defaults", {}, {}},
      {"every kind changed",
       {{"shape", "star"},
        {"emission_shape", "circle"},
        {"random_flip", true},
        {"amount", std::int64_t{7}},
        {"gravity_x", -12.5},
        {"direction", engine::Vector2{0.6, 0.8}},
        {"start_color", engine::Color{1.0, 0.0, 0.2, 1.0}},
        {"attach_limb", "Eyes"},
        {"attach_position_only", false},
        {"dynamic_triggers", true},
        {"trigger_low_health", true},
        {"trigger_low_health_threshold", std::int64_t{45}},
        {"trigger_action_type_value", "Super"},
        {"custom_preprocess_value", 3.25}},
       {{"flip_shape", false}}},
      {"out of range, clamped by the table",
       {{"amount", std::int64_t{500}},
        {"gravity_x", -1e6},
        {"lifetime", 0.0},
        {"trigger_during_combo_linger", std::int64_t{999}},
        {"trigger_during_taunt_linger", std::int64_t{-4}},
        {"trigger_super_level_min", std::int64_t{40}},
        {"emission_circle_radius", 99.0},
        {"damping", 1e9},
        {"attach_eye_spacing", 80.0}},
       {}},
      {"whole numbers for decimal keys",
       {{"gravity_y", std::int64_t{30}}, {"start_scale", std::int64_t{2}}},
       {}},
      {"legacy limb names", {{"attach_limb", "LeftArm"}}, {{"attach_limb", "LeftHand"}}},
      {"a body limb means none", {{"attach_limb", "Body"}}, {{"attach_limb", ""}}},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so changes from one case do not reach the next.
    Dictionary in = full_settings();
    for (const auto& [k, v] : c.changes) in.set(k, v);
    Dictionary want = sim::sanitize_particle_settings(Variant(in))->values;
    // The check's result may carry alpha even though the input has none, and the form does not
    // write it.
    want.erase("alpha");
    // Applied after the check, so these values win over its result: for "LeftArm" the form must
    // give "LeftHand" whatever the check keeps.
    for (const auto& [k, v] : c.expected_differences) want.set(k, v);
    ParticleSettingsForm form("TrailSettings");
    form.load_settings(in);
    const Dictionary out = form.get_settings();
    expect_same(out, want, c.what);
    // What the form writes the check keeps as it is.
    expect_same(sim::sanitize_particle_settings(Variant(out))->values, out,
                std::string(c.what) + " (checked)");
  }
}

TEST_F(ParticleSettingsFormTest, TypedSliderValuesAreClamped) {
  struct Case {
    // The object name of the slider, which is separate from the settings key below: "Particle
    // Amount" edits "amount".
    const char* control;
    const char* key;
    const char* typed;
    // Its kind also picks the comparison: decimals get a tolerance, whole numbers must match
    // exactly.
    Variant expected;
  } cases[] = {
      {"Particle Amount", "amount", "9999", std::int64_t{32}},
      {"Gravity X", "gravity_x", "-500", -100.0},
      {"Particle Lifetime", "lifetime", "0", 0.064},
      {"TriggerDuringTauntLinger", "trigger_during_taunt_linger", "400", std::int64_t{120}},
      {"CircleRadius", "emission_circle_radius", "1e5", 32.0},
  };
  for (const Case& c : cases) {
    ParticleSettingsForm form("TrailSettings");
    // A widget takes the keyboard focus only once it is visible, so the form is shown before
    // setFocus().
    form.show();
    auto* slider = form.findChild<SettingsSlider*>(c.control);
    ASSERT_NE(slider, nullptr) << c.control;
    QLineEdit* box = slider->value_box();
    box->setFocus();
    // Selecting everything and pressing Backspace empties the box. Without this the typed digits
    // would join the old text instead of replacing it.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, c.typed);
    // Read with no Enter key and no change of focus, so the value must be taken over and clamped
    // during typing. For "-500" the box passes through "-", "-5" and "-50" before the last digit
    // brings the result to -100.
    const Variant got = form.get_settings().get(c.key);
    if (c.expected.is_real())
      EXPECT_NEAR(got.as_real(), c.expected.as_real(), 1e-9) << c.control;
    else
      EXPECT_TRUE(got == c.expected) << c.control;
  }
}

TEST_F(ParticleSettingsFormTest, CircleRadiusResetsToItsOwnValue) {
  ParticleSettingsForm form("TrailSettings");
  auto* radius = form.findChild<SettingsSlider*>("CircleRadius");
  ASSERT_NE(radius, nullptr);
  // Moved away from 12 first, otherwise the check below would pass even if the reset did nothing.
  radius->set_value(3.0);
  radius->_on_ResetButton_pressed();
  EXPECT_DOUBLE_EQ(form.get_settings().get("emission_circle_radius").as_real(), 12.0);
}

TEST_F(ParticleSettingsFormTest, HitSparkRoleWritesNoTriggerOrEyeKey) {
  ParticleSettingsForm form("HitsparkParticles");
  EXPECT_FALSE(form.enable_triggers());
  EXPECT_FALSE(form.enable_limb_attach());
  // In this role the section is not created at all, which is stricter than being hidden.
  EXPECT_EQ(form.findChild<QWidget*>("TriggersSection"), nullptr);
  Dictionary in = full_settings();
  // A real limb name goes in to show that a form with limb attachment off does not hand it back.
  in.set("attach_limb", "Head");
  form.load_settings(in);
  const Dictionary out = form.get_settings();
  for (const auto& [k, v] : out) {
    const std::string key = k.as_string();
    const sim::ParticleSettingRule* rule = sim::find_particle_setting(key);
    EXPECT_FALSE(key.starts_with("trigger") || key.starts_with("attach_eye") || key.starts_with("dynamic") ||
                 key == "triggers_inverted" || key == "preprocess_on_retrigger")
        << key;
    // Whatever is left must still be a key the table knows.
    EXPECT_NE(rule, nullptr) << key;
  }
  EXPECT_TRUE(out.has("local_coords"));
  EXPECT_TRUE(out.has("flip_with_character"));
  EXPECT_EQ(out.get("attach_limb").as_string(), "");
  EXPECT_TRUE(form.findChild<QWidget*>("MirrorPair")->isHidden());
  auto* position = form.findChild<CollapsibleSection*>("PositionSection");
  ASSERT_NE(position, nullptr);
  EXPECT_EQ(position->section_title(), "Position");
}

TEST_F(ParticleSettingsFormTest, TriggerRulesHideAndShowWithoutLosingValues) {
  ParticleSettingsForm form("TrailSettings");
  // The form is never shown in this test, so isVisible() would be false for every control.
  // isHidden() reports the control's own state instead. Each name passed in must exist in the
  // form.
  auto hidden = [&](const char* n) { return form.findChild<QWidget*>(n)->isHidden(); };
  EXPECT_TRUE(hidden("TriggerLowHealth"));
  EXPECT_FALSE(hidden("DynamicTriggers"));
  EXPECT_FALSE(hidden("PreprocessOnRetrigger"));
  EXPECT_EQ(form.findChild<QComboBox*>("TriggerActionTypeOption")->currentText(), "Attack");
  Dictionary in = full_settings();
  // Both switches are needed for the low health rows: the first brings up the trigger itself, the
  // second its threshold and linger. The same dictionary is changed and loaded again below, so
  // earlier changes carry on.
  in.set("dynamic_triggers", true);
  in.set("trigger_low_health", true);
  form.load_settings(in);
  EXPECT_FALSE(hidden("TriggerLowHealth"));
  EXPECT_FALSE(hidden("TriggerLowHealthThreshold"));
  EXPECT_FALSE(hidden("TriggerLowHealthLinger"));
  EXPECT_FALSE(hidden("TriggersInverted"));
  // One-shot hides the linger row and the inverted switch, while the threshold stays in view.
  in.set("dynamic_one_shot", true);
  form.load_settings(in);
  EXPECT_TRUE(hidden("TriggerLowHealthLinger"));
  EXPECT_FALSE(hidden("TriggerLowHealthThreshold"));
  EXPECT_TRUE(hidden("TriggersInverted"));
  // Hides the rows again while trigger_low_health is still true in the dictionary. It must read
  // back as true, because hiding a control does not clear its value.
  in.set("dynamic_triggers", false);
  form.load_settings(in);
  EXPECT_TRUE(hidden("TriggerLowHealthThreshold"));
  EXPECT_TRUE(form.get_settings().get("trigger_low_health").as_bool());
  // A text outside the list keeps the selection.
  in.set("trigger_action_type_value", "Super");
  // "Super" is loaded first because it differs from the initial "Attack": after the unknown
  // "Dance", reading "Super" proves the selection was kept and not reset.
  form.load_settings(in);
  in.set("trigger_action_type_value", "Dance");
  form.load_settings(in);
  EXPECT_EQ(form.get_settings().get("trigger_action_type_value").as_string(), "Super");
}

TEST_F(ParticleSettingsFormTest, LoadingAnEmptyDictionaryResetsOnlyTheAttachEmissionAndFlipKeys) {
  ParticleSettingsForm form("TrailSettings");
  Dictionary in = full_settings();
  // These values differ from the ones expected after the empty load, so each reset shows.
  // gravity_x is the counterpart that has to survive.
  in.set("attach_limb", "Eyes");
  in.set("attach_pair_mirror", false);
  in.set("attach_position_only", false);
  in.set("emission_shape", "circle");
  in.set("flip_shape", true);
  in.set("gravity_x", 40.0);
  form.load_settings(in);
  EXPECT_FALSE(form.findChild<QWidget*>("EyeSpacing")->isHidden());
  EXPECT_FALSE(form.findChild<QWidget*>("MirrorPair")->isHidden());
  EXPECT_TRUE(form.findChild<QWidget*>("Rect Size X")->isHidden());
  EXPECT_FALSE(form.findChild<QWidget*>("CircleRadius")->isHidden());
  EXPECT_TRUE(form.get_settings().get("flip_shape").as_bool());

  form.load_settings(Dictionary());
  const Dictionary out = form.get_settings();
  EXPECT_EQ(out.get("attach_limb").as_string(), "");
  EXPECT_TRUE(out.get("attach_pair_mirror").as_bool());
  EXPECT_TRUE(out.get("attach_position_only").as_bool());
  // The key reads true while this box is unticked, so the box's state must not be taken for the
  // key's value.
  EXPECT_FALSE(form.findChild<QCheckBox*>("PositionOnly")->isChecked());
  EXPECT_TRUE(out.get("attach_consistent_side").as_bool());
  EXPECT_EQ(out.get("emission_shape").as_string(), "rectangle");
  EXPECT_FALSE(out.get("flip_shape").as_bool());
  EXPECT_FALSE(out.get("random_flip").as_bool());
  EXPECT_DOUBLE_EQ(out.get("gravity_x").as_real(), 40.0);  // an overlay: the rest stays
  // The rows follow the reset values: no limb hides the eye and mirror controls, and the rectangle
  // swaps the radius for the sizes.
  EXPECT_TRUE(form.findChild<QWidget*>("EyeSpacing")->isHidden());
  EXPECT_TRUE(form.findChild<QWidget*>("MirrorPair")->isHidden());
  EXPECT_FALSE(form.findChild<QWidget*>("Rect Size X")->isHidden());
  EXPECT_TRUE(form.findChild<QWidget*>("CircleRadius")->isHidden());
}

TEST_F(ParticleSettingsFormTest, AnEditRaisesTheWholeDictionary) {
  ParticleSettingsForm form("TrailSettings");
  std::vector<Dictionary> seen;
  QObject::connect(&form, &ParticleSettingsForm::settings_changed,
                   [&](const Dictionary& d) { seen.push_back(d); });
  form.findChild<SettingsSlider*>("Gravity Y")->set_value(25.0);
  // One edit may raise the signal more than once, so the test asks for at least one and looks at
  // the last.
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().size(), 103u);
  EXPECT_DOUBLE_EQ(seen.back().get("gravity_y").as_real(), 25.0);
  // Cleared so that the slider's signals cannot satisfy the check on the check box.
  seen.clear();
  form.findChild<QCheckBox*>("DynamicTriggers")->setChecked(true);
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(seen.back().get("dynamic_triggers").as_bool());
  EXPECT_FALSE(form.findChild<QWidget*>("TriggerLowHealth")->isHidden());
}

}  // namespace

namespace test {
namespace {

// Gives the text that must fit on one line. Wrapped labels return nothing since they may break it,
// and so do combo boxes and line edits; those widgets still get the height, bounds and overlap
// checks.
QString shown_text(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->wordWrap() ? QString() : l->text();
  return {};
}

class ParticleSettingsFormWindowTest : public ScaledWindowFixture {};

TEST_P(ParticleSettingsFormWindowTest, EveryTextFitsAndNothingOverlaps) {
  auto* area = new QScrollArea(main_);
  // Lets the area fit the form to its viewport. The form can then be wider only if its minimum
  // width does not fit, which the width check below detects.
  area->setWidgetResizable(true);
  area->setGeometry(main_->rect());
  auto* form = new ParticleSettingsForm("TrailSettings");
  area->setWidget(form);
  // Controls in a closed section would not be visible, and the loop below skips those.
  for (CollapsibleSection* s : form->sections()) s->set_expanded(true);
  Dictionary in = full_settings();
  in.set("dynamic_triggers", true);
  in.set("trigger_low_health", true);
  in.set("attach_limb", "Eyes");
  form->load_settings(in);
  area->show();
  area->raise();
  // Lets pending layout work run before positions and sizes are read.
  QCoreApplication::processEvents();
  ASSERT_TRUE(form->isVisible());
  // Nothing runs off to the side: the form fits the window's width.
  EXPECT_LE(form->width(), area->viewport()->width());
  std::vector<std::pair<const QWidget*, QRect>> placed;
  int checked = 0;
  for (QWidget* w : form->findChildren<QWidget*>()) {
    if (!w->isVisible()) continue;
    // Containers are left out because they would overlap their own children.
    if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) && !qobject_cast<QComboBox*>(w) &&
        !qobject_cast<QLineEdit*>(w))
      continue;
    const QString text = shown_text(w);
    // Mapped into the form's coordinates, so widgets with different parents can be compared.
    const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
    // A check box has 16 pixels less for its text than its width: 120 wide leaves 104.
    const int room = qobject_cast<QCheckBox*>(w) ? w->width() - 16 : w->contentsRect().width();
    if (!text.isEmpty() && !qobject_cast<QPushButton*>(w)) {
      EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room)
          << "cut off: " << w->objectName().toStdString() << " " << text.toStdString();
    }
    EXPECT_GE(w->height(), w->fontMetrics().height()) << "too low: " << w->objectName().toStdString();
    EXPECT_TRUE(form->rect().contains(r)) << "outside the form: " << w->objectName().toStdString();
    // Compared with the widgets placed before it and added only afterwards, so each pair is tested
    // once and no widget meets itself. Rectangles that merely touch do not intersect.
    for (const auto& [other, o] : placed)
      EXPECT_FALSE(r.intersects(o)) << w->objectName().toStdString() << " overlaps "
                                    << other->objectName().toStdString();
    placed.emplace_back(w, r);
    ++checked;
  }
  // Guards against an empty pass: if the sections stayed closed, the loop would have little to
  // check and still succeed.
  EXPECT_GT(checked, 100);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ParticleSettingsFormWindowTest, ::testing::ValuesIn(WINDOW_SIZES),
                         window_size_name);

}  // namespace
}  // namespace test
}  // namespace app

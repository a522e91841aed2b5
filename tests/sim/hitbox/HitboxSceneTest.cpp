// Hitboxes as scenes place them: children of states, every setting a typed property.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/SimClasses.h"
#include "sim/hitbox/HitboxFixture.h"

namespace sim::test {
namespace {

// Registers before handing out the registry, so a caller can look up classes at once, whichever
// test runs first.
const engine::ClassRegistry& hitbox_registry() {
  register_hitbox_test_classes();
  return sim_registry();
}

// Loads scenes from memory through the real resource tree and loader, so a test writes only the
// JSON of the boxes it cares about.
class HitboxSceneTest : public ::testing::Test {
 protected:
  HitboxSceneTest() : overlay(std::make_shared<engine::MemoryMount>()), loader(resources, hitbox_registry()) {
    resources.mount(overlay);
  }
  // An object whose state "Slash" has the given children (JSON text).
  engine::SceneResult load_children(const std::string& children) {
    // Each call writes to the same path, so one test can load many scenes in turn.
    overlay->add("objects/Thing.json",
                 R"({"type": "BaseObj", "name": "Thing", "children": [{"type": "StateMachine",
                     "name": "StateMachine", "children": [{"type": "ObjectState", "name": "Slash",
                     "children": )" +
                     children + "}]}]}");
    // Without this the loader could answer with the scene cached from the previous call, since the
    // path does not change.
    loader.clear_cache();
    return loader.load("res://objects/Thing");
  }

  // Declared before loader, because members are constructed in this order and the loader is built
  // from it.
  engine::ResourceTree resources;
  std::shared_ptr<engine::MemoryMount> overlay;
  engine::SceneLoader loader;
};

TEST_F(HitboxSceneTest, HitboxesLoadUnderAStateWithTheirSettings) {
  const engine::SceneResult result = load_children(R"([
      {"type": "Hitbox", "name": "Blade", "props": {
        "x": 24, "y": -30, "width": 18, "height": 9, "activated": false, "_c_Damage": 0,
        "damage": 80, "damage_in_combo": 55, "chip_damage_modifier": "0.25",
        "hitbox_type": "OffensiveBurst", "hit_height": 2, "hitstun_ticks": 21, "plus_frames": -1024,
        "knockback": "12.5", "dir_x": 1, "dir_y": "-0.75", "camera_bump_dir": {"x": "0.5", "y": -1},
        "hit_particle": "res://fx/Sparkle", "whiff_sound_volume": -3.5, "hit_sound": "sound/slash.wav",
        "grounded_hit_state": "HurtGrounded2", "launch_reversible": true,
        "start_tick": 4, "active_ticks": 3, "looping": true, "misc_data": "spin\nfast"}},
      {"type": "ThrowBox", "name": "Grab", "props": {"throw_state": "ThrowForward", "width": 6}},
      {"type": "SweptHitbox", "name": "Dash", "props": {"_c_Raycast": 0, "to_x": 120, "to_y": -8,
        "hitbox_type": 6}}])");
  ASSERT_TRUE(result) << result.error();
  const std::unique_ptr<BaseObj> thing = result.value()->instance_as<BaseObj>();
  ASSERT_NE(thing, nullptr);

  // The object is only instanced, not added to a match, so its boxes are still found under their
  // scene names.
  const auto* blade = thing->get_node_as<Hitbox>("StateMachine/Slash/Blade");
  ASSERT_NE(blade, nullptr);
  EXPECT_EQ(blade->x, 24);
  EXPECT_EQ(blade->height, 9);
  EXPECT_FALSE(blade->activated);
  EXPECT_EQ(blade->damage, 80);
  EXPECT_EQ(blade->damage_in_combo, 55);
  // Written as text in the scene, so the decimal is read exactly and never passes through a binary
  // fraction.
  EXPECT_EQ(blade->chip_damage_modifier, Fixed::from_text("0.25"));
  EXPECT_EQ(blade->hitbox_type, HitboxType::OffensiveBurst);
  // An enumeration may be given by number or by name: 2 reads as Low here, while the hitbox type
  // above was given by its name.
  EXPECT_EQ(blade->hit_height, HitHeight::Low);
  EXPECT_EQ(blade->hitstun_ticks, 21);
  // The lowest value allowed; the range -1024 to 1024 includes both ends.
  EXPECT_EQ(blade->plus_frames, -1024);
  EXPECT_EQ(blade->knockback, Fixed::from_text("12.5"));
  EXPECT_EQ(blade->dir_x, Fixed::one());
  // Decimals accept whole numbers as well as text: dir_x was written as 1 and dir_y as "-0.75".
  // The camera pair below mixes the two forms in one value.
  EXPECT_EQ(blade->dir_y, Fixed::from_text("-0.75"));
  EXPECT_EQ(blade->camera_bump_dir, (FixedVec2{Fixed::from_text("0.5"), -Fixed::one()}));
  EXPECT_EQ(blade->hit_particle, "res://fx/Sparkle");
  // Volumes are ordinary reals, so a bare -3.5 is accepted here, although a decimal setting would
  // refuse it.
  EXPECT_EQ(blade->whiff_sound_volume, -3.5);
  EXPECT_EQ(blade->hit_sound, "sound/slash.wav");
  EXPECT_EQ(blade->grounded_hit_state, "HurtGrounded2");
  EXPECT_TRUE(blade->launch_reversible);
  EXPECT_EQ(blade->start_tick, 4);
  EXPECT_EQ(blade->active_ticks, 3);
  EXPECT_TRUE(blade->looping);
  // The raw string hands the backslash and the n to the JSON parser, which turns them into one
  // line break.
  EXPECT_EQ(blade->misc_data, "spin\nfast");
  // What the scene did not set keeps the code's default.
  EXPECT_EQ(blade->hitlag_ticks, 4);
  EXPECT_EQ(blade->whiff_sound, "sound/common/whiff1.wav");
  EXPECT_EQ(blade->aerial_hit_state, "HurtAerial");

  const auto* grab = thing->get_node_as<ThrowBox>("StateMachine/Slash/Grab");
  ASSERT_NE(grab, nullptr);
  EXPECT_EQ(grab->throw_state, "ThrowForward");
  // Width is a setting of the plain hitbox, so this shows that a derived box accepts inherited
  // settings next to its own.
  EXPECT_EQ(grab->width, 6);
  const auto* dash = thing->get_node_as<SweptHitbox>("StateMachine/Slash/Dash");
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(dash->to_x, 120);
  EXPECT_EQ(dash->to_y, -8);
  // The type was given as the number 6, which has to map to Detect.
  EXPECT_EQ(dash->hitbox_type, HitboxType::Detect);
}

TEST_F(HitboxSceneTest, ASettingOfTheWrongTypeIsALoadErrorNamingIt) {
  // A child that must fail to load, with pieces of text that the error has to contain. Pieces are
  // compared instead of the whole message, so its wording may change around them.
  struct Case {
    const char* child;
    std::vector<std::string> fragments;
  };
  // Each case breaks one rule: a real for a decimal, an unknown name or number for an enumeration,
  // a value one past its range (1025), text for a whole number, a number for a flag, a path that
  // climbs out with "..", and a setting that belongs to another class.
  const std::vector<Case> cases = {
      // A real would be a binary fraction, not the decimal the author wrote.
      {R"({"type": "Hitbox", "name": "Blade", "props": {"knockback": 12.5}})",
       {"Thing/StateMachine/Slash/Blade", "property \"knockback\"", "a decimal value"}},
      {R"({"type": "Hitbox", "name": "Blade", "props": {"hitbox_type": "Sideways"}})",
       {"Slash/Blade", "property \"hitbox_type\"", "Normal, Flip, ThrowHit"}},
      {R"({"type": "Hitbox", "name": "Blade", "props": {"hit_height": 3}})",
       {"Slash/Blade", "property \"hit_height\"", "High, Mid, Low"}},
      {R"({"type": "Hitbox", "name": "Blade", "props": {"plus_frames": 1025}})",
       {"Slash/Blade", "\"plus_frames\"", "from -1024 to 1024"}},
      {R"({"type": "Hitbox", "name": "Blade", "props": {"damage": "12"}})",
       {"Slash/Blade", "property \"damage\"", "a whole number"}},
      {R"({"type": "Hitbox", "name": "Blade", "props": {"hits_otg": 1}})", {"property \"hits_otg\""}},
      {R"({"type": "Hitbox", "name": "Blade", "props": {"whiff_particle": "../fx/Whoosh"}})",
       {"property \"whiff_particle\"", "invalid resource path"}},
      {R"({"type": "ThrowBox", "name": "Grab", "props": {"to_x": 3}})", {"Slash/Grab", "\"to_x\""}},
  };
  for (const Case& c : cases) {
    // Adds the child's JSON to any failure message, since all cases share the same checks.
    SCOPED_TRACE(c.child);
    const engine::SceneResult result = load_children(std::string("[") + c.child + "]");
    // Has to hold before error() is read below. A failure here ends the whole test, so the
    // remaining cases are not run.
    ASSERT_FALSE(result);
    for (const std::string& fragment : c.fragments)
      EXPECT_NE(result.error().find(fragment), std::string::npos) << result.error();
  }
}

// Every setting is exported with its type, so that scenes can set it and the editor can show it.
TEST_F(HitboxSceneTest, EverySettingIsExportedWithItsType) {
  using engine::PropertyKind;
  // A property kind with the names of all settings expected to have it.
  struct Group {
    PropertyKind kind;
    std::vector<const char*> names;
  };
  // The check runs from this list to the class, so a new setting is covered only once its name is
  // added here. A setting whose type changes has to move to the matching group.
  const std::vector<Group> groups = {
      {PropertyKind::Int,
       {"damage",
        "damage_in_combo",
        "minimum_damage",
        "hitstun_ticks",
        "combo_hitstun_ticks",
        "hitlag_ticks",
        "victim_hitlag",
        "combo_victim_hitlag",
        "damage_proration",
        "combo_scaling_amount",
        "parry_meter_gain",
        "guard_break_proration",
        "plus_frames",
        "priority",
        "group",
        "screenshake_amount",
        "screenshake_frames",
        "minimum_grounded_frames",
        "start_tick",
        "active_ticks",
        "loop_active_ticks",
        "loop_inactive_ticks",
        "_c_Damage",
        "_c_Frame_Data_and_Loops"}},
      {PropertyKind::Bool,
       {"activated",
        "scale_combo",
        "cancellable",
        "increment_combo",
        "hits_otg",
        "hits_vs_standing",
        "hits_vs_grounded",
        "hits_vs_aerial",
        "can_counter_hit",
        "ignore_armor",
        "force_grounded",
        "can_clash",
        "hits_vs_dizzy",
        "beats_grab",
        "hits_projectiles",
        "ignore_projectile_armor",
        "allowed_to_hit_own_team",
        "guard_break",
        "block_punishable",
        "parriable",
        "block_cancel_allowed",
        "replace_hit_particle",
        "bump_on_whiff",
        "rumble",
        "bass_on_whiff",
        "override_same_sfx",
        "override_same_wav",
        "launch_reversible",
        "vacuum",
        "send_away_from_center",
        "block_pushback_reversible",
        "knockdown",
        "knockdown_extends_hitstun",
        "hard_knockdown",
        "disable_collision",
        "air_ground_bounce",
        "ground_bounce",
        "wall_slam",
        "always_on",
        "looping"}},
      {PropertyKind::String,
       {"followup_state", "whiff_sound", "hit_sound", "hit_bass_sound", "grounded_hit_state",
        "aerial_hit_state", "misc_data"}},
      {PropertyKind::Real,
       {"whiff_sound_volume", "hit_sound_volume", "bass_sound_volume", "sfx_pitch_variation"}},
      {PropertyKind::ResourcePath, {"hit_particle", "whiff_particle"}},
  };
  const engine::ClassInfo* hitbox = hitbox_registry().find("Hitbox");
  ASSERT_NE(hitbox, nullptr);
  for (const Group& group : groups) {
    for (const char* name : group.names) {
      const engine::PropertyInfo* property = hitbox->find_property(name);
      // Stops the test on a missing name, because the next line reads through the pointer.
      ASSERT_NE(property, nullptr) << name;
      EXPECT_EQ(property->kind, group.kind) << name;
    }
  }
  // These settings all share the kind Custom, so the kind alone cannot tell a decimal from a hit
  // height. The kind name is compared as well.
  const std::vector<std::pair<const char*, const char*>> custom = {
      {"chip_damage_modifier", "decimal"},
      {"di_modifier", "decimal"},
      {"sdi_modifier", "decimal"},
      {"meter_gain_modifier", "decimal"},
      {"block_pushback_modifier", "decimal"},
      {"block_reverse_pushback_modifier", "decimal"},
      {"pushback_x", "decimal"},
      {"dir_x", "decimal"},
      {"dir_y", "decimal"},
      {"knockback", "decimal"},
      {"ground_bounce_knockback_modifier", "decimal"},
      {"camera_bump_dir", "decimal pair"},
      {"hitbox_type", "hitbox type"},
      {"hit_height", "hit height"},
  };
  for (const auto& [name, kind] : custom) {
    const engine::PropertyInfo* property = hitbox->find_property(name);
    ASSERT_NE(property, nullptr) << name;
    EXPECT_EQ(property->kind, PropertyKind::Custom) << name;
    EXPECT_EQ(property->kind_name, kind) << name;
  }
  const engine::ClassInfo* swept = hitbox_registry().find("SweptHitbox");
  ASSERT_NE(swept, nullptr);
  for (const char* name : {"to_x", "to_y"}) EXPECT_EQ(swept->find_property(name)->kind, PropertyKind::Int);
  // The setting is declared for Hitbox, so finding it here shows that the lookup also searches the
  // base classes.
  ASSERT_NE(swept->find_property("knockback"), nullptr);  // inherited
  const engine::ClassInfo* grab = hitbox_registry().find("ThrowBox");
  ASSERT_NE(grab, nullptr);
  EXPECT_EQ(grab->find_property("throw_state")->kind, PropertyKind::String);
}

// The game registers the simulation's classes in one call; scenes of fighters need the hitboxes too.
TEST(HitboxSceneRegistryTest, TheSimulationsClassesIncludeTheHitboxes) {
  // A fresh registry instead of the shared one, where the fixture's own registration would already
  // have put the hitbox classes and hidden a gap in register_sim_classes.
  engine::ClassRegistry registry;
  register_sim_classes(registry);
  for (const char* name : {"Hitbox", "ThrowBox", "SweptHitbox", "BoxDraw"})
    EXPECT_NE(registry.find(name), nullptr) << name;
  // Checks that the base classes are registered along with the names, since is_a depends on them.
  EXPECT_TRUE(registry.find("SweptHitbox")->is_a("CollisionBox"));
}

}  // namespace
}  // namespace sim::test

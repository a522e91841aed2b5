// Every sound the robot's scenes name has a synthesised sound, and the robot's names take its own.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/audio/MatchSounds.h"
#include "app/audio/Synth.h"
#include "engine/Json.h"
#include "engine/ResourceTree.h"

namespace app {
namespace {

// Works through the robot's own scene and those of its projectiles: each file is parsed, the
// root's direct child named Sounds is found, and every child name under it must map to a synth
// name that Synth has. The lines after the loop then check the name mapping by itself.
TEST(RobotSounds, EverySoundItsScenesNameIsSynthesised) {
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  for (const char* path :
       {"res://characters/robo/Robot.json", "res://characters/robo/projectiles/Grenade.json",
        "res://characters/robo/projectiles/GroundFire.json", "res://characters/robo/projectiles/Missile.json",
        "res://characters/robo/projectiles/MissileArc.json",
        "res://characters/robo/projectiles/MissileExplosion.json",
        "res://characters/robo/projectiles/NadeExplosion.json",
        "res://characters/robo/projectiles/OrbitalStrike.json"}) {
    const engine::ResourceData scene = resources.read(path);
    ASSERT_TRUE(scene) << path;
    const engine::JsonResult parsed = engine::parse_json(*scene);
    ASSERT_TRUE(parsed) << path;
    // The variant is kept in a named local so that it outlives the loop over its array; a
    // range-for does not reliably keep alive a temporary in the middle of a call chain.
    const engine::Variant children = parsed->as_dictionary().get("children");
    for (const engine::Variant& child : children.as_array()) {
      if (child.as_dictionary().get("name").as_string() != "Sounds") continue;
      const engine::Variant sounds = child.as_dictionary().get("children");
      for (const engine::Variant& sound : sounds.as_array()) {
        const std::string name = sound.as_dictionary().get("name").as_string();
        const std::optional<std::string> synth = MatchSounds::synth_name(name);
        // The path is in the message because the same loop serves eight scenes, and the assert
        // guards the dereference below.
        ASSERT_TRUE(synth.has_value()) << path << ": " << name;
        EXPECT_TRUE(Synth::has(*synth)) << name << " -> " << *synth;
      }
    }
  }
  // Numbered players share their stem's sound; the bass under the overflow stays the common one.
  EXPECT_EQ(MatchSounds::synth_name("ArmorBeep2"), MatchSounds::synth_name("ArmorBeep"));
  // Here the resulting name itself is checked: Charge2 gives robot_charge, with the robot's
  // prefix, while HitBass gives hit_bass without one.
  EXPECT_EQ(MatchSounds::synth_name("Charge2"), std::optional<std::string>("robot_charge"));
  EXPECT_EQ(MatchSounds::synth_name("HitBass"), std::optional<std::string>("hit_bass"));
}

}  // namespace
}  // namespace app

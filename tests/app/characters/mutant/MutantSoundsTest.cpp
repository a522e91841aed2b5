// Every sound the mutant's scenes name has a synthesised sound.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/audio/MatchSounds.h"
#include "app/audio/Synth.h"
#include "engine/Json.h"
#include "engine/ResourceTree.h"

namespace app {
namespace {

// Each scene file is parsed as JSON, and among the root's direct children the node named Sounds is
// picked out; the names of its children are the sounds to check. A Sounds node nested deeper is
// not looked at, and a scene without one passes with nothing checked.
TEST(MutantSounds, EverySoundItsScenesNameIsSynthesised) {
  engine::ResourceTree resources(STILLFRAME_DATA_DIR);
  for (const char* path :
       {"res://characters/mutant/Beast.json", "res://characters/mutant/projectiles/GasBomb.json",
        "res://characters/mutant/projectiles/AcidBubble.json",
        "res://characters/mutant/projectiles/GasBombBubble.json"}) {
    const engine::ResourceData scene = resources.read(path);
    ASSERT_TRUE(scene) << path;
    const engine::JsonResult parsed = engine::parse_json(*scene);
    ASSERT_TRUE(parsed) << path;
    const engine::Array children = parsed->as_dictionary().get("children").as_array();
    for (const engine::Variant& child : children) {
      if (child.as_dictionary().get("name").as_string() != "Sounds") continue;
      const engine::Array sounds = child.as_dictionary().get("children").as_array();
      for (const engine::Variant& sound : sounds) {
        const std::string name = sound.as_dictionary().get("name").as_string();
        const std::optional<std::string> synth = MatchSounds::synth_name(name);
        // A name can miss in two ways: no synth name belongs to it, or Synth lacks the one it maps
        // to. This assert also guards the dereference below.
        ASSERT_TRUE(synth.has_value()) << path << ": " << name;
        EXPECT_TRUE(Synth::has(*synth)) << name << " -> " << *synth;
      }
    }
  }
}

}  // namespace
}  // namespace app

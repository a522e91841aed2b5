#pragma once
// The states a fighter's scene file declares under its state machine, read straight from the file
// (no loading): the fighters' pose tests walk them to find a state drawn with no pose of its own.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/view/PoseLibrary.h"
#include "engine/Json.h"
#include "engine/ResourceTree.h"

namespace app::test {

struct SceneState {
  std::string name;
  std::int64_t first_hit = -1;  // the earliest hitbox's start tick, -1 without hitboxes
};

// Empty when the file is missing or unreadable.
inline std::vector<SceneState> scene_states(const engine::ResourceTree& resources, const std::string& path) {
  std::vector<SceneState> out;
  const engine::ResourceData scene = resources.read(path);
  if (!scene) return out;
  const engine::JsonResult parsed = engine::parse_json(*scene);
  if (!parsed) return out;
  // Copies: the Variant get() returns is gone by the loop body.
  const engine::Variant children = parsed->as_dictionary().get("children");
  for (const engine::Variant& child : children.as_array()) {
    if (child.as_dictionary().get("name").as_string() != "StateMachine") continue;
    const engine::Variant states = child.as_dictionary().get("children");
    for (const engine::Variant& state : states.as_array()) {
      SceneState s{state.as_dictionary().get("name").as_string()};
      const engine::Variant boxes = state.as_dictionary().get("children");
      for (const engine::Variant& box : boxes.is_array() ? boxes.as_array() : engine::Array()) {
        const engine::Dictionary& d = box.as_dictionary();
        if (d.get("name").as_string().rfind("Hitbox", 0) != 0) continue;
        const std::int64_t start = d.get("props").as_dictionary().get("start_tick").to_int();
        if (s.first_hit < 0 || start < s.first_hit) s.first_hit = start;
      }
      out.push_back(s);
    }
  }
  return out;
}

// Each state but the idle one has a pose of its own or an alias, not the idle fallback.
inline void expect_every_state_posed(const PoseLibrary& poses, const std::vector<SceneState>& states) {
  const PoseLibrary::Track& fallback = poses.track_for("NoSuchState");
  for (const SceneState& state : states) {
    if (state.name == "Wait") continue;
    EXPECT_NE(&poses.track_for(state.name), &fallback) << state.name << " falls back to the idle stance";
  }
}

}  // namespace app::test

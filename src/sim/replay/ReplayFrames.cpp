/*
 * Builds an empty frames record, decides whether an outside record can drive a playback, and finds
 * one side's actions or highest tick. The check covers the two side maps but not "finished",
 * "emotes" or "end_reason", so readers of those must test the types themselves.
 */
#include "sim/replay/ReplayFrames.h"

#include "sim/object/ReplayFramesCopy.h"

namespace sim {

using engine::Dictionary;
using engine::Variant;

Dictionary empty_replay_frames() {
  Dictionary frames;
  frames.set(1, Dictionary());
  frames.set(2, Dictionary());
  frames.set("finished", false);
  frames.set("emotes", Dictionary{{1, Dictionary()}, {2, Dictionary()}});
  return frames;
}

engine::Expected<void> check_replay_frames(const Variant& frames) {
  if (!frames.is_dictionary()) return engine::fail("the frames record is not a dictionary");
  for (int side : REPLAY_SIDES) {
    const Variant* actions = frames.as_dictionary().find(side);
    const std::string label = "side " + std::to_string(side);
    if (actions == nullptr) return engine::fail("the frames record has no " + label);
    if (!actions->is_dictionary()) return engine::fail(label + " of the frames record is not a dictionary");
    // The first fault ends the check. A side with an empty map passes, so the result of
    // empty_replay_frames is accepted.
    for (const auto& [tick, action] : actions->as_dictionary()) {
      if (!tick.is_int()) return engine::fail(label + " has a tick that is not a whole number");
      if (!action.is_dictionary())
        return engine::fail(label + " has an action at tick " + std::to_string(tick.as_int()) +
                            " that is not a dictionary");
    }
  }
  return {};
}

const Dictionary* side_actions(const Dictionary& frames, int side) {
  const Variant* actions = frames.find(side);
  return actions != nullptr && actions->is_dictionary() ? &actions->as_dictionary() : nullptr;
}

Dictionary* side_actions(Dictionary& frames, int side) { return unshared_side(frames, side); }

std::optional<std::int64_t> highest_tick(const Dictionary& frames, int side) {
  const Dictionary* actions = side_actions(frames, side);
  if (actions == nullptr) return std::nullopt;
  std::optional<std::int64_t> highest;
  for (const auto& [tick, action] : *actions) {
    // Every key is compared, so the result does not depend on the map's order: ticks 10, 30, 20
    // give 30. Starting from an empty optional lets tick 0 count as a real result.
    if (tick.is_int() && (!highest || tick.as_int() > *highest)) highest = tick.as_int();
  }
  return highest;
}

}  // namespace sim

#pragma once
// The replay frames record: every action each side's fighter consumed, by tick, with the match's emotes
// and end state. Keys are typed: the side keys 1 and 2 and every tick are whole numbers, next to the
// text keys "finished", "emotes" and (once the match has ended) "end_reason":
//   { 1: {tick: action record}, 2: {...}, "finished": bool, "emotes": {1: {tick: text}, 2: {...}},
//     "end_reason": "forfeit" | "ko" | "timeout" | "unknown" }
// Records also arrive from files and peers, so readers treat a missing or mistyped "emotes" as empty,
// and check_replay_frames decides whether an outside record may drive a match at all.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Expected.h"
#include "engine/Variant.h"

namespace sim {

inline constexpr int REPLAY_SIDES[] = {1, 2};

// Both sides empty, "finished" false, "emotes" with two empty side maps, no "end_reason".
engine::Dictionary empty_replay_frames();

// Fine when the value can drive a playback: a dictionary whose side keys 1 and 2 hold dictionaries of
// whole-number ticks to action dictionaries. Otherwise the reason.
engine::Expected<void> check_replay_frames(const engine::Variant& frames);

// The side's map of tick to action; null when the record has none (or holds something else there).
const engine::Dictionary* side_actions(const engine::Dictionary& frames, int side);
// The same to write to (unshared_side, ReplayFramesCopy.h).
engine::Dictionary* side_actions(engine::Dictionary& frames, int side);

// The highest whole-number tick of the side's actions; empty when it has none.
std::optional<std::int64_t> highest_tick(const engine::Dictionary& frames, int side);

}  // namespace sim

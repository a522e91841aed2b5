#pragma once
// Keeping a relay spectator's copy of the replay frames current. The players' side pushes only what
// is new since its last push (SpectatorFeed); the spectator merges each update into its frames
// (merge_spectator_update). Frames are {1: {tick: record}, 2: {tick: record}, "finished": bool,
// "emotes": {1: {tick: text}, 2: {tick: text}}}.
//
// An update comes from a player through the relay, so merging takes only what has the frames' shape:
// side maps keyed by ticks (whole numbers from 0) holding records (dictionaries), emotes as texts.
// Anything else in it is skipped.

#include <cstdint>

#include "engine/Variant.h"

namespace net {

// Writes the update's new ticks and emotes into frames; never removes a tick and never clears
// "finished".
void merge_spectator_update(engine::Dictionary& frames, const engine::Dictionary& update);

class SpectatorFeed {
 public:
  // What is new in frames since the last call: the ticks of each side above its mark (the whole side
  // again when the frames were cut back below it, as a resynchronisation does), "finished" once, and
  // emotes above each side's emote mark. Empty when nothing is new.
  engine::Dictionary take_update(const engine::Dictionary& frames);
  // Forgets what was pushed: the next update carries everything.
  void reset();

 private:
  bool started_ = false;
  std::int64_t tick_marks_[3] = {-1, -1, -1};
  std::int64_t emote_marks_[3] = {-1, -1, -1};
  bool finished_pushed_ = false;
};

}  // namespace net

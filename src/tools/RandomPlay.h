#pragma once
// Random play for testing at scale: at each of its turns a side picks "Continue" or one of the moves
// offered to it, with data drawn from that move's declared options and drawn turn options (steering,
// reverse and feint where the move allows them, a prediction where the match has them). The draws
// come from a generator of our own seeded by the caller, never from the match, so the same seed
// plays the same match. The records go through the fighter's action check like any other.

#include <cstdint>
#include <string>

#include "engine/BetterRng.h"
#include "engine/Variant.h"

namespace sim {
class CharacterState;
class Game;
struct MoveOption;
}  // namespace sim

namespace tools {

class RandomPlay {
 public:
  explicit RandomPlay(std::int64_t seed) : rng_(seed) {}

  // The record {"action", "data", "extra"} side submits now.
  engine::Dictionary pick(const sim::Game& game, std::int64_t side);

  // A value the widget gives; in_combo as the fighter's own combo runs (some panels change then).
  // With the move the option belongs to, its direction selectors offer what the move offers now, as
  // on the panel (a helper already out withdraws its directions).
  engine::Variant draw_value(const sim::MoveOption& option, bool in_combo,
                             const sim::CharacterState* move = nullptr);

 private:
  // A whole number from lo to hi, the ends more often than the rest, so that they are reached.
  std::int64_t draw_whole(std::int64_t lo, std::int64_t hi);
  bool draw_chance(std::int64_t in);

  engine::BetterRng rng_;
};

}  // namespace tools

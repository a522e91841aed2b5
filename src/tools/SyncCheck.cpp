/*
 * Runs a live match tick beside a clone and, while one is active, a ghost preview, and compares
 * their state hashes by name. start_ghost arms the preview before the actions are submitted;
 * simulate_one_tick then advances live match and clone and hands the live hashes to
 * follow_with_ghost. Both comparisons end in check, which keeps the count and the first mismatch.
 */
#include "tools/SyncCheck.h"

#include <algorithm>
#include <utility>

#include "sim/match/Game.h"

namespace tools {

namespace {

// Ghost steps a live tick may take at most (the hold when a ghost fighter becomes ready).
constexpr int MAX_GHOST_FRAMES_PER_TICK = 4 * sim::Game::GHOST_ACTIONABLE_FREEZE_TICKS;

using Hashes = std::vector<std::pair<std::string, std::uint32_t>>;

// Names missing from actual or hashed differently come first, then those found in actual alone.
// Expected a=1, b=2 against actual a=1, b=3, c=4 gives b, c.
std::vector<std::string> differences(const Hashes& expected, const Hashes& actual) {
  auto find = [](const Hashes& list, const std::string& name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == name; });
  };
  std::vector<std::string> names;
  for (const auto& entry : expected) {
    auto it = find(actual, entry.first);
    if (it == actual.end() || it->second != entry.second) names.push_back(entry.first);
  }
  for (const auto& entry : actual) {
    if (find(expected, entry.first) == expected.end()) names.push_back(entry.first);
  }
  return names;
}

}  // namespace

void SyncCheck::simulate_one_tick(sim::Game& game) {
  // Cloned before the live tick, so both start from the same state.
  std::unique_ptr<sim::Game> copy = game.clone_game();
  copy->set_name("SyncClone");
  auto* clone = static_cast<sim::Game*>(parent_.add_child(std::move(copy)));
  if (tamper_clone) tamper_clone(*clone);
  inner_.simulate_one_tick(game);
  clone->simulate_one_tick();
  ++ticks_;
  const Hashes live = sim::match_state_hashes(game);
  check("clone", game.current_tick, live, sim::match_state_hashes(*clone));
  // Taken out of the tree before the ghost is followed, so clones do not pile up under the parent.
  parent_.remove_child(*clone);
  follow_with_ghost(game, live);
}

void SyncCheck::start_ghost(const sim::Game& live, const std::array<engine::Dictionary, 2>& records) {
  // Dropped before the may_preview test: when no preview is possible, the old one must not be
  // compared with the new turn.
  ghost_.reset();
  if (!sim::GhostPreview::may_preview(live)) return;
  std::array<std::optional<sim::GhostChoice>, 2> choices;
  for (std::size_t i = 0; i < 2; ++i) {
    choices[i] = sim::GhostChoice{records[i].get("action").as_string(), records[i].get("data"),
                                  records[i].get("extra")};
  }
  ghost_ = std::make_unique<sim::GhostPreview>(live, parent_, choices);
  // As the live match does with a refused record.
  for (std::int64_t side = 1; side <= 2; ++side) {
    if (!ghost_->choice_error(side).empty()) ghost_->game().get_player(side)->on_action_selected("Continue");
  }
  ghost_ticks_ = 0;
}

void SyncCheck::follow_with_ghost(const sim::Game& game, const Hashes& live) {
  if (!ghost_) return;
  ++ghost_ticks_;
  // A frame need not advance the ghost's tick, as during a hold, so frames run until it catches up
  // with the live count. The cap ends the loop if it never does.
  for (int frame = 0; frame < MAX_GHOST_FRAMES_PER_TICK && !ghost_->finished() &&
                      ghost_->ghost_simulated_ticks() < ghost_ticks_;
       ++frame) {
    ghost_->physics_frame();
  }
  if (ghost_->ghost_simulated_ticks() == ghost_ticks_) {
    check("ghost", game.current_tick, live, sim::match_state_hashes(ghost_->game()));
  } else {
    // The ghost fell short or ended early; comparing with an empty list reports all the live names
    // as differing.
    check("ghost", game.current_tick, live, {});
  }
  // The live match takes new actions at its next turn; the preview knows only this turn's.
  if (ghost_->finished() || game.game_finished || inner_.is_waiting_on_player(game)) ghost_.reset();
}

void SyncCheck::check(const char* what, std::int64_t tick, const Hashes& expected, const Hashes& actual) {
  std::vector<std::string> names = differences(expected, actual);
  if (names.empty()) return;
  // Counts failed checks, not names, so one tick can add two. The clone is checked first and is
  // the one recorded if both fail.
  ++mismatches_;
  if (!first_) first_ = Mismatch{tick, what, std::move(names)};
}

}  // namespace tools

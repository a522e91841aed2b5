#pragma once
// The determinism check of sync-test: around every tick of a match, a clone taken just before the tick
// must come out of it identical, and the ghost preview of the actions submitted at a turn must play
// exactly what the live match then plays, up to the next turn.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Variant.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/GhostPreview.h"

namespace tools {

struct Mismatch {
  std::int64_t tick = 0;
  std::string check;  // "clone" or "ghost"
  std::vector<std::string> differs;
};

// The match's own turn loop, with the checks around every tick.
class SyncCheck final : public sim::MatchTurnLoop {
 public:
  explicit SyncCheck(engine::Node& parent) : parent_(parent) {}

  bool is_waiting_on_player(const sim::Game& game) const override {
    return inner_.is_waiting_on_player(game);
  }
  void open_turn(sim::Game& game) override { inner_.open_turn(game); }
  void resimulate(sim::Game& game) override { inner_.resimulate(game); }
  void undo(sim::Game& game, bool cut) override { inner_.undo(game, cut); }
  void start_playback(sim::Game& game) override { inner_.start_playback(game); }
  void simulate_one_tick(sim::Game& game) override;

  // Starts a preview of the records about to be submitted; the live match is compared with it
  // from its next tick on.
  void start_ghost(const sim::Game& live, const std::array<engine::Dictionary, 2>& records);

  std::int64_t ticks() const { return ticks_; }
  std::int64_t mismatches() const { return mismatches_; }
  const std::optional<Mismatch>& first() const { return first_; }

  // Runs on every clone before its tick, so that a test can make one diverge and see the check fail.
  std::function<void(sim::Game& clone)> tamper_clone;

 private:
  using Hashes = std::vector<std::pair<std::string, std::uint32_t>>;
  void follow_with_ghost(const sim::Game& game, const Hashes& live);
  void check(const char* what, std::int64_t tick, const Hashes& expected, const Hashes& actual);

  engine::Node& parent_;
  sim::GameTurnLoop inner_;
  std::unique_ptr<sim::GhostPreview> ghost_;
  std::int64_t ghost_ticks_ = 0;
  std::int64_t ticks_ = 0;
  std::int64_t mismatches_ = 0;
  std::optional<Mismatch> first_;
};

}  // namespace tools

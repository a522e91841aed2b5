#pragma once
// The ghost preview: while a turn is open, a whole copy of the live match (a ghost) plays the actions
// the two panels chose for up to GHOST_FRAMES ticks, and marks when each fighter would be able to act
// again. The view shows the ghost over the live match and draws the marks this records.
//
// A ghost never records, saves, sends or presents anything: the copy is made with make_ghost_game, so
// every object in it is a ghost (no presentation events, no replay frames, no global freezes), and
// the preview keeps its counters and labels here, outside the copied match.
//
// Pacing: a ghost step (ghost_tick) is driven by the physics frame (physics_frame) at ghost speeds 1
// and 2, and by the render frame (render_frame) at speeds 3 to 5, at most GHOST_MAX_CATCHUP_TICKS
// steps a frame. When a fighter becomes ready the ghost holds still for a few physics frames.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/Variant.h"
#include "sim/match/Game.h"

namespace engine {
class Node;
class SceneTree;
}  // namespace engine

namespace sim {

// A side's current choice on its panel: the parts of an action record.
struct GhostChoice {
  std::string action;
  engine::Variant data;
  engine::Variant extra;
};

struct GhostOptions {
  // The ghost speed id: 1 quarter, 5 half, 2 normal, 3 double, 4 triple speed.
  std::int64_t ghost_speed = 2;
  // Hold still for GHOST_ACTIONABLE_FREEZE_TICKS frames (else 1) when a fighter becomes ready.
  bool ghost_freeze = true;
};

// What the preview shows of one fighter; an empty label is hidden.
struct GhostMarks {
  std::optional<std::int64_t> ready_tick;
  std::string actionable_label;  // "Ready\nin 12f" or "Interrupt\nin 12f"
  std::string hit_frame_label;   // "Hit @ 5f"
  std::string block_frame_label;
  bool grounded_indicator = false;
};

// What happened in a frame or a step, for the caller (the main scene's handlers).
struct GhostEvents {
  std::int64_t simulated = 0;
  // More than GHOST_FRAMES ticks have been simulated: the preview starts over.
  bool finished = false;
  // A ghost fighter became ready (the ready sound).
  bool my_turn = false;
  // The hold after a fighter became ready ran out (the afterimage is taken now).
  bool make_afterimage = false;

  GhostEvents& operator+=(const GhostEvents& other);
};

class GhostPreview {
 public:
  // Whether a preview of the live match may run: it has started and allows prediction.
  static bool may_preview(const Game& live);

  // Copies the live match into a ghost under parent (the ghost's viewport) and hands each ghost
  // fighter its side's choice (none: the fighter keeps what it has). A choice the fighter refuses is
  // left out and reported in choice_error.
  GhostPreview(const Game& live, engine::Node& parent,
               const std::array<std::optional<GhostChoice>, 2>& choices, GhostOptions options = {});
  ~GhostPreview();
  GhostPreview(const GhostPreview&) = delete;
  GhostPreview& operator=(const GhostPreview&) = delete;

  Game& game() { return *ghost_; }
  const Game& game() const { return *ghost_; }
  const GhostOptions& options() const { return options_; }
  // Empty when the side's choice was taken.
  const std::string& choice_error(std::int64_t side) const { return choice_errors_[side == 2 ? 1 : 0]; }
  const GhostMarks& marks(std::int64_t side) const { return marks_[side == 2 ? 1 : 0]; }

  // ---- Pacing ----
  // One physics frame: the hold counts down, or (speeds 1 and 2) one ghost step runs.
  GhostEvents physics_frame();
  // One render frame of frame_micros at speeds 3 to 5: as many steps as the time allows, at most 4.
  GhostEvents render_frame(std::int64_t frame_micros);
  // One ghost step.
  GhostEvents ghost_tick();
  // Frames until the preview has finished; the tree's frame ends after each when one is given.
  GhostEvents run_to_end(engine::SceneTree* tree = nullptr);

  // ---- Counters ----
  std::int64_t ghost_tick_count() const { return ghost_tick_; }
  std::int64_t ghost_simulated_ticks() const { return ghost_simulated_ticks_; }
  std::int64_t ghost_actionable_freeze_ticks() const { return ghost_actionable_freeze_ticks_; }
  bool finished() const { return ghost_simulated_ticks_ > Game::GHOST_FRAMES; }
  bool ghost_actionable(std::int64_t side) const { return actionable_[side == 2 ? 1 : 0]; }

 private:
  void update_readiness(std::int64_t side, GhostEvents& events);
  void show_block_label(std::int64_t side);
  void queue_ghost_block_continue(Fighter& fighter);
  void show_actionable_label(std::int64_t side, const std::string& label);

  engine::Node* parent_ = nullptr;
  Game* ghost_ = nullptr;  // owned by parent_ while the preview lives
  GhostOptions options_;
  std::array<std::string, 2> choice_errors_;
  std::array<GhostMarks, 2> marks_;
  std::array<bool, 2> actionable_{};
  std::array<std::optional<std::int64_t>, 2> ready_candidate_;
  std::int64_t ghost_tick_ = 0;
  std::int64_t ghost_simulated_ticks_ = 0;
  std::int64_t ghost_actionable_freeze_ticks_ = 0;
  // Unspent render time, in microseconds times 60 times the speed factor's numerator (exact).
  std::int64_t ghost_accum_ = 0;
};

}  // namespace sim

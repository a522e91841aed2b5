#pragma once
// The frame driver: what one physics frame (1/60 s) does to a live match. Each frame decides whether
// the match advances by one tick, stands still (a freeze, frame advance waiting for a step, a slowed
// playback speed, an open turn, an online opponent not ready), plays recorded actions back, replays
// them all at once (resimulation) or carries out an undo; it counts the freezes down, closes turns and,
// after the end of the match, keeps it moving until the automatic replay starts.
//
// Pure simulation, no clock: the caller says "one physics frame passed" (physics_frame) and draws
// afterwards. A tick decided in a frame runs at the end of that same frame, after the decision, as the
// game's deferred call would. The ghost preview has a pacing of its own (GhostPreview.h).
//
// The driver decides; the match's turn loop acts (MatchTurnLoop). GameTurnLoop is the match itself;
// tests put a recording loop in its place to watch the decisions.
//
// One driver per match, like the match's own fields: a rebuilt match (undo, playback) gets a new one
// with the same settings. It is a plain value, so a copied match with a copied driver goes on alike.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace sim {

class Game;

// The player settings the driver reads every frame (the game's global options).
struct FrameDriverSettings {
  // Frame-advance mode: the match ticks only when a step is asked for (advance_frame_input).
  bool frame_advance = false;
  // 1: every frame, 2: one in two, 4: one in four, -1: two of every three.
  std::int64_t playback_speed_mod = 1;
  // The online layer is active: it gates ticks with network_simulate_ready.
  bool online = false;
};

// The operations the driver calls on the match.
class MatchTurnLoop {
 public:
  virtual ~MatchTurnLoop() = default;
  // Some fighter can act and the match waits for its action.
  virtual bool is_waiting_on_player(const Game& game) const = 0;
  // One waiting frame of the turn opening (one side's branch a frame).
  virtual void open_turn(Game& game) = 0;
  virtual void simulate_one_tick(Game& game) = 0;
  // Every recorded tick up to the resimulation target (or the end of the match) at once.
  virtual void resimulate(Game& game) = 0;
  virtual void undo(Game& game, bool cut) = 0;
  // Hands the match over to a replay of itself; the caller rebuilds the match.
  virtual void start_playback(Game& game) = 0;
};

// The match's own turn loop.
class GameTurnLoop final : public MatchTurnLoop {
 public:
  bool is_waiting_on_player(const Game& game) const override;
  void open_turn(Game& game) override;
  void simulate_one_tick(Game& game) override;
  void resimulate(Game& game) override;
  void undo(Game& game, bool cut) override;
  void start_playback(Game& game) override;
};

// What a physics frame did, for the caller (view, tool, tests).
struct FrameOutcome {
  // Ticks simulated at the end of the frame (one, or every tick of a resimulation).
  std::int64_t ticks = 0;
  bool resimulated = false;
  // The turn opening ran this frame.
  bool turn_opening = false;
  // An undo or playback hand-over ran: the caller rebuilds the match from its match_data.
  bool undone = false;
  bool playback_started = false;
  // The view advances its camera (screenshake) this frame although no tick ran.
  bool camera_tick = false;
  // A hit freeze runs: the visual effects keep moving.
  bool effects_tick = false;
  // Online: tell the opponent this side is ready to simulate (sync_tick).
  bool sync_tick = false;
};

class FrameDriver {
 public:
  FrameDriver() = default;
  explicit FrameDriver(FrameDriverSettings driver_settings) : settings(driver_settings) {}

  FrameDriverSettings settings;

  // ---- Written by the replay controls and the match's input handling ----
  // One step was asked for in frame-advance mode; spent by the frame that ticks.
  bool advance_frame_input = false;
  // The playback hotkey: the next frame hands the match over to a replay from its start.
  bool buffer_playback = false;
  // The player takes over a playback at the current tick.
  bool buffer_edit = false;

  // The automatic replay after the end of the match starts this many ticks after it, or once the tick
  // count has stood still for more than this many frames (the match's end_wait_tick, end_wait_frames).
  static constexpr std::int64_t END_REPLAY_DELAY_TICKS = 120;
  static constexpr std::int64_t END_WAIT_MAX_FRAMES = 180;

  // One physics frame of a live (not ghost) match.
  FrameOutcome physics_frame(Game& game);
  FrameOutcome physics_frame(Game& game, MatchTurnLoop& loop);

  // Whether this frame counts under the playback speed (read by the view too).
  bool playback_speed_allows_tick(const Game& game) const;

 private:
  enum class Scheduled { Nothing, Tick, Resimulate };
  Scheduled process_tick(Game& game, MatchTurnLoop& loop, FrameOutcome& outcome);
  void count_down_freeze(Game& game) const;
  void end_wait(Game& game, MatchTurnLoop& loop, FrameOutcome& outcome);
  void feed_spectator(Game& game) const;
  // A resimulation clears game_paused one idle frame after it ran.
  bool clear_pause_next_frame_ = false;
};

// Every object's state hash by name, after the match's tick and spawn counter: what determinism checks
// compare. Two matches that will go on alike give equal lists. The frame driver's freezes and the end
// of the match are not in it: a ghost has neither.
std::vector<std::pair<std::string, std::uint32_t>> match_state_hashes(const Game& game);
// One hash of the whole list.
std::uint32_t match_state_hash(const Game& game);

}  // namespace sim

#pragma once
// Every simulated field of a match beyond the MatchContext's, apart from its signals, hooks and the
// names of its active objects. Game takes these by value when it is copied, so a clone has all of them
// without a field list to keep in step; the match data is Unshared, so the clone's is its own.

#include <cstdint>
#include <string>

#include "engine/Unshared.h"
#include "engine/Variant.h"
#include "sim/fighter/FighterView.h"

namespace sim {

class CharacterRegistry;
class ReplayManager;

struct GameFields {
  static constexpr std::int64_t CAMERA_PADDING_DEFAULT = 20;

  // What mods' match hooks keep across ticks (host:keep): plain values, copied and hashed with the
  // match.
  engine::Unshared<engine::Dictionary> script_vars;

  // ---- Services the match is given (not owned; they outlive the match and its copies) ----
  // Null: the built-in characters.
  const CharacterRegistry* character_registry = nullptr;
  // Null: a live local match that never plays back.
  ReplayManager* replay_manager = nullptr;
  // Who watches and the viewer's options; both fighters take a copy when the match starts.
  PresentationSession presentation_session;

  // ---- Exported settings (match data overrides char_distance, stage_width and time) ----
  // stage_width, has_ceiling, ceiling_height, gravity_enabled and the gravity modifier
  // (`global_gravity_modifier`) are the MatchContext's fields.
  std::int64_t char_distance = 200;
  std::int64_t max_char_distance = 600;
  std::int64_t time = 3000;

  // ---- Match state ----
  engine::Unshared<engine::Dictionary> match_data;
  bool started_multiplayer = false;
  bool clashing_enabled = false;
  bool asymmetrical_clashing = false;
  bool prediction_enabled = true;
  bool show_last_di_state = true;
  bool frame_by_frame = false;
  std::int64_t CAMERA_PADDING = CAMERA_PADDING_DEFAULT;
  std::string p1_username;
  std::string p2_username;
  bool game_started = false;
  bool game_finished = false;
  std::int64_t game_end_tick = 0;
  // `forfeit`: a forfeit has begun; forfeit_player_id is its side (0: none).
  bool forfeit_flag = false;
  std::int64_t forfeit_player_id = 0;
  bool quitter_focus = false;
  std::int64_t quitter_focus_ticks = 0;
  std::int64_t last_clash_hook_tick = -1;
  bool undoing = false;
  std::int64_t max_replay_tick = 0;
  bool is_in_replay = false;
  // A playback tick reached the last action of an unfinished record (a backup, a match taken back):
  // the frame driver switches playback off at the end of the frame and live play goes on.
  bool playback_ends = false;

  // ---- Freezes (the frame driver counts super_freeze_ticks down and clears the flags) ----
  std::int64_t super_freeze_ticks = 0;
  bool super_active = false;
  bool parry_freeze = false;
  bool hit_freeze = false;
  bool prediction_effect = false;
  bool p1_super = false;
  bool p2_super = false;

  // ---- Turn flow (the frame driver's) ----
  bool p1_turn = false;
  bool p2_turn = false;
  bool game_paused = false;
  bool player_actionable = true;
  bool network_simulate_ready = true;
  std::int64_t network_sync_tick = -100;
  std::int64_t real_tick = 0;

  // ---- Camera ----
  // Set when the span rule moved the fighters: the camera jumps to its target at once.
  bool camera_snap_requested = false;

  // ---- End of match ----
  // The frame driver's wait before the automatic replay; reset by end_game.
  std::int64_t end_wait_tick = -1;
  std::int64_t end_wait_frames = 0;
};

}  // namespace sim

#pragma once
// What the view reads of a fighter besides its body and sprite frame, and what the fighter needs to
// know about the people watching it. Plain values: the simulation writes them, no rule reads them,
// and the view draws from them (the sprite material, opacity, labels, the emote).
//
// Everything the view plays once (sounds, after-images, effects) is a PresentationEvent on the
// match instead, so ghosts and resimulation drop it.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Variant.h"

namespace sim {

// The parameters the fighter writes to its sprite's shader.
struct SpriteMaterial {
  engine::Color color{1.0, 1.0, 1.0, 1.0};
  bool use_outline = false;
  engine::Color outline_color{0.0, 0.0, 0.0, 1.0};
  engine::Color extra_color_1{1.0, 0.0, 1.0, 1.0};
  engine::Color extra_color_2{1.0, 0.0, 1.0, 1.0};
  engine::Color extra_replace_color_1{1.0, 0.0, 1.0, 1.0};
  engine::Color extra_replace_color_2{1.0, 0.0, 1.0, 1.0};
  bool use_extra_color_1 = false;
  bool use_extra_color_2 = false;

  bool operator==(const SpriteMaterial&) const = default;
};

struct FighterView {
  SpriteMaterial material;
  double opacity = 1.0;
  bool you_label_visible = false;
  bool quitter_label_visible = false;
  // Shown as plain text: markup in a player's message is never interpreted.
  std::string emote_text;
  bool emote_visible = false;
  // Rises with every emote shown, so the view knows to restart its fade (set_emote_visible).
  std::int64_t emote_serial = 0;
  // ---- movement states ----
  // The sprite holder; the forfeit explosion hides it.
  bool sprite_visible = true;
  // ---- drawing order and orientation ----
  // Fighters with a higher z index are drawn over those with a lower one; a state's end sets it
  // back to 0.
  std::int64_t z_index = 0;
  // The sprite drawn upside down (about the middle of its hurtbox).
  bool flipped_v = false;
};

// The store's achievement unlocking. The base does nothing: the store layer supplies the real one.
class AchievementStore {
 public:
  virtual ~AchievementStore() = default;
  virtual void unlock_achievement(std::string_view /*name*/) {}
};

// Who is watching this match, and the viewer's options. Set by the match on its live fighters; a
// fighter without one behaves as in an offline match with every option on.
struct PresentationSession {
  bool online = false;
  std::int64_t local_player_id = 1;  // online only: the side the local player plays
  bool spectating = false;
  bool replay = false;  // replay playback, or a replay shown inside a match
  bool enable_custom_colors = true;
  bool enable_custom_particles = true;
  bool enable_emotes = true;
  // ---- movement states ----
  // The option that offers the forfeit move (off by default, like the option).
  bool forfeit_buttons_enabled = false;
  // This side's player may show the maker's colour cycle (the store adapter's lists decide).
  bool maker_effect_allowed = false;
  AchievementStore* achievements = nullptr;  // not owned; null: nothing is unlocked
};

}  // namespace sim

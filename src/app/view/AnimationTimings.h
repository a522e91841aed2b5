#pragma once
// Which sprite frame a custom fighter's state shows at its tick: its timing lines ("A-B[-N] E", E "f"
// for the state's last tick) where it has them, else its tick over its ticks per frame, wrapping when
// the state loops. Presentation only: nothing here feeds the simulation.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct TimingLine {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int64_t repeats = 1;
  std::int64_t end_tick = 0;
};

// The lines of a timing text; a line that does not read as "A-B[-N] E" is left out.
std::vector<TimingLine> parse_animation_timings(const std::string& text, std::int64_t anim_length);

double get_animPercent(std::int64_t t, std::int64_t s, std::int64_t e);

// The frame of every tick 0..anim_length-1; empty without lines.
std::vector<std::int64_t> update_timing_frames(const std::vector<TimingLine>& lines, std::int64_t anim_length);

// The longest frame table built, and how many are kept.
inline constexpr std::int64_t MAX_TIMING_TICKS = 1 << 16;
inline constexpr std::size_t MAX_CACHED_TIMINGS = 256;

// The frame table of a timing text for a state of that length (capped at MAX_TIMING_TICKS), built on
// first use and kept; main thread.
const std::vector<std::int64_t>& timing_frames(const std::string& text, std::int64_t anim_length);

struct SpriteTiming {
  std::int64_t ticks_per_frame = 1;
  bool loop_animation = false;
  std::int64_t sprite_anim_length = -1;
  std::int64_t anim_length = 1;
  std::string animation_timings;
};

std::int64_t timed_sprite_frame(const SpriteTiming& timing, std::int64_t tick);

// The frame a view last drew for a fighter.
struct SpriteFrameHold {
  std::int64_t frame = 0;
};

}  // namespace app

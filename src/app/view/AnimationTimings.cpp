#include "app/view/AnimationTimings.h"

#include <map>
#include <utility>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace app {

namespace {

bool whole(std::string_view text, std::int64_t& out) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<TimingLine> parse_animation_timings(const std::string& text, std::int64_t anim_length) {
  std::vector<TimingLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string range, end;
    if (!(words >> range)) continue;
    std::string extra;
    if (!(words >> end) || (words >> extra)) continue;
    TimingLine timing;
    std::vector<std::string_view> parts;
    std::string_view rest(range);
    for (std::size_t dash; (dash = rest.find('-')) != std::string_view::npos; rest.remove_prefix(dash + 1))
      parts.push_back(rest.substr(0, dash));
    parts.push_back(rest);
    if (parts.size() < 2 || parts.size() > 3 || !whole(parts[0], timing.first) || !whole(parts[1], timing.last))
      continue;
    if (parts.size() == 3 && !whole(parts[2], timing.repeats)) continue;
    timing.repeats = std::max<std::int64_t>(timing.repeats, 1);
    if (end == "f")
      timing.end_tick = anim_length - 1;
    else if (!whole(end, timing.end_tick))
      continue;
    // A backwards range has no frames to play.
    if (timing.last < timing.first) continue;
    lines.push_back(timing);
  }
  return lines;
}

double get_animPercent(std::int64_t t, std::int64_t s, std::int64_t e) {
  return static_cast<double>(t - s) / static_cast<double>(std::max<std::int64_t>(e - s, 1));
}

std::vector<std::int64_t> update_timing_frames(const std::vector<TimingLine>& lines, std::int64_t anim_length) {
  std::vector<std::int64_t> frames;
  if (lines.empty()) return frames;
  std::size_t current = 0;
  std::int64_t start = 0;
  for (std::int64_t t = 0; t < anim_length; ++t) {
    while (current + 1 < lines.size() && get_animPercent(t, start, lines[current].end_tick) > 1.0) {
      start = lines[current].end_tick + 1;
      ++current;
    }
    const TimingLine& line = lines[current];
    const std::int64_t n = line.last - line.first + 1;
    const double p = get_animPercent(t, start, line.end_tick);
    const auto step = static_cast<std::int64_t>(std::floor(static_cast<double>(n) * p * static_cast<double>(line.repeats)));
    // Repeated plays wrap within the range; the last tick of the line shows its last frame.
    const std::int64_t played = std::clamp<std::int64_t>(step, 0, n * line.repeats - 1);
    frames.push_back(line.first + played % n);
  }
  return frames;
}

const std::vector<std::int64_t>& timing_frames(const std::string& text, std::int64_t anim_length) {
  // A state's length comes from its scene (a mod's); past the cap the state holds the table's last
  // frame, which no match lasts long enough to show.
  const std::int64_t length = std::clamp<std::int64_t>(anim_length, 1, MAX_TIMING_TICKS);
  // Built once per state's text and length, not on every draw; a mod with very many states empties
  // the cache now and then rather than growing it.
  static std::map<std::pair<std::string, std::int64_t>, std::vector<std::int64_t>> cache;
  auto key = std::make_pair(text, length);
  if (auto found = cache.find(key); found != cache.end()) return found->second;
  if (cache.size() >= MAX_CACHED_TIMINGS) cache.clear();
  return cache.emplace(std::move(key), update_timing_frames(parse_animation_timings(text, length), length))
      .first->second;
}

std::int64_t timed_sprite_frame(const SpriteTiming& timing, std::int64_t tick) {
  tick = std::max<std::int64_t>(tick, 0);
  if (timing.animation_timings.find_first_not_of(" \t\r\n") != std::string::npos) {
    const std::vector<std::int64_t>& table = timing_frames(timing.animation_timings, timing.anim_length);
    if (!table.empty()) return table[static_cast<std::size_t>(std::min<std::int64_t>(tick, table.size() - 1))];
  }
  const std::int64_t frame = tick / std::max<std::int64_t>(timing.ticks_per_frame, 1);
  if (timing.sprite_anim_length <= 0) return frame;
  if (timing.loop_animation) return frame % timing.sprite_anim_length;
  return std::min(frame, timing.sprite_anim_length);
}

}  // namespace app

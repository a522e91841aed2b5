#include "sim/object/FrameSprite.h"

#include <algorithm>

namespace sim {

bool FrameSprite::has_animation(std::string_view name) const {
  // Asked by every state of every object each tick; most objects' sprites have no animations.
  if (frame_counts.empty()) return false;
  return frame_counts.has(engine::Variant(name));
}

std::int64_t FrameSprite::get_frame_count(std::string_view name) const {
  const engine::Variant* count = frame_counts.find(engine::Variant(name));
  return count ? std::max<std::int64_t>(count->to_int(0), 0) : 0;
}

void FrameSprite::play(const std::string& name) {
  animation = name;
  frame = 0;
}

void FrameSprite::set_frame(std::int64_t n) {
  const std::int64_t last = std::max<std::int64_t>(get_frame_count(animation) - 1, 0);
  frame = std::clamp<std::int64_t>(n, 0, last);
}

}  // namespace sim

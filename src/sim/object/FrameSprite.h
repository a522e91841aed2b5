#pragma once
// The object's sprite as the simulation sees it: the frame count of each named animation, and the
// animation and frame shown now. States pick the frame from their tick; the view poses and draws the
// object from these two values. A plain value, so clones show the same frame.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Node.h"
#include "engine/Unshared.h"
#include "engine/Variant.h"

namespace sim {

class FrameSprite : public engine::Node {
  STILLFRAME_NODE(FrameSprite)

  FrameSprite() : Node("Sprite") {}
  explicit FrameSprite(std::string name) : Node(std::move(name)) {}

  // Animation name -> number of frames (a whole number of at least 1).
  engine::Unshared<engine::Dictionary> frame_counts;
  std::string animation;
  std::int64_t frame = 0;

  bool has_animation(std::string_view name) const;
  // 0 for an animation that does not exist.
  std::int64_t get_frame_count(std::string_view name) const;
  // Switches to the animation at frame 0.
  void play(const std::string& name);
  // Past the last frame shows the last frame; below 0 the first.
  void set_frame(std::int64_t n);
};

}  // namespace sim

#pragma once
// The mods' images for built-in fighters' animations: where a fighter's current animation has
// overwritten frames, the match view draws the image instead of the skeleton pose (the main sprite's
// frames; the separate arm and effect sprites have no drawing of their own here). Filled once by the
// overwrite pass at start-up; the game's one table, tests make their own.

#include <QImage>

#include <cstdint>
#include <map>
#include <string>

#include "mods/ModOverwrites.h"

namespace engine {
class ResourceTree;
}

namespace app {

class FrameOverwrites {
 public:
  static FrameOverwrites& instance();

  // Decodes the main-sprite frames of every fighter from the tree; an image that cannot be decoded
  // is skipped with a log line. Later calls add to (and replace) what is there.
  void apply(const mods::Overwrites& overwrites, const engine::ResourceTree& tree);
  void clear() { frames_.clear(); }
  bool empty() const { return frames_.empty(); }

  // The image for the character's animation at the tick of its state: the frame of that index, else
  // the nearest earlier one, else the first; null when the animation has none.
  const QImage* frame(const std::string& character, const std::string& animation, std::int64_t index) const;

 private:
  std::map<std::string, std::map<std::string, std::map<std::int64_t, QImage>>> frames_;
};

}  // namespace app

#pragma once
// The mods' images for built-in fighters: where a fighter's current animation has overwritten
// frames, the match view draws the image instead of the skeleton pose (the main sprite's frames; the
// separate arm and effect sprites have no drawing of their own here); a move's button image stands in
// for its drawn icon on the action panel; a "wait" frame is the fighter's portrait. Filled once by the
// overwrite pass at start-up; the game's one table, tests make their own.

#include <QImage>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "mods/ModOverwrites.h"

namespace engine {
class ResourceTree;
class SceneLoader;
}  // namespace engine

namespace app {

class FrameOverwrites {
 public:
  static FrameOverwrites& instance();

  // Each image's claimed size is read before it is decoded: larger than this on a side, or past the
  // table's pixel budget, it is skipped.
  static constexpr int MAX_IMAGE_SIDE = 4096;
  static constexpr std::int64_t MAX_TOTAL_PIXELS = std::int64_t{64} << 20;
  // Character -> the animations its states play (a frame of any other is never drawn).
  using ShownAnimations = std::map<std::string, std::set<std::string>>;

  // The animations of each fighter's states, from its scene (name, scene path pairs); a fighter whose
  // scene does not load shows none.
  static ShownAnimations shown_animations(engine::SceneLoader& scenes,
                                          const std::vector<std::pair<std::string, std::string>>& fighters);

  // Decodes the main-sprite frames, button images and portrait of every fighter from the tree; an
  // image that cannot be decoded, is too large or belongs to an animation the fighter lacks (when
  // `shown` is given) is skipped with a log line. Later calls add to (and replace) what is there.
  void apply(const mods::Overwrites& overwrites, const engine::ResourceTree& tree,
             const ShownAnimations* shown = nullptr);
  // One frame or the portrait of a fighter (a custom fighter's, by its id), replacing what is there.
  void add_frame(const std::string& character, const std::string& animation, std::int64_t index, QImage image) {
    frames_[character][animation][index] = std::move(image);
  }
  void add_portrait(const std::string& character, QImage image) { portraits_[character] = std::move(image); }
  void clear() {
    decoded_pixels_ = 0;
    frames_.clear();
    buttons_.clear();
    portraits_.clear();
  }
  bool empty() const { return frames_.empty() && buttons_.empty() && portraits_.empty(); }

  // The image for the character's animation at the tick of its state: the frame of that index, else
  // the nearest earlier one, else the first; null when the animation has none.
  const QImage* frame(const std::string& character, const std::string& animation, std::int64_t index) const;
  // The button image of the character's move state, or its portrait; null when a mod gives none.
  const QImage* button(const std::string& character, const std::string& state) const;
  const QImage* portrait(const std::string& character) const;

 private:
  std::map<std::string, std::map<std::string, std::map<std::int64_t, QImage>>> frames_;
  std::map<std::string, std::map<std::string, QImage>> buttons_;
  std::map<std::string, QImage> portraits_;
  std::int64_t decoded_pixels_ = 0;

  std::optional<QImage> decode(const engine::ResourceTree& tree, const std::string& path);
};

}  // namespace app

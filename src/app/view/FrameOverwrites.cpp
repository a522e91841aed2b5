/*
 * Holds the images that replace a fighter's drawn frames, button icons and portrait, keyed by
 * character name. apply walks the mods' overwrites, reads the files from the resource tree and
 * passes them through decode, which checks size and a shared pixel budget before storing is
 * possible. shown_animations can be run first to collect what the fighters' scenes play, so that
 * apply skips frames of other animations. The lookups then return pointers into the maps, or null.
 */
#include "app/view/FrameOverwrites.h"

#include <QBuffer>
#include <QImageReader>

#include <optional>

#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "sim/object/StateInterface.h"

namespace app {

FrameOverwrites& FrameOverwrites::instance() {
  static FrameOverwrites table;
  return table;
}

std::optional<QImage> FrameOverwrites::decode(const engine::ResourceTree& tree, const std::string& path) {
  const engine::ResourceData data = tree.read(path);
  if (!data) {
    engine::log_warning("ModLoader", "cannot read the image " + path + ", skipped");
    return std::nullopt;
  }
  // fromRawData does not copy, so data has to outlive bytes, buffer and reader; declaring it first
  // ensures that.
  QByteArray bytes = QByteArray::fromRawData(data->data(), static_cast<qsizetype>(data->size()));
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "PNG");
  // The header's claim decides, before a pixel is allocated: a few bytes of PNG may claim gigabytes.
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) {
    engine::log_warning("ModLoader", "cannot decode the image " + path + ", skipped");
    return std::nullopt;
  }
  if (size.width() > MAX_IMAGE_SIDE || size.height() > MAX_IMAGE_SIDE) {
    engine::log_warning("ModLoader", "the image " + path + " claims " + std::to_string(size.width()) + "x" +
                                         std::to_string(size.height()) + " pixels, more than " +
                                         std::to_string(MAX_IMAGE_SIDE) + " on a side, skipped");
    return std::nullopt;
  }
  const std::int64_t pixels = std::int64_t{size.width()} * size.height();
  // The budget of 67,108,864 pixels is exactly four images of 4096 by 4096; reaching it is
  // allowed, passing it is not. Images stored through add_frame and add_portrait do not count
  // towards it.
  if (decoded_pixels_ + pixels > MAX_TOTAL_PIXELS) {
    engine::log_warning("ModLoader", "the mods' images pass " + std::to_string(MAX_TOTAL_PIXELS) +
                                         " pixels in all; " + path + " skipped");
    return std::nullopt;
  }
  QImage image;
  if (!reader.read(&image)) {
    engine::log_warning("ModLoader", "cannot decode the image " + path + ", skipped");
    return std::nullopt;
  }
  // Counted only after a successful read, so a broken file uses up no budget. Replacing an image
  // gives nothing back; clear resets the count.
  decoded_pixels_ += pixels;
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

FrameOverwrites::ShownAnimations FrameOverwrites::shown_animations(
    engine::SceneLoader& scenes, const std::vector<std::pair<std::string, std::string>>& fighters) {
  ShownAnimations shown;
  for (const auto& [name, path] : fighters) {
    // The entry is made before the scene is loaded, so a fighter whose load fails is present with
    // an empty set.
    std::set<std::string>& animations = shown[name];
    const engine::SceneResult scene = scenes.load(path);
    if (!scene) continue;
    // A depth-first walk with its own stack. The raw pointers are good only while scene lives,
    // that is, within this turn of the loop; the names are copied into the set.
    std::vector<const engine::Node*> open{&scene.value()->root()};
    while (!open.empty()) {
      const engine::Node* node = open.back();
      open.pop_back();
      if (const auto* state = dynamic_cast<const sim::StateInterface*>(node)) animations.insert(state->get_animation());
      for (const engine::Node* child : node->get_children()) open.push_back(child);
    }
  }
  return shown;
}

void FrameOverwrites::apply(const mods::Overwrites& overwrites, const engine::ResourceTree& tree,
                            const ShownAnimations* shown) {
  for (const auto& [character, overwrite] : overwrites) {
    // Without shown this is a blank iterator that must not be compared; the test of shown below
    // comes first and prevents it.
    const auto fighter_shows = shown ? shown->find(character) : ShownAnimations::const_iterator{};
    if (const auto main = overwrite.frames.find(mods::MAIN_SPRITE); main != overwrite.frames.end()) {
      for (const auto& [animation, indexes] : main->second) {
        if (shown && (fighter_shows == shown->end() || !fighter_shows->second.count(animation))) {
          engine::log_info("ModLoader", character + " has no animation \"" + animation + "\": its " +
                                            std::to_string(indexes.size()) + " frames are not decoded");
          continue;
        }
        for (const auto& [index, path] : indexes) {
          // The maps are indexed only once an image has decoded, so a failure leaves an earlier
          // image in place and adds no empty entries that would make empty() false.
          if (std::optional<QImage> image = decode(tree, path)) frames_[character][animation][index] = *image;
        }
      }
    }
    // Buttons and the portrait are not filtered by shown. They come after the character's frames,
    // so those have first call on the budget.
    for (const auto& [state, path] : overwrite.buttons) {
      if (std::optional<QImage> image = decode(tree, path)) buttons_[character][state] = *image;
    }
    if (!overwrite.portrait.empty()) {
      if (std::optional<QImage> image = decode(tree, overwrite.portrait)) portraits_[character] = *image;
    }
  }
}

// Looks up with find, so a miss adds nothing. The pointer belongs to the table and must not be
// used after clear.
const QImage* FrameOverwrites::button(const std::string& character, const std::string& state) const {
  const auto fighter = buttons_.find(character);
  if (fighter == buttons_.end()) return nullptr;
  const auto image = fighter->second.find(state);
  return image == fighter->second.end() ? nullptr : &image->second;
}

const QImage* FrameOverwrites::portrait(const std::string& character) const {
  const auto image = portraits_.find(character);
  return image == portraits_.end() ? nullptr : &image->second;
}

const QImage* FrameOverwrites::frame(const std::string& character, const std::string& animation,
                                     std::int64_t index) const {
  const auto fighter = frames_.find(character);
  if (fighter == frames_.end()) return nullptr;
  const auto frames = fighter->second.find(animation);
  if (frames == fighter->second.end() || frames->second.empty()) return nullptr;
  // upper_bound finds the first frame after index, and the one before it is the answer. With
  // frames 3, 5 and 9, index 6 gives 5, index 20 gives 9, and index 1 has nothing before it and
  // gives 3. The empty check above keeps begin() from being end() here.
  auto it = frames->second.upper_bound(index);
  if (it == frames->second.begin()) return &it->second;
  return &std::prev(it)->second;
}

}  // namespace app

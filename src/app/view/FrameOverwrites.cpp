#include "app/view/FrameOverwrites.h"

#include <optional>

#include "engine/Log.h"
#include "engine/ResourceTree.h"

namespace app {

FrameOverwrites& FrameOverwrites::instance() {
  static FrameOverwrites table;
  return table;
}

namespace {

std::optional<QImage> decode(const engine::ResourceTree& tree, const std::string& path) {
  const engine::ResourceData data = tree.read(path);
  QImage image;
  if (!data ||
      !image.loadFromData(reinterpret_cast<const uchar*>(data->data()), static_cast<int>(data->size()), "PNG")) {
    engine::log_warning("ModLoader", "cannot decode the image " + path + ", skipped");
    return std::nullopt;
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

void FrameOverwrites::apply(const mods::Overwrites& overwrites, const engine::ResourceTree& tree) {
  for (const auto& [character, overwrite] : overwrites) {
    if (const auto main = overwrite.frames.find(mods::MAIN_SPRITE); main != overwrite.frames.end()) {
      for (const auto& [animation, indexes] : main->second) {
        for (const auto& [index, path] : indexes) {
          if (std::optional<QImage> image = decode(tree, path)) frames_[character][animation][index] = *image;
        }
      }
    }
    for (const auto& [state, path] : overwrite.buttons) {
      if (std::optional<QImage> image = decode(tree, path)) buttons_[character][state] = *image;
    }
    if (!overwrite.portrait.empty()) {
      if (std::optional<QImage> image = decode(tree, overwrite.portrait)) portraits_[character] = *image;
    }
  }
}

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
  auto it = frames->second.upper_bound(index);
  if (it == frames->second.begin()) return &it->second;
  return &std::prev(it)->second;
}

}  // namespace app

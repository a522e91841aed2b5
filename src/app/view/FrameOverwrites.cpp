#include "app/view/FrameOverwrites.h"

#include "engine/Log.h"
#include "engine/ResourceTree.h"

namespace app {

FrameOverwrites& FrameOverwrites::instance() {
  static FrameOverwrites table;
  return table;
}

void FrameOverwrites::apply(const mods::Overwrites& overwrites, const engine::ResourceTree& tree) {
  for (const auto& [character, overwrite] : overwrites) {
    const auto main = overwrite.frames.find(mods::MAIN_SPRITE);
    if (main == overwrite.frames.end()) continue;
    for (const auto& [animation, indexes] : main->second) {
      for (const auto& [index, path] : indexes) {
        const engine::ResourceData data = tree.read(path);
        QImage image;
        if (!data || !image.loadFromData(reinterpret_cast<const uchar*>(data->data()),
                                         static_cast<int>(data->size()), "PNG")) {
          engine::log_warning("ModLoader", "cannot decode the image " + path + ", skipped");
          continue;
        }
        frames_[character][animation][index] = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      }
    }
  }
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

/*
 * Loads a custom fighter's sprite frames, portrait and sounds from the resource tree into the
 * shared frame table and the sound bank. Each file goes through image_at() or sound_at(), which
 * try the converted data first and fall back to the source file. A file that cannot be decoded is
 * logged and left out, so one bad file does not stop the rest. The returned counts cover frames
 * and sounds that were added, not the portrait.
 */
#include "app/view/CustomFighterAssets.h"

#include <QImage>

#include <cctype>
#include <memory>
#include <optional>

#include "app/audio/Pcm.h"
#include "app/audio/SoundBank.h"
#include "app/audio/WavDecode.h"
#include "app/charload/CharLoadQt.h"
#include "app/view/FrameOverwrites.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/ModOverwrites.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/import/CacheFiles.h"
#include "mods/chars/import/CharImport.h"

namespace app {

namespace {

constexpr const char* LOG = "CharacterSelect";
// Folders below the mod folder walked for sounds.
constexpr int MAX_DEPTH = 6;

bool ends_with(const std::string& text, std::string_view end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool all_digits(std::string_view text) {
  // Without this an empty stem, as in a file named ".png", would pass as a number.
  if (text.empty()) return false;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The converted texture when the load made one, else the PNG itself (the import checked its size).
std::optional<QImage> image_at(const engine::ResourceTree& tree, const std::string& path,
                               const mods::chars::PreloadedTextures* preloaded) {
  QImage image;
  if (preloaded)
    if (const auto decoded = preloaded->by_path.find(path); decoded != preloaded->by_path.end())
      image = texture_image(decoded->second);
  if (!image.isNull()) return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // A failed read is not reported here, since a missing conversion only means that the PNG is
  // tried next.
  if (engine::Expected<std::string> converted = mods::chars::read_imported_file(tree, path))
    image = texture_file_image(*converted);
  if (image.isNull()) {
    const engine::ResourceData data = tree.read(path);
    // A file over the limit is not decoded and ends in the same warning as a damaged one.
    if (data && data->size() <= engine::ResourceTree::MAX_FILE_BYTES)
      image.loadFromData(reinterpret_cast<const uchar*>(data->data()), static_cast<int>(data->size()), "PNG");
  }
  if (image.isNull()) {
    engine::log_warning(LOG, "cannot decode the image " + path + ", left out");
    return std::nullopt;
  }
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Averages interleaved channels into one: the stereo pair 100 and 301 gives 401 / 2 = 200, cut
// toward zero. A channel count or rate of zero or less gives null, which also keeps the divisions
// below valid.
std::shared_ptr<const Pcm> mono(const mods::chars::WavPcm& wav) {
  if (wav.channels <= 0 || wav.sample_rate <= 0) return nullptr;
  auto pcm = std::make_shared<Pcm>();
  pcm->sample_rate = wav.sample_rate;
  // An incomplete last frame is dropped: five stereo samples make two frames.
  const std::size_t frames = wav.samples.size() / static_cast<std::size_t>(wav.channels);
  pcm->samples.reserve(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    // Summed as int because loud samples exceed 16 bits together, as 30000 + 30000 does, while
    // their average fits again.
    int sum = 0;
    for (int c = 0; c < wav.channels; ++c) sum += wav.samples[f * static_cast<std::size_t>(wav.channels) + c];
    pcm->samples.push_back(static_cast<std::int16_t>(sum / wav.channels));
  }
  return pcm;
}

std::shared_ptr<const Pcm> sound_at(const engine::ResourceTree& tree, const std::string& path) {
  const bool ogg = ends_with(path, ".ogg");
  if (engine::Expected<std::string> converted = mods::chars::read_imported_file(tree, path)) {
    // Starts as a failure, so an Ogg stream that cannot be read falls through to the source file
    // below.
    engine::Expected<mods::chars::WavPcm> wav = engine::fail("no stream");
    if (ogg) {
      if (engine::Expected<std::string> stream = mods::chars::read_oggstr_file(*converted))
        wav = mods::chars::decode_ogg_pcm(*stream);
    } else {
      wav = mods::chars::read_sample_file(*converted);
    }
    if (wav)
      if (std::shared_ptr<const Pcm> pcm = mono(*wav)) return pcm;
  }
  const engine::ResourceData data = tree.read(path);
  if (data) {
    if (ogg) {
      if (engine::Expected<mods::chars::WavPcm> wav = mods::chars::decode_ogg_pcm(*data))
        if (std::shared_ptr<const Pcm> pcm = mono(*wav)) return pcm;
    } else if (std::optional<Pcm> pcm = decode_wav(*data)) {
      return std::make_shared<const Pcm>(std::move(*pcm));
    }
  }
  engine::log_warning(LOG, "cannot decode the sound " + path + ", left out");
  return nullptr;
}

void add_sounds(const engine::ResourceTree& tree, const std::string& folder, int depth, int& count) {
  // The mod folder itself is depth 0, so files up to six folders below it are read and the seventh
  // level is not.
  if (depth > MAX_DEPTH) return;
  for (const std::string& name : tree.list(folder)) {
    // Folder names are listed with a trailing slash, which is cut so that "hit/" under "m" becomes
    // "m/hit" without a doubled slash later.
    const std::string path = folder + "/" + (name.ends_with('/') ? name.substr(0, name.size() - 1) : name);
    if (name.ends_with('/')) {
      // Files inside the import folder are not registered as sounds of their own.
      if (name != ".import/") add_sounds(tree, path, depth + 1, count);
      continue;
    }
    if (!ends_with(path, ".wav") && !ends_with(path, ".ogg")) continue;
    if (std::shared_ptr<const Pcm> pcm = sound_at(tree, path)) {
      // The full tree path is the key in the bank, so equal file names in different folders stay
      // apart.
      SoundBank::add(path, std::move(pcm));
      ++count;
    }
  }
}

}  // namespace

CustomFighterAssetCount apply_custom_fighter_assets(const std::string& id, const std::string& scene_path,
                                                    const std::string& portrait_path,
                                                    const engine::ResourceTree& tree,
                                                    const mods::chars::PreloadedTextures* preloaded) {
  CustomFighterAssetCount count;
  const std::string folder = mods::chars::mod_folder_of(scene_path);
  // Without a mod folder there is nothing to walk, and the counts stay zero.
  if (folder.empty()) return count;
  FrameOverwrites& table = FrameOverwrites::instance();
  const std::string sprites = folder + "/sprites";
  for (const std::string& animation : tree.list(sprites)) {
    if (!animation.ends_with('/')) continue;
    const std::string name = animation.substr(0, animation.size() - 1);
    for (const std::string& file : tree.list(sprites + "/" + name)) {
      if (!ends_with(file, ".png")) continue;
      // Cut at the first dot, so "12.png" and "12.x.png" both have the stem "12".
      const std::string stem = file.substr(0, file.find('.'));
      // At most six digits, so a frame number cannot exceed 999999; other names, such as
      // "idle.png", are passed over silently.
      if (!all_digits(stem) || stem.size() > 6) continue;
      if (std::optional<QImage> image = image_at(tree, sprites + "/" + name + "/" + file, preloaded)) {
        table.add_frame(id, name, mods::overwrite_frame_index(file), std::move(*image));
        ++count.frames;
      }
    }
  }
  if (!portrait_path.empty())
    if (std::optional<QImage> image = image_at(tree, portrait_path, preloaded)) table.add_portrait(id, std::move(*image));
  // Starts at the mod folder rather than a sound folder, so sounds lying beside the sprites are
  // found too.
  add_sounds(tree, folder, 0, count.sounds);
  return count;
}

}  // namespace app

/*
 * Turns sound files from the resource tree into registrations with the sound bank. One pass walks
 * the bank's aliased paths, the other the per-fighter overwrites. Both decode through the same
 * loader and skip a file that yields no samples, leaving whatever the bank already held.
 */
#include "app/audio/SoundOverwrites.h"

#include <memory>
#include <string>

#include "app/audio/MatchSounds.h"
#include "app/audio/SoundBank.h"
#include "app/audio/WavDecode.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"

namespace app {

namespace {

// Null means either no data, which passes silently, or data that does not decode, which is logged
// with the reason.
std::shared_ptr<const Pcm> load(const engine::ResourceTree& tree, const std::string& path) {
  const engine::ResourceData data = tree.read(path);
  if (!data) return nullptr;
  std::string why;
  std::optional<Pcm> pcm = decode_wav(*data, &why);
  if (!pcm) {
    engine::log_warning("ModLoader", "cannot use the sound " + path + ": " + why);
    return nullptr;
  }
  return std::make_shared<const Pcm>(std::move(*pcm));
}

}  // namespace

int apply_sound_replacements(const engine::ResourceTree& tree) {
  int added = 0;
  for (const std::string& path : SoundBank::aliased_paths()) {
    const std::string res = "res://" + path;
    // The data folder holds no sound files: one there came from a mod.
    if (!tree.exists(res)) continue;
    std::shared_ptr<const Pcm> pcm = load(tree, res);
    if (!pcm) continue;
    SoundBank::add(path, pcm);
    // The bank matches keys exactly, so a request for "hit_light" would miss an entry under
    // "sound/common/hit1.wav"; the samples go under both names but count once.
    if (const std::optional<std::string> synth = SoundBank::synth_name_for(path)) SoundBank::add(*synth, pcm);
    ++added;
  }
  return added;
}

int apply_sound_overwrites(const mods::Overwrites& overwrites, const engine::ResourceTree& tree) {
  int added = 0;
  for (const auto& [character, overwrite] : overwrites) {
    for (const auto& [player, path] : overwrite.base_sounds) {
      std::shared_ptr<const Pcm> pcm = load(tree, path);
      if (!pcm) continue;
      SoundBank::add(MatchSounds::overwrite_path(character, player), pcm);
      ++added;
    }
  }
  return added;
}

}  // namespace app

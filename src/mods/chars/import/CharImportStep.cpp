#include "mods/chars/import/CharImportStep.h"

#include <algorithm>

#include "engine/Json.h"
#include "mods/chars/SceneFacts.h"

namespace mods::chars {

namespace {

// folder_to_hash over the job's copy of the scan: the first package (in scan order) listing the
// folder, else the package whose first folder it is.
std::string package_of(const ScanResults& scan, const std::string& folder) {
  for (const std::string& md5 : scan.hash_order) {
    auto it = scan.hash_folders.find(md5);
    if (it != scan.hash_folders.end() && std::find(it->second.begin(), it->second.end(), folder) != it->second.end())
      return md5;
  }
  for (const auto& [md5, first] : scan.hash_to_folder)
    if (first == folder) return md5;
  return {};
}

std::optional<std::string> mod_name(const engine::ResourceTree& tree, const std::string& folder) {
  auto bytes = tree.read(folder + "/_metadata");
  if (!bytes) return std::nullopt;
  auto json = engine::parse_json(*bytes, 64u << 10, 16);
  if (!json || !json->is_dictionary()) return std::nullopt;
  const engine::Variant* name = json->as_dictionary().find(engine::Variant("name"));
  if (!name || !name->is_string()) return std::nullopt;
  return name->as_string();
}

}  // namespace

ImportStep make_import_step(ImportConfig config) {
  return [config = std::move(config)](LoadJobContext& ctx) {
    ImportRequest request{ctx.tree, ctx.folder, ctx.label_name, ctx.scene_path, ctx.id,
                          package_of(ctx.scan, ctx.folder), std::nullopt, ctx.set_loading_text};
    if (auto name = mod_name(ctx.tree, ctx.folder)) {
      // The pack of this very package first: two archives of one mod name keep their own caches.
      auto by_hash = ctx.scan.hash_charPackages.find(request.package_md5);
      if (by_hash != ctx.scan.hash_charPackages.end()) {
        auto it = by_hash->second.find(*name);
        if (it != by_hash->second.end()) request.cached_pack = it->second;
      }
      auto it = ctx.scan.charPackages.find(*name);
      // A pack named for another package is not this package's cache.
      if (!request.cached_pack && it != ctx.scan.charPackages.end() &&
          it->second.find(request.package_md5) != std::string::npos)
        request.cached_pack = it->second;
    }
    ImportConfig job_config = config;
    if (!job_config.validate_scene)
      job_config.validate_scene = [sink = ctx.set_loading_text](const engine::ResourceTree& tree,
                                                                const std::string& scene, const std::string& folder) {
        return _validateScene(tree, scene, folder, sink);
      };
    ImportResult result = create_import_files(job_config, request);
    for (auto& mount : result.mounts) ctx.publish_mounts.push_back(mount);
    if (result.char_package) ctx.char_packages[result.char_package->first] = result.char_package->second;
    // The frames are decoded here, on the loader thread, and travel to the main thread with the job.
    if (result.missing.empty())
      ctx.preloaded = _preload_textures(job_config, ctx.tree, ctx.scene_path, ctx.folder, &result.import_index);
    // A cached load's issues are the fighter's warnings; none clears its entry.
    ctx.has_import_warnings = result.cached && !result.issues.empty();
    if (ctx.has_import_warnings) ctx.import_warnings = result.issues;
    return result.missing;
  };
}

}  // namespace mods::chars

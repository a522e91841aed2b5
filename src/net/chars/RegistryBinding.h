#pragma once
// Binds a session to the custom fighter registry without the net layer linking the mods: the app and
// the headless tool pass their registry (name_to_folder, _hash_has_folder, scan()) and the mod loader's
// active records (hash, package) here. The registry must outlive the session's use of it.

#include <optional>
#include <string>
#include <vector>

#include "net/Network.h"
#include "net/chars/ModLists.h"

namespace net::chars {

// The scan's results and the registry's character folders, as the lists read them.
template <typename Registry>
ModScanView scan_view(const Registry& registry) {
  ModScanView view;
  const auto& scan = registry.scan();
  view.hash_folders = scan.hash_folders;
  view.hash_to_folder = scan.hash_to_folder;
  for (const auto& [folder, server] : scan.server_folders)
    if (server) view.server_folders.insert(folder);
  view.serverMods.insert(scan.serverMods.begin(), scan.serverMods.end());
  for (const auto& [id, folder] : registry.name_to_folder) view.charFolders.insert(folder);
  return view;
}

// The own lists over the loader's active records (shared pointers with `hash` and `package`).
template <typename Registry, typename Records>
ModLists own_mod_lists(const Registry& registry, const Records& active_mods) {
  std::vector<ActiveModPackage> active;
  for (const auto& mod : active_mods)
    if (mod) active.push_back({mod->hash, mod->package});
  return net_updateModLists(active, scan_view(registry));
}

template <typename Registry>
void bind_registry(Network& network, const Registry& registry) {
  network.char_loader.folder_of = [&registry](const std::string& id) -> std::optional<std::string> {
    const auto it = registry.name_to_folder.find(id);
    if (it == registry.name_to_folder.end()) return std::nullopt;
    return it->second;
  };
  network.char_loader.hash_has_folder = [&registry](const std::string& md5, const std::string& folder) {
    return registry._hash_has_folder(md5, folder);
  };
}

}  // namespace net::chars

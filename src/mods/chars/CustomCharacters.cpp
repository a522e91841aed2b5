#include "mods/chars/CustomCharacters.h"

#include <algorithm>

#include "engine/SceneLoader.h"
#include "sim/match/CharacterRegistry.h"

namespace mods::chars {

std::string strip_node_name_chars(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '.' || c == ':' || c == '@' || c == '/' || c == '"' || c == '%') continue;
    out.push_back(c);
  }
  return out;
}

std::string fighter_id(std::string_view package_md5, std::string_view name) {
  return strip_node_name_chars("F-" + std::string(package_md5) + "__" + std::string(name));
}

std::string getCharName(std::string_view name) { return sim::CharacterRegistry::character_display_name(name); }

bool isCustomChar(std::string_view name) { return name.rfind("F-", 0) == 0; }

std::string mod_folder_of(std::string_view scene_path) {
  const std::size_t scheme = scene_path.find("://");
  if (scheme == std::string_view::npos) return {};
  const std::string_view rest = scene_path.substr(scheme + 3);
  const std::size_t slash = rest.find('/');
  const std::string_view folder = slash == std::string_view::npos ? rest : rest.substr(0, slash);
  if (folder.empty()) return {};
  return std::string(scene_path.substr(0, scheme + 3)) + std::string(folder);
}

struct CustomCharacters::Prepared {};

CustomCharacters::CustomCharacters(CustomCharactersConfig config) : config_(std::move(config)) {}
CustomCharacters::~CustomCharacters() { join_loader(); }

void CustomCharacters::set_scan_results(const ScanResults& results) {
  scan_ = results;
  loaded_mods_ = true;
}
void CustomCharacters::addCustomChar(const std::string&, const std::string&, const std::string&) {}
void CustomCharacters::update_fighter_vars(const std::string&, const std::string&, const std::string&) {}
std::string CustomCharacters::retro_charName(std::string_view) const { return {}; }
std::optional<std::size_t> CustomCharacters::char_index_for(std::string_view) const { return std::nullopt; }
std::optional<std::string> CustomCharacters::folder_to_hash(std::string_view) const { return std::nullopt; }
bool CustomCharacters::_hash_has_folder(std::string_view, std::string_view) const { return false; }
std::optional<std::string> CustomCharacters::folder_to_name(std::string_view) const { return std::nullopt; }
const Placeholder& CustomCharacters::placeholder(const std::string& id) { return placeholders[id]; }
void CustomCharacters::start_char_load(std::size_t, bool, const std::string&) {}
bool CustomCharacters::loads_settled() const { return true; }
std::size_t CustomCharacters::drain_finish_steps() { return 0; }
std::vector<std::string> CustomCharacters::load_now(std::size_t) { return {}; }
void CustomCharacters::join_loader() {
  if (loadThread.joinable()) loadThread.join();
}
bool CustomCharacters::currentlyLoading() const { return false; }
std::string CustomCharacters::loadingText() const { return {}; }
std::map<std::string, std::string> CustomCharacters::errorMessage() const { return {}; }
std::map<std::string, std::vector<std::string>> CustomCharacters::importWarnings() const { return {}; }
std::map<std::string, std::string> CustomCharacters::charPackages() const { return {}; }
int CustomCharacters::load_finishes_pending() const { return 0; }

}  // namespace mods::chars

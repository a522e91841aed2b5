/*
 * Reads scene files as plain JSON and answers two questions without building the scene: what a
 * placeholder for the fighter should show, and which referenced files are missing or lie outside
 * the mod folder. Both entry points turn the given path into a file with scene_file_of() and read
 * it with read_scene(). _validateScene() then walks breadth-first through the scenes named inside
 * the mod folder, gathering references with collect_paths(). Problems come back as text lines or
 * default values, and no state is kept between calls.
 */
#include "mods/chars/SceneFacts.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>

#include "engine/Json.h"
#include "engine/ResourcePath.h"
#include "engine/SceneLoader.h"
#include "engine/ValueCodec.h"

namespace mods::chars {

namespace {

// Unreadable, oversized, malformed and non-dictionary files all come back as nullopt, so callers
// treat them alike. The size is checked first to spare parsing an oversized text.
std::optional<engine::Dictionary> read_scene(const engine::ResourceTree& tree, const std::string& file) {
  engine::ResourceData bytes = tree.read(file);
  if (!bytes || bytes->size() > MAX_SCENE_TEXT_BYTES) return std::nullopt;
  engine::JsonResult parsed = engine::parse_json(*bytes, MAX_SCENE_TEXT_BYTES, 64);
  if (!parsed || !parsed->is_dictionary()) return std::nullopt;
  return parsed->as_dictionary();
}

// Inside the folder: the folder itself followed by "/".
bool inside(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

// The file a reference leads to: the path itself or, for a scene named without its ending, the
// ".json" beside it. Empty when neither exists.
std::string existing_file(const engine::ResourceTree& tree, const std::string& path) {
  if (tree.exists(path)) return path;
  if (tree.exists(path + ".json")) return path + ".json";
  return {};
}

// Looks on disk below the data folder instead of asking the tree, so a file the tree finds
// elsewhere does not count as the game's.
bool is_game_data(const engine::ResourceTree& tree, const engine::ResourcePath& path) {
  if (tree.data_dir().empty() || path.root() != engine::ResourcePath::Root::Res) return false;
  std::error_code ec;
  const std::filesystem::path file = tree.data_dir() / path.relative();
  return std::filesystem::exists(file, ec) || std::filesystem::exists(file.string() + ".json", ec);
}

// A text that names a resource by scheme ("res://", "user://", ...).
bool names_resource(const std::string& text) {
  const std::size_t scheme = text.find("://");
  if (scheme == std::string::npos || scheme == 0) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(scheme),
                     [](char c) { return c >= 'a' && c <= 'z'; });
}

void collect_value(const engine::Variant& value, std::vector<std::string>& out) {
  if (value.is_string()) {
    if (names_resource(value.as_string())) out.push_back(value.as_string());
  } else if (value.is_array()) {
    for (const engine::Variant& item : value.as_array()) collect_value(item, out);
  }
}

// Puts a node's own references before those of its children and keeps duplicates, which
// _validateScene() drops. The top node has depth 0; nodes deeper than 64 are ignored, which bounds
// the recursion.
void collect_paths(const engine::Dictionary& node, std::vector<std::string>& out, int depth) {
  if (depth > 64) return;
  // Any text under these two keys is taken as a reference, even without a scheme, so a malformed
  // one is reported later.
  for (const char* key : {"inherits", "instance"}) {
    const engine::Variant& value = node.get(key);
    if (value.is_string()) out.push_back(value.as_string());
  }
  if (const engine::Variant& props = node.get("props"); props.is_dictionary())
    for (const auto& [key, value] : props.as_dictionary()) collect_value(value, out);
  if (const engine::Variant& children = node.get("children"); children.is_array())
    for (const engine::Variant& child : children.as_array())
      if (child.is_dictionary()) collect_paths(child.as_dictionary(), out, depth + 1);
}

std::string file_name_of(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

}  // namespace

std::string scene_file_of(std::string_view scene_path) {
  engine::Expected<std::string> canonical = engine::SceneLoader::scene_path(scene_path);
  return canonical ? *canonical : std::string();
}

std::vector<std::string> scene_notice(const std::string& file_name) {
  return {"## NOTICE: all of the following paths are being read from \"" + file_name + "\".",
          "## A fighter's files belong inside its own mod folder: paths outside it are read from wherever "
          "they happen to lie."};
}

// Starts from the defaults and fills in what can be read: an invalid path, an unreadable scene or
// missing props yield a plain placeholder without an issue line. Issues concern the portrait
// alone.
Placeholder _importHolderPortrait(const engine::ResourceTree& tree, const std::string& mod_folder,
                                  const std::string& scene_path) {
  Placeholder holder;
  holder.portrait_path = std::string(DEFAULT_PORTRAIT);
  const std::string file = scene_file_of(scene_path);
  if (file.empty()) return holder;
  const std::optional<engine::Dictionary> scene = read_scene(tree, file);
  if (!scene) return holder;
  const engine::Variant& props_value = scene->get("props");
  if (!props_value.is_dictionary()) return holder;
  const engine::Dictionary& props = props_value.as_dictionary();
  const auto flag = [&props](const char* key) {
    const engine::Variant& v = props.get(key);
    return v.is_bool() && v.as_bool();
  };
  holder.use_extra_color_1 = flag("use_extra_color_1");
  holder.use_extra_color_2 = flag("use_extra_color_2");
  // A colour the codec refuses leaves the placeholder's initial value in place.
  const engine::ValueCodec<engine::Color> colors = engine::BuiltinCodec<engine::Color>::get();
  if (const engine::Variant* c = props.find("extra_color_1"))
    if (engine::Expected<engine::Color> color = colors.from(*c)) holder.extra_color_1 = *color;
  if (const engine::Variant* c = props.find("extra_color_2"))
    if (engine::Expected<engine::Color> color = colors.from(*c)) holder.extra_color_2 = *color;

  if (const engine::Variant* portrait = props.find("character_portrait")) {
    // A broken reference keeps the default: the fighter's scene is never swapped for a bare one.
    const std::string text = portrait->is_string() ? portrait->as_string() : std::string();
    // The tests run from syntax to folder to existence, and the first that fails adds the one
    // issue line. An empty mod folder skips the folder test.
    engine::Expected<engine::ResourcePath> path = engine::ResourcePath::parse(text);
    if (!portrait->is_string() || !path) {
      holder.issues.push_back("the portrait reference of " + file_name_of(file) + " is no valid path");
    } else if (!mod_folder.empty() && !inside(path->text(), mod_folder)) {
      holder.issues.push_back("the portrait " + path->text() + " lies outside the mod folder " + mod_folder);
    } else if (!tree.exists(path->text())) {
      holder.issues.push_back("the portrait " + path->text() + " does not exist");
    } else {
      holder.portrait_path = path->text();
    }
  }
  return holder;
}

std::vector<std::string> _validateScene(const engine::ResourceTree& tree, const std::string& scene_path,
                                        const std::string& mod_folder,
                                        const std::function<void(const std::string&)>& loading_text) {
  std::set<std::string> visited;
  // Each scene's own list, in the order the scenes are reached; nested ones come after.
  std::vector<std::string> result;
  std::deque<std::string> queue;
  const std::string first = scene_file_of(scene_path);
  if (first.empty()) return {scene_path};
  queue.push_back(first);
  // Files are marked when queued, not when read, so two scenes that name each other are read once
  // apiece and the loop ends.
  visited.insert(first);
  while (!queue.empty()) {
    const std::string file = queue.front();
    queue.pop_front();
    const std::optional<engine::Dictionary> scene = read_scene(tree, file);
    if (!scene) continue;  // a scene that does not open reads as empty
    std::vector<std::string> paths;
    collect_paths(*scene, paths, 0);
    const std::string name = file_name_of(file);
    bool notice = false;
    std::vector<std::string> missing;
    std::set<std::string> seen;  // a file named twice is one external resource
    for (const std::string& reference : paths) {
      // Compares the raw texts within one scene; a missing file named by two scenes is listed for
      // both.
      if (!seen.insert(reference).second) continue;
      if (loading_text) loading_text("Validating " + name + "...");
      engine::Expected<engine::ResourcePath> parsed = engine::ResourcePath::parse(reference);
      if (!parsed || parsed->root() != engine::ResourcePath::Root::Res) {
        missing.push_back(reference);  // never read
        continue;
      }
      const std::string path = parsed->text();
      const bool in_folder = inside(path, mod_folder);
      if (!mod_folder.empty() && !in_folder && !is_game_data(tree, *parsed)) notice = true;
      const std::string found = existing_file(tree, path);
      if (found.empty()) {
        missing.push_back(path);
        continue;
      }
      // Referenced scenes outside the folder are checked for existence but not opened.
      // visited.insert() stands last in the condition so that a file is marked just when it is
      // queued.
      if (in_folder && found.size() > 5 && found.compare(found.size() - 5, 5, ".json") == 0 &&
          visited.insert(found).second)
        queue.push_back(found);
    }
    if (notice)
      for (std::string& line : scene_notice(name)) result.push_back(std::move(line));
    for (std::string& path : missing) result.push_back(std::move(path));
  }
  return result;
}

}  // namespace mods::chars

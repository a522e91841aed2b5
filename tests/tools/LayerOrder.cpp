#include "tools/LayerOrder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <utility>

namespace tools {

namespace {

struct IncludeLine {
  int line;
  std::string target;
  bool angle;
};

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The target of an include directive, when the line is one.
std::optional<IncludeLine> parse_include(std::string_view line, int number) {
  line = trim_left(line);
  if (line.empty() || line.front() != '#') return std::nullopt;
  line = trim_left(line.substr(1));
  constexpr std::string_view KEYWORD = "include";
  if (line.substr(0, KEYWORD.size()) != KEYWORD) return std::nullopt;
  line = trim_left(line.substr(KEYWORD.size()));
  if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
  const bool angle = line.front() == '<';
  const std::size_t end = line.find(angle ? '>' : '"', 1);
  if (end == std::string_view::npos) return std::nullopt;
  return IncludeLine{number, std::string(line.substr(1, end - 1)), angle};
}

std::vector<IncludeLine> includes_of(std::string_view text) {
  std::vector<IncludeLine> found;
  int number = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    ++number;
    if (std::optional<IncludeLine> include = parse_include(text.substr(start, end - start), number))
      found.push_back(std::move(*include));
    start = end + 1;
  }
  return found;
}

bool is_qt_header(std::string_view target) { return target.size() > 1 && target.front() == 'Q'; }

bool is_source(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inl";
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::string LayerViolation::message() const {
  std::ostringstream out;
  out << file << ":" << line << ": ";
  if (from.empty()) {
    out << "the file is in no layer";
  } else if (to.empty()) {
    out << from << " includes \"" << include << "\", which is in no layer";
  } else if (to == "Qt") {
    out << from << " includes <" << include << "> of Qt, which only the app may use";
  } else {
    out << from << " includes \"" << include << "\" of " << to << ", which is not below it";
  }
  return out.str();
}

LayerOrder::LayerOrder(std::vector<Layer> layers) : layers_(std::move(layers)) {}

const LayerOrder& LayerOrder::stillframe() {
  // Lowest first. The object owns its state machine; the object state sits above the boxes because
  // it schedules them. Inside the simulation a lower layer asks a higher one through an interface of
  // its own that the higher class implements (ObjectHitbox, TimedState, HitboxFighter,
  // ProjectileFighter, FighterMoveState); record types both use (the hit record, the versions) live
  // in the lower layer. The style record is plain data over the engine's values, below all its readers.
  static const LayerOrder order({
      {"engine", {"engine/"}, 0},
      {"sim/fixed", {"sim/fixed/"}, 1},
      {"sim/RegistryHelpers", {"sim/RegistryHelpers."}, 1},
      {"sim/style", {"sim/style/"}, 1},
      {"sim/object", {"sim/object/"}, 2},
      {"sim/hitbox", {"sim/hitbox/"}, 3},
      {"sim/hurtbox", {"sim/hurtbox/"}, 3},
      {"sim/state", {"sim/state/"}, 4},
      {"sim/SimClasses", {"sim/SimClasses."}, 5},
      {"sim/projectile", {"sim/projectile/"}, 6},
      {"sim/fighter", {"sim/fighter/"}, 7},
      {"sim/states", {"sim/states/"}, 8},
      {"sim/replay", {"sim/replay/"}, 9},
      {"sim/match", {"sim/match/"}, 10},
      {"sim/SimLibrary", {"sim/SimLibrary."}, 11},
      {"characters", {"characters/"}, 12},
      {"net", {"net/"}, 13},
      {"net/lan", {"net/lan/"}, 13, true},
      // The relay server stands on the engine alone.
      {"relay", {"relay/"}, 1},
      // User files (the file manager, packs, lists): on the engine only, so the headless tool packs too.
      {"files", {"files/"}, 1},
      // The store adapter and the stand-in store service: on the engine only, for the headless tool.
      {"store", {"store/"}, 1},
      // Mods reach the simulation and the fighters (scripts, custom characters); only the front ends,
      // the tools and the repository client stand on them.
      {"mods", {"mods/"}, 13},
      // The repository client and its stand-in: Qt Core and Network, for the app and the headless
      // tool; its downloads and the Workshop client record in the mods' install store, and the Workshop
      // client stands on the store adapter.
      {"repository", {"repository/"}, 14, true},
      {"tools", {"tools/"}, 15},
      // The app, bottom to top: helpers that know nothing of the app, and its adapters (custom
      // characters' art, the relay socket); the core every screen reads (Global, the touch layer, the
      // window base, hotkeys, the main scene's narrow face MatchHost); the widgets; the drawing layers;
      // the screens, which may use each other's parts; each fighter's own panel and HUD parts; and the
      // shell, the composition root that builds them all.
      {"app/kit", {"app/kit/"}, 15, true},
      {"app/charload", {"app/charload/"}, 15, true},
      {"app/net", {"app/net/"}, 15, true},
      {"app/core", {"app/core/"}, 16, true},
      {"app/widgets", {"app/widgets/"}, 17, true},
      {"app/audio", {"app/audio/"}, 18, true},
      {"app/chat", {"app/chat/"}, 18, true},
      {"app/hud", {"app/hud/"}, 18, true},
      {"app/view", {"app/view/"}, 19, true},
      {"app/screens", {"app/screens/"}, 20, true},
      {"app/characters", {"app/characters/"}, 21, true},
      {"app/shell", {"app/shell/", "app/main."}, 22, true},
  });
  return order;
}

const Layer* LayerOrder::layer_of(std::string_view path) const {
  const Layer* best = nullptr;
  std::size_t best_length = 0;
  for (const Layer& layer : layers_) {
    for (const std::string& prefix : layer.paths) {
      if (path.substr(0, prefix.size()) == prefix && prefix.size() > best_length) {
        best = &layer;
        best_length = prefix.size();
      }
    }
  }
  return best;
}

std::vector<LayerViolation> LayerOrder::check_text(std::string_view path, std::string_view text) const {
  std::vector<LayerViolation> found;
  const std::string file = "src/" + std::string(path);
  const Layer* from = layer_of(path);
  if (!from) {
    found.push_back({file, 0, {}, {}, {}});
    return found;
  }
  for (const IncludeLine& include : includes_of(text)) {
    if (include.angle) {
      if (is_qt_header(include.target) && !from->qt)
        found.push_back({file, include.line, include.target, from->name, "Qt"});
    } else if (const Layer* to = layer_of(include.target); !to) {
      found.push_back({file, include.line, include.target, from->name, {}});
    } else if (to != from && to->tier >= from->tier) {
      found.push_back({file, include.line, include.target, from->name, to->name});
    }
  }
  return found;
}

std::vector<LayerViolation> LayerOrder::check(const std::filesystem::path& root) const {
  const std::filesystem::path src = root / "src";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    if (entry.is_regular_file() && is_source(entry.path())) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  std::vector<LayerViolation> found;
  for (const std::filesystem::path& path : files) {
    const std::string relative = path.lexically_relative(src).generic_string();
    std::vector<LayerViolation> mine = check_text(relative, read_text(path));
    found.insert(found.end(), std::make_move_iterator(mine.begin()), std::make_move_iterator(mine.end()));
  }
  return found;
}

}  // namespace tools

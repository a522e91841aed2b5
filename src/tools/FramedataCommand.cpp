/*
 * Loads a fighter scene and prints one tab-separated row for each child of its StateMachine. The
 * overload without a resource tree takes --data-dir out of the arguments, builds the tree and
 * passes the rest to the other overload, which checks them and calls print_framedata. That
 * resolves the scene, registers the character classes, loads it and writes the rows. The figures
 * are read from the nodes' properties, with a fallback where one is missing or has another type;
 * no match is played.
 */
#include "tools/FramedataCommand.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Node.h"
#include "engine/SceneLoader.h"
#include "engine/Utils.h"
#include "engine/Variant.h"
#include "characters/CharacterClasses.h"
#include "sim/match/CharacterRegistry.h"

namespace tools {

namespace {

// Documents the columns for users, so it has to change together with the header in print_framedata
// and the cells in state_row.
constexpr std::string_view USAGE =
    "usage: stillframe-sim framedata [--data-dir DIR] SCENE\n"
    "  SCENE is a scene path (res://characters/BaseChar) or a registered character name (Ninja).\n"
    "  Prints one line per state of the fighter's StateMachine, in child order, with these\n"
    "  tab-separated columns after a header line; \"-\" marks an empty cell:\n"
    "    state             the state's name\n"
    "    class             its class\n"
    "    categories        the categories it is filed under, comma-separated\n"
    "    length            anim_length in ticks, or \"endless\"\n"
    "    hitboxes          each hitbox as NAME@FIRST+COUNT: live from tick FIRST for COUNT ticks;\n"
    "                      NAME@always for an always-on box, NAME@code for one the state starts itself\n"
    "    damage            the damage of each hitbox in the same order, space-separated; for a state\n"
    "                      that deals its own hit (a throw), the damage of that hit\n"
    "    on_block          each hitbox's advantage on block (plus_frames) in the same order: ticks\n"
    "                      the attacker is ahead (+) or behind (-) a grounded blocker guarding the\n"
    "                      right height\n"
    "    iasa              the tick at which the state becomes interruptible (\"-\" when endless)\n"
    "    interrupt_frames  the further interrupt ticks, comma-separated\n"
    "  DIR replaces the game's data folder as res://. Exit code 2 for bad usage or a scene that does\n"
    "  not load.\n";

constexpr std::string_view RES_PREFIX = "res://";

// An empty list becomes "-", so a row keeps its columns even when a cell has nothing to show.
std::string join(const std::vector<std::string>& items, std::string_view sep) {
  std::string out;
  for (const std::string& item : items) {
    if (!out.empty()) out += sep;
    out += item;
  }
  return out.empty() ? "-" : out;
}

// Returns nothing, rather than 0, when the property is not an integer. state_row needs the
// difference to tell a state without damage of its own from one whose damage is 0.
std::optional<std::int64_t> int_of(const engine::Node& node, std::string_view property) {
  const engine::Variant v = node.get(property);
  if (!v.is_int()) return std::nullopt;
  return v.as_int();
}

// The caller names the fallback because it differs: selectable counts as true when absent,
// always_on and endless as false.
bool flag_of(const engine::Node& node, std::string_view property, bool fallback) {
  const engine::Variant v = node.get(property);
  return v.is_bool() ? v.as_bool() : fallback;
}

std::string text_of(const engine::Node& node, std::string_view property) {
  const engine::Variant v = node.get(property);
  return v.is_string() ? v.as_string() : std::string();
}

// always_on is tested first, so such a box shows "@always" whatever its start_tick says. A start
// that is missing, 0 or negative gives "@code". A box named Jab with start_tick 5 and active_ticks
// 3 gives "Jab@5+3".
std::string hitbox_cell(const engine::Node& hitbox) {
  const std::string name = hitbox.get_name();
  if (flag_of(hitbox, "always_on", false)) return name + "@always";
  const std::int64_t start = int_of(hitbox, "start_tick").value_or(0);
  if (start <= 0) return name + "@code";
  return name + "@" + std::to_string(start) + "+" +
         std::to_string(int_of(hitbox, "active_ticks").value_or(0));
}

std::string state_row(const engine::Node& state) {
  const bool endless = flag_of(state, "endless", false);
  const std::int64_t length = int_of(state, "anim_length").value_or(0);

  std::vector<std::string> categories;
  // A state that is not selectable shows "-" here even if it lists categories.
  if (flag_of(state, "selectable", true))
    categories = engine::Utils::split_lines(text_of(state, "interrupt_from_string"));

  std::vector<std::string> hitboxes;
  std::vector<std::string> damages;
  std::vector<std::string> on_block;
  // The three lists grow together, so the n-th damage and the n-th advantage belong to the n-th
  // hitbox. Only direct children of the state are looked at.
  for (const engine::Node* child : state.get_children()) {
    if (!child->is_class("Hitbox")) continue;
    hitboxes.push_back(hitbox_cell(*child));
    damages.push_back(std::to_string(int_of(*child, "damage").value_or(0)));
    const std::int64_t plus = int_of(*child, "plus_frames").value_or(0);
    // to_string writes a minus sign but no plus, so the plus is added here: 3 gives "+3", 0 stays
    // "0" and -2 stays "-2".
    on_block.push_back(plus > 0 ? "+" + std::to_string(plus) : std::to_string(plus));
  }
  // A throw's release hit is the state's own.
  if (std::optional<std::int64_t> own = int_of(state, "damage")) damages = {std::to_string(*own)};

  std::string iasa = "-";
  // A negative iasa_at counts back from the end: with length 30, -4 gives 26, while 12 stays 12.
  // An endless state has no end to count from and keeps "-".
  if (std::optional<std::int64_t> at = int_of(state, "iasa_at"); at && !endless)
    iasa = std::to_string(*at < 0 ? length + *at : *at);

  std::vector<std::string> frames;
  const engine::Variant listed = state.get("interrupt_frames");
  if (listed.is_array()) {
    for (const engine::Variant& tick : listed.as_array()) frames.push_back(tick.to_display_string());
  }

  // The cells must stay in the order of the header line that print_framedata writes; only their
  // position ties the two together.
  return state.get_name() + "\t" + state.class_name() + "\t" + join(categories, ",") + "\t" +
         (endless ? std::string("endless") : std::to_string(length)) + "\t" + join(hitboxes, " ") + "\t" +
         join(damages, " ") + "\t" + join(on_block, " ") + "\t" + iasa + "\t" + join(frames, ",") + "\n";
}

// A res:// path as given, or the scene of a registered character; empty when it is neither.
std::string scene_path_for(const std::string& scene) {
  // rfind with position 0 tests only the start of the text. The path is not checked further here;
  // a wrong one fails when the scene is loaded.
  if (scene.rfind(RES_PREFIX, 0) == 0) return scene;
  return sim::CharacterRegistry().character_path(scene);
}

// Returns the exit code, so a caller can report and leave in one statement.
int usage_error(std::ostream& err, std::string_view message) {
  err << "framedata: " << message << "\n" << USAGE;
  return 2;
}

int print_framedata(const std::string& scene, const engine::ResourceTree& resources, std::ostream& out,
                    std::ostream& err) {
  const std::string path = scene_path_for(scene);
  if (path.empty()) {
    return usage_error(err, "unknown character \"" + scene + "\" (give a registered name or a res:// path)");
  }
  engine::ClassRegistry& registry = engine::ClassRegistry::global();
  // The loader works with this registry, so the character classes have to be in it before load is
  // called.
  characters::register_character_classes(registry);
  engine::SceneLoader loader(resources, registry);
  const engine::SceneResult loaded = loader.load(path);
  if (!loaded) {
    err << loaded.error() << "\n";
    return 2;
  }
  const engine::Node& root = loaded.value()->root();
  const engine::Node* machine = root.get_node("StateMachine");
  // Checked before the header is written, so a scene that is no fighter leaves out empty.
  if (!root.is_class("Fighter") || !machine) {
    err << "framedata: " << path << " is not a fighter scene (a Fighter with a StateMachine)\n";
    return 2;
  }
  out << "state\tclass\tcategories\tlength\thitboxes\tdamage\ton_block\tiasa\tinterrupt_frames\n";
  for (const engine::Node* state : machine->get_children()) out << state_row(*state);
  return 0;
}

}  // namespace

int run_framedata_command(const Args& args, const engine::ResourceTree& resources, std::ostream& out,
                          std::ostream& err) {
  // Help is recognised only as the sole argument; next to another one, "--help" is refused below
  // as an unknown option.
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << USAGE;
    return 0;
  }
  // Runs before the count check, so "--foo Ninja" is reported as an unknown option and not as two
  // scenes.
  for (const std::string& arg : args) {
    if (arg.rfind("-", 0) == 0) return usage_error(err, "unknown option \"" + arg + "\"");
  }
  if (args.size() != 1) return usage_error(err, "expected one SCENE, got " + std::to_string(args.size()));
  return print_framedata(args[0], resources, out, err);
}

int run_framedata_command(const Args& args, std::ostream& out, std::ostream& err) {
  Args rest;
  std::string data_dir = STILLFRAME_DATA_DIR;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // The option may stand before or after the scene, and if it is repeated the last folder wins.
    if (args[i] == "--data-dir") {
      // Tested before the index moves on, so the next line cannot read past the end.
      if (i + 1 == args.size()) return usage_error(err, "--data-dir needs a folder");
      data_dir = args[++i];
      continue;
    }
    // Everything else is passed on untouched, unknown options included; the other overload refuses
    // those.
    rest.push_back(args[i]);
  }
  const engine::ResourceTree resources(data_dir);
  return run_framedata_command(rest, resources, out, err);
}

}  // namespace tools

/*
 * Plays a fighter match without a view from match data and action records, and prints its course
 * as JSON lines. play_match drives the loop: each pass runs one physics frame, then deals with an
 * undo, a trace line, the end, a newly opened turn and its records, in that order. submit_turn
 * takes the records from an ActionScript, a random picker or "Continue", and HeadlessMatch holds
 * the resources, loader, replay manager and optional mods the match points to. The scene folder
 * and mods settings are process-wide and read by the HeadlessMatch constructor, so they must be
 * set before a match is built.
 */
#include "tools/MatchScript.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

#include "engine/ClassRegistry.h"
#include "engine/Files.h"
#include "engine/FolderMount.h"
#include "engine/Json.h"
#include "characters/CharacterClasses.h"
#include "mods/ModFingerprint.h"
#include "mods/ModSession.h"
#include "mods/chars/HeadlessCharacters.h"
#include "mods/ModsFolder.h"
#include "sim/fighter/Fighter.h"
#include "sim/object/StateInterface.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/Version.h"

namespace tools {

namespace {

engine::ClassRegistry& sim_classes() {
  engine::ClassRegistry& registry = engine::ClassRegistry::global();
  characters::register_character_classes(registry);
  return registry;
}

std::string quoted(const std::string& text) { return engine::to_json_text(engine::Variant(text)); }

// A missing fighter becomes a bare null and a fighter without a state gets an empty state name, so
// the line stays valid JSON in both cases.
std::string fighter_part(const sim::Fighter* fighter) {
  if (!fighter) return "null";
  const sim::StateInterface* state = fighter->current_state();
  const engine::Vector2i pos = fighter->get_pos();
  return "{\"state\":" + quoted(state ? state->get_name() : std::string()) +
         ",\"hp\":" + std::to_string(fighter->hp) + ",\"x\":" + std::to_string(pos.x) +
         ",\"y\":" + std::to_string(pos.y) + "}";
}

}  // namespace

// ---- Files ----

JsonFileResult read_json_object(const std::string& path) {
  // Each failure names the path, so callers put only their command name in front. An array or a
  // bare value at the top level is refused even when it is valid JSON.
  const std::optional<std::string> text = engine::read_file(path);
  if (!text) return engine::fail("cannot read " + path);
  engine::JsonResult parsed = engine::parse_json(*text);
  if (!parsed) return engine::fail(path + ": invalid JSON: " + parsed.error());
  if (!parsed->is_dictionary()) return engine::fail(path + ": expected a JSON object");
  return parsed->as_dictionary();
}

// ---- Action scripts ----

engine::Dictionary continue_record() {
  return engine::Dictionary{{"action", std::string(sim::ACTION_CONTINUE)},
                            {"data", engine::Variant()},
                            {"extra", engine::Variant()}};
}

engine::Expected<ActionScript> ActionScript::from_json(const engine::Dictionary& json) {
  ActionScript script;
  for (const engine::Variant& key : json.keys()) {
    // Checked before any list is read, so a mistyped side such as "3" fails instead of being
    // ignored. A key that is not text fails too, even the number 1.
    if (!key.is_string() || (key.as_string() != "1" && key.as_string() != "2")) {
      return engine::fail("actions: unknown key " + engine::to_json_text(key) +
                          " (the sides are \"1\" and \"2\")");
    }
  }
  for (std::int64_t side = 1; side <= 2; ++side) {
    const std::string key = std::to_string(side);
    const engine::Variant* list = json.find(key);
    if (!list) continue;
    if (!list->is_array()) {
      return engine::fail("actions: side " + key + ": expected a list of action records");
    }
    std::size_t index = 0;
    for (const engine::Variant& record : list->as_array()) {
      // Records are counted from 0 in messages: the first record of a side is "record 0".
      const std::string where = "actions: side " + key + ", record " + std::to_string(index++);
      if (!record.is_dictionary()) {
        return engine::fail(where + ": expected an object");
      }
      const engine::Dictionary& fields = record.as_dictionary();
      const engine::Variant* action = fields.find("action");
      if (!action) {
        return engine::fail(where + ": missing \"action\"");
      }
      if (!action->is_string()) {
        return engine::fail(where + ": \"action\" must be a text");
      }
      // Only these three fields are kept; others in the record are dropped without an error. Side
      // 1 goes to index 0 and side 2 to index 1.
      script.records_[side - 1].push_back(engine::Dictionary{
          {"action", *action}, {"data", fields.get("data")}, {"extra", fields.get("extra")}});
    }
  }
  return script;
}

// Side 2 reads index 1 and any other value reads index 0. The result is a deep copy, so a caller
// can change it without altering the script.
engine::Dictionary ActionScript::peek(std::int64_t side) const {
  const std::size_t i = side == 2 ? 1 : 0;
  if (used_[i] >= records_[i].size()) return continue_record();
  return records_[i][used_[i]].duplicate(true);
}

bool ActionScript::has_next(std::int64_t side) const {
  const std::size_t i = side == 2 ? 1 : 0;
  return used_[i] < records_[i].size();
}

// The position stops at the end of the list. With two records used_ goes 0, 1, 2 and stays at 2,
// and from there each call gives "Continue".
engine::Dictionary ActionScript::next(std::int64_t side) {
  engine::Dictionary record = peek(side);
  const std::size_t i = side == 2 ? 1 : 0;
  if (used_[i] < records_[i].size()) ++used_[i];
  return record;
}

// ---- The headless match ----

namespace {
bool& load_mods() {
  static bool load = false;
  return load;
}
std::filesystem::path& scene_folder() {
  static std::filesystem::path folder;
  return folder;
}
}  // namespace

// The error code overload makes an unreadable path count as no folder instead of throwing. The
// path is stored as absolute, so a later change of working directory does not move it, and matches
// already built keep their mounts.
engine::Expected<void> set_scene_folder(const std::string& folder) {
  std::error_code ec;
  if (folder.empty() || !std::filesystem::is_directory(folder, ec))
    return engine::fail("cannot use \"" + folder + "\" as a scene folder");
  scene_folder() = std::filesystem::absolute(folder, ec);
  return {};
}

void set_load_mods(bool load) { load_mods() = load; }

// loader_ is built from resources_, so resources_ must stay declared before it in the class.
HeadlessMatch::HeadlessMatch() : resources_(STILLFRAME_DATA_DIR), loader_(resources_, sim_classes()) {
  if (!scene_folder().empty())
    resources_.mount(
        std::make_shared<engine::FolderMount>(scene_folder(), engine::ResourceTree::MAX_FILE_BYTES));
  // Mounted above the scene folder, before any scene is parsed, as the game mounts them at start.
  if (load_mods()) {
    mods::ModSessionOptions options;
    options.mods_dir = mods::mods_folder();
    options.user_dir = engine::user_data_dir();
    options.tree = &resources_;
    options.registry = &sim_classes();
    mods_ = std::make_unique<mods::ModSession>(std::move(options));
    mods_->load();
    chars_ = std::make_unique<mods::chars::HeadlessCharacters>(mods_->loader(), resources_, loader_, sim_classes(),
                                                              engine::user_data_dir());
    // The replays name the mods that change the match, as the game's do: the game plays back only a
    // replay recorded with its own packages, and this check refuses one recorded with others.
    replays_.set_mods(mods::ModFingerprint(mods_->loader().active_mods).match_mods());
  }
  replays_.set_version(std::string(sim::VERSION));
}

// Takes the match out while the mods, loader and replay manager it points to still exist. tree_ is
// the first member and so is destroyed last; a match left in it would outlive them.
HeadlessMatch::~HeadlessMatch() {
  if (game_) tree_.get_root().remove_child(*game_);
}

sim::GameStartResult HeadlessMatch::start(const engine::Dictionary& record) {
  // A second start replaces the running match. game_ is cleared at once, so if the custom fighters
  // then fail to load it stays null, and game() must not be used after that failure.
  if (game_) {
    tree_.get_root().remove_child(*game_);
    game_ = nullptr;
    tree_.end_frame();
  }
  // Custom fighters the match names load before it is built, as the select screen loads them.
  if (chars_) {
    if (engine::Expected<void> loaded = chars_->load_for_match(record); !loaded) return engine::fail(loaded.error());
  }
  auto match = std::make_unique<sim::Game>("Game");
  // The match gets its mods, fighters, loader and replay manager before it enters the tree and
  // before start_game, which runs last.
  if (mods_) mods_->attach(*match);
  if (chars_) match->character_registry = &chars_->characters();
  match->scene_loader = &loader_;
  match->replay_manager = &replays_;
  // A script plays as a player with the forfeit buttons on: a "Forfeit" in it gives up.
  match->presentation_session.forfeit_buttons_enabled = true;
  // The tree owns the match from here; game_ only points to it.
  game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(match)));
  return game_->start_game(true, record);
}

sim::GameStartResult HeadlessMatch::rebuild() {
  // Copied because start() takes the old match out of the tree before it reads the record; a
  // reference into that match could dangle.
  const engine::Dictionary record = game_->match_data.duplicate(true);
  // A rebuilt match has a driver of its own, with the same settings.
  driver_ = sim::FrameDriver(driver_.settings);
  return start(record);
}

sim::FrameOutcome HeadlessMatch::frame(sim::MatchTurnLoop& loop) {
  const sim::FrameOutcome outcome = driver_.physics_frame(*game_, loop);
  tree_.end_frame();
  return outcome;
}

sim::FrameOutcome HeadlessMatch::frame() {
  sim::GameTurnLoop loop;
  return frame(loop);
}

bool HeadlessMatch::both_turns_open() const { return game_->p1_turn && game_->p2_turn; }

// False has two meanings: the side has no fighter, and then nothing is submitted or printed, or
// the fighter refused the action. The record must hold a text "action", as ActionScript and
// continue_record() provide.
bool HeadlessMatch::submit(std::int64_t side, const engine::Dictionary& record, std::ostream& out) {
  sim::Fighter* fighter = game_->get_player(side);
  if (!fighter) return false;
  const std::string action = record.get("action").as_string();
  const sim::ActionCheck check = fighter->on_action_selected(action, record.get("data"), record.get("extra"));
  if (check) return true;
  out << refused_line(action, side, check.reason) << "\n";
  fighter->on_action_selected(std::string(sim::ACTION_CONTINUE));
  return false;
}

// With a time of 100 this gives 102 * 64 + 10,000 = 16,528 frames.
std::int64_t HeadlessMatch::frame_limit() const {
  // Each tick takes a frame; a turn takes three, a freeze or the quitter pause a few dozen.
  return (game_->time + 2) * 64 + 10'000;
}

// ---- Playing ----

namespace {

// One side's action is enough, since a recorded tick need not hold both.
bool recorded_at(const sim::Game& game, std::int64_t tick) {
  for (int side : sim::REPLAY_SIDES) {
    const engine::Dictionary* actions = sim::side_actions(game.replay_frames, side);
    if (actions && actions->find(tick)) return true;
  }
  return false;
}

bool is_undo(const engine::Dictionary& record) {
  const engine::Variant action = record.get("action");
  return action.is_string() && action.as_string() == sim::ACTION_UNDO;
}

// Both sides' records at an open turn. An "Undo" goes in alone: the match is rebuilt, so the other
// side's record is kept for the turn that opens again.
void submit_turn(HeadlessMatch& match, const PlayOptions& options, std::ostream& out) {
  // peek() looks for an "Undo" without using up a record. If both sides have one next, side 1's
  // goes in alone and side 2's waits for the next open turn. An accepted "Undo" returns here, so
  // before_submit is not called for it.
  if (options.script) {
    for (std::int64_t side = 1; side <= 2; ++side) {
      if (!is_undo(options.script->peek(side))) continue;
      if (match.submit(side, options.script->next(side), out)) return;
      break;  // refused: Continue went in instead, and the other side plays its record
    }
  }
  // Both records are chosen before either is submitted, so a random pick for side 2 sees the match
  // before side 1 has acted, and before_submit sees the pair.
  std::array<engine::Dictionary, 2> records;
  for (std::int64_t side = 1; side <= 2; ++side) {
    if (options.script && options.script->has_next(side))
      records[side - 1] = options.script->next(side);
    else if (options.random)
      records[side - 1] = options.random->pick(match.game(), side);
    else
      records[side - 1] = continue_record();
  }
  if (options.before_submit) options.before_submit(records);
  for (std::int64_t side = 1; side <= 2; ++side) match.submit(side, records[side - 1], out);
}

}  // namespace

int play_match(HeadlessMatch& match, sim::MatchTurnLoop& loop, const PlayOptions& options, std::ostream& out,
               std::ostream& err) {
  // An undo replaces the match: always the current one.
  const auto game = [&match]() -> sim::Game& { return match.game(); };
  // One below the current tick, so a turn open at the very start is still reported. The trace mark
  // below starts at the current tick instead, as that tick was not simulated here.
  std::int64_t last_line_tick = game().current_tick - 1;
  std::int64_t last_trace_tick = game().current_tick;
  // True while no turn waits for records. report_turn clears it for a live turn and submitting
  // sets it again, so a turn that stays open for several frames gets its records once.
  bool submitted = true;
  // A turn line once per turn. A playback reports its turns at the ticks just before recorded
  // actions, the first of which may come before the first tick.
  const auto report_turn = [&] {
    // Read anew on each call, because a rebuilt match starts in playback and goes live later. In
    // playback, actions recorded at tick 41 give their turn line at tick 40.
    const bool playback = match.replays().playback;
    const bool turn =
        playback ? recorded_at(game(), game().current_tick + 1) : loop.is_waiting_on_player(game());
    if (turn && game().current_tick != last_line_tick) {
      last_line_tick = game().current_tick;
      out << turn_line(game()) << "\n";
      submitted = playback;
    }
  };
  if (match.replays().playback) report_turn();
  // The limit is worked out again on each pass and so follows a rebuilt match, but the frame count
  // runs on across undos.
  for (std::int64_t frame = 0; frame < match.frame_limit(); ++frame) {
    const sim::FrameOutcome outcome = match.frame(loop);
    if (outcome.undone) {
      if (const sim::GameStartResult rebuilt = match.rebuild(); !rebuilt) {
        err << "the match could not be rebuilt after an undo: " << rebuilt.error() << "\n";
        return EXIT_RUN_FAILED;
      }
      // The turn taken back opens again and is reported again, even at the tick last reported.
      last_line_tick = game().current_tick - 1;
      continue;
    }
    // A resimulation replays ticks traced before.
    if (options.trace && outcome.ticks > 0 && !outcome.resimulated &&
        game().current_tick != last_trace_tick) {
      last_trace_tick = game().current_tick;
      // Drops the turn line's opening brace to put the mark first: {"tick":5,... becomes
      // {"trace":true,"tick":5,... This relies on turn_line starting with that brace.
      out << "{\"trace\":true," << turn_line(game()).substr(1) << "\n";
    }
    if (game().game_finished) {
      // Printed before the extra tick, so the tick and hash are those of the end itself.
      out << end_line(game()) << "\n";
      // The game goes on moving after its end; its next tick marks the record finished.
      game().simulate_one_tick();
      return 0;
    }
    report_turn();
    const bool playback = match.replays().playback;
    // The turn line may come some frames before both sides can choose; the records wait until
    // then. In playback the recorded actions drive the match, so nothing is submitted.
    if (!submitted && !playback && match.both_turns_open()) {
      submit_turn(match, options, out);
      submitted = true;
    }
  }
  err << "the match stopped advancing at tick " << game().current_tick << "\n";
  return EXIT_RUN_FAILED;
}

// ---- Lines ----

std::string hash_hex(std::uint32_t hash) {
  // Eight digits and the closing null. Short values are padded: 0x1a2b gives "00001a2b".
  char text[9];
  std::snprintf(text, sizeof text, "%08x", hash);
  return text;
}

std::string turn_line(const sim::Game& game) {
  return "{\"tick\":" + std::to_string(game.current_tick) + ",\"p1\":" + fighter_part(game.p1()) +
         ",\"p2\":" + fighter_part(game.p2()) + ",\"hash\":\"" + hash_hex(sim::match_state_hash(game)) +
         "\"}";
}

std::string end_line(const sim::Game& game) {
  // A record without a text end_reason prints "unknown".
  const engine::Variant reason = game.replay_frames.get("end_reason");
  return "{\"end\":true,\"tick\":" + std::to_string(game.current_tick) +
         ",\"winner\":" + std::to_string(game.get_winner()) +
         ",\"end_reason\":" + quoted(reason.is_string() ? reason.as_string() : std::string("unknown")) +
         ",\"hash\":\"" + hash_hex(sim::match_state_hash(game)) + "\"}";
}

std::string refused_line(const std::string& action, std::int64_t side, const std::string& reason) {
  return "{\"refused\":" + quoted(action) + ",\"side\":" + std::to_string(side) +
         ",\"reason\":" + quoted(reason) + "}";
}

// An empty actions_path leaves script as it was; an empty script makes both sides "Continue".
// record is already replaced when reading the actions fails, so neither output should be used
// after false.
bool read_match_inputs(const std::string& command, const std::string& match_path,
                       const std::string& actions_path, engine::Dictionary& record, ActionScript& script,
                       std::ostream& err) {
  engine::Expected<engine::Dictionary> match = sim::read_match_file(match_path);
  if (!match) {
    err << command << ": " << match.error() << "\n";
    return false;
  }
  record = std::move(*match);
  if (actions_path.empty()) return true;
  JsonFileResult actions = read_json_object(actions_path);
  if (!actions) {
    err << command << ": " << actions.error() << "\n";
    return false;
  }
  engine::Expected<ActionScript> parsed = ActionScript::from_json(*actions);
  if (!parsed) {
    // from_json does not know its file, so the path is added here; errors from read_json_object
    // already carry it.
    err << command << ": " << actions_path << ": " << parsed.error() << "\n";
    return false;
  }
  script = std::move(*parsed);
  return true;
}

// The whole text must be one number in the 64-bit range: "-5" passes, while "12x", "+5", " 5" and
// the empty text give nothing. The peer command also reads ports, ticks and sides with it and
// checks their ranges itself.
std::optional<std::int64_t> parse_seed(const std::string& text) {
  std::int64_t seed = 0;
  const char* end = text.data() + text.size();
  const auto [stop, fault] = std::from_chars(text.data(), end, seed);
  if (text.empty() || fault != std::errc() || stop != end) return std::nullopt;
  return seed;
}

// No line break is added after usage, so that text must end with its own.
int usage_error(std::ostream& err, const std::string& command, const std::string& message,
                const char* usage) {
  err << command << ": " << message << "\n" << usage;
  return EXIT_BAD_INPUT;
}

}  // namespace tools

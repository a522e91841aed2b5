#pragma once
// What the match commands (run, replay, sync-test) share: reading the match and action files, a
// headless match with everything it needs around it, and the JSON lines they print.
//
// Lines, one JSON object each:
//   turn opening  {"tick":T,"p1":{"state":S,"hp":H,"x":X,"y":Y},"p2":{...},"hash":"HEX"}
//   end           {"end":true,"tick":T,"winner":W,"end_reason":R,"hash":"HEX"}   (W 0: a draw)
//   refused       {"refused":ACTION,"side":N,"reason":TEXT}
// HEX is match_state_hash as eight hexadecimal digits. Exit codes: 0 done, 1 the run failed (a
// mismatch, the match stopped advancing, the replay could not be written), 2 bad usage or input.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Expected.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "engine/Variant.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/MatchFile.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayManager.h"
#include "tools/Command.h"
#include "tools/RandomPlay.h"

namespace mods {
class ModSession;
namespace chars {
class HeadlessCharacters;
}
}

namespace tools {

inline constexpr int EXIT_RUN_FAILED = 1;
inline constexpr int EXIT_BAD_INPUT = 2;

// A folder of scenes mounted over res:// in every headless match (fighters under test that the game
// does not ship); fails when it is no folder.
engine::Expected<void> set_scene_folder(const std::string& folder);
// --mods DIR was given: headless matches load the folder's mods (mods::mods_folder()) and run them.
void set_load_mods(bool load);

// A JSON file holding one object; the reason (naming the file) otherwise.
using JsonFileResult = engine::Expected<engine::Dictionary>;
JsonFileResult read_json_object(const std::string& path);

// The match data of a MATCH.json: the side keys "1" and "2" of selected_characters and
// selected_styles become the whole numbers the match and the replay file use.
using sim::match_record_from_json;

// ACTIONS.json: for each side, the records it submits at its successive turn openings.
class ActionScript {
 public:
  // {"1": [record, ...], "2": [...]}; either side may be missing. Each record is an object with a text
  // "action" and optional "data" and "extra". The reason when the file is not of that form.
  static engine::Expected<ActionScript> from_json(const engine::Dictionary& json);

  // The side's next record, or "Continue" once its list has run out.
  engine::Dictionary next(std::int64_t side);
  // The record next() would give, without using it up.
  engine::Dictionary peek(std::int64_t side) const;
  // Whether the side's list still holds a record.
  bool has_next(std::int64_t side) const;

 private:
  std::array<std::vector<engine::Dictionary>, 2> records_;
  std::array<std::size_t, 2> used_{};
};

engine::Dictionary continue_record();

// A match with its scene tree, resources, class registry and replay manager, as the game would
// build it, minus the view.
class HeadlessMatch {
 public:
  HeadlessMatch();
  HeadlessMatch(const HeadlessMatch&) = delete;
  HeadlessMatch& operator=(const HeadlessMatch&) = delete;
  ~HeadlessMatch();

  // Builds and starts the match; fails with the refusal's reason.
  sim::GameStartResult start(const engine::Dictionary& record);
  // As the game answers an undo: a new match from the same match data, in playback, whose first
  // frame replays the record up to the turn taken back. game() is the new match from then on.
  sim::GameStartResult rebuild();

  sim::Game& game() { return *game_; }
  sim::ReplayManager& replays() { return replays_; }
  engine::SceneTree& tree() { return tree_; }
  // The mods of --mods DIR and their custom fighters; null without the option.
  mods::ModSession* mod_session() { return mods_.get(); }
  mods::chars::HeadlessCharacters* custom_characters() { return chars_.get(); }

  // One physics frame, then the end of the frame.
  sim::FrameOutcome frame(sim::MatchTurnLoop& loop);
  sim::FrameOutcome frame();
  // Both turn-opening branches have run: both sides choose now.
  bool both_turns_open() const;
  // Hands the side its record; a refusal prints its line and "Continue" goes in instead (false).
  bool submit(std::int64_t side, const engine::Dictionary& record, std::ostream& out);

  // More physics frames than any match of this length needs; a match past it stopped advancing.
  std::int64_t frame_limit() const;

 private:
  engine::SceneTree tree_;
  engine::ResourceTree resources_;
  engine::SceneLoader loader_;
  sim::ReplayManager replays_;
  sim::FrameDriver driver_;
  sim::Game* game_ = nullptr;
  // The mods of --mods DIR, mounted and started before any scene is parsed; null without the option.
  std::unique_ptr<mods::ModSession> mods_;
  // The mods' custom fighters; null without --mods.
  std::unique_ptr<mods::chars::HeadlessCharacters> chars_;
};

// How a match is played to its end.
struct PlayOptions {
  // Submits the records at each turn opening; null plays a replay (the turn lines then come at the
  // ticks before recorded actions, and a turn left open after the record submits "Continue").
  // A side whose next record is "Undo" takes the last turn back: the other side's record waits for
  // the turn that opens again.
  ActionScript* script = nullptr;
  // Picks the records of a side whose script has run out (or that has none); null: "Continue".
  RandomPlay* random = nullptr;
  // A line for every simulated tick too, marked "trace".
  bool trace = false;
  // Called when both sides choose, with the records about to be submitted.
  std::function<void(const std::array<engine::Dictionary, 2>&)> before_submit;
};

// Plays the match to its end, printing the turn lines and the end line; the ended match then takes
// one more tick, as it goes on moving in the game, which marks its record finished. EXIT_RUN_FAILED
// with a message on err when it stops advancing.
int play_match(HeadlessMatch& match, sim::MatchTurnLoop& loop, const PlayOptions& options, std::ostream& out,
               std::ostream& err);

std::string hash_hex(std::uint32_t hash);
std::string turn_line(const sim::Game& game);
std::string end_line(const sim::Game& game);
std::string refused_line(const std::string& action, std::int64_t side, const std::string& reason);

// ---- The commands (RunCommand.cpp, ReplayCommand.cpp, SyncTestCommand.cpp) ----
// `run MATCH.json [--actions ACTIONS.json] [--random SEED] [--save-replay NAME] [--trace]`
int run_run_command(const Args& args, std::ostream& out, std::ostream& err);
// `replay FILE`
int run_replay_command(const Args& args, std::ostream& out, std::ostream& err);
// `sync-test MATCH.json [--actions ACTIONS.json] [--random SEED]`
int run_sync_test_command(const Args& args, std::ostream& out, std::ostream& err);

// Reads MATCH.json and, when given, ACTIONS.json; false with the message printed (exit 2) otherwise.
bool read_match_inputs(const std::string& command, const std::string& match_path,
                       const std::string& actions_path, engine::Dictionary& record, ActionScript& script,
                       std::ostream& err);

// The SEED of --random: a whole number; nothing when the text is not one.
std::optional<std::int64_t> parse_seed(const std::string& text);

// Prints the usage error and gives EXIT_BAD_INPUT.
int usage_error(std::ostream& err, const std::string& command, const std::string& message, const char* usage);

}  // namespace tools

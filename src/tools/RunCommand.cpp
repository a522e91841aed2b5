// `run`: plays a match from its match data with scripted actions and prints its turns and its end.
#include <optional>
#include <ostream>
#include <string>

#include "engine/Json.h"
#include "tools/MatchScript.h"

namespace tools {

namespace {

constexpr const char* USAGE =
    "usage: stillframe-sim [--mods DIR] run MATCH.json [--actions ACTIONS.json] [--random SEED]\n"
    "                          [--save-replay NAME] [--trace]\n"
    "  --mods DIR    load the mods of DIR first and play the match with them\n"
    "  MATCH.json    the match data as a JSON object (side keys \"1\" and \"2\"); with --mods a side's\n"
    "                \"name\" may be a custom fighter's id (stillframe-sim --mods DIR mods list)\n"
    "  ACTIONS.json  {\"1\": [record, ...], \"2\": [...]}: what each side submits at its successive turns;\n"
    "                a side whose list has run out submits \"Continue\"\n"
    "  --random SEED a side whose list has run out (or that has none) picks one of the moves offered\n"
    "                to it, with random options, from a generator seeded by SEED (a whole number)\n"
    "  NAME          also save the match as a replay under this name in the user folder\n"
    "  --trace       a line for every simulated tick too\n";

}  // namespace

// Parses all arguments before any file is read, then loads the inputs, starts the match, plays it
// and, if asked, saves the replay. Bad arguments return through usage_error, unusable input gives
// EXIT_BAD_INPUT, and a failed save gives EXIT_RUN_FAILED.
int run_run_command(const Args& args, std::ostream& out, std::ostream& err) {
  std::string match_path, actions_path, replay_name;
  bool save = false, trace = false;
  std::optional<std::int64_t> seed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--actions" || arg == "--save-replay") {
      if (i + 1 == args.size()) return usage_error(err, "run", arg + " needs a value", USAGE);
      (arg == "--actions" ? actions_path : replay_name) = args[++i];
      // arg still refers to the option's own word although i has moved on to its value. A later
      // --actions must not clear an earlier --save-replay, hence the "or".
      save = save || arg == "--save-replay";
    } else if (arg == "--random") {
      if (i + 1 == args.size()) return usage_error(err, "run", "--random needs a seed", USAGE);
      // The next word is taken as it stands, so "--random -5" passes "-5" to parse_seed instead of
      // failing as an unknown option.
      seed = parse_seed(args[++i]);
      if (!seed) return usage_error(err, "run", "the seed \"" + args[i] + "\" is no whole number", USAGE);
    } else if (arg == "--trace") {
      trace = true;
    } else if (arg.rfind("-", 0) == 0) {
      // Tested after the known options and before the match path, so a MATCH.json path cannot
      // begin with a dash.
      return usage_error(err, "run", "unknown option \"" + arg + "\"", USAGE);
    } else if (match_path.empty()) {
      match_path = arg;
    } else {
      return usage_error(err, "run", "unexpected argument \"" + arg + "\"", USAGE);
    }
  }
  if (match_path.empty()) return usage_error(err, "run", "missing MATCH.json", USAGE);

  engine::Dictionary record;
  ActionScript script;
  if (!read_match_inputs("run", match_path, actions_path, record, script, err)) return EXIT_BAD_INPUT;
  HeadlessMatch match;
  if (const sim::GameStartResult started = match.start(record); !started) {
    err << "run: " << match_path << ": " << started.error() << "\n";
    return EXIT_BAD_INPUT;
  }
  sim::GameTurnLoop loop;
  PlayOptions options;
  options.script = &script;
  options.trace = trace;
  // Declared outside the if because options keeps a bare pointer to the generator: it must live
  // until play_match returns, as script must. Without a seed, options.random keeps its default.
  std::optional<RandomPlay> random;
  if (seed) options.random = &random.emplace(*seed);
  // A match that ends with a nonzero code is not saved, even with --save-replay.
  if (const int code = play_match(match, loop, options, out, err); code != 0) return code;
  if (!save) return 0;

  // Must come before match_data is handed to save_replay, so that the save sees what this call
  // leaves there.
  match.game().push_replay_frames();
  const sim::ReplaySaveResult saved = match.replays().save_replay(match.game().match_data, replay_name);
  if (!saved) {
    err << "run: the replay was not written: " << saved.error() << "\n";
    return EXIT_RUN_FAILED;
  }
  // Prints the name reported by the save rather than the argument, encoded as JSON text so that
  // quotes or backslashes in it keep the line valid.
  out << "{\"saved\":" << engine::to_json_text(engine::Variant(saved.file_name)) << "}\n";
  return 0;
}

}  // namespace tools

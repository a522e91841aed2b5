// `sync-test`: plays a match as run does and checks on every tick that a clone of the match taken just
// before the tick comes out of it identical, and at every turn opening that the ghost preview of the
// actions about to be submitted plays exactly what the live match then plays, up to the next turn.
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "tools/MatchScript.h"
#include "tools/SyncCheck.h"

namespace tools {

namespace {

constexpr const char* USAGE =
    "usage: stillframe-sim sync-test MATCH.json [--actions ACTIONS.json] [--random SEED]\n"
    "  Plays the match as run does, comparing it on every tick with a clone of itself and at every turn\n"
    "  with the ghost preview of the submitted actions. Prints {\"ticks\":N,\"mismatches\":M}; on a\n"
    "  mismatch also the first tick, the check (\"clone\" or \"ghost\") and what differed, exit code 1.\n"
    "  --random SEED  as for run: sides without a record left pick offered moves at random\n";

}  // namespace

int run_sync_test_command(const Args& args, std::ostream& out, std::ostream& err) {
  std::string match_path, actions_path;
  std::optional<std::int64_t> seed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--actions") {
      if (i + 1 == args.size()) return usage_error(err, "sync-test", "--actions needs a value", USAGE);
      actions_path = args[++i];
    } else if (arg == "--random") {
      if (i + 1 == args.size()) return usage_error(err, "sync-test", "--random needs a seed", USAGE);
      seed = parse_seed(args[++i]);
      if (!seed)
        return usage_error(err, "sync-test", "the seed \"" + args[i] + "\" is no whole number", USAGE);
    } else if (arg.rfind("-", 0) == 0) {
      return usage_error(err, "sync-test", "unknown option \"" + arg + "\"", USAGE);
    } else if (match_path.empty()) {
      match_path = arg;
    } else {
      return usage_error(err, "sync-test", "unexpected argument \"" + arg + "\"", USAGE);
    }
  }
  if (match_path.empty()) return usage_error(err, "sync-test", "missing MATCH.json", USAGE);

  engine::Dictionary record;
  ActionScript script;
  if (!read_match_inputs("sync-test", match_path, actions_path, record, script, err)) return EXIT_BAD_INPUT;
  HeadlessMatch match;
  if (const sim::GameStartResult started = match.start(record); !started) {
    err << "sync-test: " << match_path << ": " << started.error() << "\n";
    return EXIT_BAD_INPUT;
  }
  SyncCheck sync(match.tree().get_root());
  PlayOptions options;
  options.script = &script;
  std::optional<RandomPlay> random;
  if (seed) options.random = &random.emplace(*seed);
  options.before_submit = [&](const std::array<engine::Dictionary, 2>& records) {
    sync.start_ghost(match.game(), records);
  };
  std::ostringstream lines;  // the run's own lines are not this command's output
  if (const int code = play_match(match, sync, options, lines, err); code != 0) return code;

  out << "{\"ticks\":" << sync.ticks() << ",\"mismatches\":" << sync.mismatches();
  if (const std::optional<Mismatch>& first = sync.first()) {
    engine::Array names;
    for (const std::string& name : first->differs) names.push_back(name);
    out << ",\"first_tick\":" << first->tick << ",\"check\":\"" << first->check
        << "\",\"differs\":" << engine::to_json_text(engine::Variant(names));
  }
  out << "}\n";
  return sync.first() ? EXIT_RUN_FAILED : 0;
}

}  // namespace tools

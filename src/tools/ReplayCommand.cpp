// `replay`: plays a replay file back headlessly and prints the same lines as the run that made it.
#include <ostream>
#include <string>

#include "tools/MatchScript.h"

namespace tools {

namespace {

constexpr const char* USAGE =
    "usage: stillframe-sim [--mods DIR] replay FILE\n"
    "  FILE  a .replay file; prints a line at each recorded turn and at the end, as run does\n";

}  // namespace

int run_replay_command(const Args& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 1)
    return usage_error(err, "replay", "expected one FILE, got " + std::to_string(args.size()), USAGE);
  if (args[0].rfind("-", 0) == 0)
    return usage_error(err, "replay", "unknown option \"" + args[0] + "\"", USAGE);

  HeadlessMatch match;
  sim::ReplayReadResult loaded = match.replays().load_replay(args[0]);
  if (!loaded) {
    err << "replay: " << args[0] << ": " << loaded.error() << "\n";
    return EXIT_BAD_INPUT;
  }
  engine::Dictionary record = loaded->match_data;
  // Only its presence counts: the match plays the recorded actions back.
  record.set("replay", true);
  if (const sim::GameStartResult started = match.start(record); !started) {
    err << "replay: " << args[0] << ": " << started.error() << "\n";
    return EXIT_BAD_INPUT;
  }
  sim::GameTurnLoop loop;
  return play_match(match, loop, PlayOptions{}, out, err);
}

}  // namespace tools

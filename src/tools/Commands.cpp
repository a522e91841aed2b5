/*
 * Holds the table of subcommands and runs the one named by the first argument. The same table
 * feeds the help text, the public list and the lookup, so a new entry shows up in all three.
 * dispatch hands the remaining arguments and both streams to the entry's function and returns its
 * exit code unchanged. The global options in the usage text are not parsed here: the command name
 * has to come first in the arguments.
 */
#include "tools/Commands.h"

#include <array>
#include <string_view>

#include "tools/FixedCommand.h"
#include "tools/FramedataCommand.h"
#include "tools/MatchScript.h"
#include "tools/ModsCommand.h"
#include "tools/PackCommand.h"
#include "tools/PeerCommand.h"
#include "tools/RepositoryCommand.h"
#include "tools/StoreCommand.h"
#include "tools/WorkshopCommand.h"

namespace tools {

namespace {
// Each entry holds the name to match, the help text and the function to run. The array's size is
// deduced from the entries, so there is no count to keep up. Names must differ, because dispatch
// runs the first match.
const std::array kCommands = {
    Command{"fixed", "fixed OP ARG...   evaluate one fixed-point operation", run_fixed_command},
    Command{"framedata", "framedata SCENE   print a fighter's frame data table", run_framedata_command},
    Command{"run", "run MATCH.json [--actions ACTIONS.json] [--save-replay NAME] [--trace]   play a match",
            run_run_command},
    Command{"replay", "replay FILE   play a replay file back", run_replay_command},
    Command{
        "peer",
        "peer --host PORT MATCH.json | --join HOST:PORT [--actions FILE | --random SEED]   one side of an "
        "online match",
        run_peer_command},
    Command{"sync-test", "sync-test MATCH.json [--actions ACTIONS.json]   check clones and ghosts",
            run_sync_test_command},
    Command{"pack",
            "pack export OUT.qvrpack CATEGORY FILE... | pack list FILE.qvrpack | pack import FILE.qvrpack   "
            "check, write and unpack pack files (into --user-dir)",
            run_pack_command},
    Command{"mods", "mods list   the mods of --mods DIR in load order, loaded or refused with the reason",
            run_mods_command},
    Command{"store", "store --port P [--workshop DIR]   the stand-in store service on 127.0.0.1:P (0: a free port)",
            run_store_command},
    Command{"repository-standin",
            "repository-standin --port P --data DIR [--hostile MODE]   the stand-in repository service on 127.0.0.1:P",
            run_repository_standin_command},
    Command{
        "repository",
        "repository list [--subscribed] | signin EMAIL | signout | download ID | upload-mod NAME LOGO.png "
        "FILE.zip | upload-file ID FILE.zip   the game's mods (or your subscriptions) on the repository "
        "service, one JSON line each; sign in by e-mail code (the token is kept for the next command) or "
        "out; download a mod's newest file into the inbox for the next start; create a mod with its logo "
        "and first file, or add a file to a mod, printing the service's answer",
        run_repository_command},
    Command{"workshop",
            "workshop list [--subscribed] [--sort KEY] [--offset N] [--search TEXT] [--tag TAG] | workshop "
            "subscribe ID | workshop issues   the store's Workshop, one JSON line each; issues: the "
            "subscription health check's records",
            run_workshop_command},
};

// The caller picks the stream: dispatch passes out when help was asked for and err after a
// mistake.
void print_usage(std::ostream& err) {
  err << "usage: stillframe-sim [--user-dir DIR] [--scenes DIR] [--store 127.0.0.1:P [--store-user NAME]] "
         "COMMAND ...\n"
         "  --scenes DIR  a folder of scenes seen under res:// too (fighters under test)\n"
         "  --store ADDR  the stand-in store service to use (none: the store is offline)\n"
         "  --store-user NAME  this process's identity there\n"
         "  --repository URL  the stand-in repository service to use; --repository-ca FILE trusts its "
         "certificate\n"
         "commands:\n";
  // Prints the usage text alone, so each entry's text has to begin with its own command name.
  for (const Command& c : kCommands) err << "  " << c.usage << "\n";
}
}  // namespace

// The span views the static table, so callers can keep it without copying.
std::span<const Command> commands() { return kCommands; }

int dispatch(const Args& args, std::ostream& out, std::ostream& err) {
  // Has to come first, since the tests below read args[0].
  if (args.empty()) {
    print_usage(err);
    return 2;
  }
  if (args[0] == "--help" || args[0] == "help") {
    print_usage(out);
    return 0;
  }
  for (const Command& c : kCommands) {
    // The command does not see its own name: "fixed add 1 2" reaches run_fixed_command as "add",
    // "1", "2". The comparison is by text and exact, including case.
    if (args[0] == c.name) return c.run(Args(args.begin() + 1, args.end()), out, err);
  }
  err << "stillframe-sim: unknown command \"" << args[0] << "\"\n";
  print_usage(err);
  return 2;
}

}  // namespace tools

// stillframe-sim: the headless command-line tool over the simulation.
#include <iostream>
#include <optional>
#include <string>

#include "engine/Files.h"
#include "mods/ModsFolder.h"
#include "repository/HeadlessRun.h"
#include "tools/Commands.h"
#include "tools/MatchScript.h"
#include "tools/RepositoryCommand.h"
#include "tools/StoreCommand.h"

// Strips the global options from the command line, applies them, and passes what remains to
// dispatch. They may stand before or after the command name, since the loop looks at all
// arguments. A bad global option returns 2 before any command runs.
int main(int argc, char** argv) {
  // Reads argv without this loop's help; the loop below merely skips the same option and its value
  // so that they do not reach the command.
  if (const engine::Expected<void> applied = engine::apply_user_dir_option(argc, argv); !applied) {
    std::cerr << "stillframe-sim: " << applied.error() << "\n";
    return 2;
  }
  if (const engine::Expected<void> applied = mods::apply_mods_dir_option(argc, argv); !applied) {
    std::cerr << "stillframe-sim: " << applied.error() << "\n";
    return 2;
  }
  tools::Args args;
  std::optional<std::string> store_address;
  std::optional<std::string> store_user;
  std::optional<std::string> repository_address;
  std::optional<std::string> repository_ca;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--user-dir") {
      ++i;  // its value was applied above
      continue;
    }
    if (arg.rfind("--user-dir=", 0) == 0) continue;
    if (arg == "--mods") {
      ++i;  // its value was applied above
      // The folder is already applied; this turns loading on, which happens just when the option
      // is given.
      tools::set_load_mods(true);
      continue;
    }
    if (arg.rfind("--mods=", 0) == 0) {
      tools::set_load_mods(true);
      continue;
    }
    if (arg == "--scenes") {
      if (i + 1 >= argc) {
        std::cerr << "stillframe-sim: --scenes needs a folder\n";
        return 2;
      }
      // Applied at once, unlike the store and repository options, which are collected first.
      if (const engine::Expected<void> mounted = tools::set_scene_folder(argv[++i]); !mounted) {
        std::cerr << "stillframe-sim: " << mounted.error() << "\n";
        return 2;
      }
      continue;
    }
    // Kept until the loop ends because the two are checked together: --store-user may come before
    // --store, yet is refused without it. If one is repeated, the last value wins.
    if (arg == "--store" || arg == "--store-user") {
      if (i + 1 >= argc) {
        std::cerr << "stillframe-sim: " << arg << (arg == "--store" ? " needs 127.0.0.1:PORT\n" : " needs a name\n");
        return 2;
      }
      (arg == "--store" ? store_address : store_user) = argv[++i];
      continue;
    }
    if (arg == "--repository" || arg == "--repository-ca") {
      if (i + 1 >= argc) {
        std::cerr << "stillframe-sim: " << arg << (arg == "--repository" ? " needs https://127.0.0.1:PORT\n" : " needs a file\n");
        return 2;
      }
      (arg == "--repository" ? repository_address : repository_ca) = argv[++i];
      continue;
    }
    // Unknown options pass through as well, leaving the command to accept or refuse them.
    args.push_back(arg);
  }
  // Reading a certificate starts the TLS backend, which needs an application to exist; the commands use
  // this one.
  const auto qt = repository_ca ? repository::headless_core_application() : nullptr;
  // Called even when neither option was given, with both values empty. The application created
  // above must already exist here, and it lasts until main returns, so it also covers dispatch.
  if (const engine::Expected<void> repository = tools::set_repository_options(repository_address, repository_ca);
      !repository) {
    std::cerr << "stillframe-sim: " << repository.error() << "\n";
    return 2;
  }
  if (const engine::Expected<void> store = tools::set_store_options(store_address, store_user); !store) {
    std::cerr << "stillframe-sim: " << store.error() << "\n";
    return 2;
  }
  // The command's return value becomes the exit status of the process.
  return tools::dispatch(args, std::cout, std::cerr);
}

// stillframe-sim: the headless command-line tool over the simulation.
#include <iostream>
#include <string>

#include "engine/Files.h"
#include "tools/Commands.h"
#include "tools/MatchScript.h"

int main(int argc, char** argv) {
  std::string error;
  if (!engine::apply_user_dir_option(argc, argv, &error)) {
    std::cerr << "stillframe-sim: " << error << "\n";
    return 2;
  }
  tools::Args args;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--user-dir") {
      ++i;  // its value was applied above
      continue;
    }
    if (arg.rfind("--user-dir=", 0) == 0) continue;
    if (arg == "--scenes") {
      if (i + 1 >= argc) {
        std::cerr << "stillframe-sim: --scenes needs a folder\n";
        return 2;
      }
      if (const std::string refused = tools::set_scene_folder(argv[++i]); !refused.empty()) {
        std::cerr << "stillframe-sim: " << refused << "\n";
        return 2;
      }
      continue;
    }
    args.push_back(arg);
  }
  return tools::dispatch(args, std::cout, std::cerr);
}

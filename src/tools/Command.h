#pragma once
// A subcommand of stillframe-sim: gets the arguments after its name, writes results to out and
// diagnostics to err, and returns the process exit code (0 ok, 2 bad usage or input).

#include <ostream>
#include <string>
#include <vector>

namespace tools {

using Args = std::vector<std::string>;
using CommandFn = int (*)(const Args& args, std::ostream& out, std::ostream& err);

struct Command {
  const char* name;
  const char* usage;
  CommandFn run;
};

}  // namespace tools

// The dispatcher: help goes to stdout with success, anything else that names no command is bad usage.

#include <gtest/gtest.h>

#include <sstream>

#include "tools/Commands.h"

namespace tools {
namespace {

TEST(DispatchTest, HelpListsTheCommandsAndEverythingElseIsBadUsage) {
  struct Case {
    Args args;
    int code;
    bool usage_on_stdout;
  };
  const Case cases[] = {
      {{"--help"}, 0, true},
      {{"help"}, 0, true},
      {{}, 2, false},
      {{"no-such-command"}, 2, false},
  };
  for (const Case& c : cases) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(dispatch(c.args, out, err), c.code) << (c.args.empty() ? "(none)" : c.args[0]);
    const std::string usage = c.usage_on_stdout ? out.str() : err.str();
    for (const Command& command : commands())
      EXPECT_NE(usage.find(command.name), std::string::npos) << command.name;
    if (c.usage_on_stdout) {
      EXPECT_TRUE(err.str().empty());
    }
  }
}

}  // namespace
}  // namespace tools

#pragma once
// Headless peers (`stillframe-sim peer`) in lobbies of the stand-in store service of one test: the
// creator runs in the background and prints the lobby's code first; the joiner (and a spectator)
// start on that code.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <thread>

#include "store/StandInStoreFixture.h"
#include "tools/MatchCommandTestSupport.h"

namespace store::testing {

class StorePeerTest : public StandInStoreTest {
 protected:
  using ScratchFolder = tools::test::ScratchFolder;
  using SimRun = tools::test::SimRun;

  std::string store_args(const std::string& user) const {
    return "--store 127.0.0.1:" + std::to_string(port_) + " --store-user " + user + " ";
  }

  struct Played {
    SimRun creator, joiner;  // the creator's output starts with its code line
    std::string code;
  };
  // The creator runs from folder a with creator_args; once its code is out, the joiner runs from b as
  // joiner_user and, with a watcher folder, a spectator as joiner_user + "w".
  Played play(const ScratchFolder& a, const ScratchFolder& b, const std::string& creator_args,
              const std::string& joiner_user, const std::string& joiner_args,
              const ScratchFolder* watcher = nullptr, SimRun* watched = nullptr) {
    Played played;
    const std::string err_file = (a.path() / "stderr.txt").string();
    const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                                (a.path() / "user").string() + "' " + creator_args + " 2>'" + err_file + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return played;
    // The first line is the lobby's code; the rest comes while the joiner plays.
    char line[256] = {};
    if (std::fgets(line, sizeof line, pipe)) {
      played.creator.out = line;
      const engine::JsonResult first = engine::parse_json(std::string(line));
      if (first && first->is_dictionary() && first->as_dictionary().get("lobby").is_string())
        played.code = first->as_dictionary().get("lobby").as_string();
    }
    std::thread joiner, spectator;
    if (!played.code.empty() && watcher)
      spectator = std::thread([&] {
        *watched = watcher->run(store_args(joiner_user + "w") + "peer --spectate-lobby " + played.code);
      });
    if (!played.code.empty())
      joiner = std::thread([&] {
        played.joiner =
            b.run(store_args(joiner_user) + "peer --join-lobby " + played.code + " " + joiner_args);
      });
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) played.creator.out.append(buf, n);
    const int status = ::pclose(pipe);
    if (joiner.joinable()) joiner.join();
    if (spectator.joinable()) spectator.join();
    played.creator.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    played.creator.err = engine::read_file(err_file).value_or("");
    return played;
  }
  // The creator's lines after its code line.
  static std::string lines_after_code(const Played& played) {
    const std::size_t end = played.creator.out.find('\n');
    return end == std::string::npos ? std::string() : played.creator.out.substr(end + 1);
  }
  // Both sides' stderr (and the spectator's), for a failure's message: a stall shows on both.
  static std::string both_err(const Played& played, const SimRun* watched = nullptr) {
    std::string text =
        "--- creator's stderr:\n" + played.creator.err + "--- joiner's stderr:\n" + played.joiner.err;
    if (watched) text += "--- spectator's stderr:\n" + watched->err;
    return text;
  }
};

}  // namespace store::testing

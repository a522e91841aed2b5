// Two headless peers meet in a stand-in store lobby by its code and play over the store's packets:
// the creator prints the code first, then both print the same lines.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <set>
#include <cstdio>
#include <string>
#include <thread>

#include "sim/replay/Version.h"
#include "store/StandInBackend.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"
#include "store/lobby/LobbyMember.h"
#include "store/lobby/SteamLobby.h"
#include "store/StorePeerFixture.h"
#include "tools/MatchCommandTestSupport.h"

namespace store {
namespace {

using tools::test::ScratchFolder;
using tools::test::SimRun;

using StorePeerSession = testing::StorePeerTest;

TEST_F(StorePeerSession, TwoPeersMeetByCodeAndPlayRandomMatchesWithTheSameLines) {
  const ScratchFolder a("store-peer-a"), b("store-peer-b");
  for (int seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string match =
        a.write("match.json", tools::test::base_match_json(120, 100 + seed % 5 * 40, seed));
    const std::string random = " --random " + std::to_string(seed);
    const Played played =
        play(a, b, store_args("ann" + std::to_string(seed)) + "peer --create-lobby " + match + random,
             "ben" + std::to_string(seed), random);
    ASSERT_EQ(played.code.size(), 6u) << played.creator.out << played.creator.err;
    ASSERT_EQ(played.creator.code, 0) << both_err(played);
    ASSERT_EQ(played.joiner.code, 0) << both_err(played);
    // The creator's lines after its code are the joiner's lines.
    EXPECT_EQ(lines_after_code(played), played.joiner.out);
    ASSERT_FALSE(played.joiner.lines().empty());
    EXPECT_EQ(played.joiner.lines().back().get("end"), engine::Variant(true));
  }
}

TEST_F(StorePeerSession, AThirdMemberSpectatesAMatchToTheSameEnd) {
  const ScratchFolder a("store-peer-a"), b("store-peer-b"), c("store-peer-c");
  for (int seed = 1; seed <= 3; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // Long enough for the spectator to come in while the match plays.
    const std::string match = a.write("match.json", tools::test::base_match_json(600, 140, seed));
    const std::string random = " --random " + std::to_string(seed);
    SimRun watched;
    const Played played =
        play(a, b, store_args("ann" + std::to_string(seed)) + "peer --create-lobby " + match + random,
             "ben" + std::to_string(seed), random, &c, &watched);
    ASSERT_EQ(played.creator.code, 0) << both_err(played, &watched);
    ASSERT_EQ(played.joiner.code, 0) << both_err(played, &watched);
    ASSERT_EQ(watched.code, 0) << both_err(played, &watched);
    ASSERT_FALSE(watched.lines().empty());
    EXPECT_EQ(watched.out, played.joiner.out);
    EXPECT_EQ(watched.lines().back().get("end"), engine::Variant(true));
  }
}

// A 90,000-tick match (no damage: it runs its whole length), whose frames outgrow one packet from
// about its middle on: a spectator that comes in late is sent the match in parts, follows it to the end
// and prints the same lines as the fighters.
TEST_F(StorePeerSession, ALateSpectatorOfALongMatchCatchesUpAndFollowsItToTheEnd) {
  const ScratchFolder a("store-long-a"), b("store-long-b"), c("store-long-c");
  std::string json = tools::test::base_match_json(90000, 140, 5);
  json.insert(json.size() - 1, ", \"global_damage_modifier\": \"0\"");
  const std::string match = a.write("match.json", json);
  const std::string random = " --random 5";
  const std::string err_file = (a.path() / "stderr.txt").string();
  const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" + (a.path() / "user").string() +
                              "' " + store_args("ann") + "peer --create-lobby " + match + random + " 2>'" +
                              err_file + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[4096] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  const engine::JsonResult first = engine::parse_json(std::string(line));
  ASSERT_TRUE(first && first->is_dictionary() && first->as_dictionary().get("lobby").is_string()) << line;
  const std::string code = first->as_dictionary().get("lobby").as_string();
  SimRun joined, watched;
  std::thread joiner([&] { joined = b.run(store_args("ben") + "peer --join-lobby " + code + random); });
  // The spectator comes once the match is past 60,000 ticks.
  std::string out;
  std::thread spectator;
  while (std::fgets(line, sizeof line, pipe)) {
    out += line;
    const engine::JsonResult parsed = engine::parse_json(std::string(line));
    if (!spectator.joinable() && parsed && parsed->is_dictionary() &&
        tools::test::int_of(parsed->as_dictionary(), "tick") > 60000)
      spectator = std::thread([&] { watched = c.run(store_args("cal") + "peer --spectate-lobby " + code); });
  }
  const int status = ::pclose(pipe);
  joiner.join();
  ASSERT_TRUE(spectator.joinable()) << "the match never got that far";
  spectator.join();
  const std::string creator_err = engine::read_file(err_file).value_or("");
  ASSERT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << creator_err;
  ASSERT_EQ(joined.code, 0) << joined.err;
  ASSERT_EQ(watched.code, 0) << watched.err.substr(0, 4000) << "--- creator:\n" << creator_err.substr(0, 4000);
  EXPECT_EQ(out, joined.out);
  ASSERT_FALSE(watched.lines().empty());
  EXPECT_EQ(watched.lines().back(), joined.lines().back());
  EXPECT_EQ(watched.lines().back().get("end"), engine::Variant(true));
  EXPECT_GE(tools::test::int_of(watched.lines().back(), "tick"), 89000);
  EXPECT_EQ(creator_err.find("packet too large"), std::string::npos);
}

TEST_F(StorePeerSession, BadUsageAndAnUnknownCode) {
  const ScratchFolder a("store-peer-bad");
  const std::string match = a.write("match.json", tools::test::base_match_json(60, 140));
  // A store lobby without the store is a usage error.
  EXPECT_EQ(a.run("peer --create-lobby " + match).code, 2);
  EXPECT_EQ(a.run("peer --join-lobby ABC123").code, 2);
  EXPECT_EQ(a.run(store_args("cat") + "peer --join-lobby").code, 2);
  EXPECT_EQ(a.run(store_args("cat") + "peer --spectate-lobby ABC123 --random 3").code, 2);
  // No lobby has the code: a clear failure, not a wait without end.
  const SimRun missing = a.run(store_args("cat") + "peer --join-lobby 000000");
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("no store lobby has the code 000000"), std::string::npos) << missing.err;
}

// The headless fighters mark their match started, with their characters, so that the other members
// list it as a match (rows are built from fighters whose data says so).
TEST_F(StorePeerSession, APeersMatchShowsAsStartedToTheOtherMembers) {
  const ScratchFolder a("store-peer-a"), b("store-peer-b");
  const std::string match = a.write("match.json", tools::test::base_match_json(600, 140, 7));
  const std::string random = " --random 7";
  const std::string err_file = (a.path() / "stderr.txt").string();
  const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                              (a.path() / "user").string() + "' " + store_args("ann") + "peer --create-lobby " +
                              match + random + " 2>'" + err_file + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, pipe), nullptr);
  const engine::JsonResult first = engine::parse_json(std::string(line));
  ASSERT_TRUE(first && first->is_dictionary() && first->as_dictionary().get("lobby").is_string()) << line;
  const std::string code = first->as_dictionary().get("lobby").as_string();
  SimRun joined;
  std::thread joiner([&] { joined = b.run(store_args("ben") + "peer --join-lobby " + code + random); });

  // A member of its own: it comes in once both fighters are there, so that it is not the one challenged.
  auto backend = StandInBackend::connect(port_, "cal");
  ASSERT_TRUE(backend) << backend.error();
  Steam steam(std::move(backend).value());
  SteamKestro kestro(steam);
  kestro.start();
  LobbyHooks hooks;
  hooks.version = [] { return std::string(sim::VERSION); };
  SteamLobby cal(steam, kestro, std::move(hooks));
  cal.start();
  engine::Array found;
  cal.lobby_match_list_received.connect([&](const engine::Array& ids) { found = ids; });
  std::set<std::string> started;  // "id character" of each fighter seen started
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool asked = false;
  while (std::chrono::steady_clock::now() < deadline && started.size() < 2) {
    kestro.process_frame();
    cal.process_frame(5);
    if (!cal.connected()) {
      if (!found.empty() && steam.getNumLobbyMembers(found[0].as_int()) >= 2) {
        if (!asked) cal.join_lobby(found[0].as_int());
        asked = true;
      } else if (!asked) {
        found.clear();
        cal.request_lobby_list(code);
      }
    } else {
      for (const LobbyMember& m : cal.LOBBY_MEMBERS) {
        const auto data = [&](const char* key) { return steam.getLobbyMemberData(cal.LOBBY_ID, m.steam_id, key); };
        if (data("status") == STATUS_FIGHTING && data("game_started") == "true" && !data("character").empty())
          started.insert(std::to_string(m.steam_id) + " " + data("character"));
        cal._get_Lobby_Members();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  char buf[4096];
  std::string out;
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
  const int status = ::pclose(pipe);
  joiner.join();
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << engine::read_file(err_file).value_or("");
  EXPECT_EQ(joined.code, 0) << joined.err;
  EXPECT_EQ(started.size(), 2u);
  cal.leave_Lobby();
}

}  // namespace
}  // namespace store

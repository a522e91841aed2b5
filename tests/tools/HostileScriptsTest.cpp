// Hostile mods through the headless binary: each script, as an entry script and as a per-tick hook,
// is stopped with its reason in bounded time or plays deterministically (`mods list`, `run --mods`
// in two processes, `sync-test`); and a mod whose hook keeps state on its host plays the same on two
// peers while one of them previews every turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "mods/ModsTestSupport.h"
#include "tools/PeerTestSupport.h"

namespace tools::test {
namespace {

// One name serves as the archive's file name, the folder inside it and the manifest's argument:
// "Hook" gives Hook.zip with Hook/_metadata and Hook/ModMain.lua.
void write_mod(const std::filesystem::path& folder, const std::string& name, const std::string& script) {
  mods_test::write_zip(folder / (name + ".zip"),
                       {{name + "/_metadata", engine::to_json_text(mods_test::manifest(name))},
                        {name + "/ModMain.lua", script}});
}

// The body becomes the inside of tick_before, so it can use the parameters base and host. It is
// set between line breaks, which keeps the closing end on a line of its own whatever the body's
// last line holds.
std::string hook_script(const std::string& body) {
  return "local name, loader = ...\nloader.installScriptExtension('Fighter', {tick_before = function(base, host)\n" +
         body + "\nend})\n";
}

// The seed is fixed and both sides take the same character, so runs that also share their --random
// value start from equal input.
constexpr const char* MATCH =
    R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"}, "2": {"name": )"
    R"("res://characters/BaseChar"}}, "seed": 3, "stage_width": 1100, "game_length": 60, "char_distance": 100})";

TEST(HostileScripts, EachIsStoppedWithItsReasonOrPlaysTheSameEverywhere) {
  struct Case {
    const char* label;
    const char* body;
    // This text must appear in the output of `mods list`, beside the status "refused".
    const char* entry_error;  // empty: the entry script runs to its end
    const char* hook_error;   // empty: the hook runs every tick
  };
  // The two expectations differ for the global counter: one run of the entry script takes it to 1,
  // and 1 % 7 is not 0, so host:set is not reached, while the hook is stopped at the assignment
  // itself. The addresses case raises its own error to show what a script sees: "table function",
  // the bare type names with no address that could differ between processes.
  const Case cases[] = {
      {"backtracking pattern", "string.find(string.rep('a', 40), string.rep('a*', 20) .. 'b')",
       "pattern step limit reached", "pattern step limit reached"},
      {"lazy items over a long text", "string.find(string.rep('a', 60000), '.-.-.-.-.-.-.-.-b')",
       "pattern step limit reached", "pattern step limit reached"},
      {"a handler that loops", "xpcall(function() while true do end end, function(e) while true do end end)",
       "instruction limit reached", "instruction limit reached"},
      {"quadratic concatenation", "local s = '' for i = 1, 1e7 do s = s .. 'x' end", "instruction limit reached",
       "instruction limit reached"},
      {"a finalizer that loops", "setmetatable({}, {__gc = function() while true do end end})",
       "scripts get no __gc", "scripts get no __gc"},
      {"a weak table", "setmetatable({}, {__mode = 'v'})", "scripts get no __mode", "scripts get no __mode"},
      {"addresses", "error(tostring({}) .. ' ' .. string.format('%s', print))", "table function",
       "table function"},
      {"a counter in a global", "counter = (counter or 0) + 1 if counter % 7 == 0 then host:set('hp', 1) end", "",
       "cannot set the global 'counter'"},
      {"a print flood", "for i = 1, 1e6 do print(i) end", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder folder{"hostile-mods"};
    const std::string mods = (folder.path() / "mods").string();
    // The local host stands in for the hook's parameter of that name, so the same body can be used
    // in both places.
    const std::string entry_body = std::string("local host = {}\n") + c.body;
    write_mod(folder.path() / "mods", "Entry", entry_body);
    // Listing the mods runs their entry scripts. A refused mod still leaves the exit code at 0, so
    // the status in the output tells the two outcomes apart.
    const SimRun list = folder.run("--mods '" + mods + "' mods list");
    ASSERT_EQ(list.code, 0) << list.err;
    if (*c.entry_error) {
      EXPECT_NE(list.out.find("\"status\":\"refused\""), std::string::npos) << list.out;
      EXPECT_NE(list.out.find(c.entry_error), std::string::npos) << list.out;
    } else {
      EXPECT_NE(list.out.find("\"status\":\"loaded\""), std::string::npos) << list.out;
    }
    // The print flood gives this limit its meaning: the numbers from 1 to 1e6 alone come to more
    // than 5.8 million digits.
    EXPECT_LT(list.err.size(), 200'000u) << "the console output is bounded";

    // The entry mod has to go first, or it would be loaded into the match together with the hook.
    std::filesystem::remove_all(folder.path() / "mods");
    write_mod(folder.path() / "mods", "Hook", hook_script(c.body));
    const std::string match = folder.write("match.json", MATCH);
    const std::string run = "--mods '" + mods + "' run '" + match + "' --random 5";
    // Both processes get the identical command, so a difference in output can only come from
    // something that varies between processes, such as memory addresses.
    const SimRun first = folder.run(run), second = folder.run(run);
    // Stopping a hook must not fail the run: the match goes on without it and exits with 0.
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, second.out) << "two processes play the same match";
    EXPECT_LT(first.err.size(), 200'000u);
    if (*c.hook_error) {
      EXPECT_NE(first.err.find(c.hook_error), std::string::npos) << first.err.substr(0, 2000);
      EXPECT_NE(first.err.find("Hook: disabled for the rest of this run"), std::string::npos);
    } else {
      EXPECT_EQ(first.err.find("disabled for the rest of this run"), std::string::npos) << first.err.substr(0, 2000);
    }
    // The hook mod is still installed here, so a hook that gets disabled midway must also leave
    // the sync test without mismatches.
    const SimRun sync = folder.run("--mods '" + mods + "' sync-test '" + match + "' --random 5");
    EXPECT_EQ(sync.code, 0) << sync.out << sync.err.substr(0, 2000);
    EXPECT_NE(sync.out.find("\"mismatches\":0"), std::string::npos) << sync.out;
  }
}

TEST(HostileScripts, AHookThatKeepsStateOnItsHostPlaysTheSameOnTwoPeersWhileOnePreviews) {
  ScratchFolder host{"kept-state-host"}, guest{"kept-state-guest"};
  // The count starts at 0 when nothing is kept yet, and ticks 5, 10, 15 and so on each take 3 hp.
  // If previewed ticks also advanced the count, the previewing peer would take hp at other ticks
  // than its partner.
  const std::string body = R"(
    local n = (host:kept("n") or 0) + 1
    host:keep("n", n)
    if n % 5 == 0 then host:set("hp", host:get("hp") - 3) end)";
  for (const ScratchFolder* folder : {&host, &guest}) write_mod(folder->path() / "mods", "Keeper", hook_script(body));
  const std::string match = host.write("match.json", MATCH);
  const std::string host_mods = (host.path() / "mods").string(), guest_mods = (guest.path() / "mods").string();
  // Only the host previews and only the host's command names a match file. The --random values
  // differ, so the peers do not merely repeat each other's run.
  const PeerMatch played = play_peers(host, guest, "--mods '" + host_mods + "' peer --host 0 '" + match +
                                                       "' --random 3 --preview",
                                      "--mods '" + guest_mods + "' peer --join 127.0.0.1:PORT --random 4");
  ASSERT_EQ(played.host.code, 0) << played.host.err.substr(0, 2000);
  ASSERT_EQ(played.guest.code, 0) << played.guest.err.substr(0, 2000);
  const std::vector<engine::Dictionary> lines = played.host.lines();
  ASSERT_GT(lines.size(), 2u) << played.host.out;
  // Without this check, two outputs cut short at the same point would still compare equal below.
  EXPECT_TRUE(lines.back().has("end")) << played.host.out;
  EXPECT_EQ(played.host.out, played.guest.out);
  // A hook disabled on both peers would also give equal outputs, so its staying active is checked
  // separately.
  EXPECT_EQ(played.host.err.find("disabled"), std::string::npos) << played.host.err.substr(0, 2000);
  // The hook changed the match: at least the first turn's line shows hp taken.
  bool hurt = false;
  for (const engine::Dictionary& line : lines)
    hurt = hurt || (line.has("p1") && line.get("p1").as_dictionary().get("hp").as_int() < 1500);
  EXPECT_TRUE(hurt) << played.host.out;
  const SimRun sync = host.run("--mods '" + host_mods + "' sync-test '" + match + "' --random 5");
  EXPECT_NE(sync.out.find("\"mismatches\":0"), std::string::npos) << sync.out;
}

}  // namespace
}  // namespace tools::test

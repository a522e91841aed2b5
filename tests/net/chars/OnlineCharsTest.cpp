// Custom fighters between two real sessions over the in-memory link: the registrations carry each
// machine's character packages, both machines disable a fighter that not both hold, and a locked-in
// match with such a fighter, or one whose load failed, never starts on either side.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "net/Message.h"
#include "net/SessionFixture.h"

namespace net::test {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

const std::string A(32, 'a'), OLD(32, 'c');
const std::string RAY = "F-" + A + "__Dr Ray";

Array list_of(const std::vector<std::string>& items) {
  Array out;
  for (const std::string& item : items) out.push_back(item);
  return out;
}

Dictionary record(const std::vector<std::string>& char_mods, bool charloader = true) {
  return Dictionary{{"version", "1.11.1"},          {"normal_mods", Array{}},
                    {"hash_to_folder", Dictionary{}}, {"char_mods", list_of(char_mods)},
                    {"char_folders", Array{}},       {"charloader_enabled", charloader}};
}

// One machine's registry: the fighter of res://Ray, registered under the id of each package it holds.
void bind_registry(Machine& m, const std::set<std::string>& packages) {
  m.network.char_loader.folder_of = [packages](const std::string& id) -> std::optional<std::string> {
    for (const std::string& md5 : packages)
      if (id == "F-" + md5 + "__Dr Ray") return "res://Ray";
    return std::nullopt;
  };
  m.network.char_loader.hash_has_folder = [packages](const std::string& md5, const std::string& folder) {
    return folder == "res://Ray" && packages.contains(md5);
  };
  m.network.load_match_characters = [](const Dictionary&) { return std::vector<std::string>{}; };
}

Dictionary match_of(std::int64_t side_a, const std::string& a, std::int64_t side_b, const std::string& b) {
  return Dictionary{{"selected_characters",
                     Dictionary{{side_a, Dictionary{{"name", a}}}, {side_b, Dictionary{{"name", b}}}}}};
}

struct CharPair {
  CharPair(const Variant& host_version, const Variant& guest_version) {
    host.network.version = host_version;
    guest.network.version = guest_version;
    auto [a, b] = MemoryLink::make_pair();
    raw_guest = b.get();
    host.network.open_link(std::move(a), "Hana");
    guest.network.open_link(std::move(b), "Gil");
    pump();
    host.network.assign_players();
    pump();
    for (Machine* m : {&host, &guest}) {
      m->network.start_activated.connect([m] { m->chat.push_back("activated"); });
      m->network.start_pressed.connect([m] { m->chat.push_back("pressed"); });
      m->network.match_refused.connect([m](const std::string& why) { m->chat.push_back(why); });
    }
  }
  void pump(int rounds = 4) {
    for (int i = 0; i < rounds; ++i) {
      host.network.update(0);
      guest.network.update(0);
    }
  }
  // Opens the character select, the host picks `host_pick`, the guest "Cowboy", and the host locks in.
  Dictionary lock_in(const std::string& host_pick) {
    host.network.begin_game();
    pump();
    host.network.character_select_open = guest.network.character_select_open = true;
    host.network.select_character(Dictionary{{"name", host_pick}});
    guest.network.select_character(Dictionary{{"name", "Cowboy"}});
    pump();
    const Dictionary data = match_of(host.network.player_id, host_pick, guest.network.player_id, "Cowboy");
    host.network.rpc_("send_match_data", {data});
    pump();
    return data;
  }
  // Both machines load and check the match, then the host presses start.
  void ready_and_press(const Dictionary& data) {
    host.network.ready_locked_in_match(data);
    pump();
    guest.network.ready_locked_in_match(data);
    pump();
    host.network.press_start();
    pump();
  }
  Machine host, guest;
  MemoryLink* raw_guest = nullptr;
};

TEST(OnlineChars, BothHoldingThePackagePlayTheFighterWithOneStartOnEach) {
  CharPair pair(record({A}), record({A}));
  bind_registry(pair.host, {A});
  bind_registry(pair.guest, {A});
  for (Machine* m : {&pair.host, &pair.guest}) {
    EXPECT_EQ(m->network.player1_chars, std::vector<std::string>{A});
    EXPECT_EQ(m->network.player2_chars, std::vector<std::string>{A});
    EXPECT_TRUE(m->network.net_isCharacterAvailable(RAY));
  }
  pair.ready_and_press(pair.lock_in(RAY));
  EXPECT_EQ(pair.host.chat, std::vector<std::string>{"activated"});
  EXPECT_EQ(pair.guest.chat, std::vector<std::string>{"pressed"});
}

// The guest finishes loading first: its report is kept, and the host's start opens only once the
// host's own loads and checks are done.
TEST(OnlineChars, AnEarlyReportWaitsForTheHostsOwnLoad) {
  CharPair pair(record({A}), record({A}));
  bind_registry(pair.host, {A});
  bind_registry(pair.guest, {A});
  const Dictionary data = pair.lock_in(RAY);
  pair.guest.network.ready_locked_in_match(data);
  pair.pump();
  EXPECT_EQ(pair.host.chat, std::vector<std::string>{"activated"});
  pair.host.network.press_start();
  pair.pump();
  EXPECT_TRUE(pair.guest.chat.empty()) << "the host has not loaded yet";
  pair.host.network.ready_locked_in_match(data);
  pair.host.network.press_start();
  pair.host.network.press_start();
  pair.pump();
  EXPECT_EQ(pair.guest.chat, std::vector<std::string>{"pressed"});
}

// The guest lacks the package, or holds an older build of it: the fighter is disabled on both, and a
// host that locks it in anyway starts nothing, with each machine told in its own words.
TEST(OnlineChars, AFighterNotBothHoldIsDisabledOnBothAndNeverStarts) {
  for (const std::vector<std::string>& guest_packages : {std::vector<std::string>{}, std::vector<std::string>{OLD}}) {
    const char* what = guest_packages.empty() ? "no package" : "an older package";
    CharPair pair(record({A}), record(guest_packages));
    bind_registry(pair.host, {A});
    bind_registry(pair.guest, {guest_packages.begin(), guest_packages.end()});
    EXPECT_FALSE(pair.host.network.net_isCharacterAvailable(RAY)) << what;
    EXPECT_FALSE(pair.guest.network.net_isCharacterAvailable(RAY)) << what;
    EXPECT_TRUE(pair.host.network.net_isCharacterAvailable("Ninja")) << what;
    EXPECT_TRUE(pair.host.network.net_isCharacterAvailable(RAY, true)) << "single player: " << what;

    pair.ready_and_press(pair.lock_in(RAY));
    const std::string names = "Dr Ray";
    EXPECT_EQ(pair.guest.chat, std::vector<std::string>{std::string(SPECTATE_MISSING_MODS_TEXT) + names})
        << what;
    ASSERT_FALSE(pair.host.chat.empty()) << what;
    for (const std::string& line : pair.host.chat)
      EXPECT_EQ(line, std::string(OPPONENT_MISSING_MODS_TEXT) + names) << what;
  }
}

// A guest that lacks the fighter and claims to be ready anyway: the host's own check keeps the start shut.
TEST(OnlineChars, AForgedActivationDoesNotStartAFighterTheGuestLacks) {
  CharPair pair(record({A}), record({}));
  bind_registry(pair.host, {A});
  const Dictionary data = pair.lock_in(RAY);
  pair.host.network.ready_locked_in_match(data);
  engine::LogCapture log;
  pair.raw_guest->send(encode_call("go_button_activate", {}));
  pair.pump();
  pair.host.network.press_start();
  pair.pump();
  EXPECT_TRUE(log.contains("Network: refused go_button_activate"));
  EXPECT_EQ(pair.host.chat, std::vector<std::string>{std::string(OPPONENT_MISSING_MODS_TEXT) + "Dr Ray"});
  EXPECT_TRUE(pair.guest.chat.empty());
}

// The guest's load of the fighter fails: it reports the failure instead of its readiness, so the host
// neither opens its start nor leaves the guest waiting.
TEST(OnlineChars, AFailedLoadSendsTheFailureAndNoActivation) {
  CharPair pair(record({A}), record({A}));
  bind_registry(pair.host, {A});
  bind_registry(pair.guest, {A});
  pair.guest.network.load_match_characters = [](const Dictionary&) {
    return std::vector<std::string>{"Dr Ray"};
  };
  pair.ready_and_press(pair.lock_in(RAY));
  EXPECT_EQ(pair.host.chat, std::vector<std::string>{std::string(OPPONENT_MISSING_MODS_TEXT) + "Dr Ray"});
  EXPECT_EQ(pair.guest.chat, std::vector<std::string>{std::string(SPECTATE_MISSING_MODS_TEXT) + "Dr Ray"});
}

TEST(OnlineChars, TheHostsCustomCharacterSettingHoldsOnBoth) {
  CharPair pair(record({A}, false), record({A}, true));
  bind_registry(pair.host, {A});
  bind_registry(pair.guest, {A});
  EXPECT_FALSE(pair.guest.network.charloader_enabled);
  EXPECT_TRUE(pair.host.network.charloader_enabled) << "the host keeps its own";
  EXPECT_FALSE(pair.guest.network.custom_characters_allowed());
  EXPECT_FALSE(pair.guest.network.net_isCharacterAvailable(RAY));
}

// A peer's registration with lists of the wrong shape is refused whole; the session stays as it was.
TEST(OnlineChars, ARegistrationWithHostileListsIsRefused) {
  for (const Variant& lists : {Variant("F-x"), Variant(Array{Variant(std::int64_t{1})}),
                               Variant(Array{Variant(std::string(31, 'a'))})}) {
    Dictionary hostile = record({});
    hostile.set("char_mods", lists);
    engine::LogCapture log;
    CharPair pair(record({A}), hostile);
    EXPECT_EQ(pair.host.network.players.size(), 1u);
    EXPECT_TRUE(pair.host.network.player2_chars.empty());
    EXPECT_TRUE(log.contains("Network: refused register_player"));
  }
}

// A machine whose only mods are fighters plays a machine without mods; the fighters are disabled. One
// with a server-side mod does not, and neither does one of another version.
TEST(OnlineChars, AMachineWithOnlyCharacterModsPlaysAPlainOne) {
  {
    CharPair pair(record({A}), Variant("1.11.1"));
    bind_registry(pair.host, {A});
    EXPECT_EQ(pair.host.network.players.size(), 2u);
    EXPECT_TRUE(pair.host.errors.empty() && pair.guest.errors.empty());
    EXPECT_FALSE(pair.host.network.net_isCharacterAvailable(RAY));
  }
  {
    Dictionary modded = record({A});
    modded.set("normal_mods", Array{Variant(OLD)});
    CharPair pair(modded, Variant("1.11.1"));
    EXPECT_EQ(pair.host.network.players.size(), 1u);
    ASSERT_FALSE(pair.host.errors.empty());
    EXPECT_EQ(pair.host.errors.front(), "Failed to make lobby. One player is using mods while the other is not.");
  }
  {
    CharPair pair(record({A}), Variant("1.12.0"));
    ASSERT_FALSE(pair.host.errors.empty());
    EXPECT_EQ(pair.host.errors.front(), "Mismatched game versions.\nYou: 1.11.1, Opponent: 1.12.0.");
  }
}

}  // namespace
}  // namespace net::test

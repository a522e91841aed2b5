// Two machines with mods: registration admits only the same server-side packages, and the lock-in
// starts only a match whose mods both machines run.

#include <gtest/gtest.h>

#include <string>

#include "engine/Json.h"
#include "mods/ModFingerprint.h"
#include "net/ModCheck.h"
#include "net/SessionFixture.h"
#include "sim/replay/ReplayManager.h"

namespace net::test {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Three different strings of 32 hex digits, the written length of an MD5. The shape matters: a
// record that lists "../../mods/a.zip" where a hash belongs is refused in
// AnUnreadableRecordIsRefusedAndRegistersNoOne.
const std::string HASH_A(32, 'a');
const std::string HASH_B(32, 'b');
const std::string HASH_C(32, 'c');

// A registration record as a machine with these server-side packages (hash -> folder) sends it.
Dictionary payload(const std::vector<std::pair<std::string, std::string>>& packages,
                   const std::string& version = "1.11.1-3fa9c2") {
  // The same pairs are written twice: as two lists in step, where normal[i] belongs to folders[i],
  // and as a map from hash to folder. Both forms must agree, so add a package through this loop
  // and not to one of them alone.
  Array normal, folders;
  Dictionary hash_to_folder;
  for (const auto& [hash, folder] : packages) {
    normal.push_back(hash);
    folders.push_back(folder);
    hash_to_folder.set(hash, folder);
  }
  return Dictionary{{"active_mods", Array{}},    {"normal_mods", normal},
                    {"normal_folders", folders}, {"hash_to_folder", hash_to_folder},
                    {"char_mods", Array{}},      {"char_folders", Array{}},
                    {"version", version},        {"charloader_enabled", true}};
}

// The record the mod loader's fingerprint builds for these started mods (folder, hash, client-side).
Dictionary built_payload(const std::vector<std::tuple<std::string, std::string, bool>>& started) {
  // Runs the real ModFingerprint over made-up mod records instead of writing the dictionary by
  // hand as payload() does, so the cases that use it also check that what the builder writes is
  // what registration reads.
  std::vector<mods::ModRecordPtr> records;
  for (const auto& [folder, hash, client_side] : started) {
    auto record = std::make_shared<mods::ModRecord>();
    record->hash = hash;
    record->mod_folder = folder;
    record->manifest = Dictionary{{"name", folder}, {"version", "1.0"}, {"zip_path", "/home/p/mods/x.zip"}};
    // The key is set only for client-side mods and is absent, not false, for the others, so a
    // manifest without it stands for a server-side mod.
    if (client_side) record->manifest.set("client_side", true);
    records.push_back(record);
  }
  return mods::ModFingerprint(records).registration_payload("1.11.1-77", true);
}

// The full refusal text: the shared constant, then the names. The tests compare whole strings, so
// a change in how names are joined or marked shows up here as a failure.
std::string differ(const std::string& names) { return std::string(MODS_DIFFER_TEXT) + names; }

// Opens a fresh link for each case, gives each machine its record and lets them register. A
// refusal must reach both players, so each case states the text expected on either side.
TEST(ModRegistration, OnlyTheSameServerSidePackagesRegister) {
  struct Case {
    const char* what;
    Variant host, guest;
    std::string host_error, guest_error;  // empty: the other machine registers
  };
  const Case cases[] = {
      {"the same packages", payload({{HASH_A, "grapple"}}), payload({{HASH_A, "grapple"}}), "", ""},
      // Each machine lists its packages in its own load order: the sets count, not the order.
      {"the same packages in other orders",
       payload({{HASH_A, "grapple"}, {HASH_B, "turbo"}, {HASH_C, "looks"}}),
       payload({{HASH_C, "looks"}, {HASH_A, "grapple"}, {HASH_B, "turbo"}}), "", ""},
      {"the same base version, other fingerprints", payload({{HASH_A, "grapple"}}, "1.11.1-1"),
       payload({{HASH_A, "grapple"}}, "1.11.1-2"), "", ""},
      {"one mod at two versions, the same folder", payload({{HASH_A, "grapple"}}),
       payload({{HASH_B, "grapple"}}), differ("grapple (diff. versions)"),
       differ("grapple (diff. versions)")},
      {"a mod only the guest has", payload({{HASH_A, "grapple"}}),
       payload({{HASH_A, "grapple"}, {HASH_C, "turbo"}}), differ("turbo"), differ("turbo")},
      {"a record without the server-side list against mods", Dictionary{{"version", "1.11.1"}},
       payload({{HASH_C, "res://turbo"}}), differ("turbo"), differ("turbo")},
      {"other base versions", payload({}, "1.11.1-5"), payload({}, "1.11.2"),
       "Mismatched game versions.\nYou: 1.11.1-5, Opponent: 1.11.2.",
       "Mismatched game versions.\nYou: 1.11.2, Opponent: 1.11.1-5."},
      {"built by the fingerprint, a client-side extra", built_payload({{"grapple", HASH_A, false}}),
       built_payload({{"grapple", HASH_A, false}, {"looks", HASH_B, true}}), "", ""},
      {"built by the fingerprint, another package", built_payload({{"grapple", HASH_A, false}}),
       built_payload({{"grapple", HASH_B, false}}), differ("grapple (diff. versions)"),
       differ("grapple (diff. versions)")},
  };
  for (const Case& c : cases) {
    auto [host_link, guest_link] = MemoryLink::make_pair();
    Machine host, guest;
    // Despite its name this field takes the whole registration record, not just a version string.
    // It is set before the link opens so that it is in place when the machines introduce
    // themselves.
    host.network.version = c.host;
    guest.network.version = c.guest;
    host.network.open_link(std::move(host_link), "Hana");
    guest.network.open_link(std::move(guest_link), "Gil");
    // The machines take turns, so a call sent by one is there for the other's next update. Four
    // rounds cover the registration and the answer to it; a longer exchange would need more.
    for (int i = 0; i < 4; ++i) {
      host.network.update(0);
      guest.network.update(0);
    }
    // The host counts itself, so 2 means the guest was admitted and 1 means the host is still
    // alone.
    EXPECT_EQ(host.network.players.size(), c.host_error.empty() ? 2u : 1u) << c.what;
    // Comparing the whole list also proves that the error is raised once and that an admitted pair
    // raises none.
    EXPECT_EQ(host.errors,
              c.host_error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.host_error})
        << c.what;
    EXPECT_EQ(guest.errors,
              c.guest_error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.guest_error})
        << c.what;
  }
}

// The host's own record is well formed and has no packages, so only the guest's record can be the
// reason for a refusal.
TEST(ModRegistration, AnUnreadableRecordIsRefusedAndRegistersNoOne) {
  // Each record breaks one rule: the version is absent, a hash is not a hash, the list is a plain
  // string, a folder name is the number 3, or the version runs to 200 characters.
  const Variant records[] = {
      Dictionary{{"normal_mods", Array{HASH_A}}},                                      // no version
      Dictionary{{"version", "1.11.1"}, {"normal_mods", Array{"../../mods/a.zip"}}},   // no MD5
      Dictionary{{"version", "1.11.1"}, {"normal_mods", HASH_A}},                      // no list
      Dictionary{{"version", "1.11.1"}, {"hash_to_folder", Dictionary{{HASH_A, 3}}}},  // no names
      Dictionary{{"version", std::string(200, '1')}},                                  // too long
  };
  for (const Variant& record : records) {
    auto [host_link, guest_link] = MemoryLink::make_pair();
    Machine host, guest;
    host.network.version = payload({});
    guest.network.version = record;
    // Made before the links open, so that nothing logged during registration is missed, and made
    // anew for each record, so that a line logged for an earlier one cannot satisfy the check.
    engine::LogCapture log;
    host.network.open_link(std::move(host_link), "Hana");
    guest.network.open_link(std::move(guest_link), "Gil");
    for (int i = 0; i < 4; ++i) {
      host.network.update(0);
      guest.network.update(0);
    }
    // The table has no labels, so the record itself is printed as JSON to show which one failed.
    EXPECT_EQ(host.network.players.size(), 1u) << engine::to_json_text(record);
    EXPECT_TRUE(log.contains("Network: refused register_player: the mods record"))
        << engine::to_json_text(record);
  }
}

// Both machines in the character select with their picks made.
struct LockInPair : MachinePair {
  // Brings both machines to the point just before lock-in. The order counts: the mods are set
  // before the game begins, the game begins before the picks, and the listeners come last, so that
  // nothing from the setup lands in the lists the tests compare.
  LockInPair(const Array& host_mods, const Array& guest_mods) {
    host.network.match_mods = host_mods;
    guest.network.match_mods = guest_mods;
    host.network.begin_game();
    pump();
    // The flag is set by hand because no character select screen runs here; the picks that follow
    // are made with it already true on both machines.
    host.network.character_select_open = guest.network.character_select_open = true;
    host.network.select_character(Dictionary{{"name", "Ninja"}});
    guest.network.select_character(Dictionary{{"name", "Cowboy"}});
    pump();
    // The chat list doubles as an event log: "activated", "pressed" or the refusal text, in the
    // order they happen. One list for all three lets a test prove both what happened and that
    // nothing else did.
    for (Machine* m : {&host, &guest}) {
      m->network.start_activated.connect([m] { m->chat.push_back("activated"); });
      m->network.start_pressed.connect([m] { m->chat.push_back("pressed"); });
      m->network.match_refused.connect([m](const std::string& why) { m->chat.push_back(why); });
    }
  }
  // The host's match, with the host's mods as the host's screen sends it.
  Dictionary match() const {
    // The characters are keyed by the network player ids, so this can be built only after the
    // constructor has connected the pair.
    Dictionary data{
        {"seed", 9},
        {"selected_characters", Dictionary{{host.network.player_id, Dictionary{{"name", "Ninja"}}},
                                           {guest.network.player_id, Dictionary{{"name", "Cowboy"}}}}}};
    data.set("mods", host.network.match_mods);
    return data;
  }
  // The lock-in on both machines and the host's press.
  void lock_in_and_press(const Dictionary& data) {
    // The guest must hold the match before anyone locks in, hence the pump right after sending.
    // The host then locks in first, so its verdict can reach the guest before the guest gives its
    // own. The press is made even after a refusal, which lets the tests show that it then starts
    // nothing.
    host.network.rpc_("send_match_data", {data});
    pump();
    host.network.ready_locked_in_match(data);
    pump();
    guest.network.ready_locked_in_match(data);
    pump();
    host.network.press_start();
    pump();
  }
};

// Name and version are the same for two builds of a mod, since the version is fixed at "1.0"; only
// the hash tells them apart. That is why HASH_A against HASH_B is reported as a difference in
// versions.
Variant entry(const std::string& name, const std::string& hash) {
  return Dictionary{{"name", name}, {"version", "1.0"}, {"hash", hash}};
}

TEST(ModLockIn, MachinesWithOtherModsThanTheMatchAreRefusedOnBoth) {
  struct Case {
    const char* what;
    Array host_mods, guest_mods;
    std::string refusal;  // empty: the match starts
  };
  // The check works in both directions: a mod the guest lacks and a mod only the guest runs each
  // stop the match. With no mods on either side there is nothing to compare and the match starts.
  const Case cases[] = {
      {"the same mods", Array{entry("grapple", HASH_A)}, Array{entry("grapple", HASH_A)}, ""},
      {"no mods", Array{}, Array{}, ""},
      {"the guest lacks the host's mod", Array{entry("grapple", HASH_A)}, Array{}, differ("grapple")},
      {"the guest runs another version", Array{entry("grapple", HASH_A)}, Array{entry("grapple", HASH_B)},
       differ("grapple (diff. versions)")},
      {"the guest runs a mod the match does not", Array{}, Array{entry("turbo", HASH_C)}, differ("turbo")},
  };
  for (const Case& c : cases) {
    LockInPair pair(c.host_mods, c.guest_mods);
    pair.lock_in_and_press(pair.match());
    if (c.refusal.empty()) {
      // The two machines log different events. "activated" comes on the host once both have locked
      // in, with no press needed, while "pressed" reaches the guest through the host's
      // press_start.
      EXPECT_EQ(pair.host.chat, std::vector<std::string>{"activated"}) << c.what;
      EXPECT_EQ(pair.guest.chat, std::vector<std::string>{"pressed"}) << c.what;
    } else {
      // The same words on both, and neither machine starts.
      EXPECT_EQ(pair.host.chat, std::vector<std::string>{c.refusal}) << c.what;
      // Exactly one line each: both machines lock in with the same mismatch, yet the player is
      // told only once.
      EXPECT_EQ(pair.guest.chat, std::vector<std::string>{c.refusal}) << c.what;
    }
  }
}

// Here the two machines agree with each other, and it is the match that disagrees with them:
// without its "mods" entry it is taken as a match played with no mods, so the host's "grapple" is
// one too many.
TEST(ModLockIn, AMatchWithoutTheHostsModsIsRefusedByTheHostItself) {
  LockInPair pair(Array{entry("grapple", HASH_A)}, Array{entry("grapple", HASH_A)});
  Dictionary data = pair.match();
  data.erase("mods");
  pair.host.network.rpc_("send_match_data", {data});
  pair.pump();
  // The call returns the names that differ. The guest never locks in during this test, so the text
  // it shows at the end can only have come from the host's refusal.
  EXPECT_EQ(pair.host.network.ready_locked_in_match(data), std::vector<std::string>{"grapple"});
  pair.pump();
  // A press after the refusal must add nothing, neither a start nor a second refusal, which is why
  // both lists are still one line long below.
  pair.host.network.press_start();
  pair.pump();
  EXPECT_EQ(pair.host.chat, std::vector<std::string>{differ("grapple")});
  EXPECT_EQ(pair.guest.chat, std::vector<std::string>{differ("grapple")});
}

// Forges the call with which a guest reports missing mods. The host must log and drop each bad one
// without telling the player anything and without spoiling the match in progress.
TEST(ModLockIn, AMalformedRefusalFromThePeerIsRefused) {
  struct Case {
    const char* what;
    Array args;  // the guest's side is filled in
  };
  Array many;
  // The loop runs up to and including the limit, so the list is one name longer than allowed.
  for (std::size_t i = 0; i <= MAX_MOD_DIFFERENCE_NAMES; ++i) many.push_back("m");
  // The two size cases sit just past their bounds, by one name and by one byte, so a limit that is
  // off by one is caught. The last case leaves out the kind and names three characters, one more
  // than a match has sides.
  const Case cases[] = {
      {"an unknown kind", Array{Variant(Array{Variant("grapple")}), Variant("styles")}},
      {"too many mods", Array{Variant(many), Variant(std::string(MATCH_MODS_DIFFER))}},
      {"a name past its bound", Array{Variant(Array{Variant(std::string(MAX_MOD_DIFFERENCE_BYTES + 1, 'x'))}),
                                      Variant(std::string(MATCH_MODS_DIFFER))}},
      {"three characters", Array{Variant(Array{Variant("a"), Variant("b"), Variant("c")})}},
  };
  for (const Case& c : cases) {
    // Neither side has mods, so the lock-in itself finds no difference and a refusal could come
    // only from the forged call.
    LockInPair pair(Array{}, Array{});
    const Dictionary data = pair.match();
    pair.host.network.rpc_("send_match_data", {data});
    pair.pump();
    engine::LogCapture log;
    // The sender's player id goes first and is genuine, so the refusal is due to the arguments
    // after it.
    Array args{Variant(pair.guest.network.player_id)};
    for (const Variant& arg : c.args) args.push_back(arg);
    // Sent as the guest's session would, bypassing its own checks.
    pair.guest.network.link()->send(encode_call("match_mods_missing", args));
    pair.pump();
    EXPECT_TRUE(pair.host.chat.empty()) << c.what;
    EXPECT_TRUE(log.contains("Network: refused match_mods_missing")) << c.what;
    // The match still starts.
    pair.host.network.ready_locked_in_match(data);
    pair.guest.network.ready_locked_in_match(data);
    pair.pump();
    // No press is made, so "activated" alone shows that both lock-ins were accepted after the bad
    // call.
    EXPECT_EQ(pair.host.chat, std::vector<std::string>{"activated"}) << c.what;
  }
}

// A replay challenge is played on both machines from the recorded actions: one recorded with mods is
// played only where the same packages run; one from before matches kept their mods is offered as ever.
class ModReplayChallenge : public Session {
 protected:
  // The host listens for a decline and the guest for an offer, so each challenge ends in just one
  // of the two records: an entry in declined or a step in received.
  void SetUp() override {
    connect_and_assign();
    host.network.replay_manager = &host_replays;
    guest.network.replay_manager = &guest_replays;
    host.network.relay_replay_challenge_declined.connect(
        [this](const std::string& reason, const Variant& detail) { declined.emplace_back(reason, detail); });
    guest.network.relay_replay_challenge_received.connect(
        [this](const std::string&, const Dictionary&, std::int64_t) { ++received; });
  }
  void host_offers(const Dictionary& match) {
    // Actions are stored by side, 1 or 2, then by tick, here 0. The other keys sit beside the
    // sides in the same dictionary.
    Dictionary frames{{1, Dictionary{{0, Dictionary{{"action", "Punch"}}}}},
                      {2, Dictionary{{0, Dictionary{{"action", "Block"}}}}},
                      {"finished", true},
                      {"end_reason", "ko"},
                      {"emotes", Dictionary{}}};
    // ASSERT_TRUE leaves only this helper when it fails; the calling test goes on and then fails
    // on its own counts, since no challenge was sent.
    ASSERT_TRUE(host_replays.replace_frames(frames));
    host.network.send_relay_replay_challenge(match, 2);
    pump();
  }
  // Must stay above the replay managers: members are initialised in the order they are declared,
  // and both managers are built from this path.
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "stillframe-mod-challenge";
  sim::ReplayManager host_replays{dir}, guest_replays{dir};
  std::vector<std::pair<std::string, Variant>> declined;
  int received = 0;
};

// The match and the host agree on HASH_A while the guest runs HASH_B, so it is the guest that has
// to decline and the host that learns why.
TEST_F(ModReplayChallenge, AChallengeRecordedWithOtherModsIsDeclinedNamingThem) {
  host.network.match_mods = Array{entry("grapple", HASH_A)};
  guest.network.match_mods = Array{entry("grapple", HASH_B)};
  Dictionary match{{"selected_characters",
                    Dictionary{{1, Dictionary{{"name", "Ninja"}}}, {2, Dictionary{{"name", "Ninja"}}}}},
                   {"game_length", 500},
                   {"seed", 7}};
  match.set("mods", Array{entry("grapple", HASH_A)});
  host_offers(match);
  EXPECT_EQ(received, 0);
  ASSERT_EQ(declined.size(), 1u);
  EXPECT_EQ(declined[0].first, std::string(CHALLENGE_DECLINE_MISSING_MODS));
  // The decline travels as a reason code plus a detail, and the text is put together from the two
  // on the host. The detail therefore has to carry the names.
  EXPECT_EQ(Network::replay_challenge_decline_text(declined[0].first, declined[0].second),
            "Opponent is missing required mods:\ngrapple (diff. versions)");

  declined.clear();
  // The guest still runs another version, but a match with no "mods" entry is not compared at all.
  // This is the opposite of the lock-in, where a missing entry counts as an empty list and is
  // refused.
  match.erase("mods");
  host_offers(match);
  EXPECT_TRUE(declined.empty());
  EXPECT_EQ(received, 1);
}

}  // namespace
}  // namespace net::test

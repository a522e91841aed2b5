/*
 * Tests the store adapter and the start-up and stats layer above it, with no store service
 * running. A Steam built without a backend answers from its fallbacks; one built on the scripted
 * FakeBackend shows which calls are passed down, with which arguments, and what becomes of the
 * answers. Events queued in the fake wait until run_callbacks(), or process_frame() one layer up,
 * pumps them to the signals. The SteamKestro tests set the game's state through the functions of a
 * GameContext, which is filled in before the object is built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

#include "engine/Log.h"
#include "store/Steam.h"
#include "store/SteamKestro.h"

namespace store {
namespace {

using engine::Array;
using engine::Dictionary;
using engine::Variant;

// Wrapping each answer in a Variant lets methods with different return types share one table.
struct FallbackCase {
  const char* name;
  std::function<Variant(Steam&)> call;
  Variant expected;
};

// Without a backend, writes and requests report success, while reads give zero, false or something
// empty. The exceptions are the name "Player", the achievement texts built from the id, and the
// two info records, which keep all their keys and say "ret" false.
TEST(SteamStub, EveryForwarderAnswersItsFallback) {
  Steam steam;
  const std::vector<FallbackCase> cases = {
      {"getFriendPersonaName", [](Steam& s) { return Variant(s.getFriendPersonaName(42)); }, "Player"},
      {"getPersonaName", [](Steam& s) { return Variant(s.getPersonaName()); }, "Player"},
      {"getAppID", [](Steam& s) { return Variant(s.getAppID()); }, 0},
      {"getSteamID", [](Steam& s) { return Variant(s.getSteamID()); }, 0},
      {"loggedOn", [](Steam& s) { return Variant(s.loggedOn()); }, false},
      {"getLobbyData", [](Steam& s) { return Variant(s.getLobbyData(5, "k")); }, ""},
      {"setLobbyData", [](Steam& s) { return Variant(s.setLobbyData(5, "k", "v")); }, true},
      {"getNumLobbyMembers", [](Steam& s) { return Variant(s.getNumLobbyMembers(5)); }, 0},
      {"getLobbyMemberByIndex", [](Steam& s) { return Variant(s.getLobbyMemberByIndex(5, 0)); }, 0},
      {"getLobbyMemberLimit", [](Steam& s) { return Variant(s.getLobbyMemberLimit(5)); }, 0},
      {"getLobbyOwner", [](Steam& s) { return Variant(s.getLobbyOwner(5)); }, 0},
      {"getLobbyMemberData", [](Steam& s) { return Variant(s.getLobbyMemberData(5, 6, "k")); }, ""},
      {"setLobbyMemberData", [](Steam& s) { return Variant(s.setLobbyMemberData(5, "k", "v")); }, true},
      {"sendLobbyChatMsg", [](Steam& s) { return Variant(s.sendLobbyChatMsg(5, "hi")); }, true},
      {"sendP2PPacket",
       [](Steam& s) {
         return Variant(s.sendP2PPacket(6, {1, 2}, P2P_SEND_RELIABLE));
       },
       true},
      {"getAvailableP2PPacketSize", [](Steam& s) { return Variant(s.getAvailableP2PPacketSize()); }, 0},
      {"readP2PPacket", [](Steam& s) { return Variant(s.readP2PPacket(10)); }, Dictionary()},
      {"acceptP2PSessionWithUser", [](Steam& s) { return Variant(s.acceptP2PSessionWithUser(6)); }, true},
      {"getSubscribedItems", [](Steam& s) { return Variant(s.getSubscribedItems()); }, Array()},
      {"getItemInstallInfo", [](Steam& s) { return Variant(s.getItemInstallInfo(9)); },
       Dictionary{{"ret", false}, {"size_on_disk", 0}, {"folder", ""}, {"timestamp", 0}}},
      {"requestCurrentStats", [](Steam& s) { return Variant(s.requestCurrentStats()); }, true},
      {"getStatInt", [](Steam& s) { return Variant(s.getStatInt("num_wins")); }, 0},
      {"setStatInt", [](Steam& s) { return Variant(s.setStatInt("num_wins", 3)); }, true},
      {"storeStats", [](Steam& s) { return Variant(s.storeStats()); }, true},
      {"setAchievement", [](Steam& s) { return Variant(s.setAchievement("ACH_CHESS")); }, true},
      {"getAchievement", [](Steam& s) { return Variant(s.getAchievement("ACH_CHESS")); },
       Dictionary{{"ret", false}, {"achieved", false}}},
      {"display name",
       [](Steam& s) { return Variant(s.getAchievementDisplayAttribute("ACH_CHESS", "name")); }, "ACH_CHESS"},
      {"display desc",
       [](Steam& s) { return Variant(s.getAchievementDisplayAttribute("ACH_CHESS", "desc")); },
       "Achievement description for ACH_CHESS"},
      {"display other",
       [](Steam& s) { return Variant(s.getAchievementDisplayAttribute("ACH_CHESS", "icon")); }, ""},
  };
  // The name is printed on failure, since the loop would otherwise not tell which row broke.
  for (const FallbackCase& c : cases) EXPECT_EQ(c.call(steam), c.expected) << c.name;
  EXPECT_FALSE(steam.is_native());
}

TEST(SteamStub, StartUpGivesTheDummyRecordEveryTimeAndRaisesNothing) {
  // Must exist before the adapter, so that a line logged during construction is caught too.
  engine::LogCapture log;
  Steam steam;
  const Dictionary dummy{{"status", 2}, {"verbal", "Dummy Steam"}};
  EXPECT_EQ(steam.steamInit(), dummy);
  EXPECT_EQ(steam.steamInit(), dummy);
  int raised = 0;
  // One listener on every signal in the table, so an event raised under any of these names would
  // be counted.
  for (const auto& [name, count] : relay_signals()) {
    ASSERT_TRUE(steam.has_signal(name));
    ASSERT_NE(steam.signal(name), nullptr) << name;
    steam.signal(name)->connect([&raised](const Array&) { ++raised; });
  }
  steam.run_callbacks();
  EXPECT_EQ(raised, 0);
  EXPECT_FALSE(steam.has_signal("no_such_signal"));
  bool logged = false;
  // rfind with position 0 matches only at the start of the line, and |= keeps the result true once
  // one line has matched.
  for (const auto& line : log.lines()) logged |= line.text().rfind("Steam: backend=stub", 0) == 0;
  EXPECT_TRUE(logged);
}

// The arity matters beyond this table: the relay drops an event whose argument count differs from
// it. A new or removed entry changes the total checked here.
TEST(SteamSignals, TableHasEveryMirroredEventWithItsArity) {
  const auto& table = relay_signals();
  EXPECT_EQ(table.size(), 194u);
  for (const auto& [name, count] : table) EXPECT_TRUE(count >= 0 && count <= 5) << name;
  const std::map<std::string, int> relied_on = {{"lobby_created", 2},
                                                {"lobby_match_list", 1},
                                                {"lobby_joined", 4},
                                                {"lobby_chat_update", 4},
                                                {"lobby_message", 4},
                                                {"lobby_data_update", 3},
                                                {"lobby_invite", 3},
                                                {"join_requested", 2},
                                                {"persona_state_change", 2},
                                                {"p2p_session_request", 1},
                                                {"p2p_session_connect_fail", 2},
                                                {"avatar_loaded", 3},
                                                {"current_stats_received", 3},
                                                {"ugc_query_completed", 5},
                                                {"item_created", 3},
                                                {"item_updated", 2},
                                                {"get_item_vote_result", 5},
                                                {"item_deleted", 2}};
  // at() throws when a name is missing, so a renamed event fails the test as surely as a wrong
  // count.
  for (const auto& [name, count] : relied_on) EXPECT_EQ(table.at(name), count) << name;
  EXPECT_EQ(P2P_SEND_RELIABLE, 2);
  EXPECT_EQ(RESULT_OK, 1);
  EXPECT_EQ(USERUGCLISTSORTORDER_CREATIONORDERDESC, USER_UGC_LIST_SORT_ORDER_CREATION_ORDER_DESC);
}

// A backend with a scripted method table, to see what the adapter hands it.
class FakeBackend : public StoreBackend {
 public:
  // Signatures only. A name that is in results but not here is a method that exists without a
  // description.
  std::map<std::string, MethodInfo, std::less<>> methods;
  // The scripted answers, which also decide whether a method exists at all.
  std::map<std::string, Variant, std::less<>> results;
  // Every call in the order made, with the arguments as the adapter left them.
  std::vector<std::pair<std::string, Array>> calls;
  std::vector<StoreEvent> events;

  std::string name() const override { return "fake"; }
  bool has_method(std::string_view m) const override { return results.contains(m); }
  // Null means no signature is known, and the adapter then passes the arguments on as given.
  const MethodInfo* method_info(std::string_view m) const override {
    auto it = methods.find(m);
    return it == methods.end() ? nullptr : &it->second;
  }
  // Needs m to be a key of results, which has_method() tells the caller beforehand.
  std::optional<Variant> call(std::string_view m, const Array& args) override {
    calls.emplace_back(std::string(m), args);
    return results.find(m)->second;
  }
  // The returned vector is move-constructed from the queue, which leaves it empty, so each event
  // is handed out once.
  std::vector<StoreEvent> take_events() override { return std::move(events); }
};

TEST(SteamForward, ArgumentsAreFittedToTheMethodTable) {
  auto backend = std::make_unique<FakeBackend>();
  // Taken before the adapter receives ownership; it stays valid for as long as the adapter keeps
  // the backend.
  FakeBackend& fake = *backend;
  // The number after the parameter list says how many trailing parameters have a default. "two"
  // has none, so {1, 2, 3} is cut to {1, 2}; "three" has none either, so {"x"} is filled up to
  // {"x", 0, []}; "opt" has one, so {7} goes through as it is.
  fake.methods["two"] = {{ParamType::Int, ParamType::Int}, 0, ParamType::Int};
  fake.methods["three"] = {{ParamType::Text, ParamType::Int, ParamType::Array}, 0, ParamType::Int};
  fake.methods["opt"] = {{ParamType::Int, ParamType::Int}, 1, ParamType::Int};
  fake.results = {{"two", 1}, {"three", 1}, {"opt", 1}, {"undescribed", 1}};
  Steam steam(std::move(backend));
  const Array given{1, 2, 3};
  steam._forward("two", given);
  steam._forward("three", Array{"x"});
  steam._forward("opt", Array{7});
  steam._forward("undescribed", Array{1, 2, 3});
  EXPECT_EQ(steam._forward("absent", Array{}, "fallback"), Variant("fallback"));
  // Five forwards but four calls: "absent" is answered with its fallback and never reaches the
  // backend.
  ASSERT_EQ(fake.calls.size(), 4u);
  EXPECT_EQ(fake.calls[0].second, (Array{1, 2}));
  EXPECT_EQ(fake.calls[1].second, (Array{"x", 0, Array()}));
  EXPECT_EQ(fake.calls[2].second, (Array{7}));  // the backend's own default applies
  EXPECT_EQ(fake.calls[3].second, (Array{1, 2, 3}));
  EXPECT_EQ(given, (Array{1, 2, 3}));  // the caller's array is never changed
}

// A bool becomes a full record, a dictionary passes unchanged, and any other answer, such as 7,
// gives the dummy record.
TEST(SteamInit, ResultsAreNormalisedAndOnlySuccessIsKept) {
  const std::vector<std::pair<Variant, Dictionary>> cases = {
      {true, Dictionary{{"status", 1}, {"verbal", "Steamworks active."}}},
      {false, Dictionary{{"status", 0}, {"verbal", "Steamworks failed to initialize."}}},
      {7, Dictionary{{"status", 2}, {"verbal", "Dummy Steam"}}},
      {Dictionary{{"status", 5}, {"verbal", "own"}}, Dictionary{{"status", 5}, {"verbal", "own"}}},
  };
  for (const auto& [answer, record] : cases) {
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend& fake = *backend;
    fake.results["steamInit"] = answer;
    Steam steam(std::move(backend));
    EXPECT_EQ(steam.steamInit(), record);
    EXPECT_EQ(steam.steamInit(), record);
    // Status 1 is kept, so the second steamInit() is answered without the backend: one call. With
    // 0, 2 or 5 the backend is asked again: two calls.
    const bool kept = record.get("status") == Variant(1);
    EXPECT_EQ(fake.calls.size(), kept ? 1u : 2u);
  }
}

TEST(SteamRelay, EventsReachListenersOnlyInThePumpAndMalformedOnesAreDropped) {
  auto backend = std::make_unique<FakeBackend>();
  FakeBackend& fake = *backend;
  Steam steam(std::move(backend));
  std::vector<Array> heard;
  steam.signal("lobby_chat_update")->connect([&heard](const Array& a) { heard.push_back(a); });
  fake.events.push_back({"lobby_chat_update", Array{1, 2, 3, 1}});
  fake.events.push_back({"lobby_chat_update", Array{1, 2}});  // wrong arity
  fake.events.push_back({"made_up_event", Array{}});
  // Queuing alone raises nothing.
  EXPECT_TRUE(heard.empty());
  steam.run_callbacks();
  // Of the three events only the first gets through: the second has 2 arguments where the table
  // says 4, and the third has a name that is not in the table.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0], (Array{1, 2, 3, 1}));
}

// A result recorded before the stats have loaded is written once they have, in the order it was made:
// the result's own stat, then "num_matches".
TEST(SteamKestroStats, LateStatsAreWrittenInTheOrderTheyWereMade) {
  auto backend = std::make_unique<FakeBackend>();
  FakeBackend& fake = *backend;
  fake.results = {{"steamInit", true},         {"getAppID", 7},         {"getSteamID", 5},
                  {"getPersonaName", "ann"},   {"requestCurrentStats", true}, {"getStatInt", 0},
                  {"setStatInt", true},        {"storeStats", true},    {"setAchievement", true}};
  Steam steam(std::move(backend));
  // The local player is 1, the same number record_winner() gets below, so the result counts as a
  // win and its own stat is "num_wins".
  GameContext online;
  online.multiplayer_active = [] { return true; };
  online.player_id = [] { return std::int64_t{1}; };
  SteamKestro kestro(steam, online);
  kestro.start();
  kestro.record_winner(1);
  // Drops the calls made so far, so the list below holds only what the stats event sets off. A
  // stat written too early would be cleared here and then missing from it.
  fake.calls.clear();
  // The 7 and 5 match the scripted getAppID and getSteamID, and the 1 is RESULT_OK.
  fake.events.push_back({"current_stats_received", Array{7, 1, 5}});
  // Pumps the event and writes the waiting stats within the same frame.
  kestro.process_frame();
  ASSERT_TRUE(kestro.stats_loaded());
  std::vector<std::string> written;
  for (const auto& [method, args] : fake.calls)
    if (method == "setStatInt") written.push_back(args[0].as_string());
  EXPECT_EQ(written, (std::vector<std::string>{"num_wins", "num_matches"}));
}

TEST(SteamKestroOffline, StartUpEndsOfflineAndStatsHaveNoEffect) {
  Steam steam;
  GameContext online;
  // Multiplayer counts as active, so the missing store is what keeps the win from having an
  // effect.
  online.multiplayer_active = [] { return true; };
  SteamKestro kestro(steam, online);
  kestro.start();
  // The dummy status 2 still counts as started; being offline shows in connect_steam() and in the
  // id of 0.
  EXPECT_TRUE(kestro.STARTED);
  EXPECT_EQ(kestro.LAST_INIT_STATUS, 2);
  EXPECT_EQ(kestro.LAST_INIT_VERBAL, "Dummy Steam");
  EXPECT_EQ(kestro.STEAM_ID, 0);
  EXPECT_EQ(kestro.STEAM_NAME, "Player");
  EXPECT_EQ(kestro.APP_ID, 0);
  EXPECT_FALSE(kestro.connect_steam());
  kestro.record_winner(1);
  kestro.unlock_achievement("ACH_CHESS");
  // No stats event can come without a backend, so the stats stay unloaded after a frame as well.
  kestro.process_frame();
  EXPECT_FALSE(kestro.stats_loaded());
}

TEST(SteamKestroOffline, ProcessCheckKeepsTheStoreStopped) {
  Steam steam;
  GameContext ctx;
  ctx.winws_detected = [] { return true; };
  SteamKestro kestro(steam, ctx);
  kestro.start();
  EXPECT_FALSE(kestro.STARTED);
  EXPECT_EQ(kestro.STEAM_ID, 0);
  // The empty name is the telling check. An id of 0 is also what the fallback gives, but a start
  // that had read the name would have left "Player" here, as in the test above.
  EXPECT_EQ(kestro.STEAM_NAME, "");
}

}  // namespace
}  // namespace store

// Fighters of the base scene with plain attacks added (fixtures/Brawler.json) meeting in a real match:
// trades and counter hits, throws against throws, the order of a state's hitboxes, and the fighter's
// hook call points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/FolderMount.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/SimTestSupport.h"
#include "sim/fighter/Fighter.h"
#include "sim/fighter/FighterHooks.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/match/Game.h"
#include "sim/object/ObjHooks.h"
#include "sim/object/StateMachine.h"
#include "sim/projectile/BaseProjectile.h"
#include "sim/states/CharacterHurtState.h"
#include "sim/states/CharacterState.h"

namespace sim::test {
namespace {

// Every fighter call point, in the order reached, and the signals it must follow.
class RecordingFighterHooks : public FighterHooks {
  STILLFRAME_NODE(RecordingFighterHooks)
  RecordingFighterHooks() : FighterHooks("Hooks") {}

  std::vector<std::string> calls;

  void ready() override { calls.push_back("ready"); }
  void pre_tick() override { calls.push_back("pre_tick"); }
  void tick_before() override {
    const StateInterface* state = host ? host->current_state() : nullptr;
    calls.push_back("tick_before " + (state ? state->get_name() : std::string("-")));
  }
  void got_hit() override { calls.push_back("got_hit"); }
  void got_hit_by_fighter() override { calls.push_back("got_hit_by_fighter"); }
  void got_hit_by_projectile() override { calls.push_back("got_hit_by_projectile"); }
  void parried() override { calls.push_back("parried"); }
  void clashed() override { calls.push_back("clashed"); }
  void super_started(std::int64_t freeze_ticks) override {
    calls.push_back("super_started " + std::to_string(freeze_ticks));
  }
  void action_selected(const engine::Variant& action, const engine::Variant& data,
                       const engine::Variant& extra) override {
    calls.push_back("action_selected " + action.to_display_string() + " " + data.to_display_string() + " " +
                    extra.to_display_string());
  }
};

// "P1" at x = -20 facing right, "P2" at x = +20 facing left. From there "Jab" reaches the other body,
// "Poke" only meets the other side's box between them, and both throws reach the other body.
class BrawlerMatch {
 public:
  static constexpr std::size_t MAX_FIXTURE_BYTES = 1u << 20;

  // mods: whether the match attaches the fighters' hook surfaces, as a match started with mods does.
  explicit BrawlerMatch(const engine::Dictionary& settings = {}, const char* scene = "res://Brawler",
                        bool mods = false)
      : resources(STILLFRAME_DATA_DIR), loader(resources, registry()) {
    resources.mount(std::make_shared<engine::FolderMount>(STILLFRAME_SOURCE_DIR "/tests/sim/match/fixtures",
                                                          MAX_FIXTURE_BYTES));
    game = &tree.get_root().create_child<Game>("Game");
    game->scene_loader = &loader;
    game->mods_active = mods;
    const engine::Dictionary character{{"name", scene}};
    engine::Dictionary record{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                              {"seed", 5},
                              {"stage_width", 1100},
                              {"char_distance", 20}};
    for (const auto& [key, value] : settings) record.set(key, value);
    const GameStartResult started = game->start_game(false, record);
    EXPECT_TRUE(started.ok()) << started.error();
  }

  static engine::ClassRegistry& registry() {
    static std::once_flag once;
    std::call_once(once, [] {
      sim_registry();
      engine::ClassRegistry& classes = engine::ClassRegistry::global();
      register_all_sim_classes(classes);
      classes.add_class<RecordingFighterHooks, FighterHooks>("RecordingFighterHooks");
    });
    return engine::ClassRegistry::global();
  }

  Fighter& p1() const { return *game->p1(); }
  Fighter& p2() const { return *game->p2(); }

  void tick(int ticks = 1) {
    for (int i = 0; i < ticks; ++i) {
      game->tick();
      tree.end_frame();
    }
  }
  // Ticks until the test holds, at most the given ticks; whether it came to hold.
  template <typename Test>
  bool tick_until(Test test, int ticks = 20) {
    for (int i = 0; i < ticks && !test(); ++i) tick();
    return test();
  }
  static void choose(Fighter& fighter, const std::string& action, const engine::Variant& data = {},
                     const engine::Variant& extra = {}) {
    const ActionCheck check = fighter.on_action_selected(action, data, extra);
    EXPECT_TRUE(check) << fighter.obj_name << " " << action << ": " << check.reason;
  }
  static std::string state_of(const Fighter& fighter) {
    return fighter.current_state() ? fighter.current_state()->get_name() : std::string();
  }
  template <typename T = CharacterState>
  static T& move(const Fighter& fighter, const std::string& name) {
    auto* found = dynamic_cast<T*>(fighter.get_state(name));
    EXPECT_NE(found, nullptr) << name;
    return *found;
  }
  static const CharacterHurtState* hurt(const Fighter& fighter) {
    return dynamic_cast<const CharacterHurtState*>(fighter.current_state());
  }

  engine::ResourceTree resources;
  engine::SceneLoader loader;
  engine::SceneTree tree;
  Game* game = nullptr;
};

// ---- Trades and counter hits ----

// The move settings that decide whether each side of a trade is a counter hit: the hitting box's
// can_counter_hit and the struck state's can_be_counterhit. Both attacks start on the same tick, so
// both fighters hold the initiative when the hits land.
struct TradeCase {
  const char* label;
  bool p1_box_can_counter_hit;
  bool p1_state_can_be_counterhit;
  bool p2_box_can_counter_hit;
  bool p2_state_can_be_counterhit;
  bool p1_counter_hit;  // P1 was struck by a counter hit
  bool p2_counter_hit;
};

std::ostream& operator<<(std::ostream& out, const TradeCase& c) { return out << c.label; }

class GameCounterHitTest : public ::testing::TestWithParam<TradeCase> {};

TEST_P(GameCounterHitTest, AttacksThatStartTogetherTradeAsTheirSettingsSay) {
  const TradeCase& c = GetParam();
  BrawlerMatch match;
  Fighter& p1 = match.p1();
  Fighter& p2 = match.p2();
  BrawlerMatch::move(p1, "Jab").can_be_counterhit = c.p1_state_can_be_counterhit;
  BrawlerMatch::move(p2, "Jab").can_be_counterhit = c.p2_state_can_be_counterhit;
  // Jab's one box; the object has renamed it.
  BrawlerMatch::move(p1, "Jab").all_hitbox_nodes.at(0)->can_counter_hit = c.p1_box_can_counter_hit;
  BrawlerMatch::move(p2, "Jab").all_hitbox_nodes.at(0)->can_counter_hit = c.p2_box_can_counter_hit;

  BrawlerMatch::choose(p1, "Jab");
  BrawlerMatch::choose(p2, "Jab");
  ASSERT_TRUE(match.tick_until([&] { return BrawlerMatch::hurt(p1) || BrawlerMatch::hurt(p2); }));

  // Both land in the same tick: a trade.
  const CharacterHurtState* p1_hurt = BrawlerMatch::hurt(p1);
  const CharacterHurtState* p2_hurt = BrawlerMatch::hurt(p2);
  ASSERT_NE(p1_hurt, nullptr);
  ASSERT_NE(p2_hurt, nullptr);
  EXPECT_EQ(p1_hurt->hitbox.counter_hit, c.p1_counter_hit);
  EXPECT_EQ(p1_hurt->counter, c.p1_counter_hit);
  EXPECT_EQ(p2_hurt->hitbox.counter_hit, c.p2_counter_hit);
  EXPECT_EQ(p2_hurt->counter, c.p2_counter_hit);
  // A counter hit deals 1.1 times the damage of the same hit without it.
  const std::int64_t p1_lost = p1.MAX_HEALTH - p1.hp;
  const std::int64_t p2_lost = p2.MAX_HEALTH - p2.hp;
  if (c.p1_counter_hit == c.p2_counter_hit) {
    EXPECT_EQ(p1_lost, p2_lost);
  } else {
    const std::int64_t plain = c.p1_counter_hit ? p2_lost : p1_lost;
    const std::int64_t counter = c.p1_counter_hit ? p1_lost : p2_lost;
    EXPECT_EQ(counter, (Fixed::from_int(plain) * Fixed::from_text("1.1")).to_int_round());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, GameCounterHitTest,
    ::testing::Values(TradeCase{"defaults", true, true, true, true, true, true},
                      TradeCase{"p2 state immune", true, true, true, false, true, false},
                      TradeCase{"p1 state immune", true, false, true, true, false, true},
                      TradeCase{"p1 box never counters", false, true, true, true, true, false},
                      TradeCase{"p2 box never counters", true, true, false, true, false, true},
                      TradeCase{"neither", false, false, false, false, false, false}),
    [](const ::testing::TestParamInfo<TradeCase>& info) {
      std::string name = info.param.label;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(GameCounterHitTest, AHitOnAStateWithoutHitboxesIsNoCounterHit) {
  BrawlerMatch match;
  BrawlerMatch::choose(match.p1(), "Jab");
  ASSERT_TRUE(match.tick_until([&] { return BrawlerMatch::hurt(match.p2()) != nullptr; }));
  EXPECT_FALSE(BrawlerMatch::hurt(match.p2())->counter);
  EXPECT_EQ(BrawlerMatch::state_of(match.p1()), "Jab");
}

// ---- Throws against throws ----

// Both fighters throw in the same tick and exactly one of the two states is techable ("Grab" is,
// the plain "CommandGrab" is not): the throw of the fighter that steps first connects.
struct ThrowCase {
  const char* label;
  const char* p1_move;
  const char* p2_move;
  bool p2_steps_first;
  const char* thrower;
};

std::ostream& operator<<(std::ostream& out, const ThrowCase& c) { return out << c.label; }

class GameThrowTest : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(GameThrowTest, OnlyOneTechableStateLetsTheFirstThrowConnect) {
  const ThrowCase& c = GetParam();
  BrawlerMatch match;
  Fighter& p1 = match.p1();
  Fighter& p2 = match.p2();
  if (c.p2_steps_first) BrawlerMatch::move(p2, c.p2_move).tick_priority = -1;
  BrawlerMatch::choose(p1, c.p1_move);
  BrawlerMatch::choose(p2, c.p2_move);
  Fighter& thrower = std::string(c.thrower) == "P1" ? p1 : p2;
  Fighter& victim = &thrower == &p1 ? p2 : p1;

  ASSERT_TRUE(match.tick_until(
      [&] { return BrawlerMatch::state_of(p1) == "Grabbed" || BrawlerMatch::state_of(p2) == "Grabbed"; }));
  EXPECT_EQ(BrawlerMatch::state_of(victim), "Grabbed");
  EXPECT_NE(BrawlerMatch::state_of(thrower), "Grabbed");
  // Exactly one state was techable when the boxes met.
  const auto* p1_state = dynamic_cast<const CharacterState*>(p1.get_state(c.p1_move));
  const auto* p2_state = dynamic_cast<const CharacterState*>(p2.get_state(c.p2_move));
  EXPECT_NE(p1_state->throw_techable, p2_state->throw_techable);
  match.tick();
  EXPECT_EQ(BrawlerMatch::state_of(thrower), "ForwardThrow");
  EXPECT_EQ(BrawlerMatch::state_of(victim), "Grabbed");
}

INSTANTIATE_TEST_SUITE_P(
    Techable, GameThrowTest,
    ::testing::Values(ThrowCase{"first_techable", "Grab", "CommandGrab", false, "P1"},
                      ThrowCase{"second_techable", "CommandGrab", "Grab", false, "P1"},
                      ThrowCase{"p2_first_not_techable", "Grab", "CommandGrab", true, "P2"},
                      ThrowCase{"p2_first_techable", "CommandGrab", "Grab", true, "P2"}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return std::string(info.param.label); });

TEST(GameThrowTest, TwoTechableGrabsTechAndNobodyIsThrown) {
  BrawlerMatch match;
  BrawlerMatch::choose(match.p1(), "Grab");
  BrawlerMatch::choose(match.p2(), "Grab");
  ASSERT_TRUE(match.tick_until([&] { return BrawlerMatch::state_of(match.p1()) == "ThrowTech"; }));
  EXPECT_EQ(BrawlerMatch::state_of(match.p2()), "ThrowTech");
}

// "StrikeGrab" puts out a box that meets "Poke" between the fighters and a throw box that reaches the
// other body in the same tick: the boxes clash, and the clash settles the tick between the fighters.
TEST(GameThrowTest, NoThrowFollowsAClashAndBothFightersGetTheTurn) {
  BrawlerMatch match(engine::Dictionary{{"clashing_enabled", true}});
  Fighter& p1 = match.p1();
  Fighter& p2 = match.p2();
  BrawlerMatch::choose(p1, "StrikeGrab");
  BrawlerMatch::choose(p2, "Poke");
  ASSERT_TRUE(match.tick_until([&] { return p1.clashing; }));
  EXPECT_TRUE(p2.clashing);
  EXPECT_EQ(BrawlerMatch::state_of(p2), "Poke");
  EXPECT_TRUE(p1.state_interruptable);
  EXPECT_TRUE(p2.state_interruptable);
  EXPECT_TRUE(p1.state_machine->queued_states.empty());
  const auto& throw_box = *BrawlerMatch::move(p1, "StrikeGrab").all_hitbox_nodes.at(1);
  EXPECT_TRUE(throw_box.is_throw_box());
  EXPECT_FALSE(throw_box.already_hit_object(p2));
}

// ---- Hitbox order ----

// "Flurry" lists Late (start 5), Early (start 3) and AlsoLate (start 5), all of one priority and all
// reaching: its schedule meets tick 5 first, so its order is Late, AlsoLate, Early, and of equal
// priorities the one tested last wins.
TEST(GameHitboxOrderTest, AStatesBoxesAreTestedInItsScheduleOrder) {
  BrawlerMatch match;
  Fighter& p1 = match.p1();
  Fighter& p2 = match.p2();
  p2.set_pos(400, 0);
  p2.update_data();
  BrawlerMatch::choose(p1, "Flurry");
  ASSERT_TRUE(match.tick_until([&] { return p1.get_active_hitboxes().size() == 3; }));

  // The object renames its boxes; the state keeps them in child order.
  const std::vector<Hitbox*>& children = BrawlerMatch::move(p1, "Flurry").all_hitbox_nodes;
  ASSERT_EQ(children.size(), 3u);
  const std::string late = children[0]->get_name();
  const std::string early = children[1]->get_name();
  const std::string also_late = children[2]->get_name();
  std::vector<std::string> order;
  for (ObjectHitbox* box : p1.get_active_hitboxes()) order.push_back(box->hitbox_node().get_name());
  EXPECT_EQ(order, (std::vector<std::string>{late, also_late, early}));

  // The opponent steps into reach of all three at once.
  p2.set_pos(20, 0);
  p2.update_data();
  ASSERT_TRUE(match.tick_until([&] { return BrawlerMatch::hurt(p2) != nullptr; }, 2));
  EXPECT_EQ(BrawlerMatch::hurt(p2)->hitbox.name, early);
}

// ---- Hook call points ----

class GameFighterHooksTest : public ::testing::Test {
 protected:
  static RecordingFighterHooks& hooks(const Fighter& fighter) {
    auto* surface = dynamic_cast<RecordingFighterHooks*>(fighter.hooks);
    EXPECT_NE(surface, nullptr) << fighter.obj_name;
    return *surface;
  }
  // The calls without the per-tick ones.
  static std::vector<std::string> events(const Fighter& fighter) {
    std::vector<std::string> kept;
    for (const std::string& call : hooks(fighter).calls) {
      if (call != "pre_tick" && call.rfind("tick_before", 0) != 0) kept.push_back(call);
    }
    return kept;
  }
  // Records the fighter's own signals into its hook log, to show which comes first.
  static void log_signals(Fighter& fighter) {
    std::vector<std::string>& calls = hooks(fighter).calls;
    fighter.clashed.connect([&calls] { calls.push_back("signal clashed"); });
    fighter.parried_signal.connect([&calls] { calls.push_back("signal parried"); });
    fighter.super_started.connect(
        [&calls](std::int64_t ticks) { calls.push_back("signal super_started " + std::to_string(ticks)); });
    fighter.action_selected.connect(
        [&calls](const engine::Variant& action, const engine::Variant&, const engine::Variant&) {
          calls.push_back("signal action_selected " + action.to_display_string());
        });
  }
};

TEST_F(GameFighterHooksTest, WithModsOffNoFighterHookIsAttached) {
  BrawlerMatch match({}, "res://HookedBrawler");
  EXPECT_EQ(match.p1().hooks, nullptr);
  EXPECT_EQ(match.p1().fighter_hooks(), nullptr);
  BrawlerMatch::choose(match.p1(), "Jab");
  match.tick(8);
  auto* surface = match.p1().get_node_as<RecordingFighterHooks>("Hooks");
  ASSERT_NE(surface, nullptr);
  EXPECT_TRUE(surface->calls.empty());
}

TEST_F(GameFighterHooksTest, TheTurnStepHookComesFirstEachTickBeforeTheActionIsTaken) {
  BrawlerMatch match({}, "res://HookedBrawler", true);
  Fighter& p1 = match.p1();
  hooks(p1).calls.clear();
  BrawlerMatch::choose(p1, "Jab", {}, engine::Dictionary{{"DI", engine::Dictionary{{"x", 10}, {"y", -20}}}});
  match.tick(2);
  EXPECT_EQ(hooks(p1).calls,
            (std::vector<std::string>{"action_selected Jab null {DI: {x: 10, y: -20}}", "tick_before Wait",
                                      "pre_tick", "tick_before Jab", "pre_tick"}));
}

TEST_F(GameFighterHooksTest, AnActionThatIsNotUsableIsAnnouncedAsForfeitAfterTheSignal) {
  BrawlerMatch match({}, "res://HookedBrawler", true);
  Fighter& p1 = match.p1();
  hooks(p1).calls.clear();
  log_signals(p1);
  // Without a super bar the panel does not offer the super; a replay record may still carry it.
  ASSERT_EQ(p1.supers_available, 0);
  ASSERT_TRUE(p1.on_action_selected("Flash", {}, {}, ActionSource::Replay));
  EXPECT_EQ(events(p1), (std::vector<std::string>{"signal action_selected Forfeit",
                                                  "action_selected Forfeit null null"}));
}

TEST_F(GameFighterHooksTest, ASuperStartsWithItsFreezeAfterTheSignal) {
  BrawlerMatch match(engine::Dictionary{{"infinite_resources", true}}, "res://HookedBrawler", true);
  Fighter& p1 = match.p1();
  hooks(p1).calls.clear();
  log_signals(p1);
  BrawlerMatch::choose(p1, "Flash");
  match.tick(3);
  EXPECT_EQ(events(p1),
            (std::vector<std::string>{"signal action_selected Flash", "action_selected Flash null null",
                                      "signal super_started 12", "super_started 12"}));
}

TEST_F(GameFighterHooksTest, AHitFromTheOpponentCallsGotHitThenGotHitByFighter) {
  BrawlerMatch match({}, "res://HookedBrawler", true);
  hooks(match.p2()).calls.clear();
  BrawlerMatch::choose(match.p1(), "Jab");
  ASSERT_TRUE(match.tick_until([&] { return BrawlerMatch::hurt(match.p2()) != nullptr; }));
  EXPECT_EQ(events(match.p2()), (std::vector<std::string>{"got_hit", "got_hit_by_fighter"}));
  EXPECT_EQ(events(match.p1()), (std::vector<std::string>{"ready", "action_selected Jab null null"}));
}

TEST_F(GameFighterHooksTest, AProjectileHitCallsGotHitThenGotHitByProjectile) {
  BrawlerMatch match({}, "res://HookedBrawler", true);
  Fighter& p1 = match.p1();
  Fighter& p2 = match.p2();
  StateRecipe flying;
  flying.name = "Fly";
  flying.endless = true;
  auto made = make_object<BaseProjectile>({flying}, "");
  made->obj_name.clear();
  auto& shot = static_cast<BaseProjectile&>(*p1.spawn_object(std::move(made), 20, -10, false, {}, false));
  shot.init();
  shot.change_state("Fly");
  shot.update_data();
  auto& box = shot.current_state()->create_child<Hitbox>("ShotBox");
  box.width = 10;
  box.height = 10;
  box.damage = 30;
  box.host = &shot;
  box.init();
  shot.hitboxes.push_back(&box);
  box.activate();
  match.game->clean_objects();
  hooks(p2).calls.clear();
  ASSERT_TRUE(match.tick_until([&] { return BrawlerMatch::hurt(p2) != nullptr; }, 3));
  EXPECT_EQ(events(p2), (std::vector<std::string>{"got_hit", "got_hit_by_projectile"}));
}

TEST_F(GameFighterHooksTest, APerfectParryCallsParriedAfterTheSignal) {
  BrawlerMatch match(engine::Dictionary{{"always_perfect_parry", true}}, "res://HookedBrawler", true);
  Fighter& p2 = match.p2();
  BrawlerMatch::choose(p2, "ParryHigh");
  match.tick();
  hooks(p2).calls.clear();
  log_signals(p2);
  BrawlerMatch::choose(match.p1(), "Jab");
  ASSERT_TRUE(match.tick_until([&] { return !events(p2).empty(); }));
  EXPECT_EQ(events(p2), (std::vector<std::string>{"signal parried", "parried"}));
  EXPECT_EQ(BrawlerMatch::hurt(p2), nullptr);
}

TEST_F(GameFighterHooksTest, AClashCallsClashedOnBothAfterTheSignal) {
  BrawlerMatch match(engine::Dictionary{{"clashing_enabled", true}}, "res://HookedBrawler", true);
  for (Fighter* fighter : {&match.p1(), &match.p2()}) {
    BrawlerMatch::choose(*fighter, "Poke");
    hooks(*fighter).calls.clear();
    log_signals(*fighter);
  }
  ASSERT_TRUE(match.tick_until([&] { return match.p1().clashing; }));
  for (Fighter* fighter : {&match.p1(), &match.p2()}) {
    EXPECT_EQ(events(*fighter), (std::vector<std::string>{"signal clashed", "clashed"})) << fighter->obj_name;
  }
}

}  // namespace
}  // namespace sim::test

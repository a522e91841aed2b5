// The hitbox schedule of an object state: activation by start tick, groups, the set-up summary, the
// callbacks of hits, and the clones of a state (ghost or not).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "sim/hitbox/ThrowBox.h"
#include "sim/hurtbox/StateBoxesFixture.h"

namespace sim::test {
namespace {

using engine::Dictionary;
using engine::Variant;

// Compares addresses, so the box has to belong to this very host; a clone's box of the same name
// would not be found.
bool is_live(const BaseObj& obj, const Hitbox& box) {
  const std::vector<ObjectHitbox*> live = obj.get_active_hitboxes();
  return std::find(live.begin(), live.end(), &box) != live.end();
}

// The length of "live" also sets how many ticks the case runs.
struct ScheduleCase {
  std::string what;
  std::function<void(Hitbox&)> set;
  // Per state tick from 0: 'X' when the hitbox takes part in that tick's hit test.
  std::string live;
};

// Start ticks count from 1 while the state's ticks count from 0, so a box with start tick 3 and
// two active ticks is live in state ticks 2 and 3, written "..XX..". A start tick of 0 keeps the
// box out of the schedule.
TEST(ObjectStateBoxes, AHitboxIsLiveFromItsStartTickForItsActiveTicks) {
  const std::vector<ScheduleCase> cases = {
      {"start 1 is live in the first tick",
       [](Hitbox& b) {
         b.start_tick = 1;
         b.active_ticks = 2;
       },
       "XX...."},
      {"start 3, two active ticks",
       [](Hitbox& b) {
         b.start_tick = 3;
         b.active_ticks = 2;
       },
       "..XX..."},
      {"start 0 is not scheduled", [](Hitbox& b) { b.start_tick = 0; }, "......"},
      {"not activated: skipped at its start",
       [](Hitbox& b) {
         b.start_tick = 2;
         b.activated = false;
       },
       "......"},
      {"always on outlasts its active ticks",
       [](Hitbox& b) {
         b.start_tick = 2;
         b.active_ticks = 1;
         b.always_on = true;
       },
       ".XXXXX"},
      {"a loop of two ticks on, two off",
       [](Hitbox& b) {
         // Six active ticks from state tick 1 on cover ticks 1 to 6. The loop takes them as two
         // on, two off, two on, and the box is over from tick 7, which gives ".XX..XX..".
         b.start_tick = 2;
         b.active_ticks = 6;
         b.looping = true;
         b.loop_active_ticks = 2;
         b.loop_inactive_ticks = 2;
       },
       ".XX..XX.."},
  };
  for (const ScheduleCase& c : cases) {
    SCOPED_TRACE(c.what);
    Hitbox* box = nullptr;
    // The callback sets the box up before the state builds its schedule from it. A start tick
    // changed after this constructor would come too late for the schedule.
    StateBoxesMatch m([&](ObjectState& jab) {
      box = &StateBoxesMatch::add_box<Hitbox>(jab, "Blade");
      c.set(*box);
    });
    m.enter_jab();
    std::string seen;
    for (std::size_t t = 0; t < c.live.size(); ++t) {
      // The box is looked at after the whole tick, so 'X' at position t stands for the tick in
      // which the state counts t.
      m.tick();
      seen += is_live(*m.p1, *box) ? 'X' : '.';
    }
    EXPECT_EQ(seen, c.live);
  }
}

// A throw hit lands without overlap in the tick it starts and then ends at once, whatever its
// active ticks say. With start tick 2 the first tick records nothing and the second records one
// hit.
TEST(ObjectStateBoxes, AThrowHitHitsTheOpponentAndEndsInTheTickItStarts) {
  Hitbox* box = nullptr;
  StateBoxesMatch m([&](ObjectState& jab) {
    box = &StateBoxesMatch::add_box<Hitbox>(jab, "Grip");
    box->hitbox_type = HitboxType::ThrowHit;
    box->start_tick = 2;
    box->active_ticks = 5;
    box->width = 1;  // far from P2: the hit needs no overlap
  });
  m.enter_jab();
  m.tick();
  EXPECT_TRUE(m.p2->records.empty());
  m.tick();
  ASSERT_EQ(m.p2->records.size(), 1u);
  EXPECT_FALSE(box->active);
  // Three more ticks lie within the five active ones, so a box that was still running would add
  // hits here.
  m.tick(3);
  EXPECT_EQ(m.p2->records.size(), 1u);
}

// Boxes of one group share what they have hit. "A" and "C" keep the default group, so the hit of
// "C" after that of "A" does nothing; "B" is in group 1 and hits P2 once more.
TEST(ObjectStateBoxes, HitboxesOfOneGroupNeverHitAnObjectTwice) {
  Hitbox* a = nullptr;
  Hitbox* b = nullptr;
  Hitbox* c = nullptr;
  StateBoxesMatch m([&](ObjectState& jab) {
    a = &StateBoxesMatch::add_box<Hitbox>(jab, "A");
    b = &StateBoxesMatch::add_box<Hitbox>(jab, "B");
    b->group = 1;
    c = &StateBoxesMatch::add_box<Hitbox>(jab, "C");
  });
  // A box is a member of its own group list, and the members stand in child order.
  EXPECT_EQ(a->grouped_hitboxes, (std::vector<Hitbox*>{a, c}));
  EXPECT_EQ(b->grouped_hitboxes, (std::vector<Hitbox*>{b}));
  m.enter_jab();
  m.tick();
  a->hit(*m.p2);
  c->hit(*m.p2);
  EXPECT_EQ(m.p2->records.size(), 1u);
  b->hit(*m.p2);
  EXPECT_EQ(m.p2->records.size(), 2u);
}

// The default start tick of 0 means unscheduled, so a recipe left empty is a box that counts as a
// hitbox but never starts by itself.
struct BoxRecipe {
  std::int64_t start_tick = 0;
  HitboxType type = HitboxType::Normal;
  bool throw_box = false;
  bool guard_break = false;
};

// "earliest_node" is an index because the boxes do not exist yet when the table is built; it is
// turned into a pointer after set-up.
struct SetUpCase {
  std::string what;
  std::int64_t scene_earliest;
  std::vector<BoxRecipe> boxes;
  std::int64_t earliest;
  int earliest_node;  // child index, -1 for none
  bool has_hitboxes;
  bool is_grab = false;
  bool is_guard_break = false;
};

// In the first case the start ticks are 5, 3, 3 and 3, but the box at index 1 only detects, so the
// earliest is 3 and its node is index 2, the first of the equal ones. In the second the scene's 7
// stays although the box starts at 2, and the node is still filled in.
TEST(ObjectStateBoxes, SetUpSummarisesTheStatesHitboxes) {
  const HitboxType DETECT = HitboxType::Detect;
  const std::vector<SetUpCase> cases = {
      {"earliest damaging start tick, first in child order", 0, {{5}, {3, DETECT}, {3}, {3}}, 3, 2, true},
      {"a scene value above 0 is kept", 7, {{2}}, 7, 0, true},
      {"unscheduled and detect boxes leave it at 0", 0, {{0}, {4, DETECT}}, 0, -1, true},
      {"detect boxes alone are no hitboxes", 0, {{4, DETECT}}, 0, -1, false},
      {"a throw box makes a grab", 0, {{3, HitboxType::Normal, true}}, 3, 0, true, true},
      {"one guard break box breaks guard",
       0,
       {{0}, {0, HitboxType::Normal, false, true}},
       0,
       -1,
       true,
       false,
       true},
  };
  for (const SetUpCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Hitbox*> boxes;
    StateBoxesMatch m([&](ObjectState& jab) {
      // Has to be set before set-up runs, which fills in the value only where the scene left it at
      // 0.
      jab.earliest_hitbox = c.scene_earliest;
      for (const BoxRecipe& recipe : c.boxes) {
        const std::string name = "Box" + std::to_string(boxes.size());
        Hitbox& box = recipe.throw_box ? StateBoxesMatch::add_box<ThrowBox>(jab, name)
                                       : StateBoxesMatch::add_box<Hitbox>(jab, name);
        box.start_tick = recipe.start_tick;
        box.hitbox_type = recipe.type;
        box.guard_break = recipe.guard_break;
        boxes.push_back(&box);
      }
    });
    const ObjectState& jab = m.jab();
    // Every box is listed here, detect boxes included; they are left out only of has_hitboxes and
    // of the earliest start.
    EXPECT_EQ(jab.all_hitbox_nodes, boxes);
    EXPECT_EQ(jab.earliest_hitbox, c.earliest);
    EXPECT_EQ(jab.earliest_hitbox_node, c.earliest_node < 0 ? nullptr : boxes[c.earliest_node]);
    EXPECT_EQ(jab.has_hitboxes, c.has_hitboxes);
    EXPECT_EQ(jab.is_grab, c.is_grab);
    EXPECT_EQ(jab.is_guard_break, c.is_guard_break);
    // Each joins the host's list once and is named by it.
    ASSERT_EQ(m.p1->hitboxes.size(), boxes.size());
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_EQ(m.p1->hitboxes[i], boxes[i]);
      // The host names the boxes by their position in its list, so the names given in the scene,
      // "Box0" and so on, are gone after set-up.
      EXPECT_EQ(boxes[i]->get_name(), "P1_HB_" + std::to_string(i));
      EXPECT_EQ(boxes[i]->host, m.p1);
    }
  }
}

// Start ticks 5, 3, 0, 5, 3 give two entries, first 5 with boxes 0 and 3, then 3 with boxes 1 and
// 4. They are not sorted, and box 2 with start tick 0 is in neither.
TEST(ObjectStateBoxes, TheScheduleKeepsStartTicksInTheOrderFirstMet) {
  std::vector<Hitbox*> boxes;
  StateBoxesMatch m([&](ObjectState& jab) {
    for (std::int64_t start : {5, 3, 0, 5, 3}) {
      boxes.push_back(&StateBoxesMatch::add_box<Hitbox>(jab, "Box"));
      boxes.back()->start_tick = start;
      // Ten active ticks keep the boxes that start at 3 live until those that start at 5 have
      // joined them.
      boxes.back()->active_ticks = 10;
    }
  });
  using Schedule = std::vector<std::pair<std::int64_t, std::vector<Hitbox*>>>;
  EXPECT_EQ(m.jab().hitbox_start_frames, (Schedule{{5, {boxes[0], boxes[3]}}, {3, {boxes[1], boxes[4]}}}));
  // The active list follows the schedule, then the unscheduled boxes in child order.
  m.enter_jab();
  m.tick(1);
  // Box 2 is activated by hand before any other box is live, yet it comes last in the active list
  // below: the list follows the schedule and not the time of activation.
  m.jab().activate_hitbox(*boxes[2]);
  m.tick(4);
  EXPECT_EQ(m.jab().get_active_hitboxes(),
            (std::vector<Hitbox*>{boxes[0], boxes[3], boxes[1], boxes[4], boxes[2]}));
  m.jab().terminate_hitboxes();
  EXPECT_TRUE(m.jab().get_active_hitboxes().empty());
}

struct UpcomingCase {
  std::string what;
  std::function<void(ObjectState&)> add;
  std::int64_t after_tick;
  bool expected;
};

// A box counts if its start tick plus its active ticks reaches the tick asked for: 3 + 3 = 6 does
// for 6, while 2 + 3 = 5 does not. A looping or always-on box counts up to the length of the
// state, which is 20 here.
TEST(ObjectStateBoxes, AnUpcomingHitboxIsOneThatIsStillLiveAtTheTick) {
  auto box = [](std::int64_t start, std::int64_t active, std::function<void(Hitbox&)> more = {}) {
    // Captured by copy, because the returned function runs long after the arguments of this call
    // are gone.
    return [=](ObjectState& jab) {
      Hitbox& b = StateBoxesMatch::add_box<Hitbox>(jab, "Box");
      b.start_tick = start;
      b.active_ticks = active;
      // "more" is empty for most cases, and calling an empty std::function throws.
      if (more) more(b);
    };
  };
  const std::vector<UpcomingCase> cases = {
      {"start 3, three ticks, asked at 6", box(3, 3), 6, true},
      {"start 2, three ticks, asked at 6", box(2, 3), 6, false},
      {"detect boxes never count", box(9, 9, [](Hitbox& b) { b.hitbox_type = HitboxType::Detect; }), 6,
       false},
      {"throw boxes never count",
       [](ObjectState& jab) { StateBoxesMatch::add_box<ThrowBox>(jab, "Grab").start_tick = 9; }, 6, false},
      {"a loop counts up to the state's length", box(1, 1, [](Hitbox& b) { b.looping = true; }), 20, true},
      {"and not after it", box(1, 1, [](Hitbox& b) { b.always_on = true; }), 21, false},
      {"-1 counts every damaging hitbox", box(1, 1), -1, true},
  };
  for (const UpcomingCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The state is never entered: the answer comes from the boxes' settings alone and so can be
    // had before a move is chosen.
    StateBoxesMatch m(c.add);
    EXPECT_EQ(m.jab().has_active_or_upcoming_hitbox(c.after_tick), c.expected);
  }
}

// The hit itself is registered in both cases, as last_object_hit shows; only the request for the
// follow-up state depends on the target being in the group "Fighter".
TEST(ObjectStateBoxes, AFollowupStateIsRequestedOnlyWhenAFighterIsHit) {
  for (bool fighter : {true, false}) {
    SCOPED_TRACE(fighter ? "fighter" : "not a fighter");
    Hitbox* box = nullptr;
    StateBoxesMatch m([&](ObjectState& jab) {
      box = &StateBoxesMatch::add_box<Hitbox>(jab, "Blade");
      box->followup_state = "Wait";
    });
    if (!fighter) m.p2->remove_from_group("Fighter");
    m.enter_jab();
    m.tick();
    box->hit(*m.p2);
    EXPECT_EQ(m.jab().queued_state, fighter ? std::optional<std::string>("Wait") : std::nullopt);
    EXPECT_EQ(m.p1->last_object_hit, "P2");
  }
}

// The hit_something signal is emitted by hand after P1 has changed to "Wait". The state that was
// left must neither queue its follow-up, which could pull the host out of its new state, nor write
// to the host.
TEST(ObjectStateBoxes, AHitReportedAfterTheStateWasLeftIsIgnored) {
  Hitbox* box = nullptr;
  StateBoxesMatch m([&](ObjectState& jab) {
    box = &StateBoxesMatch::add_box<Hitbox>(jab, "Blade");
    box->followup_state = "Wait";
  });
  m.enter_jab();
  m.tick();
  m.p1->change_state("Wait");
  box->hit_something.emit(m.p2, box);
  EXPECT_EQ(m.jab().queued_state, std::nullopt);
  EXPECT_EQ(m.p1->last_object_hit, "");
}

// ---- Copies ----

// What the copies must agree on: P1's Jab tick, host hurtbox, blade and arm.
std::vector<std::string> box_view(const BaseObj& p1) {
  const ObjectState& jab = StateBoxesMatch::state(p1, "Jab");
  const CollisionBox& h = *p1.hurtbox;
  // The cast gives null when the child is missing or of another type, and the view then shows "-",
  // the same as for an inactive arm.
  const auto* arm = dynamic_cast<const LimbHurtbox*>(jab.find_child("Arm", false));
  const std::string rect = std::to_string(h.x) + "," + std::to_string(h.y) + " " + std::to_string(h.width) +
                           "x" + std::to_string(h.height) + (h.can_draw ? " drawn" : "");
  return {std::to_string(jab.current_tick), rect, jab.all_hitbox_nodes.at(0)->active ? "blade" : "-",
          arm && arm->active ? "arm" : "-"};
}

// The three boxes start and end at different ticks, so the copies pass through several changes of
// blade, hurtbox and arm while they are compared.
void add_copy_boxes(ObjectState& jab) {
  Hitbox& blade = StateBoxesMatch::add_box<Hitbox>(jab, "Blade");
  blade.start_tick = 1;
  blade.active_ticks = 5;
  StateBoxesMatch::add_hurtbox_state(jab, "Duck", 1, 3, 30);
  StateBoxesMatch::add_limb(jab, "Arm", 2, 3);
}

// The ghost is taken while the hurtbox state "Duck" has replaced the host's rectangle. It must
// carry the saved rectangle along, or it would fall back to the default height when "Duck" ends
// instead of the 40 set here.
TEST(ObjectStateBoxes, AGhostCloneRestoresWhatTheLiveHostSavedAndOwnsItsData) {
  StateBoxesMatch live(add_copy_boxes);
  live.enter_jab();
  // The live host's own rectangle differs from its default.
  live.p1->hurtbox->height = 40;
  live.jab().data = Dictionary{{"dir", Dictionary{{"x", 1}}}};
  // Two ticks bring the state to tick 1, the value the twin is checked for, with "Duck" still in
  // force.
  live.tick(2);

  MatchContext& ghost = live.world.add_clone(true);
  auto* g1 = dynamic_cast<HitFighter*>(ghost.find_object("P1"));
  ASSERT_NE(g1, nullptr);
  ObjectState& twin = StateBoxesMatch::state(*g1, "Jab");
  EXPECT_TRUE(g1->is_ghost);
  EXPECT_EQ(twin.current_tick, 1);
  EXPECT_EQ(twin.current_hurtbox, twin.find_child("Duck", false));
  // Changes the inner dictionary and not the outer one, so a shallow copy of the data, which
  // shares the inner one, would be noticed.
  live.jab().data.as_dictionary().get("dir").as_dictionary().set("x", 2);
  EXPECT_EQ(twin.data, Variant(Dictionary{{"dir", Dictionary{{"x", 1}}}}));

  // From here on the ghost goes on exactly like the live match, through the end of the hurtbox state.
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Compared before both are ticked, so the first round checks the fresh copy itself and later
    // ones check how it runs on.
    EXPECT_EQ(box_view(*g1), box_view(*live.p1));
    live.tick();
    ghost.tick_objects();
  }
  EXPECT_EQ(g1->hurtbox->height, 40);
}

// Every pointer the state holds to a box must lead to the clone's own child. One left over from
// the original would activate or read boxes of the wrong match and would dangle once that match is
// gone.
TEST(ObjectStateBoxes, ACloneSchedulesAndReportsToItsOwnBoxes) {
  StateBoxesMatch m(add_copy_boxes);
  m.enter_jab();
  m.tick(3);
  MatchContext& clone = m.world.add_clone();
  auto* p1 = dynamic_cast<HitFighter*>(clone.find_object("P1"));
  ASSERT_NE(p1, nullptr);
  ObjectState& jab = StateBoxesMatch::state(*p1, "Jab");
  ASSERT_EQ(jab.all_hitbox_nodes.size(), 1u);
  EXPECT_EQ(jab.all_hitbox_nodes[0]->get_parent(), &jab);
  EXPECT_EQ(jab.hitbox_start_frames.at(0).second.at(0), jab.all_hitbox_nodes[0]);
  EXPECT_EQ(jab.current_hurtbox, jab.find_child("Duck", false));
  EXPECT_EQ(jab.limb_hurtboxes.at(0), jab.find_child("Arm", false));
  EXPECT_EQ(jab.earliest_hitbox_node, jab.all_hitbox_nodes[0]);

  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(box_view(*p1), box_view(*m.p1));
    m.tick();
    clone.tick_objects();
  }
  // A hit of the clone's box reaches the clone's state and host only.
  BaseObj* p2 = clone.find_object("P2");
  // Emits on the clone's box directly. The clone's signal has to be connected to its own state; a
  // connection carried over from the original would mark the original's P1 as having hit.
  jab.all_hitbox_nodes[0]->hit_something.emit(p2, jab.all_hitbox_nodes[0]);
  EXPECT_EQ(p1->last_object_hit, "P2");
  EXPECT_EQ(m.p1->last_object_hit, "");
}

}  // namespace
}  // namespace sim::test

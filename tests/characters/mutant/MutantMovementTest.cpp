// The mutant's movement states that feed its pips, through the real fighter and real action records.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "characters/mutant/MutantMatch.h"
#include "sim/object/PresentationEvent.h"
#include "sim/object/StateInterface.h"
#include "sim/object/TimedState.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using engine::Dictionary;

// Juke pips by the tick of `state` while the mutant stays in it, from the open turn's record on; a
// state that restarts itself (a held dash) ends the first run, whose pips are in `first`.
using PipsByTick = std::map<std::int64_t, std::int64_t>;
// Orders the state and records the pip count under the state's own tick, not the match's, so tests
// can name the frame that pays. At most 119 match ticks are sampled. The first run is returned; a
// second goes into `repeat` if the caller passes a map.
PipsByTick pips_by_state_tick(MutantMatch& match, const std::string& state, const engine::Variant& data = {},
                              PipsByTick* repeat = nullptr) {
  PipsByTick first;
  PipsByTick* pips = &first;
  EXPECT_TRUE(match.submit(state, data));
  bool entered = false;
  std::int64_t last = -1;
  const std::int64_t start = match.game().current_tick;
  for (std::int64_t tick = start + 1; tick < start + 120; ++tick) {
    match.until_tick(tick);
    const sim::TimedState* timed = match.mutant().current_timed_state();
    if (match.mutant().current_state_name() != state || !timed) {
      // Before the state is entered, other states are skipped; once it has been entered, leaving
      // it ends the recording.
      if (entered) break;
      continue;
    }
    entered = true;
    // A state tick lower than the previous one means that the state restarted, for example 14
    // followed by 0. The first restart switches to `repeat`; without that map, or on a second
    // restart, recording stops.
    if (timed->timed_tick() < last) {
      if (!repeat || pips == repeat) break;
      pips = repeat;
    }
    last = timed->timed_tick();
    (*pips)[last] = match.mutant().juke_pips;
  }
  return first;
}

TEST(MutantTaunt, GrantsTwoPipsAtEachStepAndABar) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().juke_pips = 0;
  // Taken before the taunt, because the bar is checked as a gain of one and not as a total.
  const std::int64_t supers = match.mutant().supers_available;
  const auto pips = pips_by_state_tick(match, "Taunt");
  ASSERT_TRUE(pips.count(45)) << "the taunt ran to its end";
  // Pairs of neighbouring ticks pin the first two steps: 0 to 2 pips at tick 24 and 2 to 4 at tick
  // 34. Tick 44 then shows the third, for 6 in all.
  EXPECT_EQ(pips.at(23), 0);
  EXPECT_EQ(pips.at(24), 2);
  EXPECT_EQ(pips.at(33), 2);
  EXPECT_EQ(pips.at(34), 4);
  EXPECT_EQ(pips.at(44), 6);
  EXPECT_EQ(match.mutant().supers_available, supers + 1);
  EXPECT_FALSE(match.mutant().can_air_dash);
}

TEST(MutantTaunt, ChargedSkipsAheadForFourPipsAndTheInstall) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().juke_pips = 0;
  // Checked before the taunt as well, so that the air dash allowed at the end is shown to come
  // from the charged taunt.
  EXPECT_FALSE(dynamic_cast<sim::CharacterState*>(match.mutant().get_state("AirDash"))->is_usable());
  const auto pips = pips_by_state_tick(match, "TauntCharged");
  ASSERT_FALSE(pips.empty());
  // The map is ordered by tick, so its last entry holds the count at the end of the taunt.
  EXPECT_EQ(pips.rbegin()->second, 4);
  EXPECT_EQ(pips.count(10), 0u) << "ticks 2 to 27 are skipped";
  EXPECT_TRUE(match.mutant().can_air_dash);
  EXPECT_TRUE(match.mutant().is_in_install_super());
}

struct DashCase {
  const char* what;
  std::int64_t distance;
  // Pips held after the first run, which starts from zero.
  std::int64_t pips_gained;
};

class MutantDashPip : public ::testing::TestWithParam<DashCase> {};

TEST_P(MutantDashPip, AFreshDashEarnsAPipOnlyAtFullDistance) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().juke_pips = 0;
  PipsByTick repeat;
  const PipsByTick pips =
      pips_by_state_tick(match, "DashForward", Dictionary{{"x", GetParam().distance}}, &repeat);
  ASSERT_TRUE(pips.count(4));
  EXPECT_EQ(pips.at(3), 0);
  EXPECT_EQ(pips.at(4), GetParam().pips_gained);
  // Continuing holds the dash: it restarts itself, and a repeated dash earns nothing.
  ASSERT_TRUE(repeat.count(5));
  // The count is a running total, so equality with the first run's gain means that the repeat
  // added nothing.
  EXPECT_EQ(repeat.at(5), GetParam().pips_gained);
}

// One run of a held dash as the match shows it: by the state's tick, the mutant's hurtbox width and
// the mutant's sounds and effects of that tick.
struct DashTick {
  std::int64_t hurtbox_width = 0;
  std::vector<std::string> sounds;
  std::vector<std::string> effects;
};
using DashRun = std::map<std::int64_t, DashTick>;

// The first run of a full dash and the run that repeats it (continuing holds the dash).
std::pair<DashRun, DashRun> held_dash(MutantMatch& match) {
  std::pair<DashRun, DashRun> runs;
  EXPECT_TRUE(match.submit("DashForward", Dictionary{{"x", 100}}));
  // Drops the events queued so far, so that what is collected below comes from the ticks stepped
  // here.
  match.game().take_events();
  DashRun* run = &runs.first;
  // -1 means that the dash has not been seen yet; ticks before it are skipped, while leaving it
  // later ends the recording.
  std::int64_t last = -1;
  for (int i = 0; i < 60; ++i) {
    match.ticks(1);
    const sim::TimedState* timed = match.mutant().current_timed_state();
    // Taken on every tick, even one that is then skipped; otherwise its events would be counted
    // with a later tick.
    std::vector<sim::PresentationEvent> events = match.game().take_events();
    if (match.mutant().current_state_name() != "DashForward" || !timed) {
      if (last >= 0) break;
      continue;
    }
    // The state's tick falls when the held dash restarts. The first fall moves on to the second
    // run, and another one ends the recording.
    if (timed->timed_tick() < last) {
      if (run == &runs.second) break;
      run = &runs.second;
    }
    last = timed->timed_tick();
    DashTick& tick = (*run)[last];
    tick.hurtbox_width = match.mutant().hurtbox->width;
    for (const sim::PresentationEvent& e : events) {
      // Both fighters' events arrive in one list, so those of the opponent are dropped by object
      // name.
      if (e.object != match.mutant().obj_name) continue;
      if (e.kind == sim::PresentationEvent::Kind::PlaySound) tick.sounds.push_back(e.name);
      if (e.kind == sim::PresentationEvent::Kind::Effect) tick.effects.push_back(e.name);
    }
  }
  return runs;
}

// `what` is a pointer to a member, so the same walk gathers either sounds or effects. Both bounds
// are inclusive, and the map's order keeps the result in tick order.
std::vector<std::string> all_of(const DashRun& run, std::vector<std::string> DashTick::*what,
                                std::int64_t from = 0, std::int64_t to = 1000) {
  std::vector<std::string> all;
  for (const auto& [tick, seen] : run)
    if (tick >= from && tick <= to) all.insert(all.end(), (seen.*what).begin(), (seen.*what).end());
  return all;
}

TEST(MutantDashRepeat, ARepeatLungesAtOnceWithoutItsEntrySoundOrParticle) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().set_pos(-300, 0);
  match.opponent().set_pos(300, 0);
  // Width before the dash, against which the change to the lunge's hurtbox is seen.
  const std::int64_t standing = match.mutant().hurtbox->width;
  const auto [fresh, repeat] = held_dash(match);
  ASSERT_TRUE(fresh.count(3) && repeat.count(3)) << "the dash ran twice";
  const std::int64_t lunge = fresh.at(3).hurtbox_width;
  ASSERT_NE(lunge, standing) << "the dash has a hurtbox state of its own";
  // What one run should show. A fresh dash keeps the standing hurtbox on ticks 0 to 2 and lunges
  // from tick 3, with one entry sound and two effects; a repeat lunges from tick 0, with no entry
  // sound and one effect.
  struct Case {
    const char* what;
    const DashRun* run;
    std::int64_t lunge_from;
    std::size_t entry_sounds;
    std::size_t dash_particles;  // the entry particle and the dash's own one of frame 1
  };
  for (const Case& c :
       {Case{"fresh", &fresh, 3, 1, 2}, Case{"repeat", repeat.empty() ? nullptr : &repeat, 0, 0, 1}}) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.run, nullptr);
    for (std::int64_t t = 0; t <= 3; ++t)
      EXPECT_EQ(c.run->at(t).hurtbox_width, t >= c.lunge_from ? lunge : standing) << "tick " << t;
    // The Walk sounds of the paws fall in this range too, so only those named Dash are counted.
    const std::vector<std::string> sounds = all_of(*c.run, &DashTick::sounds, -1, 1);
    EXPECT_EQ(static_cast<std::size_t>(std::count(sounds.begin(), sounds.end(), "Dash")), c.entry_sounds);
    const std::vector<std::string> effects = all_of(*c.run, &DashTick::effects, -1, 2);
    EXPECT_EQ(effects.size(), c.dash_particles);
  }
}

TEST(MutantDashRepeat, PawsSoundAsTheSpriteFramesComeUpOnEveryRun) {
  MutantMatch match;
  ASSERT_TRUE(match.until_turns());
  match.mutant().set_pos(-300, 0);
  match.opponent().set_pos(300, 0);
  const auto [fresh, repeat] = held_dash(match);
  ASSERT_TRUE(fresh.count(12) && repeat.count(12));
  // Two ticks a frame: frames 0, 2, 3, 5 and 0 again come up on ticks 0, 4, 6, 10 and 12.
  const std::vector<std::string> paws = {"Walk2", "Walk1", "Walk2", "Walk1", "Walk2"};
  for (const DashRun* run : {&fresh, &repeat}) {
    std::vector<std::string> heard;
    for (const std::string& s : all_of(*run, &DashTick::sounds, -1, 12))
      if (s.rfind("Walk", 0) == 0) heard.push_back(s);
    EXPECT_EQ(heard, paws);
    // Ticks 4 and 5 both show frame 2, since 4 / 2 and 5 / 2 are both 2 in whole numbers; the
    // sound belongs to the first of them.
    EXPECT_EQ(run->at(4).sounds, std::vector<std::string>{"Walk1"});
    EXPECT_TRUE(run->at(5).sounds.empty()) << "a frame sounds once, not every tick it shows";
  }
}

INSTANTIATE_TEST_SUITE_P(Distances, MutantDashPip,
                         ::testing::Values(DashCase{"full", 100, 1}, DashCase{"most", 99, 0},
                                           DashCase{"half", 50, 0}),
                         [](const ::testing::TestParamInfo<DashCase>& info) {
                           // The label becomes part of the test's name, so it has to be unique and
                           // free of spaces.
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace characters::test

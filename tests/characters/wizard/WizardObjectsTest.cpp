// The wizard's orb, bombs, telekinesis objects and orb moves through the real match: spawned by the
// wizard and his moves, stepped by the match's own tick.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "WizardMatch.h"
#include "characters/wizard/ConjurePebble.h"
#include "characters/wizard/FlameWave.h"
#include "characters/wizard/OrbLightning.h"
#include "characters/wizard/OrbTetherLine.h"
#include "characters/wizard/SparkBomb.h"
#include "characters/wizard/Telekinesis.h"
#include "characters/wizard/WizardState.h"
#include "sim/fixed/Fixed.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/object/StateInterface.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using engine::Variant;
using sim::Fixed;
using namespace characters::wizard;

constexpr const char* SPARK_BOMB = "res://characters/wizard/projectiles/SparkBomb";
constexpr const char* BOULDER = "res://characters/wizard/projectiles/TelekinesisBoulder";

// Null when the named state is no CharacterState. The callers dereference the result unchecked, so
// pass only names whose state is one.
const sim::CharacterState* usable_state(const Wizard& w, const char* name) {
  return dynamic_cast<const sim::CharacterState*>(w.get_state(name));
}

// The bolts in the match, by the match tick each first appeared on.
struct BoltWatch {
  // Keyed by object name, and emplace leaves an existing entry alone, so a bolt still in the match
  // on later looks keeps its first tick. Call look after every single tick: a longer step blurs
  // the tick recorded, and a bolt disabled between two looks is missed, since all_of skips
  // disabled objects.
  std::map<std::string, std::int64_t> first_seen;
  void look(WizardMatch& match) {
    for (OrbLightning* bolt : match.all_of<OrbLightning>())
      first_seen.emplace(bolt->obj_name, match.game().current_tick);
  }
};

TEST(WizardOrb, FloatsToItsRestPointBehindTheWizardAndAPushMovesIt) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  // The orb charges upkeep on every tick and goes away once meter and bars are both empty. The
  // bars keep it alive through the 110 ticks of this test.
  w.supers_available = 3;
  Orb& orb = match.summon_orb();
  match.ticks(90);
  const engine::Vector2i wizard_centre = w.get_hurtbox_center();
  const engine::Vector2i orb_centre = orb.get_hurtbox_center();
  // Behind means against the facing: at facing 1 the orb rests at x - 30, at facing -1 at x + 30.
  // Smaller y is higher, so y - 12 is above his centre. The 3 px of slack leave room for the float
  // around the rest point.
  EXPECT_NEAR(orb_centre.x, wizard_centre.x - 30 * w.get_facing_int(), 3);
  EXPECT_NEAR(orb_centre.y, wizard_centre.y - 12, 3);
  // A push from the turn options carries it away, and the pull brings it back.
  ASSERT_TRUE(match.submit(
      "Continue", {}, Dictionary{{"orb_push", Dictionary{{"x", std::int64_t{0}}, {"y", std::int64_t{-1}}}}}));
  match.ticks(20);
  // Measured from the wizard's centre as it was before the push. At rest the orb was about 12 px
  // above it, so passing 40 px takes a real move and not just drift.
  EXPECT_LT(orb.get_hurtbox_center().y, wizard_centre.y - 40);
  // The record holds a bare direction of -1; the orb keeps the scaled push. Both sides are
  // fixed-point, so the comparison is exact.
  EXPECT_EQ(orb.last_push_y, Fixed::from_text("-8.5"));
}

TEST(WizardLightning, ASeriesIsThreeBoltsAndASecondRequestIsRefused) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  w.supers_available = 3;
  Orb& orb = match.summon_orb();
  ASSERT_TRUE(match.submit("CallLightning"));
  match.ticks(3);
  // Queued by the move: a second request waits its turn.
  EXPECT_FALSE(orb.trigger_attack("Lightning", 1));
  // The refusal goes by attack: an OrbDart is accepted while Lightning is still queued.
  EXPECT_TRUE(orb.trigger_attack("OrbDart", 40));
  BoltWatch watch;
  for (int i = 0; i < 60; ++i) {
    match.ticks(1);
    watch.look(match);
    // The refusal has to hold from the first bolt until the third is out. Once three are seen the
    // check stops, because the series is over and a new request may be taken, as the last line of
    // the test expects.
    if (!watch.first_seen.empty() && watch.first_seen.size() < 3) {
      EXPECT_FALSE(orb.trigger_attack("Lightning", 1));
    }
  }
  // Also shows that the refused requests added no bolts of their own: 60 ticks of asking still end
  // with three.
  ASSERT_EQ(watch.first_seen.size(), 3u);
  std::vector<std::int64_t> ticks;
  for (const auto& [name, tick] : watch.first_seen) ticks.push_back(tick);
  // The map is ordered by bolt name, not by time, so the ticks are sorted before the gaps are
  // taken. With the first bolt on tick t, the others come on t + 14 and t + 29, gaps of 14 and 15.
  std::sort(ticks.begin(), ticks.end());
  EXPECT_EQ(ticks[1] - ticks[0], 14);
  EXPECT_EQ(ticks[2] - ticks[0], 29);
  EXPECT_TRUE(orb.trigger_attack("Lightning", 1));
}

TEST(WizardLightning, BoltsDeal110UnderALockedOrbAnd100Otherwise) {
  for (const bool locked : {false, true}) {
    SCOPED_TRACE(locked);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    match.wizard().supers_available = 3;
    Orb& orb = match.summon_orb();
    if (locked) orb.lock();
    // Calls the attack directly instead of queueing it through trigger_attack, so a single bolt
    // exists at once, with no series to wait for. The lock has to come before this call for the
    // bolt to be spawned under a locked orb.
    orb.attack("Lightning");
    const std::vector<OrbLightning*> bolts = match.all_of<OrbLightning>();
    ASSERT_EQ(bolts.size(), 1u);
    match.ticks(1);
    const sim::Hitbox* hitbox = hitbox_at(*dynamic_cast<sim::ObjectState*>(bolts[0]->current_state()), 0);
    ASSERT_NE(hitbox, nullptr);
    EXPECT_EQ(hitbox->damage, locked ? 110 : 100);
    // The combo damage is a separate field and has to carry the same bonus, or a locked orb would
    // gain nothing in the middle of a combo.
    EXPECT_EQ(hitbox->damage_in_combo, locked ? 110 : 100);
  }
}

TEST(WizardLightning, TheBoltPictureFitsItsHeightAboveTheFloor) {
  // Height is -y held to 0..134, and the top row is 390 minus that height. At y = -60 it is 60 and
  // row 330; at 5, below the floor, it is 0 and row 390; at -300 it stops at 134 and row 256.
  const std::pair<std::int64_t, std::int64_t> cases[] = {{0, 0}, {5, 0}, {-60, 60}, {-134, 134}, {-300, 134}};
  for (const auto& [y, height] : cases) {
    SCOPED_TRACE(y);
    EXPECT_EQ(OrbLightning::visible_height(y), height);
    EXPECT_EQ(OrbLightning::visible_top_row(y), 390 - height);
  }
}

TEST(WizardSparkBomb, ArmsAfter15TicksAndBlowsTwoArmedTicksAfterADetonation) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  // An armed bomb can go off by itself near the opponent, so he is moved away and only the explode
  // call below can set this one off.
  match.opponent().set_pos(400, 0);
  auto* bomb = dynamic_cast<SparkBomb*>(w.spawn_object(SPARK_BOMB, 10, -24));
  ASSERT_NE(bomb, nullptr);
  w.add_spark_bomb(bomb->obj_name);
  int armed_after = 0;
  // Stops on the first armed tick, so armed_after holds that tick's number. A bomb that fails to
  // arm leaves it at 30 and the check below reports it.
  for (int i = 1; i <= 30 && !bomb->armed; ++i) {
    match.ticks(1);
    armed_after = i;
  }
  // The unarmed state's 16th tick asks for "Armed"; the change comes with the next tick.
  EXPECT_EQ(armed_after, 17);
  EXPECT_EQ(bomb->current_state_name(), "Armed");
  // The detonation is delayed: the bomb is still in "Armed" after the first tick and in "Explode"
  // after the second.
  bomb->explode(true);
  match.ticks(1);
  EXPECT_EQ(bomb->current_state_name(), "Armed");
  match.ticks(1);
  EXPECT_EQ(bomb->current_state_name(), "Explode");
  // Near the opponent it does not explode by itself while a detonation is pending.
  auto* second = dynamic_cast<SparkBomb*>(w.spawn_object(SPARK_BOMB, 10, -24));
  // Long enough to arm, which takes 17 ticks as measured above.
  match.ticks(20);
  ASSERT_TRUE(second->armed);
  // The detonation is requested before the bomb is put on the opponent. In the other order it
  // would not be pending while the bomb is near him, which is the case under test.
  second->explode(true);
  second->set_pos(match.opponent().get_hurtbox_center().x, match.opponent().get_hurtbox_center().y);
  match.ticks(1);
  EXPECT_EQ(second->current_state_name(), "Armed");
  match.ticks(1);
  EXPECT_EQ(second->current_state_name(), "Explode");
}

TEST(WizardSparkBomb, DetonatingTwoNearArmedBombsCosts31EachOnOneTick) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  match.opponent().set_pos(500, 0);
  // Both bombs are close to the wizard, 26 px apart in height, so one detonation reaches both.
  for (const std::int64_t y : {-24, -50}) {
    auto* bomb = dynamic_cast<SparkBomb*>(w.spawn_object(SPARK_BOMB, 6, y));
    ASSERT_NE(bomb, nullptr);
    w.add_spark_bomb(bomb->obj_name);
  }
  // One far bomb stays.
  auto* far = dynamic_cast<SparkBomb*>(w.spawn_object(SPARK_BOMB, 300, -24));
  w.add_spark_bomb(far->obj_name);
  // All three bombs need their 17 ticks to arm before the detonation.
  match.ticks(20);
  // The far bomb is registered with the wizard too, but only those near him are listed here.
  ASSERT_EQ(w.nearby_spark_bombs.size(), 2u);
  const std::int64_t hp = w.hp;
  w.process_extra(Dictionary{{"detonate", true}});
  match.ticks(1);
  // 2 x 31 = 62, both taken on the one tick that was run.
  EXPECT_EQ(hp - w.hp, 62);
  EXPECT_TRUE(w.detonating_bombs);
  EXPECT_FALSE(far->exploded);
}

TEST(WizardTelekinesis, ConjuringNeeds600HoverAndCostsIt) {
  for (const std::int64_t gauge : {599, 600, 900}) {
    SCOPED_TRACE(gauge);
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    w.supers_available = 2;
    w.hover_left = gauge;
    // One point short is enough for the whole submission to be refused; 600 exactly is accepted.
    // The 599 case ends here, as there is no object to follow.
    EXPECT_EQ(static_cast<bool>(match.submit("ConjurePebble")), gauge >= 600);
    if (gauge < 600) continue;
    // Waits for the object to appear, at most 12 ticks, and stops at once when it does, so that
    // little regeneration mixes into the gauge check.
    for (int i = 0; i < 12 && w.boulder_projectile.empty(); ++i) match.ticks(1);
    ASSERT_FALSE(w.boulder_projectile.empty());
    // The cost is 600 and a tick gives back at most 12, so over at most 12 ticks the gauge stays
    // below gauge - 600 + 144. From 900 that leaves 300 to 443, from 600 it leaves 0 to 143.
    EXPECT_LT(w.hover_left, gauge - 600 + 12 * 12);
    EXPECT_GE(w.hover_left, gauge - 600);
    EXPECT_FALSE(usable_state(match.wizard(), "ConjurePebble")->is_usable());
  }
}

TEST(WizardTelekinesis, TheDrawGivesABoulderAbout85TimesIn100) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  auto* conjure = dynamic_cast<ConjurePebble*>(w.get_state("ConjurePebble"));
  ASSERT_NE(conjure, nullptr);
  std::map<std::string, int> drawn;
  constexpr int DRAWS = 4000;
  // x runs from -200 to 199 and then starts over, so 4000 draws visit each position ten times.
  for (int i = 0; i < DRAWS; ++i) {
    // Each draw reseeds from both fighters' state; moving the wizard gives a new seed.
    w.set_pos(i % 400 - 200, 0);
    w.update_data();
    // Calls the frame handler directly. It makes the draw and leaves the chosen scene in
    // projectile_scene, so thousands of draws need no ticks and no hover.
    conjure->_frame_1();
    ++drawn[conjure->projectile_scene];
  }
  int boulders = 0;
  // Adds up every scene whose path contains the name, so boulder variants with longer names count
  // as boulders too.
  for (const auto& [scene, count] : drawn)
    if (scene.find("TelekinesisBoulder") != std::string::npos) boulders += count;
  // The slack of 2.5 points accepts 3300 to 3500 boulders out of 4000. Changing the number of
  // draws or the seeding shifts the counts, so these bands would need another look.
  EXPECT_NEAR(boulders * 100.0 / DRAWS, 85.0, 2.5);
  // Indexing the map gives 0 for a scene that was not drawn, so a missing kind fails as 0 percent.
  EXPECT_NEAR(drawn["res://characters/wizard/projectiles/TelekinesisTire"] * 100.0 / DRAWS, 4.41, 1.2);
  EXPECT_NEAR(drawn["res://characters/wizard/projectiles/TelekinesisPebble"] * 100.0 / DRAWS, 2.65, 1.0);
}

TEST(WizardTelekinesis, HeldOffsetsFollowTheSteeringInput) {
  // x and y are the steering input, ox and oy the expected offset. The reach differs by direction:
  // 100 toward the opponent gives 36 px, 100 away gives 48. Downward it is 28 px on the ground and
  // 40 in the air.
  struct Case {
    const char* name;
    std::int64_t x, y;
    bool grounded;
    std::int64_t ox, oy;
  };
  // The opponent to the right.
  const Case cases[] = {{"none", 0, 0, true, 0, 0},
                        {"down, grounded", 0, 100, true, 0, 28},
                        {"down, airborne", 0, 100, false, 0, 40},
                        {"up", 0, -100, true, 0, -24},
                        {"toward", 100, 0, true, 36, 0},
                        {"away", -100, 0, true, -48, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sim::FixedVec2 offset =
        TelekinesisDefault::held_offset(Fixed::from_int(c.x), Fixed::from_int(c.y), c.grounded, 1);
    EXPECT_EQ(offset.x, Fixed::from_int(c.ox));
    EXPECT_EQ(offset.y, Fixed::from_int(c.oy));
  }
}

TEST(WizardTelekinesis, AHeldObjectDropsAtFrame150AndWhenTheWizardIsHit) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  auto* object = dynamic_cast<TelekinesisProjectile*>(w.spawn_object(BOULDER, 0, -48));
  ASSERT_NE(object, nullptr);
  // The wizard refers to the object he holds by its name. ConjurePebble fills this field in play;
  // here it is set by hand to skip the random draw and the hover cost.
  w.boulder_projectile = object->obj_name;
  match.ticks(150);
  EXPECT_EQ(object->current_state_name(), "Default");
  EXPECT_FALSE(object->launched);
  // Two ticks more, not one: at 150 the object is still held, and the change to "Drop" shows by
  // tick 152.
  match.ticks(2);
  EXPECT_EQ(object->current_state_name(), "Drop");
  EXPECT_TRUE(object->launched);

  auto* second = dynamic_cast<TelekinesisProjectile*>(w.spawn_object(BOULDER, 0, -48));
  w.boulder_projectile = second->obj_name;
  // Far short of the 150 ticks, so only the hit can be what drops this one.
  match.ticks(2);
  // The wizard lets go at once, clearing the name inside this call, while the object changes to
  // "Drop" on its next tick.
  w.on_got_hit();
  EXPECT_TRUE(w.boulder_projectile.empty());
  match.ticks(1);
  EXPECT_EQ(second->current_state_name(), "Drop");
}

// A conjured bomb held and never flung ends on its 61st tick.
TEST(WizardTelekinesis, AHeldBombEndsOnItsSixtyFirstTick) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  sim::BaseObj* bomb = w.spawn_object("res://characters/wizard/projectiles/TelekinesisBomb", 0, -48);
  ASSERT_NE(bomb, nullptr);
  w.boulder_projectile = bomb->obj_name;
  while (bomb->current_tick < 60 && !bomb->disabled) match.ticks(1);
  // The loop above also stops if the bomb ends early, so both the tick and the flag are checked:
  // it must have reached 60 and still be in play.
  EXPECT_EQ(bomb->current_tick, 60);
  EXPECT_FALSE(bomb->disabled);
  match.ticks(1);
  EXPECT_TRUE(bomb->disabled);
}

TEST(WizardTeleport, ReachIs640SidewaysAnd200Above) {
  struct Case {
    std::int64_t dx, dy;
    bool usable;
  };
  // Both limits are inclusive: 640 and -200 still work, one pixel more does not. The last case has
  // the orb slightly below the wizard's centre, which is allowed.
  const Case cases[] = {{640, 0, true},  {641, 0, false},  {-640, 0, true}, {-641, 0, false},
                        {0, -200, true}, {0, -201, false}, {0, 15, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    WizardMatch match;
    ASSERT_TRUE(match.until_turns());
    Wizard& w = match.wizard();
    // The teleport takes two bars, so with two in hand the distance alone decides whether it is
    // usable.
    w.supers_available = 2;
    Orb& orb = match.summon_orb();
    orb.frozen = true;
    const engine::Vector2i centre = w.get_hurtbox_center();
    orb.set_pos(centre.x + c.dx, centre.y + c.dy);
    orb.update_data();
    // The offset was added to the orb's position, but the reach is about centres. These two checks
    // make sure the hurtbox centres are exactly dx and dy apart, without which a one-pixel case
    // would prove nothing.
    ASSERT_EQ(orb.get_hurtbox_center().x - centre.x, c.dx);
    ASSERT_EQ(orb.get_hurtbox_center().y - centre.y, c.dy);
    for (const char* move : {"OrbTeleport", "Blink"}) {
      SCOPED_TRACE(move);
      EXPECT_EQ(usable_state(w, move)->is_usable(), c.usable);
    }
  }
}

TEST(WizardTeleport, PlacesTheWizard16PxBelowTheOrbAndConsumesIt) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  w.supers_available = 2;
  Orb& orb = match.summon_orb();
  orb.frozen = true;
  // The height matters below: the wizard lands 16 px under the orb, at -80 + 16 = -64. The 100 px
  // to the side are well within reach.
  orb.set_pos(w.get_pos().x + 100, -80);
  orb.update_data();
  ASSERT_TRUE(match.submit("OrbTeleport"));
  for (int i = 0; i < 6 && !orb.disabled; ++i) match.ticks(1);
  EXPECT_TRUE(orb.disabled);
  // Using up the orb means both: the object is disabled and the wizard drops his reference to it.
  EXPECT_TRUE(w.orb_projectile.empty());
  w.update_data();
  EXPECT_EQ(w.get_pos().y, -64);
  // The move's own bar plus one more.
  EXPECT_EQ(w.supers_available, 0);
}

TEST(WizardFlameWave, OneAtATimeAndUsableAgain30TicksAfterItEnds) {
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  ASSERT_TRUE(match.submit("FlameWave"));
  match.ticks(12);
  const std::vector<FlameWave*> waves = match.all_of<FlameWave>();
  ASSERT_EQ(waves.size(), 1u);
  EXPECT_FALSE(w.can_flame_wave);
  EXPECT_FALSE(dynamic_cast<const sim::CharacterState*>(w.get_state("FlameWave"))->is_usable());
  // Ended by something other than its own fizzle, it still frees the move after the cooldown.
  waves[0]->disable();
  // The flag comes back at once, and the wait is kept in the separate cooldown counter. It loses
  // one a tick, so 29 ticks leave something and the 30th brings it to 0.
  EXPECT_TRUE(w.can_flame_wave);
  EXPECT_EQ(w.flame_wave_cooldown, 30);
  match.ticks(29);
  EXPECT_GT(w.flame_wave_cooldown, 0);
  match.ticks(1);
  EXPECT_EQ(w.flame_wave_cooldown, 0);
}

TEST(WizardTether, LineDotsAndFade) {
  using P = OrbTetherLine::Point;
  // Wizard and orb on the same point still give one dot, not an empty line.
  EXPECT_EQ(OrbTetherLine::dots(P{5, 5}, P{5, 5}).size(), 1u);
  // 79 px: dots at 0, 8, ... 72, then one at the orb.
  const std::vector<P> near = OrbTetherLine::dots(P{0, 0}, P{79, 0});
  ASSERT_EQ(near.size(), 11u);
  // Index 9 is the last regular step, 9 x 8 = 72; the closing dot follows only 7 px later.
  EXPECT_DOUBLE_EQ(near[9].x, 72.0);
  EXPECT_DOUBLE_EQ(near[10].x, 79.0);
  // 80 px: still every 8 px, the orb's dot on the last step.
  EXPECT_EQ(OrbTetherLine::dots(P{0, 0}, P{80, 0}).size(), 11u);
  // 81 px: exactly 11 dots, equally spaced.
  const std::vector<P> far = OrbTetherLine::dots(P{0, 0}, P{0, 81});
  ASSERT_EQ(far.size(), 11u);
  // Past 80 px the count stays at 11 and the gaps stretch instead: 81 / 10 = 8.1.
  EXPECT_DOUBLE_EQ(far[1].y, 8.1);
  EXPECT_DOUBLE_EQ(far[10].y, 81.0);
  EXPECT_DOUBLE_EQ(OrbTetherLine::alpha(0), 1.0);
  EXPECT_DOUBLE_EQ(OrbTetherLine::alpha(200), 0.25);
  // The fade is still above its end value halfway, so it does not drop to 0.25 early.
  EXPECT_GT(OrbTetherLine::alpha(100), 0.25);
}

TEST(WizardTether, PullsToTheOrbAndEndsAfter200TicksOrWithTheOrb) {
  // The pull weakens with time and crosses 0.05 between ticks 199 and 200. A change to the curve
  // moves that crossing, and with it the length of the tether.
  EXPECT_GE(Wizard::tether_pull(199), Fixed::from_text("0.05"));
  EXPECT_LT(Wizard::tether_pull(200), Fixed::from_text("0.05"));
  WizardMatch match;
  ASSERT_TRUE(match.until_turns());
  Wizard& w = match.wizard();
  w.supers_available = 3;
  Orb& orb = match.summon_orb();
  ASSERT_TRUE(match.submit("Tether"));
  match.ticks(2);
  EXPECT_GT(w.tether_ticks, 0);
  EXPECT_FALSE(usable_state(w, "Tether")->is_usable());
  // The orb does not end the tether itself here; the wizard's tether_ticks falls to 0 on the tick
  // after the orb is gone.
  orb.disable();
  match.ticks(1);
  EXPECT_EQ(w.tether_ticks, 0);
}

}  // namespace
}  // namespace characters::test

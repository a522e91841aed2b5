// The cowboy's air dash, teleport stance, stinger and after-image detonation through the real
// fighter and real action records.

#include <gtest/gtest.h>

#include <string>

#include "characters/CowboyMatch.h"
#include "characters/swordandgun/ForesightAfterImage.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/CharacterState.h"

namespace characters::test {
namespace {

using engine::Dictionary;
using sim::Fixed;
using swordandgun::Cowboy;

// Follows submitted or forced moves into the state they really enter and checks what they leave
// behind: speed, recovery, a stored aim, an explosion or a hitbox position. The air dash checks
// start from airborne, run off any startup lag and read the entered state through state_of. The
// others compare a record's is_usable before and after the fighter's condition changes, or enter a
// state directly with change_state where its own behaviour matters more than the way in.
constexpr const char* IMAGE = "res://characters/swordandgun/projectiles/AfterImage";

// The values go in as 64-bit integers under x and y. Since y grows downward, aim(0, 1) points
// straight down.
Dictionary aim(std::int64_t x, std::int64_t y) { return Dictionary{{"x", x}, {"y", y}}; }

// The cowboy `height` pixels up (y < 0), facing right, the opponent far away.
void airborne(CowboyMatch& match, std::int64_t height) {
  Cowboy& cowboy = match.cowboy();
  cowboy.set_pos(-200, -height);
  // The grounded flag and the speed are set along with the position, so nothing from standing or
  // from an earlier move mixes into the speed checked later.
  cowboy.set_grounded(false);
  cowboy.set_vel(0, 0);
  cowboy.set_facing(1);
  match.opponent().set_pos(200, 0);
  cowboy.update_data();
  match.opponent().update_data();
}

// Reads the state he is in, not the one submitted: AirDash2 aimed backward ends up in
// AirDash2Back, and the recovery has to be read from that record.
const sim::CharacterState* state_of(Cowboy& cowboy) {
  return dynamic_cast<const sim::CharacterState*>(cowboy.current_state());
}

TEST(CowboyAirDash, DirectionPicksTheDashItsForceAndItsRecovery) {
  struct Case {
    std::int64_t x, y;
    const char* state;
    std::int64_t iasa;
    bool down;
  };
  // Outside a combo: forward 9, backward (its own state) and straight down 11; down ignores y.
  const Case cases[] = {
      {1, 0, "AirDash2", 9, false}, {-1, 0, "AirDash2Back", 11, false}, {0, 1, "AirDash2", 11, true}};
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    airborne(match, 200);
    Cowboy& cowboy = match.cowboy();
    ASSERT_TRUE(match.submit("AirDash2", aim(c.x, c.y))) << c.x << "," << c.y;
    // The first tick enters the move. Any startup lag is then run off, so the speed is read when
    // the dash is really moving him.
    match.ticks(1);
    while (cowboy.hitlag_ticks > 0) match.ticks(1);
    EXPECT_EQ(cowboy.current_state_name(), c.state) << c.x << "," << c.y;
    const sim::CharacterState* dash = state_of(cowboy);
    ASSERT_NE(dash, nullptr);
    EXPECT_EQ(dash->iasa_at, c.iasa) << c.x << "," << c.y;
    const sim::FixedVec2 vel = cowboy.get_vel();
    if (c.down) {
      EXPECT_GE(vel.y, Fixed::from_int(14)) << c.y;
      EXPECT_EQ(vel.x, Fixed::zero());
    } else {
      // Compares directions, not amounts: x = 1 demands a speed above zero, x = -1 one that is
      // not.
      EXPECT_EQ(vel.x > Fixed::zero(), c.x > 0) << c.x;
      EXPECT_GT(vel.y, Fixed::zero()) << "forward and a little down";
    }
  }
}

TEST(CowboyAirDash, TheBackDashAddsFourTicksOfStartupLag) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  airborne(match, 200);
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.submit("AirDash2", aim(-1, 0)));
  match.ticks(1);
  EXPECT_EQ(cowboy.current_state_name(), "AirDash2Back");
  // One tick has already run, so at least 3 of the 4 added ticks must be left.
  EXPECT_GE(cowboy.hitlag_ticks, 3);
}

TEST(CowboyAirDash, TouchingTheFloorLands) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  // Only 4 px up, while the downward dash moves at 14 or more, so the floor comes almost at once.
  airborne(match, 4);
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.submit("AirDash2", aim(0, 1)));
  for (int i = 0; i < 8 && cowboy.current_state_name() != "Landing"; ++i) match.ticks(1);
  EXPECT_EQ(cowboy.current_state_name(), "Landing");
}

TEST(CowboyAirDash, TheInstallsAirDashOnlyDuringItAndItsBackDashIsARealState) {
  struct Case {
    std::int64_t x;
    const char* state;
    std::int64_t iasa;
  };
  const Case cases[] = {{1, "AirDash1k", 9}, {-1, "AirDash1kBack", 11}};
  for (const Case& c : cases) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    airborne(match, 200);
    const auto* dash = dynamic_cast<const sim::CharacterState*>(cowboy.get_state("AirDash1k"));
    ASSERT_NE(dash, nullptr);
    EXPECT_FALSE(dash->is_usable()) << "not without the install";
    cowboy.supers_available = 2;
    ASSERT_TRUE(match.submit("1000Cuts"));
    for (int i = 0; i < 60 && !match.game().is_waiting_on_player(); ++i) match.ticks(1);
    ASSERT_TRUE(cowboy.has_1k_cuts());
    // Placed a second time because the install took up to 60 ticks, in which he may have moved or
    // come down.
    airborne(match, 200);
    ASSERT_TRUE(match.submit("AirDash1k", aim(c.x, 0))) << c.x;
    match.ticks(1);
    EXPECT_EQ(cowboy.current_state_name(), c.state) << c.x;
    if (c.x < 0) {
      EXPECT_GE(cowboy.hitlag_ticks, 3) << "the back dash's startup lag";
    }
    while (cowboy.hitlag_ticks > 0) match.ticks(1);
    const sim::CharacterState* entered = state_of(cowboy);
    ASSERT_NE(entered, nullptr);
    EXPECT_EQ(entered->iasa_at, c.iasa) << c.x;
    EXPECT_EQ(cowboy.get_vel().x > Fixed::zero(), c.x > 0) << c.x;
    EXPECT_EQ(cowboy.max_air_speed, Cowboy::MAX_AIR_SPEED_1KCUTS) << "the install's air speed";
    // Held to its end it falls; then it lands.
    for (int i = 0; i < 40 && cowboy.current_state_name() == c.state; ++i) match.ticks(1);
    EXPECT_EQ(cowboy.current_state_name(), "Fall") << c.x;
    for (int i = 0; i < 120 && cowboy.current_state_name() != "Landing"; ++i) match.ticks(1);
    EXPECT_EQ(cowboy.current_state_name(), "Landing") << c.x;
  }
}

TEST(CowboyStance, TheStanceStoresTheNextTeleportDirection) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  ASSERT_TRUE(match.submit("TPStance", aim(-60, -80)));
  match.ticks(2);
  EXPECT_EQ(cowboy.stance_teleport_x, -60);
  EXPECT_EQ(cowboy.stance_teleport_y, -80);
  // Entered without data the stored direction stays.
  cowboy.change_state("TPStance");
  match.ticks(1);
  // The second entry goes through change_state with no data, so the state must leave the stored
  // pair alone instead of writing zeros over it.
  EXPECT_EQ(cowboy.stance_teleport_x, -60);
  EXPECT_EQ(cowboy.stance_teleport_y, -80);
}

TEST(CowboyStinger, AnAirborneStingerFallsOnItsFirstTick) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  airborne(match, 150);
  Cowboy& cowboy = match.cowboy();
  // Entered directly, without a submission, so the state itself has to notice that he is off the
  // ground and give way to the fall.
  cowboy.change_state("Stinger");
  EXPECT_EQ(cowboy.current_state_name(), "Stinger");
  match.ticks(2);
  EXPECT_EQ(cowboy.current_state_name(), "Fall");
}

TEST(CowboyAfterImage, TheDetonationMoveExplodesTheImageWhereItStood) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  const auto* detonate = dynamic_cast<const sim::CharacterState*>(cowboy.get_state("ForesightExplosion"));
  ASSERT_NE(detonate, nullptr);
  EXPECT_FALSE(detonate->is_usable());
  auto* image =
      dynamic_cast<swordandgun::ForesightAfterImage*>(cowboy.spawn_object(IMAGE, 0, 0, false, {}, false));
  ASSERT_NE(image, nullptr);
  // Ties the spawned image to the cowboy, which makes the detonation usable below. The image is
  // then moved away from its spawn point (0, 0), so the explosion's place shows that its current
  // position is used.
  cowboy.setup_foresight(*image);
  image->set_pos(-100, -60);
  image->update_data();
  EXPECT_TRUE(detonate->is_usable());
  ASSERT_TRUE(match.submit("ForesightExplosion"));
  match.ticks(5);
  EXPECT_TRUE(image->disabled);
  EXPECT_TRUE(cowboy.after_image_object.empty());
  bool found = false;
  for (sim::BaseObj* obj : match.game().objects()) {
    // The only other live object is the explosion.
    if (obj->disabled || obj == image || obj == &cowboy || obj == &match.opponent()) continue;
    found = true;
    EXPECT_EQ(obj->get_pos().x, -100);
    // At least 18 px above the image, which stood at y = -60.
    EXPECT_LE(obj->get_pos().y, -78);
  }
  // Without this the loop would pass unnoticed when no explosion was spawned, as its checks would
  // not run.
  EXPECT_TRUE(found);
}

TEST(CowboyAfterImage, AnOrderGivenWithNoImageOutLapses) {
  // Latched, a shift order would take the next image made, and the shift replays the turn that
  // made it: the cowboy would loop between the two whatever his player chose.
  for (const char* order : {"shift", "detonate"}) {
    CowboyMatch match("res://characters/BaseChar");
    ASSERT_TRUE(match.until_turns());
    Cowboy& cowboy = match.cowboy();
    ASSERT_EQ(cowboy.after_image(), nullptr);
    // The order travels with the very move that makes an image, so it arrives while none is out
    // yet and must not carry over to the new one.
    ASSERT_TRUE(match.submit("ForesightNeutral", {}, Dictionary{{order, true}})) << order;
    match.ticks(1);
    EXPECT_TRUE(match.until_turns()) << order << ": the next turn comes";
    EXPECT_NE(cowboy.current_state_name(), "Shift") << order;
    ASSERT_NE(cowboy.after_image(), nullptr) << order << ": the new image stays";
    EXPECT_FALSE(dynamic_cast<swordandgun::ForesightAfterImage*>(cowboy.after_image())->detonating) << order;
  }
}

TEST(CowboyLightningSlice, TheNeutralSliceStrikesFarAheadAndTheFollowupWhereTheLastOneStood) {
  CowboyMatch match("res://characters/BaseChar");
  ASSERT_TRUE(match.until_turns());
  Cowboy& cowboy = match.cowboy();
  auto* neutral = dynamic_cast<sim::CharacterState*>(cowboy.get_state("LightningSlice"));
  auto* aimed = dynamic_cast<sim::CharacterState*>(cowboy.get_state("LightningSliceCombo"));
  auto* followup = dynamic_cast<sim::CharacterState*>(cowboy.get_state("LightningSliceFollowup"));
  ASSERT_TRUE(neutral && aimed && followup);
  // Outside a combo only the neutral slice; in one only the others.
  EXPECT_TRUE(neutral->is_usable());
  EXPECT_FALSE(aimed->is_usable());
  cowboy.combo_count = 1;
  EXPECT_FALSE(neutral->is_usable());
  EXPECT_TRUE(aimed->is_usable());
  // Back to zero before the submission, because the neutral slice is refused in a combo.
  cowboy.combo_count = 0;
  ASSERT_TRUE(match.submit("LightningSlice"));
  match.ticks(3);
  ASSERT_EQ(cowboy.current_state(), neutral);
  ASSERT_FALSE(neutral->all_hitbox_nodes.empty());
  EXPECT_EQ(neutral->all_hitbox_nodes[0]->x, 171);
  EXPECT_EQ(neutral->all_hitbox_nodes[0]->y, -16);
  EXPECT_EQ(cowboy.lightning_slice_x, 171);
  // The follow-up reuses that point.
  cowboy.lightning_slice_x = 150;
  cowboy.lightning_slice_y = -40;
  // change_state skips the submission, so the follow-up runs although the combo count is 0. The
  // stored 150 and -40 differ from the neutral slice's 171 and -16, so a hitbox there can only
  // come from the stored point.
  cowboy.change_state("LightningSliceFollowup");
  match.ticks(2);
  ASSERT_EQ(cowboy.current_state(), followup);
  EXPECT_EQ(followup->all_hitbox_nodes[0]->x, 150);
  EXPECT_EQ(followup->all_hitbox_nodes[0]->y, -40);
}

}  // namespace
}  // namespace characters::test

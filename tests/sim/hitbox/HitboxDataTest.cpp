// The hit record: combo scaling of knockback, hitstun and victim hitlag, what it takes from its source,
// and its dictionary form.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "sim/hitbox/HitboxFixture.h"

namespace sim::test {
namespace {

// One row holds the attacker's combo state, the box's settings and the scaled values the victim
// should receive.
struct ScalingCase {
  const char* label;
  std::int64_t combo_count;  // the attacker's
  std::int64_t moves_used;   // earlier entries of the move that hit in this combo; -1: none
  bool victim_grounded;
  const char* knockback;
  std::int64_t hitstun_ticks;
  std::int64_t combo_hitstun_ticks;  // -1: hitstun_ticks
  const char* want_knockback;
  std::int64_t want_hitstun;
  std::int64_t want_victim_hitlag;  // victim_hitlag 6, combo_victim_hitlag 3
};

class ScalingTest : public HitboxTest, public ::testing::WithParamInterface<ScalingCase> {};

TEST_P(ScalingTest, RecordIsScaledForTheCombo) {
  const ScalingCase& c = GetParam();
  Hitbox* box = nullptr;
  start([&](HitFighter& f) {
    box = &add_hitbox(f, "Jab", 190, -20, 20, 20);
    box->hitstun_ticks = c.hitstun_ticks;
    // Must be set before set_up, where -1 is replaced by hitstun_ticks; a row with 20 keeps its
    // own value.
    box->combo_hitstun_ticks = c.combo_hitstun_ticks;
  });
  box->knockback = Fixed::from_text(c.knockback);
  // The two hitlags differ so that the result shows which was taken: 6 outside a combo, 3 inside.
  box->victim_hitlag = 6;
  box->combo_victim_hitlag = 3;
  set_up(*p1, {box});
  box->activate();
  p1->combo_count = c.combo_count;
  // For -1 the move is left out of the map, which is the state of a move that has not yet hit in
  // this combo.
  if (c.moves_used >= 0) p1->combo_moves_used["Jab"] = c.moves_used;
  // The victim must be airborne before the hit, because the record is scaled from its state at
  // that moment.
  if (!c.victim_grounded) {
    p2->set_pos(100, -80);
    p2->set_grounded(false);
    p2->update_data();
  }
  // hit builds the record and hands it to the victim, which keeps it in records for the checks
  // below.
  box->hit(*p2);
  ASSERT_EQ(p2->records.size(), 1u) << c.label;
  const HitboxData& record = p2->records[0];
  // Each earlier use multiplies knockback by 1.25 on the ground and by 1.05 in the air: after two
  // uses 10 becomes 15.625 or 11.025.
  EXPECT_EQ(record.knockback.to_string(), c.want_knockback) << c.label;
  // The rows fit hitstun / (1 + 0.05 * uses), rounded down: 30 becomes 28 after one use, 27 after
  // two and 24 after five. A result of 0 is raised to 1 unless the box had no hitstun to begin
  // with.
  EXPECT_EQ(record.hitstun_ticks, c.want_hitstun) << c.label;
  EXPECT_EQ(record.victim_hitlag, c.want_victim_hitlag) << c.label;
  EXPECT_EQ(record.combo_count, c.combo_count) << c.label;
  // The hitlag_ticks value is the same in every row: neither the combo nor repeated use scales it.
  EXPECT_EQ(record.hitlag_ticks, 4) << c.label;
  EXPECT_EQ(box->knockback, Fixed::from_text(c.knockback)) << c.label;  // the box keeps its settings
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScalingTest,
    ::testing::Values(ScalingCase{"outside a combo", 0, -1, true, "10.0", 30, -1, "10", 30, 6},
                      ScalingCase{"in a combo, first use", 1, -1, true, "10.0", 30, -1, "10", 30, 3},
                      ScalingCase{"combo hitstun of its own", 2, -1, true, "10.0", 30, 20, "10", 20, 3},
                      ScalingCase{"second use, grounded", 2, 1, true, "10.0", 30, -1, "12.5", 28, 3},
                      ScalingCase{"second use, airborne", 2, 1, false, "10.0", 30, -1, "10.5", 28, 3},
                      ScalingCase{"third use, grounded", 3, 2, true, "10.0", 30, -1, "15.625", 27, 3},
                      ScalingCase{"third use, airborne", 3, 2, false, "10.0", 30, -1, "11.025", 27, 3},
                      ScalingCase{"sixth use reaches the cap", 6, 5, true, "10.0", 30, -1, "30", 24, 3},
                      ScalingCase{"a strong move repeated is capped", 2, 1, true, "40", 30, -1, "30", 28, 3},
                      ScalingCase{"a strong move used once is not", 1, -1, true, "40", 30, -1, "40", 30, 3},
                      ScalingCase{"no hitstun stays none", 4, 3, true, "10.0", 0, -1, "19.53125", 0, 3},
                      ScalingCase{"one tick never drops to none", 4, 3, true, "10.0", 1, -1, "19.53125", 1,
                                  3},
                      ScalingCase{"at most halved", 21, 20, true, "1.0", 10, -1, "30", 5, 3}));

class RecordTest : public HitboxTest {};

TEST_F(RecordTest, DamageInComboDefaultsToDamage) {
  Hitbox* box = nullptr;
  Hitbox* combo_box = nullptr;
  start([&](HitFighter& f) {
    box = &add_hitbox(f, "Jab", 0, 0, 5, 5);
    combo_box = &add_hitbox(f, "Jab", 0, 0, 5, 5);
  });
  box->damage = 40;
  combo_box->damage = 40;
  // Only this box gets combo damage of its own; the other must fall back to its damage of 40.
  combo_box->damage_in_combo = 25;
  set_up(*p1, {box, combo_box});
  // A count of 0 is outside a combo and 3 is inside. get_damage chooses by the count stored in the
  // record, so a new record is made for each.
  for (std::int64_t combo : {0, 3}) {
    p1->combo_count = combo;
    EXPECT_EQ(box->to_data().damage_in_combo, 40);
    EXPECT_EQ(box->to_data().get_damage(), 40);
    EXPECT_EQ(combo_box->to_data().get_damage(), combo == 0 ? 40 : 25);
  }
}

TEST_F(RecordTest, TakesTheBoxAndItsOwner) {
  Hitbox* box = nullptr;
  start([&](HitFighter& f) { box = &add_hitbox(f, "Jab", 25, -30, 5, 5); });
  box->launch_reversible = true;
  box->hit_height = HitHeight::Low;
  box->misc_data = "spin\nfast";
  box->chip_damage_modifier = Fixed::from_text("0.5");
  // The fighter and the box are turned separately, and both before set_up.
  p1->set_facing(-1);
  box->facing = -1;
  set_up(*p1, {box});
  box->activate();
  const HitboxData record = box->to_data();
  EXPECT_EQ(record.id, 1);
  EXPECT_EQ(record.host, "P1");
  EXPECT_EQ(record.name, "P1_HB_0");
  EXPECT_EQ(record.facing, "Left");
  EXPECT_EQ(record.facing_int, -1);
  // The sideways offset is mirrored by the facing: -100 - 25 = -125. The vertical offset of -30 is
  // kept as it is.
  EXPECT_EQ(record.pos_x, -125);
  EXPECT_EQ(record.pos_y, -30);
  EXPECT_TRUE(record.reversible);
  EXPECT_EQ(record.hit_height, HitHeight::Low);
  EXPECT_EQ(record.misc_data, "spin\nfast");
  EXPECT_EQ(record.chip_damage_modifier.to_string(), "0.5");
  EXPECT_FALSE(record.is_projectile);
  EXPECT_FALSE(record.throw_);
  EXPECT_EQ(record.screenshake_frames, -1);
  EXPECT_EQ(record.dir_y.to_string(), "-1");
}

TEST_F(RecordTest, AProjectileCountsItsFightersCombo) {
  start();
  Hitbox* shot = nullptr;
  HitProjectile& bullet =
      add_projectile(0, 0, [&](HitProjectile& p) { shot = &add_hitbox(p, "Jab", 0, 0, 5, 5); });
  set_up(bullet, {shot});
  // Assigned after set_up, so it replaces the value resolved there.
  shot->combo_hitstun_ticks = 12;
  p1->combo_count = 3;
  p1->combo_moves_used["Jab"] = 2;  // a projectile's own state is no move of the fighter
  shot->activate();
  const HitboxData record = shot->to_data();
  EXPECT_EQ(record.combo_count, 3);
  // The fighter's count of 3 puts the shot in a combo, so 12 is taken instead of the usual 30. The
  // two uses of "Jab" do not apply: knockback stays 10 and hitstun is not shortened.
  EXPECT_EQ(record.hitstun_ticks, 12);
  EXPECT_EQ(record.knockback.to_string(), "10");
  EXPECT_TRUE(record.is_projectile);
  EXPECT_FALSE(record.counter_hit);
}

TEST_F(RecordTest, AProjectileWithoutAFighterCountsNothing) {
  auto object = make_object<HitProjectile>(hitbox_states(), "Stray");
  Hitbox& shot = add_hitbox(*object, "Jab", 0, 0, 5, 5);
  // Ownership moves to the world here, so the object is reached through stray from now on. The box
  // reference stays valid, because the object itself does not move.
  BaseObj& stray = world.add_object(std::move(object));
  stray.combo_count = 9;  // an object's own count is no combo
  stray.init();
  set_up(stray, {&shot});
  const HitboxData record = shot.to_data();
  EXPECT_EQ(record.combo_count, 0);
  // With a combo count of 0 the plain hitstun applies, despite the 9 set on the object.
  EXPECT_EQ(record.hitstun_ticks, 30);
  EXPECT_EQ(record.host, "1");
}

// What a throw state's release builds: its own settings over the defaults.
TEST_F(RecordTest, AThrowReleaseWithoutSettingsKeepsTheDefaults) {
  start();
  HitboxData record;
  // Fills in who attacks: the host name, the id and the facing are all taken from P2.
  record.set_attacker(*p2);
  record.damage = 60;
  // Must follow the damage assignment, since the combo damage is derived from the value held at
  // this point.
  record.resolve_damage_in_combo();
  EXPECT_EQ(record.host, "P2");
  EXPECT_EQ(record.id, 2);
  EXPECT_EQ(record.facing, "Left");
  EXPECT_FALSE(record.rumble);
  EXPECT_TRUE(record.parriable);
  EXPECT_EQ(record.hitbox_type, HitboxType::Normal);
  EXPECT_EQ(record.pos_x, 0);
  EXPECT_FALSE(record.throw_);
  // The record's combo count is still 0, so the plain damage is returned.
  EXPECT_EQ(record.get_damage(), 60);
}

TEST_F(RecordTest, DictionaryFormRoundTrips) {
  Hitbox* box = nullptr;
  start([&](HitFighter& f) { box = &add_hitbox(f, "Jab", 25, -30, 5, 5); });
  box->hitbox_type = HitboxType::Flip;
  box->knockback = Fixed::from_text("12.75");
  box->followup_state = "Followup";
  set_up(*p1, {box});
  box->activate();
  const HitboxData record = box->to_data();
  const engine::Dictionary dict = record.to_dictionary();
  // Fixed values are stored as canonical text and enums as whole numbers. The throw_ member uses
  // the key "throw", which C++ reserves as a keyword.
  EXPECT_EQ(dict.get("knockback"), engine::Variant("12.75"));
  EXPECT_EQ(dict.get("hitbox_type"), engine::Variant(1));
  EXPECT_EQ(dict.get("throw"), engine::Variant(false));
  const engine::Expected<HitboxData> back = HitboxData::from_dictionary(dict);
  // The record is dereferenced next, so a failed read must stop the test here and show its
  // message.
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, record);
  // A hurt state's change (a ground bounce) stays in its copy.
  engine::Dictionary bounced = dict.duplicate(true);
  bounced.set("dir_y", "1");
  EXPECT_EQ(HitboxData::from_dictionary(bounced)->dir_y, Fixed::one());
  // Neither the dictionary nor the record refers back to the box, so its direction still points
  // up.
  EXPECT_EQ(box->dir_y, -Fixed::one());
}

// The dictionaries start from one shared empty form: each must still be a value of its own.
TEST_F(RecordTest, EachDictionaryFormIsItsOwn) {
  Hitbox* box = nullptr;
  start([&](HitFighter& f) { box = &add_hitbox(f, "Jab", 25, -30, 5, 5); });
  set_up(*p1, {box});
  box->activate();
  const HitboxData record = box->to_data();
  engine::Dictionary first = record.to_dictionary();
  const engine::Dictionary second = record.to_dictionary();
  EXPECT_FALSE(first.same_storage(second));
  EXPECT_EQ(first, second);
  // One existing key is changed and one is added, since either could leak through shared storage.
  first.set("damage", 999);
  first.set("extra", 1);
  EXPECT_EQ(second.get("damage"), engine::Variant(record.damage));
  EXPECT_FALSE(second.has("extra"));
  // Built after the edits: it would differ from second if they had reached the shared empty form.
  const engine::Dictionary third = record.to_dictionary();
  EXPECT_EQ(third, second);
  // Every key once, each with a value.
  std::set<std::string> keys;
  for (const auto& [key, value] : third) {
    // insert reports false in second for a key that was seen before, which catches duplicates.
    EXPECT_TRUE(keys.insert(key.as_string()).second) << key.as_string();
    EXPECT_FALSE(value.is_nil()) << key.as_string();
  }
}

TEST_F(RecordTest, DictionaryValuesOfTheWrongKindAreRefused) {
  struct Bad {
    const char* key;
    engine::Variant value;
    const char* error;
  };
  // Values are not converted between kinds: the text "12" is no whole number and 1 is no truth
  // value. The type 7 has the right kind but lies just past the last valid one, 6.
  for (const Bad& bad : {
           Bad{"knockback", "fast", "hit record: \"knockback\": expected a decimal value, got \"fast\""},
           Bad{"damage", "12", "hit record: \"damage\": expected a whole number, got \"12\""},
           Bad{"hitbox_type", 7,
               "hit record: \"hitbox_type\": expected a hitbox type from 0 to 6, got a whole number"},
           Bad{"rumble", 1, "hit record: \"rumble\": expected a truth value, got a whole number"},
       }) {
    // The dictionary holds only the bad key, so the error can come from nothing else; absent keys
    // are accepted.
    const engine::Expected<HitboxData> refused =
        HitboxData::from_dictionary(engine::Dictionary{{bad.key, bad.value}});
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.error(), bad.error);
  }
  // Missing keys keep the defaults; keys the record does not know are no error.
  const engine::Expected<HitboxData> sparse =
      HitboxData::from_dictionary(engine::Dictionary{{"damage", 3}, {"x", 1}});
  ASSERT_TRUE(sparse);
  EXPECT_EQ(sparse->damage, 3);
  EXPECT_TRUE(sparse->parriable);
}

}  // namespace
}  // namespace sim::test

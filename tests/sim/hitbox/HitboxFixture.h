#pragma once
// Two fighters in a match whose answers to the hitbox's questions a test sets directly, a projectile,
// and hitboxes placed under their states the way a state's set-up places them (host, init, group).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimTestSupport.h"
#include "sim/hitbox/HitboxFighter.h"
#include "sim/hitbox/SweptHitbox.h"
#include "sim/hitbox/ThrowBox.h"
#include "sim/object/HitboxData.h"

namespace sim::test {

// Registers the hitbox classes and the classes below in the global registry.
void register_hitbox_test_classes();

class HitFighter : public TestFighter, public HitboxFighter {
  STILLFRAME_NODE(HitFighter)
  HitFighter() = default;
  explicit HitFighter(std::string name) : TestFighter(std::move(name)) {}

  // ---- What the hitbox asks ----
  std::int64_t hitstun_decay_combo_count = 0;
  std::int64_t combo_proration = 0;
  std::map<std::string, std::int64_t, std::less<>> combo_moves_used;
  bool turbo_mode = false;
  bool counterhit_this_turn = false;
  bool initiative = false;
  bool end_feint = false;
  bool feinting = false;
  bool state_has_hitboxes = false;
  bool state_can_be_counterhit = false;
  bool state_is_brace = false;
  bool can_parry = false;
  bool can_counter = false;
  std::vector<std::string> parried_hitboxes;
  Fixed global_hitstop_modifier = Fixed::one();

  // ---- What reached it ----
  std::vector<HitboxData> records;

  std::int64_t fighter_hitstun_decay_combo_count() const override { return hitstun_decay_combo_count; }
  std::int64_t fighter_combo_proration() const override { return combo_proration; }
  std::optional<std::int64_t> fighter_combo_moves_used(std::string_view move) const override {
    auto it = combo_moves_used.find(move);
    return it == combo_moves_used.end() ? std::nullopt : std::optional<std::int64_t>(it->second);
  }
  bool fighter_turbo_mode() const override { return turbo_mode; }
  bool fighter_counterhit_this_turn() const override { return counterhit_this_turn; }
  bool fighter_initiative() const override { return initiative; }
  void fighter_end_feint_on_hit() override {
    if (end_feint) feinting = false;
  }
  bool fighter_state_has_hitboxes() const override { return state_has_hitboxes; }
  bool fighter_state_can_be_counterhit() const override { return state_can_be_counterhit; }
  bool fighter_state_is_brace() const override { return state_is_brace; }
  bool fighter_can_parry_hitbox(const Hitbox&) const override { return can_parry; }
  bool fighter_can_counter_hitbox(const Hitbox&) const override { return can_counter; }
  bool fighter_has_parried_hitbox(std::string_view name) const override {
    for (const std::string& n : parried_hitboxes) {
      if (n == name) return true;
    }
    return false;
  }
  Fixed fighter_global_hitstop_modifier() const override { return global_hitstop_modifier; }

  void hit_by(const HitboxData& record) override {
    records.push_back(record);
    BaseObj::hit_by(record);
  }
};

// A projectile: not a fighter; its fighter is its creator.
class HitProjectile : public TestProjectile {
  STILLFRAME_NODE(HitProjectile)
  HitProjectile() = default;
  explicit HitProjectile(std::string name) : TestProjectile(std::move(name)) {}

  std::vector<HitboxData> records;
  void hit_by(const HitboxData& record) override {
    records.push_back(record);
    BaseObj::hit_by(record);
  }
};

// "Wait" (endless), "Jab" (endless, so that its hitboxes stay under the current state) and "HurtDizzy".
std::vector<StateRecipe> hitbox_states();

// A match with P1 at x = -100 facing right and P2 at x = 100 facing left, both standing, P1 in "Jab",
// once start has run.
class HitboxTest : public ::testing::Test {
 protected:
  HitboxTest();
  // Adds both fighters, each prepared first (hitboxes are added then, before the fighter's init names
  // them).
  void start(const std::function<void(HitFighter&)>& prepare_p1 = {},
             const std::function<void(HitFighter&)>& prepare_p2 = {});

  // A hitbox of type T under the state of P1 (or of obj), registered in the object's hitbox list; call
  // before the object is added to the match, or call name() afterwards. Offsets and half extents
  // given.
  template <typename T = Hitbox>
  static T& add_hitbox(BaseObj& obj, const std::string& state, std::int64_t x, std::int64_t y, std::int64_t w,
                       std::int64_t h) {
    auto* parent = obj.get_node("StateMachine/" + state);
    auto& box = parent->create_child<T>("Hitbox");
    box.x = x;
    box.y = y;
    box.width = w;
    box.height = h;
    obj.hitboxes.push_back(&box);
    return box;
  }
  // The state sets up its hitboxes when the object starts (host, init, groups), so settings that init
  // reads are given in the prepare callbacks. For boxes added later this does the same: host and init
  // for those not set up yet, then every box of the list joins each other's group when their group
  // numbers agree.
  static void set_up(BaseObj& host, const std::vector<Hitbox*>& boxes);
  // A projectile of P1, spawned at (x, y) with a hitbox prepared by prepare.
  HitProjectile& add_projectile(std::int64_t x, std::int64_t y,
                                const std::function<void(HitProjectile&)>& prepare);
  // Refreshes both fighters' snapshots (and so their boxes).
  void refresh();
  // The presentation events of a kind recorded so far.
  std::vector<PresentationEvent> events(PresentationEvent::Kind kind) const;
  void end_frame() { world.tree.end_frame(); }

  SimWorld world;
  HitFighter* p1 = nullptr;
  HitFighter* p2 = nullptr;
};

}  // namespace sim::test

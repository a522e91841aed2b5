/*
 * Builds the two-fighter match that the hitbox tests run in. The constructor registers the test
 * classes, then start joins P1 and P2, puts P1 into "Jab" and refreshes both snapshots.
 * Projectiles are spawned through p1, so start has to run before add_projectile. Boxes added after
 * that go through set_up, which gives them a host and links their groups.
 */
#include "sim/hitbox/HitboxFixture.h"

#include <algorithm>
#include <mutex>

#include "engine/ClassRegistry.h"
#include "sim/hitbox/HitboxClasses.h"

namespace sim::test {

// The registry is shared by every test in the process, so call_once keeps a second fixture from
// registering the same classes again.
void register_hitbox_test_classes() {
  static std::once_flag once;
  engine::ClassRegistry& registry = sim_registry();
  std::call_once(once, [&registry] {
    register_hitbox_classes(registry);
    registry.add_class<HitFighter, TestFighter>("HitFighter");
    registry.add_class<HitProjectile, TestProjectile>("HitProjectile");
  });
}

std::vector<StateRecipe> hitbox_states() {
  std::vector<StateRecipe> states;
  for (const char* name : {"Wait", "Jab", "HurtDizzy"}) {
    states.push_back(endless_state(name));
  }
  return states;
}

HitboxTest::HitboxTest() { register_hitbox_test_classes(); }

void HitboxTest::set_up(BaseObj& host, const std::vector<Hitbox*>& boxes) {
  for (Hitbox* box : boxes) {
    // A box that already has a host was set up with its object; it skips init but still takes part
    // in the grouping below.
    if (box->host) continue;
    box->host = &host;
    box->init();
  }
  // Runs after all inits. Each box also joins its own group, and the find keeps repeated calls
  // from adding duplicates.
  for (Hitbox* box : boxes) {
    for (Hitbox* other : boxes) {
      std::vector<Hitbox*>& group = box->grouped_hitboxes;
      if (other->group == box->group && std::find(group.begin(), group.end(), other) == group.end())
        group.push_back(other);
    }
  }
}

void HitboxTest::start(const std::function<void(HitFighter&)>& prepare_p1,
                       const std::function<void(HitFighter&)>& prepare_p2) {
  for (std::int64_t side : {1, 2}) {
    auto fighter = make_object<HitFighter>(hitbox_states(), side == 1 ? "P1" : "P2");
    fighter->opponent_name = side == 1 ? "P2" : "P1";
    const auto& prepare = side == 1 ? prepare_p1 : prepare_p2;
    // Must come before join, which takes over the fighter.
    if (prepare) prepare(*fighter);
    HitFighter* added = &world.join(std::move(fighter), side);
    added->set_grounded(true);
    added->update_data();
    (side == 1 ? p1 : p2) = added;
  }
  p1->change_state("Jab");
  refresh();
}

HitProjectile& HitboxTest::add_projectile(std::int64_t x, std::int64_t y,
                                          const std::function<void(HitProjectile&)>& prepare) {
  auto projectile = make_object<HitProjectile>(hitbox_states(), "Bullet");
  projectile->obj_name.clear();
  if (prepare) prepare(*projectile);
  auto& spawned =
      static_cast<HitProjectile&>(*p1->spawn_object(std::move(projectile), x, y, true, {}, false));
  spawned.init();
  spawned.change_state("Jab");
  spawned.update_data();
  return spawned;
}

void HitboxTest::refresh() {
  for (HitFighter* f : {p1, p2}) {
    if (f) f->update_data();
  }
}

std::vector<PresentationEvent> HitboxTest::events(PresentationEvent::Kind kind) const {
  std::vector<PresentationEvent> out;
  for (const PresentationEvent& e : world.match->events()) {
    if (e.kind == kind) out.push_back(e);
  }
  return out;
}

}  // namespace sim::test

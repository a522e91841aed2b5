// Holding and being held: the throw position, the release of a held opponent, who can be thrown and
// what a fighter does when a throw box catches it.

#include <cstdint>

#include "engine/ClassRegistry.h"
#include "sim/fighter/Fighter.h"
#include "sim/object/HitboxData.h"
#include "sim/object/StateInterface.h"

namespace sim {

engine::Vector2i Fighter::get_global_throw_pos() const {
  const engine::Vector2i pos = get_pos();
  return {pos.x + throw_pos_x * get_facing_int(), pos.y + throw_pos_y};
}

void Fighter::set_throw_position(std::int64_t x, std::int64_t y) {
  throw_pos_x = x;
  throw_pos_y = y;
}

void Fighter::release_opponent() {
  Fighter* other = opponent();
  if (!other) return;
  const StateInterface* held = other->current_state();
  if (held && held->get_name() == "Grabbed") other->change_state("Fall");
}

bool Fighter::can_be_thrown() const { return BaseObj::can_be_thrown() && blockstun_ticks <= 0; }

void Fighter::thrown_by(const HitboxData& /*record*/) {
  style_aura_got_hit_tick = current_tick;
  got_hit.emit();
  change_state("Grabbed");
}

void register_fighter_grab_methods(engine::ClassBuilder<Fighter>& fighter) {
  fighter.method("set_throw_position", &Fighter::set_throw_position)
      .method("release_opponent", &Fighter::release_opponent)
      .method("can_be_thrown", &Fighter::can_be_thrown)
      .method("start_wakeup_throw_immunity", &Fighter::start_wakeup_throw_immunity)
      .method("on_grabbed", &Fighter::on_grabbed)
      .method("get_global_throw_pos", 0, 0, [](Fighter& f, const engine::Array&) {
        const engine::Vector2i pos = f.get_global_throw_pos();
        return engine::Variant(engine::Dictionary{{"x", pos.x}, {"y", pos.y}});
      });
}

}  // namespace sim

#include "characters/stickman/StickyBombThrow.h"

#include "characters/stickman/Ninja.h"
#include "characters/stickman/StickyBomb.h"

namespace characters::stickman {

sim::StateResult StickyBombThrow::_enter() {
  ThrowState::_enter();
  Ninja* n = ninja_owner(*host);
  if (!n) return std::nullopt;
  n->reset_momentum();
  if (sim::Fighter* other = n->opponent()) other->reset_momentum();
  x = n->get_pos().x;
  y = n->get_pos().y;
  // The ninja is drawn in front of the opponent it plants the bomb on (every state's end resets it).
  n->view.z_index = 2;
  return std::nullopt;
}

sim::StateResult StickyBombThrow::_frame_30() {
  Ninja* n = ninja_owner(*host);
  // The grab's down throw is always offered; with a bomb out already it plants none, so the ninja
  // keeps one bomb it can detonate and lose when hit.
  if (!n || !n->bomb_ready()) return std::nullopt;
  if (auto* bomb =
          dynamic_cast<StickyBomb*>(n->spawn_object(StickyBombStateConstants::BOMB_SCENE, 0, BOMB_Y))) {
    n->bomb_thrown = true;
    n->bomb_projectile = bomb->obj_name;
    bomb->attached = true;
  }
  return std::nullopt;
}

sim::StateResult StickyBombThrow::_tick() {
  ThrowState::_tick();
  interruptible_on_opponent_turn = current_tick >= BOMB_FRAME;
  if (current_tick >= BOMB_FRAME) {
    host->apply_grav();
    host->apply_fric();
    host->apply_forces();
  }
  if (current_tick < HOLD_BELOW_TICK) host->set_pos(x, y);
  return std::nullopt;
}

}  // namespace characters::stickman

/*
 * Dashes the cowboy through a line and then cuts along it. Entry stores the direction, frame 0 the
 * starting point, frame 4 does the dash and frame 10 spreads the hitboxes between the start and
 * where he stands. The direction and start live on the cowboy, so the later frames depend on the
 * earlier ones having run.
 */
#include "characters/swordandgun/WeebCut.h"

#include "characters/swordandgun/Cowboy.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/Hitbox.h"
#include "sim/states/MoveDataPart.h"

namespace characters::swordandgun {

using sim::FixedMath;
using sim::FixedVec2;

void WeebCut::setup_hitboxes() {
  for (engine::Node* child : get_children()) {
    // The start tick is written before the base class sets the hitboxes up, so the setup sees the
    // new value.
    if (auto* hitbox = dynamic_cast<sim::Hitbox*>(child)) hitbox->start_tick = WEEB_HITBOX_START_FRAME;
  }
  SuperMove::setup_hitboxes();
}

sim::StateResult WeebCut::_enter() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  got_blocked = false;
  // Frame 10 writes offsets into these same nodes, so those of the last use are cleared here.
  for (sim::Hitbox* hitbox : all_hitbox_nodes) {
    hitbox->x = 0;
    hitbox->y = 0;
  }
  FixedVec2 dir{Fixed::from_int(c->get_facing_int()), Fixed::zero()};
  if (data.is_dictionary())
    dir = xy_to_dir(Fixed::from_int(sim::data_part(data, "x")), Fixed::from_int(sim::data_part(data, "y")));
  const Fixed speed = Fixed::from_int(12);
  // Vertical drift gets half the strength: a direction straight up gives a force of 6 where a
  // sideways one gives 12.
  c->apply_force(dir.x * speed, dir.y * speed * Fixed::from_text("0.5"));
  // Kept as whole hundredths: only the direction matters for the dash.
  c->fatal_cut_move_dir_x = FixedMath::round(dir.x * Fixed::from_int(100));
  // A diagonal component of 0.707 is stored as 71; frame 4 normalises the pair again.
  c->fatal_cut_move_dir_y = FixedMath::round(dir.y * Fixed::from_int(100));
  return std::nullopt;
}

sim::StateResult WeebCut::_frame_0() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  c->set_grounded(false);
  const engine::Vector2i pos = c->get_pos();
  c->fatal_cut_start_pos_x = pos.x;
  c->fatal_cut_start_pos_y = pos.y;
  // Disabling the install object also clears cut_projectile and ends the buff, so one use of this
  // move spends the install that is_usable asks for.
  if (sim::BaseObj* cuts = c->live_object(c->cut_projectile)) cuts->disable();
  return std::nullopt;
}

sim::StateResult WeebCut::_frame_4() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c) return std::nullopt;
  if (c->initiative) c->start_invulnerability();
  const FixedVec2 step = FixedMath::normalized_vec_times(Fixed::from_int(c->fatal_cut_move_dir_x),
                                                         Fixed::from_int(c->fatal_cut_move_dir_y),
                                                         Fixed::from_int(WEEB_MOVE_DISTANCE));
  c->move_directly(step.x, step.y);
  c->update_data();
  if (!particle_scene.empty()) {
    const engine::Vector2i pos = c->get_pos();
    // The effect follows the distance really covered, measured from the stored start, not the
    // direction that was entered.
    const FixedVec2 moved = FixedMath::normalized_vec(Fixed::from_int(pos.x - c->fatal_cut_start_pos_x),
                                                      Fixed::from_int(pos.y - c->fatal_cut_start_pos_y));
    c->spawn_particle_effect(
        particle_scene,
        {Fixed::from_int(c->fatal_cut_start_pos_x), Fixed::from_int(c->fatal_cut_start_pos_y - 13)}, moved);
  }
  c->prediction_effect();
  return std::nullopt;
}

sim::StateResult WeebCut::_frame_5() {
  if (sim::Fighter* f = fighter()) f->end_invulnerability();
  return std::nullopt;
}

sim::StateResult WeebCut::_frame_10() {
  Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  if (!c || all_hitbox_nodes.empty()) return std::nullopt;
  const engine::Vector2i pos = c->get_pos();
  const auto n = static_cast<std::int64_t>(all_hitbox_nodes.size());
  for (std::int64_t i = 0; i < n; ++i) {
    // With four hitboxes t is 0, 0.25, 0.5 and 0.75: the first sits on the start and the last
    // stops short of the end.
    const Fixed t = Fixed::from_int(i) / Fixed::from_int(n);
    const Fixed x =
        FixedMath::lerp_string(Fixed::from_int(c->fatal_cut_start_pos_x), Fixed::from_int(pos.x), t);
    const Fixed y =
        FixedMath::lerp_string(Fixed::from_int(c->fatal_cut_start_pos_y), Fixed::from_int(pos.y), t);
    sim::Hitbox* hitbox = all_hitbox_nodes[static_cast<std::size_t>(i)];
    // Offsets are relative to the cowboy and mirrored by facing. After a dash from 100 to 220
    // facing right, the first of four gets -120 and the last -30; the same dash to the left gives
    // the same values.
    hitbox->x = FixedMath::round(x - Fixed::from_int(pos.x)) * c->get_facing_int();
    hitbox->y = FixedMath::round(y - Fixed::from_int(pos.y)) - 16;
  }
  return std::nullopt;
}

sim::StateResult WeebCut::_tick() {
  sim::Fighter* f = fighter();
  if (!f) return std::nullopt;
  if (current_tick > 12) {
    f->apply_grav();
    f->apply_fric();
  }
  // A block at any earlier tick is remembered until tick 36, then opens the interrupt once.
  if (current_tick > 35 && got_blocked) {
    enable_interrupt();
    got_blocked = false;
  }
  f->apply_forces_no_limit();
  return std::nullopt;
}

bool WeebCut::is_usable() const {
  const Cowboy* c = dynamic_cast<Cowboy*>(fighter());
  return c && SuperMove::is_usable() && !c->cut_projectile.empty();
}

void WeebCut::on_got_blocked() {
  SuperMove::on_got_blocked();
  got_blocked = true;
}

}  // namespace characters::swordandgun

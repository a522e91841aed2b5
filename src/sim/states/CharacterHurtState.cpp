#include "sim/states/CharacterHurtState.h"

#include "sim/fighter/Fighter.h"

namespace sim {

void CharacterHurtState::on_enter_tree() {
  CharacterState::on_enter_tree();
  is_hurt_state = true;
}

std::int64_t CharacterHurtState::hitstun_modifier(const HitboxData& record) const {
  return record.counter_hit ? COUNTER_HIT_ADDITIONAL_HITSTUN_FRAMES : 0;
}
std::int64_t CharacterHurtState::global_hitstun_modifier(std::int64_t ticks) const { return ticks; }
std::int64_t CharacterHurtState::brace_shave_hitstun(std::int64_t hitstun) const { return hitstun; }
std::int64_t CharacterHurtState::di_shave_hitstun(std::int64_t hitstun, Fixed, Fixed) const { return hitstun; }
FixedVec2 CharacterHurtState::get_vacuum_dir(const HitboxData&) const { return {}; }
Fixed CharacterHurtState::get_x_dir(const HitboxData& record) const { return record.dir_x; }
void CharacterHurtState::store_hitbox() {}
StateResult CharacterHurtState::_enter_shared() { return CharacterState::_enter_shared(); }
StateResult CharacterHurtState::_tick_shared() { return CharacterState::_tick_shared(); }
void CharacterHurtState::_exit_shared() { CharacterState::_exit_shared(); }
FixedVec2 CharacterHurtState::knockback_dir(Fixed x, Fixed y) const { return {x, y}; }
void CharacterHurtState::face_against(Fixed) {}
bool CharacterHurtState::wall_slam_allowed() const { return false; }
void CharacterHurtState::take_counter_hit() {}
CharacterHurtState::BOUNCE CharacterHurtState::wall_hit() const { return BOUNCE::NO_BOUNCE; }
std::string CharacterHurtState::grounded_hurt_animation() const { return "HurtGroundedMid"; }
void CharacterHurtState::set_animation(const std::string&) {}
void CharacterHurtState::emit_knockback_smoke() {}

}  // namespace sim

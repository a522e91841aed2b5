/*
 * Holds the opponent through a throw and lets it go with a hit. _frame_0_shared puts the opponent
 * into its grabbed state and places it, _tick_shared refreshes the throw position from the sprite
 * tables, and _tick_after moves the victim there. The released flag steers all this: while it is
 * false the victim is carried along, and _release sets it, so that the hit's own motion is not
 * overwritten. A throw with release off stays in the holding phase until something calls _release.
 */
#include "sim/states/ThrowState.h"

#include "engine/Log.h"
#include "sim/fighter/Fighter.h"
#include "sim/object/FrameSprite.h"
#include "sim/object/PresentationEvent.h"

namespace sim {

namespace {

constexpr const char* LOG = "ThrowState";
constexpr std::int64_t TICKS_PER_SECOND = 60;

}  // namespace

// ---- Throw position ----

std::string ThrowState::sprite_frame_key() const {
  // Sprite animation "Throw" at frame 3 gives the key "Throw:3". The empty key tells
  // update_throw_position to do nothing.
  if (!host || !host->sprite) return {};
  return host->sprite->animation + ":" + std::to_string(host->sprite->frame);
}

std::optional<engine::Vector2i> ThrowState::table_position(const engine::Dictionary& table,
                                                           const std::string& key) const {
  const engine::Variant* entry = table.find(key);
  // A missing entry is normal and passes silently, while a malformed one is logged below. Both
  // return nothing, so the caller goes on to its next table.
  if (!entry) return std::nullopt;
  if (entry->is_dictionary()) {
    const engine::Variant x = entry->as_dictionary().get("x", engine::Variant());
    const engine::Variant y = entry->as_dictionary().get("y", engine::Variant());
    if (x.is_int() && y.is_int()) return engine::Vector2i{x.as_int(), y.as_int()};
  }
  engine::log_error(LOG, get_name() + ": throw position \"" + key + "\" needs whole numbers x and y, got " +
                             entry->to_display_string());
  return std::nullopt;
}

void ThrowState::update_throw_position() {
  Fighter* f = fighter();
  const std::string key = sprite_frame_key();
  if (!f || key.empty()) return;
  // The state's own table overrides the fighter's. If neither has the frame, the last throw
  // position stays in force, so tables need entries only where the position changes.
  std::optional<engine::Vector2i> pos = table_position(throw_positions, key);
  if (!pos) pos = table_position(f->throw_positions, key);
  if (pos) f->set_throw_position(pos->x, pos->y);
}

void ThrowState::move_victim_to_throw_pos() {
  Fighter* f = fighter();
  Fighter* victim = f ? f->opponent() : nullptr;
  if (!victim) return;
  const engine::Vector2i pos = f->get_global_throw_pos();
  victim->set_pos(pos.x, pos.y);
}

// ---- Timeline ----

StateResult ThrowState::_frame_0_shared() {
  // The base hook runs first so that a throw still goes through the super bookkeeping; its result
  // is handed back at the end.
  StateResult result = CharacterState::_frame_0_shared();
  Fighter* f = fighter();
  if (!f) return result;
  if (Fighter* victim = f->opponent()) victim->change_state(GRABBED_STATE);
  // The start position lasts only until a sprite frame with a table entry comes up, since
  // _tick_shared looks the tables up on every tick.
  if (use_start_throw_pos) {
    f->set_throw_position(start_throw_pos_x, start_throw_pos_y);
  } else {
    update_throw_position();
  }
  move_victim_to_throw_pos();
  return result;
}

void ThrowState::_tick_before() {
  CharacterState::_tick_before();
  Fighter* f = fighter();
  if (!f || current_tick != 0) return;
  // The state object is reused, and an earlier release left this false.
  throw_ = true;
  // A reverse throw turns the thrower round once, at tick 0, unless the state must keep the
  // direction of the one before it.
  if (reverse && !force_same_direction_as_previous_state) {
    f->reverse_state = false;
    f->set_facing(-f->get_facing_int(), true);
  }
  f->start_invulnerability();
  released = false;
}

StateResult ThrowState::_tick_shared() {
  // The throw ends by its length or its release, never by what the shared tick answers.
  CharacterState::_tick_shared();
  Fighter* f = fighter();
  if (!f) return std::nullopt;
  // Compares with the counter plus one: release_frame 10 lets go while current_tick is 9. The
  // default -1 would need a tick of -2, so it does not trigger a release.
  if (!released && release && current_tick + 1 == release_frame) _release();
  if (!released) {
    f->colliding_with_opponent = false;
    if (Fighter* victim = f->opponent()) victim->colliding_with_opponent = false;
  }
  // Also runs on the tick of the release. The victim is unaffected by then, because _tick_after
  // stops placing it once released is set.
  update_throw_position();
  return std::nullopt;
}

StateResult ThrowState::_tick_after() {
  StateResult result = CharacterState::_tick_after();
  Fighter* f = fighter();
  if (!f || released) return result;
  f->update_data();
  move_victim_to_throw_pos();
  return result;
}

void ThrowState::_exit() { released = false; }

// ---- Release ----

HitboxData ThrowState::release_record() const {
  HitboxData r;
  if (const Fighter* f = fighter()) r.set_attacker(*f);
  r.hit_height = hit_height;
  r.hitstun_ticks = hitstun_ticks;
  r.victim_hitlag = victim_hitlag;
  r.knockback = knockback;
  r.damage = damage;
  r.dir_x = dir_x;
  r.dir_y = dir_y;
  r.hitlag_ticks = hitlag_ticks;
  r.disable_collision = disable_collision;
  r.knockdown = knockdown;
  r.aerial_hit_state = aerial_hit_state;
  r.grounded_hit_state = grounded_hit_state;
  r.name = get_name();
  r.ground_bounce = ground_bounce;
  r.throw_ = throw_;
  r.hard_knockdown = hard_knockdown;
  r.force_grounded = force_grounded;
  r.wall_slam = wall_slam;
  r.knockdown_extends_hitstun = knockdown_extends_hitstun;
  r.hits_otg = hits_otg;
  r.screenshake_amount = screenshake_amount;
  r.screenshake_frames = screenshake_frames;
  r.di_modifier = di_modifier;
  r.increment_combo = increment_combo;
  r.damage_proration = damage_proration;
  r.damage_in_combo = damage_in_combo;
  r.air_ground_bounce = air_ground_bounce;
  r.minimum_grounded_frames = minimum_grounded_frames;
  // Copied only when set, so that an empty setting leaves the record's own default in place.
  if (!misc_data.empty()) r.misc_data = misc_data;
  // Has to follow the copies of damage and damage_in_combo, because it settles the second from
  // them: -1 there stands for the plain damage.
  r.resolve_damage_in_combo();
  return r;
}

void ThrowState::_release() {
  Fighter* f = fighter();
  if (!f) return;
  // Cleared before release_record copies it, so the hit that ends the throw is not itself marked
  // as a throw.
  throw_ = false;
  released = true;
  if (use_release_throw_pos) {
    f->set_throw_position(release_throw_pos_x, release_throw_pos_y);
  } else {
    update_throw_position();
  }
  Fighter* victim = f->opponent();
  if (victim) {
    const engine::Vector2i pos = f->get_global_throw_pos();
    victim->set_pos(pos.x, pos.y);
    const std::int64_t thrower_x = f->get_pos().x;
    // Turns the victim towards the thrower: with the thrower at x 100 and the victim at 80 it
    // faces 1, to the right. At equal x there is no side to choose, and the facing is kept.
    if (thrower_x != pos.x) victim->set_facing(thrower_x > pos.x ? 1 : -1, true);
    // Comes after the placing and turning, so the hit meets the victim at the release position.
    victim->hit_by(release_record());
  }
  // Ghosts cause no shake. The length is converted from ticks to seconds: 30 frames become 30 / 60
  // = 0.5.
  if (screenshake_amount > 0 && screenshake_frames > 0 && !f->is_ghost) {
    f->screen_bump({}, Fixed::from_int(screenshake_amount),
                   Fixed::from_int(screenshake_frames) / Fixed::from_int(TICKS_PER_SECOND));
  }
  play_release_sound();
}

void ThrowState::play_release_sound() {
  Fighter* f = fighter();
  // Without a release sound the bass is skipped as well, whatever play_release_sfx_bass says.
  if (!f || release_sfx.empty()) return;
  PresentationEvent sound;
  sound.kind = PresentationEvent::Kind::PlaySound;
  sound.name = release_sfx;
  sound.config = engine::Dictionary{{"state", get_name()}, {"volume_db", release_sfx_volume}};
  f->record(std::move(sound));
  if (play_release_sfx_bass) f->play_sound(BASS_SOUND);
}

}  // namespace sim

/*
 * Runs an attack box from activation through its timed or looping window to the hit itself, and
 * works out the knockback, hitstun and hitlag that the hit carries. Each tick moves the box with
 * its host, and hit() filters the target, records it for the whole group, hands the victim a data
 * record, then applies sparks, pushback and sound on the attacker's side. Grouped boxes share
 * their hit lists and whiff sound, so several boxes act as one attack. Sounds are recorded on the
 * host as events rather than played here.
 */
#include "sim/hitbox/Hitbox.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/Log.h"
#include "engine/Utils.h"
#include "sim/fixed/FixedMath.h"
#include "sim/hitbox/HitboxFighter.h"
#include "sim/hitbox/SweptHitbox.h"
#include "sim/object/BaseObj.h"
#include "sim/object/MatchContext.h"
#include "sim/object/ObjHooks.h"
#include "sim/object/PresentationEvent.h"

namespace sim {

namespace {

constexpr std::string_view LOG = "Hitbox";

// Casts sideways from the object to its fighter interface; null, or an object that is no fighter,
// gives null. The const_cast lets const queries such as get_real_hitstun use the same helper.
HitboxFighter* as_fighter(const BaseObj* obj) {
  return dynamic_cast<HitboxFighter*>(const_cast<BaseObj*>(obj));
}

// The name combo_moves_used knows a move by.
std::string state_name_of(const BaseObj& obj) { return obj.current_state_name(); }

// Walks up the parents, so the nearest enclosing object wins when objects are nested.
BaseObj* owning_object(const engine::Node& node) {
  for (engine::Node* n = node.get_parent(); n; n = n->get_parent()) {
    if (auto* obj = node_cast<BaseObj>(n)) return obj;
  }
  return nullptr;
}

FixedVec2 whole(engine::Vector2i v) { return {Fixed::from_int(v.x), Fixed::from_int(v.y)}; }

double to_double(Fixed f) { return static_cast<double>(f.raw()) / static_cast<double>(Fixed::UNITS_PER_ONE); }

}  // namespace

// ---- Copies ----

Hitbox::Hitbox(const Hitbox& other)
    : CollisionBox(other),
      ObjectHitbox(other),
      HitboxFields(other),
      initialized_(other.initialized_),
      audio_ready_(other.audio_ready_),
      cloned_with_host_(other.host != nullptr) {
  // Group members are siblings under one state: the clone finds its own by name.
  for (const Hitbox* member : other.grouped_hitboxes) {
    // The box itself counts as a member even when it has no parent, so a group that lists its own
    // box survives copying.
    if (member == &other || (member->get_parent() && member->get_parent() == other.get_parent())) {
      group_names_.push_back(member->get_name());
    } else {
      engine::log_warning(
          LOG, other.get_name() + ": group member " + member->get_name() + " is not a sibling; not copied");
    }
  }
}

// Finishes a copy once the clone's parent and siblings can be looked up, which the copy
// constructor cannot do. It rebuilds the host and group pointers so that they refer to the clone's
// own tree.
void Hitbox::on_cloned() {
  // A box copied without a host stays without one, even if the clone now sits under an object.
  host = cloned_with_host_ ? owning_object(*this) : nullptr;
  grouped_hitboxes.clear();
  for (const std::string& name : group_names_) {
    if (name == get_name()) {
      grouped_hitboxes.push_back(this);
    } else if (get_parent()) {
      if (auto* member = dynamic_cast<Hitbox*>(get_parent()->find_child(name, false)))
        grouped_hitboxes.push_back(member);
    }
  }
  group_names_.clear();
  // A deferred setup_audio captured the original box, so a clone taken before that call ran has to
  // queue its own or it would stay silent.
  if (initialized_ && !audio_ready_) call_deferred([this] { setup_audio(); });
}

// ---- Life cycle ----

void Hitbox::init() {
  // A second call would queue setup_audio again and could overwrite settings changed since the
  // first.
  if (initialized_) return;
  width = std::abs(width);
  height = std::abs(height);
  // Here -1 means "same as hitstun_ticks"; it is settled once, so later changes to hitstun_ticks
  // do not carry over.
  if (combo_hitstun_ticks == -1) combo_hitstun_ticks = hitstun_ticks;
  if (hitbox_type == HitboxType::Detect) can_clash = false;
  if (looping && loop_active_ticks + loop_inactive_ticks <= 0) {
    engine::log_warning(LOG, get_name() +
                                 ": a loop needs enabled and disabled windows of more than 0 ticks together; "
                                 "it stays enabled");
  }
  initialized_ = true;
  call_deferred([this] { setup_audio(); });
}

// Reads the host when the deferred call runs, not when init() queued it. Without a host, or on a
// ghost, has_sound_player stays false and the box records no sound.
void Hitbox::setup_audio() { audio_ready_ = host && !host->is_ghost; }

void Hitbox::activate() {
  if (active) return;
  if (host) {
    const engine::Vector2i pos = host->get_pos();
    // The position must be current before the whiff effects below, since both take their place
    // from get_center().
    update_position(pos.x, pos.y);
  }
  spawn_whiff_particle();
  play_whiff_sound();
  current_tick = 0;
  active = true;
  enabled = true;
  // The hook runs with the box already active but before the -1 hitlag defaults are filled in, so
  // a value it sets for them is kept.
  if (host && host->hooks) host->hooks->hitbox_activated(*this);
  // Turbo makes every attack hit-cancellable; a throw box is known by its class, since its throw
  // flag is only set once its own activation has run.
  if (HitboxFighter* fighter = as_fighter(host);
      fighter && fighter->fighter_turbo_mode() && !is_throw_box()) {
    cancellable = true;
  }
  // The order matters, as the combo value inherits from the settled plain one: with hitlag_ticks 8
  // and both at -1, both become 8; with victim_hitlag 12, the combo value becomes 12. bump_camera
  // may also read victim_hitlag as its length, so it comes last.
  if (victim_hitlag == -1) victim_hitlag = hitlag_ticks;
  if (combo_victim_hitlag == -1) combo_victim_hitlag = victim_hitlag;
  if (bump_on_whiff) bump_camera(Fixed::one());
}

void Hitbox::deactivate() {
  played_whiff_sound = false;
  active = false;
  enabled = false;
  // Clears this box's list only; the other members of the group keep theirs.
  hit_objects.clear();
  if (host && host->hooks) host->hooks->hitbox_deactivated(*this);
}

void Hitbox::tick() {
  if (!active) return;
  if (host) {
    const engine::Vector2i pos = host->get_pos();
    update_position(pos.x, pos.y);
  }
  const std::int64_t period = loop_active_ticks + loop_inactive_ticks;
  if (looping && period > 0) {
    const bool was_enabled = enabled;
    // With 3 enabled and 2 disabled ticks the period is 5: counts 0 to 2 are enabled, 3 and 4
    // disabled, and 5 starts the next window.
    enabled = current_tick % period < loop_active_ticks;
    if (was_enabled && !enabled) {
      // Each enabled window is a fresh attack: the group may hit the same objects again.
      for (Hitbox* member : group_members()) member->hit_objects.clear();
      played_whiff_sound = false;
    } else if (!was_enabled && enabled) {
      play_whiff_sound();
    }
  }
  ++current_tick;
  // The count has just been raised, so with active_ticks 3 the fourth call reaches 4 and ends the
  // box. An always_on box keeps counting, which its loop still relies on.
  if (current_tick > active_ticks && !always_on) deactivate();
}

// ---- Hitting ----

void Hitbox::hit(BaseObj& obj) {
  if (!host) {
    engine::log_error(LOG, get_name() + ": a hitbox without an owner cannot hit");
    return;
  }
  BaseObj& owner = *host;
  // These three tests leave no trace: a target turned away here is not recorded and may be hit on
  // a later tick. Checking this box's own list covers the group, because save_hit_object writes to
  // every member.
  if (obj.is_invulnerable_to(*this, &owner)) return;
  if (std::find(hit_objects.begin(), hit_objects.end(), obj.obj_name) != hit_objects.end()) return;
  // General invulnerability does not stop a ThrowHit box, though the test above for this
  // particular hitbox still can.
  if (obj.invulnerable && hitbox_type != HitboxType::ThrowHit) return;

  // Taken before the pre-hit hook, so a hook that changes the direction alters the victim's record
  // but not the spark.
  FixedVec2 spark_dir = get_dir(true);
  if (grounded_hit_state == "HurtGrounded" && obj.is_grounded()) spark_dir.y = Fixed::zero();

  // Recorded before anything reacts, so a detection, a parry or a block uses up the hit just as a
  // clean one does.
  save_hit_object(obj);
  if (hitbox_type == HitboxType::Detect) {
    owner.detect(obj);
    return;
  }
  // A hook may still change the settings: the record is taken after it.
  if (owner.hooks) owner.hooks->hitbox_pre_hit(*this, obj);
  obj.hit_by(to_data());

  // The victim has resolved the hit; a parry, block or brace only holds back the attacker's side.
  bool can_hit = true;
  if (HitboxFighter* victim = as_fighter(&obj)) {
    if (HitboxFighter* attacker = as_fighter(&owner)) attacker->fighter_end_feint_on_hit();
    // A box that bumps on whiff already shook the camera in activate(); this avoids a second bump
    // for the same attack. It happens even if the hit turns out to be parried.
    if (!bump_on_whiff) bump_camera(victim->fighter_global_hitstop_modifier());
    if (victim->fighter_can_parry_hitbox(*this) || victim->fighter_has_parried_hitbox(get_name())) {
      can_hit = false;
      got_parried.emit();
    }
    if (victim->fighter_can_counter_hitbox(*this)) can_hit = false;
    if (!hits_vs_dizzy && state_name_of(obj) == "HurtDizzy") can_hit = false;
  }
  // Past this point come only the attacker's rewards: sparks, pushback, hit sounds and the
  // hit_something signal. The victim's hit_by has already run either way.
  if (!can_hit) return;

  if (spawn_particle_effect) {
    spawn_particle(hit_particle, obj, spark_dir, false);
    if (!replace_hit_particle) spawn_particle(HIT_PARTICLE, obj, spark_dir, true);
  }
  const HitboxFighter* attacker = as_fighter(&owner);
  // The extra push grows with the attacker's combo count; a host that is no fighter counts as 0
  // and adds nothing.
  const Fixed combo_term = COMBO_PUSHBACK_COEFFICIENT *
                           Fixed::from_int(attacker ? attacker->fighter_hitstun_decay_combo_count() : 0);
  // The total is split evenly and both sides get the same signed value: a pushback_x of 4 with no
  // combo term gives -2 to each.
  const Fixed pushback = -(pushback_x + combo_term) / Fixed::from_int(2);
  owner.add_pushback(pushback);
  obj.add_pushback(pushback);
  // A projectile's hit also pushes the fighter who owns it.
  if (BaseObj* other = obj.get_opponent(); other && other != &owner) other->add_pushback(pushback);
  if (has_sound_player(hit_sound) && !resimulating()) {
    record_sound(hit_sound, hit_sound_volume);
    // With bass_on_whiff the bass belongs to the whiff sound, so it is not recorded again on the
    // hit.
    if (!bass_on_whiff && has_sound_player(hit_bass_sound)) record_sound(hit_bass_sound, bass_sound_volume);
  }
  hit_something.emit(&obj, this);
}

HitboxData Hitbox::to_data() const { return HitboxData(*this); }

// Tells whether the hit counts as a counter hit. A host that is no fighter never scores one, and a
// turn already marked as a counter hit settles the answer before the opponent is looked at.
bool Hitbox::is_counter_hit() const {
  HitboxFighter* owner = as_fighter(host);
  if (!owner) return false;
  if (owner->fighter_counterhit_this_turn()) return true;
  HitboxFighter* opponent = as_fighter(host->get_opponent());
  if (!opponent) return false;
  if (can_counter_hit && owner->fighter_initiative() && opponent->fighter_state_has_hitboxes() &&
      opponent->fighter_state_can_be_counterhit()) {
    return true;
  }
  // A brace that does not counter this hit is punished whatever can_counter_hit says.
  return opponent->fighter_state_is_brace() && !opponent->fighter_can_counter_hitbox(*this);
}

// Finds the fighter behind the attack: the host itself, or the fighter a projectile reports. A
// non-null result is known to be a fighter, which get_real_hitstun relies on when it uses the cast
// unchecked.
BaseObj* Hitbox::creator_fighter() const {
  if (!host) return nullptr;
  if (as_fighter(host)) return host;
  BaseObj* fighter = host->get_fighter();
  return as_fighter(fighter) ? fighter : nullptr;
}

Fixed Hitbox::get_real_knockback() const {
  const BaseObj* creator = creator_fighter();
  HitboxFighter* owner = as_fighter(host);
  // Needs the host itself to be a fighter, so a projectile keeps its plain knockback whatever the
  // combo.
  if (!creator || !owner) return knockback;
  const std::optional<std::int64_t> uses = owner->fighter_combo_moves_used(state_name_of(*host));
  if (!uses) return knockback;
  const BaseObj* opponent = host->get_opponent();
  const Fixed factor = (opponent && opponent->is_grounded())
                           ? COMBO_SAME_MOVE_KNOCKBACK_INCREASE_AMOUNT_GROUNDED
                           : COMBO_SAME_MOVE_KNOCKBACK_INCREASE_AMOUNT_AERIAL;
  // Compounds per earlier use of the move: 0 uses multiply by 1, 2 uses by the factor squared. The
  // cap is applied on this path only.
  const Fixed scaled = knockback * FixedMath::powu(factor, *uses);
  return scaled > MAX_KNOCKBACK ? MAX_KNOCKBACK : scaled;
}

std::int64_t Hitbox::get_real_hitstun() const {
  const BaseObj* creator = creator_fighter();
  if (!creator) return hitstun_ticks;
  std::int64_t ticks = creator->combo_count <= 0 ? hitstun_ticks : combo_hitstun_ticks;
  // Noted before scaling, so that a hit set up with no hitstun is not given a tick at the end.
  const bool positive = ticks > 0;
  const std::int64_t proration = as_fighter(creator)->fighter_combo_proration();
  // The first level of proration is free: a proration of 3 takes off two steps.
  if (proration > 1) ticks -= PRORATION_HITSTUN_ADJUSTMENT_AMOUNT * (proration - 1);
  if (HitboxFighter* owner = as_fighter(host)) {
    if (const std::optional<std::int64_t> uses = owner->fighter_combo_moves_used(state_name_of(*host))) {
      // Repeating a move costs one step even at 0 recorded uses, but this stage never takes more
      // than half of a positive value: 20 ticks stay at 10 or above. A value of 1 can become 0,
      // since 1 / 2 is 0, and is restored below.
      ticks = std::max(ticks - COMBO_SAME_MOVE_HITSTUN_DECREASE_AMOUNT * (*uses + 1), ticks / 2);
    }
  }
  // Scaling never takes away the last tick of a hit that had hitstun.
  if (positive && ticks <= 0) ticks = 1;
  return ticks;
}

std::int64_t Hitbox::get_real_victim_hitlag() const {
  // The combo count is the creating fighter's, so a projectile follows the combo of the fighter
  // behind it.
  const BaseObj* creator = creator_fighter();
  return creator && creator->combo_count > 0 ? combo_victim_hitlag : victim_hitlag;
}

// ---- The group's list of objects hit ----

std::vector<Hitbox*> Hitbox::group_members() const {
  // An empty list means a group of one. A filled list is returned as it stands, so this box is in
  // it only if it was listed.
  if (grouped_hitboxes.empty()) return {const_cast<Hitbox*>(this)};
  return grouped_hitboxes;
}

void Hitbox::save_hit_object(const BaseObj& obj) {
  for (Hitbox* member : group_members()) member->hit_objects.push_back(obj.obj_name);
}

// Marks an object as hit without a hit taking place. Unlike save_hit_object, which hit() calls
// only after its own check, it has to guard against duplicates itself.
void Hitbox::add_hit_object(const std::string& obj_name) {
  for (Hitbox* member : group_members()) {
    std::vector<std::string>& list = member->hit_objects;
    if (std::find(list.begin(), list.end(), obj_name) == list.end()) list.push_back(obj_name);
  }
}

bool Hitbox::already_hit_object(const BaseObj& obj) const {
  for (const Hitbox* member : group_members()) {
    const std::vector<std::string>& list = member->hit_objects;
    if (std::find(list.begin(), list.end(), obj.obj_name) != list.end()) return true;
  }
  return false;
}

void Hitbox::reset_hit_objects() {
  // Cleared separately because the group list need not contain this box.
  hit_objects.clear();
  for (Hitbox* member : group_members()) member->hit_objects.clear();
  // An enabled box is restarted in full, with its tick count back at 0 and its whiff effects run
  // again. deactivate() must come first, as activate() returns at once on an active box. A loop in
  // its disabled window only has its lists cleared.
  if (active && enabled) {
    deactivate();
    activate();
  }
}

// ---- Queries ----

bool Hitbox::otg_check(const BaseObj& obj) const { return !obj.is_otg() || hits_otg; }

// A box without a host also counts as a projectile here.
bool Hitbox::is_projectile() const { return as_fighter(host) == nullptr; }

FixedVec2 Hitbox::get_dir(bool facing_on) const {
  // Facing mirrors only the horizontal part; the vertical part is the same on both sides.
  return {facing_on ? dir_x * Fixed::from_int(get_facing_int()) : dir_x, dir_y};
}

engine::Vector2 Hitbox::get_dir_float(bool facing_on) const {
  const FixedVec2 dir = get_dir(facing_on);
  return {to_double(dir.x), to_double(dir.y)};
}

double Hitbox::get_angle_float(bool facing_on) const {
  const engine::Vector2 dir = get_dir_float(facing_on);
  // Works in doubles, whose last digits may differ between maths libraries, unlike the integer
  // FixedMath::atan2; keep the result out of simulation state.
  return std::atan2(dir.y, dir.x);
}

// ---- Geometry ----

bool Hitbox::overlaps(const CollisionBox& other) const {
  // A swept box has its own overlap test, so the question is turned round and put to it;
  // contact_point does the same, which keeps the two answers consistent.
  if (const auto* swept = node_cast<SweptHitbox>(&other)) return swept->overlaps(*this);
  return CollisionBox::overlaps(other);
}

// Gives the middle of the shared rectangle, with extents measured from the centre to the edge. For
// centres 0 and 30 with extents 10 and 25, the overlap runs from 5 to 10 and the result is 7.5.
// Boxes that only touch still count as overlapping; separate ones give the midpoint of their
// centres.
FixedVec2 Hitbox::meeting_point(FixedVec2 center_a, FixedVec2 extents_a, FixedVec2 center_b,
                                FixedVec2 extents_b) {
  const Fixed left = std::max(center_a.x - extents_a.x, center_b.x - extents_b.x);
  const Fixed right = std::min(center_a.x + extents_a.x, center_b.x + extents_b.x);
  const Fixed top = std::max(center_a.y - extents_a.y, center_b.y - extents_b.y);
  const Fixed bottom = std::min(center_a.y + extents_a.y, center_b.y + extents_b.y);
  const Fixed two = Fixed::from_int(2);
  if (left <= right && top <= bottom) return {(left + right) / two, (top + bottom) / two};
  return {(center_a.x + center_b.x) / two, (center_a.y + center_b.y) / two};
}

FixedVec2 Hitbox::contact_point(const CollisionBox& other) const {
  if (const auto* swept = node_cast<SweptHitbox>(&other)) return swept->contact_point(*this);
  // Width and height go in as extents, so they are half sizes, not full ones.
  return meeting_point(whole(get_center()), {Fixed::from_int(width), Fixed::from_int(height)},
                       whole(other.get_center()),
                       {Fixed::from_int(other.width), Fixed::from_int(other.height)});
}

engine::Vector2 Hitbox::get_overlap_center_float(const CollisionBox& other) const {
  const FixedVec2 p = contact_point(other);
  return {to_double(p.x), to_double(p.y)};
}

// ---- Effects ----

bool Hitbox::resimulating() const { return host && host->match() && host->match()->resimulating; }

bool Hitbox::has_sound_player(const std::string& sound) const {
  return audio_ready_ && !sound.empty() && host && !host->is_ghost;
}

// Uses host unchecked, so call it only after has_sound_player has returned true.
void Hitbox::record_sound(const std::string& sound, double volume_db) const {
  PresentationEvent event;
  event.kind = PresentationEvent::Kind::PlaySound;
  event.name = sound;
  event.position = whole(get_center());
  // A hitbox's own sound rather than one of the object's players: the view plays it at the box.
  event.config = engine::Dictionary{{"hitbox", get_name()},
                                    {"volume_db", volume_db},
                                    {"pitch_variation", sfx_pitch_variation},
                                    {"override_same_sfx", override_same_sfx},
                                    {"override_same_wav", override_same_wav}};
  host->record(std::move(event));
}

void Hitbox::play_whiff_sound() {
  if (!host || host->is_ghost || resimulating() || !has_sound_player(whiff_sound)) return;
  // One continuous attack of several grouped boxes whiffs once.
  for (const Hitbox* member : group_members()) {
    if (member->played_whiff_sound) return;
  }
  // Only this box is marked; the others learn of it through the group check above.
  played_whiff_sound = true;
  record_sound(whiff_sound, whiff_sound_volume);
  if (bass_on_whiff && has_sound_player(hit_bass_sound)) record_sound(hit_bass_sound, bass_sound_volume);
}

void Hitbox::spawn_whiff_particle() {
  if (whiff_particle.empty() || !host) return;
  host->spawn_particle_effect(whiff_particle, whole(get_center()),
                              {Fixed::from_int(x_facing()), Fixed::zero()});
}

void Hitbox::spawn_particle(const std::string& particle, const BaseObj& obj, FixedVec2 dir,
                            bool style_spark) {
  if (particle.empty() || !host || resimulating()) return;
  // An object without a hurtbox has no contact area to measure, so the effect appears at its
  // position.
  const FixedVec2 at = obj.hurtbox ? contact_point(*obj.hurtbox) : whole(obj.get_pos());
  // The style spark goes as a hit spark, so that the view can show the standard one instead when the
  // player has switched style sparks off.
  host->_spawn_particle_effect(
      particle, at, dir, style_spark ? PresentationEvent::Kind::HitSpark : PresentationEvent::Kind::Effect);
}

void Hitbox::bump_camera(Fixed modifier) const {
  if (!host || host->is_ghost) return;
  // A negative frame count means the shake lasts as long as the victim's hitlag.
  const std::int64_t length = screenshake_frames < 0 ? victim_hitlag : screenshake_frames;
  // Converts at 60 ticks a second: 12 frames are 0.2 seconds, and a modifier of 1.5 makes that
  // 0.3.
  const Fixed seconds = Fixed::from_int(length) / Fixed::from_int(60) * modifier;
  host->screen_bump(camera_bump_dir, Fixed::from_int(screenshake_amount), seconds);
}

// ---- Debug display ----

bool Hitbox::can_draw_box(bool show_hitboxes) const {
  return show_hitboxes ? active && enabled : can_draw_box();
}

std::optional<BoxShape> Hitbox::box_draw() const {
  if (host && host->disabled) return std::nullopt;
  const std::vector<engine::Vector2> points = BoxShape::rect_points(get_rect_float());
  // A projectile's box that nothing can parry shows apart.
  if (host && !as_fighter(host) && !host->always_parriable &&
      (!parriable || !host->has_projectile_parry_window)) {
    return BoxShape::make(BoxShape::Kind::ProjectileHitbox, {1.0, 0.0, 1.0, 1.0}, points);
  }
  // Reached by a fighter's boxes and by projectile boxes that can be parried; an unparriable
  // projectile has returned above even if it is a throw.
  if (throw_) return BoxShape::make(BoxShape::Kind::ThrowBox, {0.6, 0.2, 1.0, 1.0}, points);
  return BoxShape::make(BoxShape::Kind::Hitbox, {1.0, 0.0, 0.0, 1.0}, points);
}

}  // namespace sim

#pragma once
// The attack box. A hitbox is a child of one state and belongs to that state's host (a fighter or
// another object). The state activates it on its scheduled tick and ticks it while it is active; the
// match moves it to its owner, tests it against the other objects' hurtboxes and calls hit() on the one
// that wins. hit() validates the victim, hands it a hit record (HitboxData, already scaled for the
// attacker's combo) and then applies the attacker's side of the hit: shake, sparks, pushback, sounds
// and hit_something.
//
// Presentation (sparks, whiff effects, sounds, shakes) is recorded on the match through the host; the
// match drops it for ghosts and while resimulating.
//
// Hitboxes of one state with equal `group` form one continuous attack: grouped_hitboxes (filled by the
// state, the hitbox itself included) share the record of objects hit.
//
// Overlap, fixed once for every peer:
// - two plain boxes by CollisionBox's rule: half-open spans, so boxes that only touch at an edge do not
//   overlap and a box without area overlaps nothing;
// - a swept box by its sweep test (SweptHitbox.h: at rest, touching edges count; moving, the bands
//   are open);
// - a plain hitbox asked about a swept one answers what the swept one answers, so a clash between the
//   two is found in either test order (a plain hurtbox asked about a swept box finds nothing; the
//   match asks the hitbox).
//
// Contact points, fixed once for every peer and computed in fixed point:
// - two plain boxes meet at the centre of their intersection; boxes that do not intersect (a hit that
//   reached a limb hurtbox) at the midpoint of their centres;
// - a swept box meets another box at the centre of their intersection at the moment of first contact
//   (see SweptHitbox), whichever of the two is asked;
// - a hit spark shows where the hitbox meets the victim's hurtbox (at the victim's position when it
//   has none), and a whiff effect at the box's centre, both mirrored by facing like the box itself.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/Signal.h"
#include "engine/Variant.h"
#include "sim/fixed/Fixed.h"
#include "sim/fixed/FixedVec2.h"
#include "sim/hitbox/HitboxFields.h"
#include "sim/object/BoxShape.h"
#include "sim/object/CollisionBox.h"
#include "sim/object/HitboxData.h"
#include "sim/object/ObjectHitbox.h"

namespace sim {

class BaseObj;
class HitboxFighter;

class Hitbox : public CollisionBox, public ObjectHitbox, public HitboxFields {
  STILLFRAME_NODE(Hitbox)
  STILLFRAME_NODE_KIND(CollisionBox, NodeKind::Hitbox)

  static constexpr Fixed COMBO_PUSHBACK_COEFFICIENT = Fixed::from_text("0.4");
  static constexpr Fixed COMBO_SAME_MOVE_KNOCKBACK_INCREASE_AMOUNT_GROUNDED = Fixed::from_text("1.25");
  static constexpr Fixed COMBO_SAME_MOVE_KNOCKBACK_INCREASE_AMOUNT_AERIAL = Fixed::from_text("1.05");
  static constexpr std::int64_t COMBO_SAME_MOVE_HITSTUN_DECREASE_AMOUNT = 1;
  static constexpr std::int64_t PRORATION_HITSTUN_ADJUSTMENT_AMOUNT = 0;
  static constexpr Fixed MAX_KNOCKBACK = Fixed::from_int(30);

  Hitbox() = default;
  explicit Hitbox(std::string name) : CollisionBox(std::move(name)) {}
  // Copies every field; the signals start empty (the state connects its clone again) and on_cloned
  // points host and grouped_hitboxes at the clone's own nodes (a hitbox without a host keeps none).
  Hitbox(const Hitbox& other);

  // The owning object, set by the state before init.
  BaseObj* host = nullptr;
  // The hitboxes of this one's group, itself included, in child order; filled by the state. Empty
  // counts as this hitbox alone.
  std::vector<Hitbox*> grouped_hitboxes;

  // The hit landed on obj (the first argument); the second is this hitbox.
  engine::Signal<BaseObj*, Hitbox*> hit_something;
  // The victim parried or blocked it.
  engine::Signal<> got_parried;

  // ---- Life cycle ----
  // Once, after the state has set host.
  void init();
  // Nothing when already active.
  virtual void activate();
  void deactivate();
  // One state tick while active: loop windows, the tick count, the end of the active time.
  void tick();

  // ---- Hitting ----
  void hit(BaseObj& obj);
  // A fresh record of the hitbox as it is now.
  HitboxData to_data() const;
  bool is_counter_hit() const;
  Fixed get_real_knockback() const;
  std::int64_t get_real_hitstun() const;
  std::int64_t get_real_victim_hitlag() const;

  // ---- The group's list of objects hit (objects by obj_name) ----
  // Appends the name to every member's list (a name may repeat).
  void save_hit_object(const BaseObj& obj);
  // Appends the name to each member's list that lacks it.
  void add_hit_object(const std::string& obj_name);
  bool already_hit_object(const BaseObj& obj) const;
  // Empties every member's list; an active, enabled hitbox then starts again.
  void reset_hit_objects();

  // ---- Queries ----
  // obj is not lying down, or the hitbox hits lying objects. No rule of the game asks; extensions may.
  bool otg_check(const BaseObj& obj) const;
  // The owner is not a fighter.
  bool is_projectile() const;
  // A throw box by its class (throw_ is set only while one is active).
  virtual bool is_throw_box() const { return false; }
  std::int64_t get_facing_int() const { return facing < 0 ? -1 : 1; }
  // The knockback direction, its x mirrored by facing when facing is set.
  FixedVec2 get_dir(bool facing = false) const;
  // The same for visuals.
  engine::Vector2 get_dir_float(bool facing = false) const;
  double get_angle_float(bool facing = false) const;
  // The owner's fighter for combo scaling: the owner when it is one, else the fighter that made it;
  // null when there is none.
  BaseObj* creator_fighter() const;

  // ---- Geometry ----
  // A plain hitbox asked about a swept one answers what the swept one answers, so a clash between them
  // is found whichever box is tested first.
  bool overlaps(const CollisionBox& other) const override;
  // Where this box meets other (see the contact rules above), in world space.
  virtual FixedVec2 contact_point(const CollisionBox& other) const;
  engine::Vector2 get_overlap_center_float(const CollisionBox& other) const;
  engine::Vector2 get_hit_particle_location(const CollisionBox& hurtbox) const {
    return get_overlap_center_float(hurtbox);
  }

  // ---- Effects ----
  void play_whiff_sound();
  virtual void spawn_whiff_particle();
  // Records a spark of the landed hit on obj through the owner.
  void spawn_particle(const std::string& particle, const BaseObj& obj, FixedVec2 dir, bool style_spark);
  // The sound players exist from the end of the frame of init on, and never on a ghost.
  void setup_audio();

  // ---- Debug display ----
  using CollisionBox::can_draw_box;
  // With the player's hitbox display on: while active and enabled; otherwise the base's rule.
  bool can_draw_box(bool show_hitboxes) const;
  // Nothing when the owner is disabled.
  std::optional<BoxShape> box_draw() const override;

  // ---- ObjectHitbox ----
  engine::Node& hitbox_node() override { return *this; }
  bool hitbox_is_active() const override { return active; }
  bool hitbox_is_enabled() const override { return enabled; }
  bool hitbox_is_looping() const override { return looping; }
  std::int64_t hitbox_priority() const override { return priority; }
  void hitbox_deactivate() override { deactivate(); }
  void hitbox_clear_hits() override { hit_objects.clear(); }
  void hitbox_mark_hit(const std::string& object_name) override { add_hit_object(object_name); }
  bool hitbox_has_hit(const BaseObj& object) const override { return already_hit_object(object); }
  bool hitbox_is_throw() const override { return is_throw_box(); }
  bool hitbox_hits_aerial() const override { return hits_vs_aerial; }
  bool hitbox_hits_grounded() const override { return hits_vs_grounded; }
  bool hitbox_hits_standing() const override { return hits_vs_standing; }
  bool hitbox_hits_downed() const override { return hits_otg; }
  bool hitbox_hits_own_team() const override { return allowed_to_hit_own_team; }
  void hitbox_set_hit_particle(const std::string& scene) override { HIT_PARTICLE = scene; }

 protected:
  void on_cloned() override;
  // The members of the group (this hitbox alone when the state has not grouped it).
  std::vector<Hitbox*> group_members() const;
  // Records one of the hitbox's sounds at its position through the owner.
  void record_sound(const std::string& sound, double volume_db) const;
  bool has_sound_player(const std::string& sound) const;
  bool resimulating() const;
  // The camera shake of this hitbox: its length in ticks as seconds, times modifier.
  void bump_camera(Fixed modifier) const;
  // Where two boxes (centre, half extents) meet: the centre of their intersection, or the midpoint of
  // their centres when they do not intersect.
  static FixedVec2 meeting_point(FixedVec2 center_a, FixedVec2 extents_a, FixedVec2 center_b,
                                 FixedVec2 extents_b);

 private:
  bool initialized_ = false;
  // Set at the end of the frame of init (the sound players exist from then on).
  bool audio_ready_ = false;
  // Names of the group members, taken in the copy constructor and resolved in on_cloned.
  std::vector<std::string> group_names_;
  // The original had an owner: a clone of a hitbox no state has set up yet stays without one.
  bool cloned_with_host_ = false;
};

}  // namespace sim

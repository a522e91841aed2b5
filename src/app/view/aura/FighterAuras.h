#pragma once
// A fighter's auras in the match view: one particle emitter per aura entry of its style, placed at the
// fighter's centre or on a limb of its skeleton, switched on and off by triggers read from the match.
//
// Everything here is the view's: the trackers live beside the emitters, not in the fighter, so nothing
// of an aura can reach the simulation or its state hash. Each fighter's windows run on its own count of
// the ticks it moved (`game_tick`), which stands still through its hitlag and blockstun: the fighter's
// event marks (hit, projectile, burst, perfect parry, attack start), and the opponent's damage, are
// taken at that count on the tick the view first sees them change.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTransform>

#include "app/view/Skeleton.h"
#include "app/view/particles/CustomTrailParticle.h"
#include "sim/style/AuraEntries.h"
#include "sim/style/StyleRecord.h"

class QPainter;

namespace sim {
class Fighter;
}

namespace app::aura {

inline constexpr std::int64_t NEVER = -100000;

// The fighter's marks, in match ticks: continuous ones (the last tick a condition held), rising
// edges, and events.
struct FighterStamps {
  std::int64_t got_hit = NEVER, projectile_spawn = NEVER, projectiles_active = NEVER, combo_active = NEVER,
               being_comboed = NEVER, melee_attack = NEVER, burst = NEVER, perfect_parry = NEVER,
               install_super = NEVER, taunt = NEVER, parry_combo = NEVER;
  std::int64_t combo_started = NEVER, being_comboed_started = NEVER, melee_attack_started = NEVER,
               projectiles_first_active = NEVER, taunt_started = NEVER, parry_combo_started = NEVER;
  bool was_combo = false, was_being_comboed = false, was_projectiles = false, was_taunting = false,
       was_parry_combo = false;
  // The opponent's damage, on this fighter's count.
  std::int64_t opponent_got_hit = NEVER;
  bool initialized = false;
  // A hit was taken in the last update (the opponent's aura takes it on its own count).
  bool got_hit_new = false;
  // The fighter's own event marks as last seen (its clock), to notice a new event.
  std::int64_t seen_got_hit = NEVER, seen_projectile_spawn = NEVER, seen_burst = NEVER,
               seen_perfect_parry = NEVER, seen_melee_started = NEVER;

  // Once per match tick, before any aura looks.
  void update(const sim::Fighter& fighter, std::int64_t tick);
  // After both sides' updates: the opponent's new damage, stamped at this fighter's count.
  void take_opponent_events(const FighterStamps& opponent, std::int64_t tick) {
    if (opponent.got_hit_new) opponent_got_hit = tick;
  }
};

// The count an aura's windows run on: the ticks the fighter moved, not those it stood frozen.
std::int64_t aura_clock(const sim::Fighter& fighter);

// One emitter of an aura entry, with its own threshold trackers.
struct AuraEmitter {
  std::unique_ptr<particles::CustomTrailParticle> emitter;
  sim::AuraEntry entry;
  std::int64_t low_health = NEVER, high_health = NEVER, super_level = NEVER, action_type = NEVER;
  std::int64_t low_health_started = NEVER, high_health_started = NEVER, super_level_started = NEVER,
               action_type_started = NEVER;
  bool was_low_health = false, was_high_health = false, was_super_level = false, was_action_type = false;
  bool thresholds_initialized = false;
  // Per one-shot row: the stamp last reported.
  std::array<std::int64_t, 15> consumed{};
  // The limb it stood at on the last tick (empty: floating).
  std::string resolved_limb;
  AuraEmitter() { consumed.fill(NEVER - 1); }
};

// What the auras need of the fighter as the view draws it.
struct FighterPlacement {
  engine::Vector2 position;  // the drawn feet
  int facing = 1;
  const Skeleton* skeleton = nullptr;
};

// Puts an aura's emitter on a joint of the skeleton, as a match does: the eyes' offsets and, unless it
// keeps position only, the angle of the bone ending there and the pair's mirror. The editor's preview
// calls this too, so it shows an aura where a match would.
void attach_to_limb(particles::CustomTrailParticle& emitter, const sim::AuraEntry& entry, const Skeleton& skeleton,
                    Skeleton::Joint joint);

class FighterAuras {
 public:
  // Live particles of one fighter's auras, their bursts and its hit sparks together.
  static constexpr std::int64_t MAX_LIVE_PARTICLES = 512;
  // And what their stamps may cover in one frame (world units squared): the budget of 200 particles
  // 20 units wide. A style of huge particles would otherwise slow the frame however few there are.
  static constexpr double MAX_DRAWN_AREA = 200.0 * 20.0 * 20.0;

  FighterAuras();
  ~FighterAuras();
  // The emitters hold the budget by address.
  FighterAuras(const FighterAuras&) = delete;
  FighterAuras& operator=(const FighterAuras&) = delete;

  // Builds the auras of a checked style (removing any older ones); an empty style removes them.
  void build(const sim::StyleRecord* style, const sim::Fighter& fighter, const FighterPlacement& placement,
             std::int64_t tick, const sim::Fighter* opponent, const FighterStamps* opponent_stamps);
  void clear();
  // No auras and fresh marks (a new match).
  void reset();
  bool empty() const { return auras_.empty(); }
  // The fighter's "stop particles": every aura and burst copy stops emitting (the triggers may switch
  // an aura on again on a later tick).
  void stop_emitting();
  // Clearing the match's particles: every aura starts over and its burst copies go.
  void clear_particles();

  // The match ticks that ran since the last call (after both sides' stamps are updated): each one
  // decides triggers and placement, then the emitters tick, as the fighter does once per match tick.
  void tick(const sim::Fighter& fighter, const FighterPlacement& placement, std::int64_t tick,
            const sim::Fighter* opponent, const FighterStamps* opponent_stamps, std::int64_t steps = 1);
  // Stamps only (the auras' triggers of the opponent read them even when this side wears none).
  void update_stamps(const sim::Fighter& fighter, std::int64_t tick) { stamps_.update(fighter, tick); }
  void take_opponent_events(const FighterStamps& opponent, std::int64_t tick) {
    stamps_.take_opponent_events(opponent, tick);
  }

  // Drawn in world units; behind: the auras drawn behind the fighter (in_front off), else the others.
  void draw(QPainter& painter, bool behind, double* area_left = nullptr) const;

  const FighterStamps& stamps() const { return stamps_; }
  std::vector<AuraEmitter>& auras() { return auras_; }
  const std::vector<AuraEmitter>& auras() const { return auras_; }
  particles::ParticleBudget& budget() { return budget_; }
  // The mods' hooks of the auras built from now on (not owned; null: none).
  void set_particle_hooks(particles::CustomTrailParticleHooks* hooks) { hooks_ = hooks; }
  // The style the auras were built from (kept: the entries point into it).
  const std::optional<sim::StyleRecord>& style() const { return style_; }

  // ---- The trigger rules (public for the tests) ----
  bool trigger_active(const AuraEmitter& aura, std::int64_t tick, const FighterStamps* opponent) const;
  bool trigger_event_fired(AuraEmitter& aura, std::int64_t tick, const FighterStamps* opponent) const;
  static void update_thresholds(AuraEmitter& aura, const sim::Fighter& fighter, std::int64_t tick);

 private:
  void apply_state(AuraEmitter& aura, const sim::Fighter& fighter, const FighterPlacement& placement,
                   std::int64_t tick, const FighterStamps* opponent);
  QTransform holder(const FighterPlacement& placement) const;

  FighterStamps stamps_;
  std::optional<sim::StyleRecord> style_;
  std::vector<sim::AuraSlot> slots_;
  std::vector<AuraEmitter> auras_;
  particles::ParticleBudget budget_;
  particles::CustomTrailParticleHooks* hooks_ = nullptr;
  std::uint32_t serial_ = 0;
};

}  // namespace app::aura

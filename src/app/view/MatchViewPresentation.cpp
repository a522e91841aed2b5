// What the ticks give the match view: the fighters posed from their states, the events the match
// recorded for presentation (sounds, effects, after-images, camera bumps, rumbles), and the styles'
// hit sparks and auras, drawn only from a checked style.

#include "app/view/MatchView.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "app/view/MatchViewReading.h"
#include "app/view/QtColor.h"
#include "sim/fighter/Fighter.h"
#include "sim/match/Game.h"
#include "sim/state/ObjectState.h"
#include "sim/style/StyleRecord.h"

namespace app {

using namespace match_reading;

namespace {

// A state's own sound carries the state's name; whether it is the entry or the timed one is read off
// the state, which names both (the same name for both: the timed one on its tick).
MatchView::SoundCue sound_cue(const sim::PresentationEvent& e, const sim::BaseObj* owner) {
  MatchView::SoundCue cue{e.object, e.name, e.kind == sim::PresentationEvent::Kind::PlaySound, {}, false};
  // Without a state name in the event's settings the cue goes out with an empty state and is not
  // marked as an entry sound.
  const engine::Variant* state_name = e.config.find(engine::Variant("state"));
  if (!state_name || !state_name->is_string()) return cue;
  cue.state = state_name->as_string();
  // A missing owner, an unknown state or one of another type all end as null here; the cue then
  // keeps the state's name but stays unmarked.
  const auto* state = owner ? dynamic_cast<const sim::ObjectState*>(owner->get_state(cue.state)) : nullptr;
  // A name that is only the entry sound is always the entry. When both sounds share the name, the
  // state's tick decides: with sfx_tick 5, the sound on tick 0 is the entry and the one on tick 5
  // is the timed one.
  if (state && e.name == state->enter_sfx)
    cue.entry = e.name != state->sfx || state->current_tick != state->sfx_tick;
  return cue;
}

}  // namespace

// ---- Ticks ----

void MatchView::pose_fighter(const sim::Fighter& fighter, FighterVisual& visual) const {
  // A fighter without a pose library of its own is posed from standing_.
  const PoseLibrary& library = visual.poses ? *visual.poses : standing_;
  visual.skeleton.set_pose(library.sample(state_name(fighter), state_tick(fighter)));
  visual.position = vec(fighter.get_pos());
  // Facing is reduced to -1 or 1, with zero counted as 1, so it can be used as a multiplier.
  visual.facing = fighter.get_facing_int() < 0 ? -1 : 1;
  visual.motion.velocity = vec(fighter.get_vel());
  visual.motion.time = static_cast<double>(fighter.current_tick);
}

// Finds a state's entry by comparing with what the last call saw: another state, or the same one
// with a lower tick, which means it started over. The memory is updated before any return, or a
// state that raises no dust would look new on each call.
void MatchView::kick_up_dust(const sim::Fighter& fighter, FighterVisual& visual) {
  const sim::StateInterface* state = fighter.current_state();
  const std::int64_t tick = state_tick(fighter);
  const bool entered = state != visual.last_state || tick < visual.last_state_tick;
  visual.last_state = state;
  visual.last_state_tick = tick;
  // A state first seen past its tick 1 raises no dust, since its push-off is already over.
  if (!entered || !state || tick > 1) return;
  const std::string& name = state_name(fighter);
  // A reverse search from position 0 is a prefix test, so names that begin with Dash match, while
  // Jump matches anywhere in the name. AirDash needs its own test because it does not begin with
  // Dash.
  const bool push_off = name.rfind("Dash", 0) == 0 || name == "AirDash" ||
                        name.find("Jump") != std::string::npos || name == "Roll";
  if (!push_off) return;
  const engine::Vector2 at = vec(fighter.get_pos());
  ++still_revision_;
  // The dust flies against the facing, so the visual must have been posed first, as show_state
  // does.
  effects_.spawn(EffectLayer::Look::Dust, at, {-static_cast<double>(visual.facing), 0.0}, visual.facing,
                 QColor(200, 200, 210, 200));
}

void MatchView::show_state() {
  // Both lists hold plain pointers into the matches. Emptying them before the checks means that a
  // match or ghost that is gone leaves no pointer behind.
  objects_.clear();
  ghost_objects_.clear();
  if (game_) {
    for (sim::BaseObj* obj : game_->active_objects()) objects_.push_back(obj);
    for (std::int64_t side = 1; side <= 2; ++side) {
      if (const sim::Fighter* f = game_->get_player(side)) {
        pose_fighter(*f, fighters_[side - 1]);
        // Resimulated ticks still pose the fighter but raise no dust, as they replay moments that
        // may have raised it before.
        if (!game_->resimulating) kick_up_dust(*f, fighters_[side - 1]);
      }
    }
  }
  if (ghost_) {
    for (sim::BaseObj* obj : ghost_->active_objects()) ghost_objects_.push_back(obj);
    for (std::int64_t side = 1; side <= 2; ++side) {
      if (const sim::Fighter* f = ghost_->get_player(side)) pose_fighter(*f, ghost_fighters_[side - 1]);
    }
  }
  // No repaint here: the scene compares the new picture with the last each frame and repaints what moved.
}

// Only the two fighters have a visual; any other object's name gives null, which callers must
// check.
MatchView::FighterVisual* MatchView::visual_for(const std::string& object) {
  if (object == "P1") return &fighters_[0];
  if (object == "P2") return &fighters_[1];
  return nullptr;
}

void MatchView::consume(const std::vector<sim::PresentationEvent>& events) {
  if (!game_ || game_->is_ghost) return;
  // One step per batch is enough to mark the still picture as changed, however many events follow.
  if (!events.empty()) ++still_revision_;
  using Kind = sim::PresentationEvent::Kind;
  for (const sim::PresentationEvent& e : events) {
    const sim::BaseObj* owner = game_->find_object(e.object);
    // An object that can no longer be found counts as side 1 for its colours and style.
    const std::int64_t side = owner ? owner->id : 1;
    switch (e.kind) {
      case Kind::PlaySound:
      case Kind::StopSound:
        if (on_sound) on_sound(sound_cue(e, owner));
        break;
      case Kind::Effect:
      case Kind::HitSpark: {
        if (options.custom_hit_sparks) {
          // Empty settings are turned into nil because spawn_style_spark takes nil as the sign to
          // use the side's own style.
          engine::Variant config = e.config.empty() ? engine::Variant() : engine::Variant(e.config);
          // A refused style spark falls through to the built-in look below, so the hit still shows
          // something.
          if (spawn_style_spark(side, e.name, config, vec(e.position), vec(e.direction))) break;
        }
        EffectLayer::Look look = EffectLayer::look_for_scene(e.name);
        if (e.kind == Kind::HitSpark) look = EffectLayer::Look::Spark;
        engine::Vector2 dir{std::cos(real(e.rotation)), std::sin(real(e.rotation))};
        // Facing left turns the direction around through both components: rotation 0 points to (1,
        // 0) and becomes (-1, 0).
        if (e.facing < 0) dir = {-dir.x, -dir.y};
        QColor color =
            look == EffectLayer::Look::Spark ? QColor(255, 214, 120) : side_color(side).lighter(120);
        if (look == EffectLayer::Look::Dust) color = QColor(200, 200, 210, 200);
        // The order of these choices matters, as later ones win: a spark with Feint in its name
        // ends up purple, not yellow. A nudge takes the event's direction as given, without the
        // rotation or the turn for facing.
        if (e.name.find("Feint") != std::string::npos) color = QColor(190, 120, 255);
        if (look == EffectLayer::Look::Nudge) dir = vec(e.direction);
        effects_.spawn(look, vec(e.position), dir, static_cast<int>(e.facing), color);
        break;
      }
      case Kind::AfterImage: {
        const FighterVisual* visual = visual_for(e.object);
        // An after-image copies a fighter's skeleton, so an event from any other object is
        // dropped.
        if (!visual) break;
        const engine::Variant tint = e.config.get("color");
        QColor color = tint.is_color() ? to_qcolor(tint.as_color()) : QColor(255, 255, 255, 128);
        // The time is turned into ticks at 60 to the second and is at least one: 0.25 gives 15,
        // and 0 gives 1.
        const std::int64_t life = std::max<std::int64_t>(1, std::llround(real(e.time) * 60.0));
        effects_.spawn_after_image(visual->skeleton, vec(e.position), static_cast<int>(e.facing), color,
                                   life);
        break;
      }
      case Kind::LimbEffect: {
        const FighterVisual* visual = visual_for(e.object);
        // The object's own position is the fallback; it is replaced only when the object is a
        // fighter whose skeleton knows the named limb.
        engine::Vector2 at = owner ? vec(owner->get_pos()) : engine::Vector2{};
        if (visual) {
          if (auto limb = visual->skeleton.limb_world_position(e.text, visual->position, visual->facing))
            at = *limb;
        }
        effects_.spawn(EffectLayer::look_for_scene(e.name), at, {static_cast<double>(e.facing), 0.0},
                       static_cast<int>(e.facing), side_color(side).lighter(130));
        break;
      }
      case Kind::StopParticles:
        if (e.object == "P1" || e.object == "P2") auras_[e.object == "P2" ? 1 : 0].stop_emitting();
        break;
      case Kind::DebugText:
        break;
      case Kind::CameraBump:
        camera_.bump(vec(e.direction), real(e.amount), real(e.time), playback_speed_factor);
        break;
      case Kind::CameraFocus:
        camera_.focused_object = e.name;
        break;
      case Kind::Rumble:
        if (FighterVisual* visual = visual_for(e.object)) {
          visual->rumble_amount = real(e.amount);
          // At least one tick, because tick_effects divides by this number. A new rumble replaces
          // the one still running and does not add to it.
          visual->rumble_ticks = std::max<std::int64_t>(1, e.ticks);
          visual->rumble_left = visual->rumble_ticks;
        }
        break;
    }
  }
}

void MatchView::set_particle_hooks(particles::CustomTrailParticleHooks* hooks) {
  // Effects and auras get the hooks right away, while sparks take them from this field as they are
  // spawned.
  particle_hooks_ = hooks;
  effects_.hooks = hooks;
  for (aura::FighterAuras& a : auras_) a.set_particle_hooks(hooks);
}

void MatchView::clear_particles() {
  ++still_revision_;
  effects_.clear();
  // The two spark lists run in parallel, one side index for each spark, so they are emptied
  // together.
  sparks_.clear();
  spark_sides_.clear();
  for (aura::FighterAuras& a : auras_) a.clear_particles();
}

void MatchView::tick_effects(std::int64_t n) {
  ++still_revision_;
  // The auras take the whole count in one call, while effects, sparks and rumbles are stepped one
  // tick at a time below.
  tick_auras(n);
  for (std::int64_t i = 0; i < n; ++i) {
    effects_.tick();
    for (auto& spark : sparks_) spark->tick();
    for (FighterVisual& f : fighters_) {
      // The count drops before the strength is worked out, so a rumble fades evenly to nothing:
      // amount 8 over 4 ticks gives 6, 4, 2 and 0. The tick after that resets the offset.
      if (f.rumble_left > 0) {
        --f.rumble_left;
        const double amount =
            f.rumble_amount * static_cast<double>(f.rumble_left) / static_cast<double>(f.rumble_ticks);
        f.rumble_offset = sim::BaseObj::rumble_offset(amount, rumble_rng_);
      } else {
        f.rumble_offset = {};
      }
    }
  }
  // Going backwards keeps the indexes still to be visited valid after an erase, and both lists
  // lose the same index to stay in step.
  for (std::size_t s = sparks_.size(); s-- > 0;) {
    if (sparks_[s]->alive()) continue;
    sparks_.erase(sparks_.begin() + static_cast<std::ptrdiff_t>(s));
    spark_sides_.erase(spark_sides_.begin() + static_cast<std::ptrdiff_t>(s));
  }
}

// ---- Style effects ----

bool MatchView::spawn_style_spark(std::int64_t side, const std::string& scene, const engine::Variant& custom_config,
                                  engine::Vector2 at, engine::Vector2 direction) {
  static constexpr std::string_view PRESET_PREFIX = "res://fx/hitsparks/";
  static constexpr std::string_view CUSTOM_SCENE = "res://fx/CustomHitEffect";
  const std::size_t i = side == 2 ? 1 : 0;
  refresh_style(i);
  auto spark = std::make_unique<particles::HitSparkEffect>();
  spark->set_hooks(particle_hooks_);
  // The serial goes up before it is used, so sparks spawned one after another get different seeds,
  // and the same order from the same serial repeats them.
  const std::uint32_t seed = 0x6a09e667u + ++spark_serial_ * 0x9e3779b9u;
  bool flip_when_left = false;
  if (scene == CUSTOM_SCENE) {
    // The settings the spark carries, else its side's checked style: never a peer's unchecked one.
    engine::Variant config;
    if (!custom_config.is_nil()) {
      // The settings are wrapped in a small style so that they pass the same check as a whole one.
      // If they fail it, the configuration stays nil; the side's own style is not used in their
      // place.
      if (sim::StyleResult checked = sim::sanitize_style(engine::Dictionary{{"hitspark", "custom"},
                                                                            {"custom_hitspark", custom_config}});
          checked && checked.value().custom_hitspark) {
        config = sim::style_to_variant(checked.value()).get("custom_hitspark");
      }
    } else if (styles_[i] && styles_[i]->custom_hitspark) {
      config = sim::style_to_variant(*styles_[i]).get("custom_hitspark");
    }
    // The spark draws on the same budget as its side's auras.
    spark->configure_custom(config, seed, &auras_[i].budget());
    flip_when_left = config.is_dictionary() && config.as_dictionary().get("flip_when_facing_left").truthy();
  } else if (scene.rfind(PRESET_PREFIX, 0) == 0) {
    // What follows the prefix is the preset's name. An unknown preset or any other scene returns
    // false before the spark is stored, and consume then draws its built-in look.
    if (!spark->configure_preset(std::string_view(scene).substr(PRESET_PREFIX.size()), seed, &auras_[i].budget()))
      return false;
  } else {
    return false;
  }
  spark->place(QPointF(at.x, at.y), QPointF(direction.x, direction.y), flip_when_left);
  // Its spawner's tick: a spark has run one tick when it is first drawn.
  spark->tick();
  // A full list loses its oldest spark, the one at the front, so the count never goes past the
  // limit.
  if (sparks_.size() >= MAX_STYLE_SPARKS) {
    sparks_.erase(sparks_.begin());
    spark_sides_.erase(spark_sides_.begin());
  }
  sparks_.push_back(std::move(spark));
  spark_sides_.push_back(i);
  return true;
}

// Returns whether the applied style changed since the last look, not whether it passed the check.
// The raw value is remembered even when refused, so a bad style is checked once and not on every
// tick.
bool MatchView::refresh_style(std::size_t i) {
  const sim::Fighter* f = game_ ? game_->get_player(static_cast<std::int64_t>(i) + 1) : nullptr;
  if (!f || f->applied_style == aura_styles_[i]) return false;
  aura_styles_[i] = f->applied_style;
  // The old checked style is dropped first, so a refused or missing new one leaves the side with
  // none.
  styles_[i].reset();
  // The fighter's style came from match data, a peer or a replay: only a checked one is drawn.
  if (aura_styles_[i].is_dictionary()) {
    if (sim::StyleResult checked = sim::sanitize_style(aura_styles_[i])) styles_[i] = std::move(checked.value());
  }
  return true;
}

void MatchView::tick_auras(std::int64_t ticks) {
  if (!game_ || game_->is_ghost) return;
  const std::int64_t tick = game_->current_tick;
  // A second call within the same match tick moves neither marks nor auras forward, but an aura
  // can still be switched on or off by it.
  const bool advanced = tick != aura_tick_;
  std::array<const sim::Fighter*, 2> fighters{game_->get_player(1), game_->get_player(2)};
  // The marks of both sides first, each on its own fighter's count: an aura may read its opponent's.
  if (advanced) {
    for (std::size_t i = 0; i < 2; ++i)
      if (fighters[i]) auras_[i].update_stamps(*fighters[i], aura::aura_clock(*fighters[i]));
    for (std::size_t i = 0; i < 2; ++i)
      if (fighters[i] && fighters[1 - i])
        auras_[i].take_opponent_events(auras_[1 - i].stamps(), aura::aura_clock(*fighters[i]));
  }
  for (std::size_t i = 0; i < 2; ++i) {
    const sim::Fighter* f = fighters[i];
    if (!f) continue;
    // The placement is this tick's pose.
    pose_fighter(*f, fighters_[i]);
    const aura::FighterPlacement placement{fighter_draw_position(static_cast<std::int64_t>(i) + 1),
                                           fighters_[i].facing, &fighters_[i].skeleton};
    const sim::Fighter* opponent = fighters[1 - i];
    const aura::FighterStamps* opponent_stamps = opponent ? &auras_[1 - i].stamps() : nullptr;
    const bool on = f->is_aura_active && f->presentation_session.enable_custom_particles && !f->is_ghost;
    // Storing the opposite of the wanted state makes the comparison below fail, which forces a
    // rebuild with the new style.
    if (refresh_style(i)) auras_on_[i] = !on;  // rebuilds below
    if (on != auras_on_[i]) {
      auras_on_[i] = on;
      // Building with null covers both an aura that is off and a style that did not pass the
      // check. A side built in this call is not ticked as well.
      auras_[i].build(on && styles_[i] ? &*styles_[i] : nullptr, *f, placement, aura::aura_clock(*f), opponent,
                      opponent_stamps);
    } else if (advanced) {
      // Once the match has moved on, the aura advances by at least one tick, even when the caller
      // passes zero.
      auras_[i].tick(*f, placement, aura::aura_clock(*f), opponent, opponent_stamps, std::max<std::int64_t>(1, ticks));
    }
  }
  aura_tick_ = tick;
}

void MatchView::draw_auras(QPainter& p, std::int64_t side, bool behind) const {
  // Any side other than 2 counts as the first.
  const std::size_t i = side == 2 ? 1 : 0;
  auras_[i].draw(p, behind, &area_left_[i]);
}

}  // namespace app

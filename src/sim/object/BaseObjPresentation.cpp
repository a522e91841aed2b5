// BaseObj: limbs, effects, sounds, camera requests and debug text, all as presentation events.
#include "sim/object/BaseObj.h"

#include <algorithm>
#include <utility>

#include "engine/Log.h"
#include "engine/SceneLoader.h"
#include "engine/ValueHash.h"
#include "sim/object/HitboxData.h"
#include "sim/object/MatchContext.h"

namespace sim {

// ---- Limbs: no pose data exists yet, so no limb has an entry ----

std::optional<engine::Dictionary> BaseObj::get_limb_entry(std::string_view /*limb*/) const {
  return std::nullopt;
}
bool BaseObj::has_limb_entry_on_current_sprite(std::string_view /*limb*/) const { return false; }
// Not the negation of the query above: with no entry to consult, both answer false, so a false
// here does not mean the limb is present.
bool BaseObj::is_limb_absent_on_current_sprite(std::string_view /*limb*/) const { return false; }
std::optional<engine::Vector2> BaseObj::get_limb_pixel_pos(std::string_view /*limb*/) const {
  return std::nullopt;
}
std::optional<engine::Vector2> BaseObj::get_limb_pixel_dir(std::string_view /*limb*/) const {
  return std::nullopt;
}
bool BaseObj::is_limb_flipped(std::string_view /*limb*/) const { return false; }
std::optional<engine::Vector2> BaseObj::get_limb_pos(std::string_view /*limb*/) const { return std::nullopt; }
std::optional<engine::Vector2> BaseObj::get_limb_local_pos(std::string_view /*limb*/) const {
  return std::nullopt;
}
std::optional<engine::Vector2> BaseObj::get_limb_dir(std::string_view /*limb*/) const { return std::nullopt; }
std::optional<engine::Vector2> BaseObj::get_limb_local_dir(std::string_view /*limb*/) const {
  return std::nullopt;
}
std::optional<engine::Vector2> BaseObj::get_limb_sprite_parent_dir(std::string_view /*limb*/) const {
  return std::nullopt;
}

// ---- Presentation ----

bool BaseObj::record(PresentationEvent event) const {
  if (!match_) return false;
  // Object and tick are stamped here, on the by-value copy, replacing anything the caller put
  // there.
  event.object = obj_name;
  event.tick = match_->current_tick;
  return match_->record(std::move(event));
}

// Drops the request during resimulation, queues it while the object is not yet initialized, and
// otherwise spawns at once. The resimulation test comes first, so a replayed tick adds nothing to
// the queue either.
void BaseObj::spawn_particle_effect(const std::string& scene, FixedVec2 position, FixedVec2 dir) {
  if (match_ && match_->resimulating) return;
  if (!initialized) {
    // The queued request holds only scene, position and direction; facing, rotation and spark
    // settings are worked out in _spawn_particle_effect.
    PresentationEvent request;
    request.name = scene;
    request.position = position;
    request.direction = dir;
    pending_particles_.push_back(std::move(request));
    return;
  }
  _spawn_particle_effect(scene, position, dir);
}

void BaseObj::spawn_particle_effect_relative(const std::string& scene, FixedVec2 position, FixedVec2 dir) {
  get_pos_visual();  // refreshes a missing snapshot
  const engine::Vector2i pos = get_pos();
  // The offset's x follows the facing while dir is passed on untouched: at x 200 with facing -1,
  // an offset of 15 gives 185. A caller that wants a mirrored direction must mirror it first.
  position.x = position.x * Fixed::from_int(get_facing_int()) + Fixed::from_int(pos.x);
  position.y = position.y + Fixed::from_int(pos.y);
  spawn_particle_effect(scene, position, dir);
}

// Does the spawn without the resimulation and initialization checks of spawn_particle_effect.
// Outside a match nothing is recorded, yet the signal and the hook still fire.
PresentationEvent BaseObj::_spawn_particle_effect(const std::string& scene, FixedVec2 position, FixedVec2 dir,
                                                  PresentationEvent::Kind kind) {
  PresentationEvent effect;
  effect.kind = kind;
  effect.name = scene;
  effect.position = position;
  effect.direction = dir;
  // Only a custom hit spark (a scene whose top node takes a `custom_config`) gets the style's settings.
  bool custom_spark = false;
  // The scene is loaded only when there is a config to hand over. A failed load just leaves the
  // effect without the style's settings.
  if (custom_hitspark_config.is_dictionary() && match_ && match_->scene_loader) {
    if (engine::SceneResult loaded = match_->scene_loader->load(scene)) {
      custom_spark = loaded.value()->root().class_info().find_property("custom_config") != nullptr;
    }
  }
  if (custom_spark) effect.config = custom_hitspark_config.as_dictionary().duplicate(true);
  // A vertical or zero direction counts as facing right.
  effect.facing = dir.x < Fixed::zero() ? -1 : 1;
  effect.flip_only =
      custom_spark && effect.facing == -1 && effect.config.get("flip_when_facing_left").truthy();
  // A left-facing effect is mirrored, so its angle is measured from the mirrored axis: direction
  // (-1, 0) gives 0 rather than a half turn, and (-1, -1) gives 45 degrees. With flip_only the
  // plain angle of dir is kept.
  effect.rotation = (effect.facing == -1 && !effect.flip_only) ? FixedMath::atan2(-dir.y, -dir.x)
                                                               : FixedMath::atan2(dir.y, dir.x);
  // Passed as a copy, so the object name and tick that record fills in do not appear in the effect
  // emitted, hooked and returned below.
  record(effect);
  particle_effect_spawned.emit(effect);
  if (hooks) hooks->spawn_particle(effect);
  return effect;
}

// The limb travels by name in the text field and no position is resolved here.
void BaseObj::spawn_limb_effect(const std::string& scene, const std::string& limb) {
  PresentationEvent effect;
  effect.kind = PresentationEvent::Kind::LimbEffect;
  effect.name = scene;
  effect.text = limb;
  effect.facing = get_facing_int();
  record(std::move(effect));
}

void BaseObj::stop_particles() {
  PresentationEvent stop;
  stop.kind = PresentationEvent::Kind::StopParticles;
  record(std::move(stop));
}

// Silent for ghosts and during resimulation, which would otherwise repeat sounds for ticks already
// played. A name missing from the sounds list is ignored without a log line.
void BaseObj::play_sound(const std::string& name) {
  if (is_ghost || (match_ && match_->resimulating)) return;
  if (std::find(sounds.begin(), sounds.end(), name) == sounds.end()) return;
  PresentationEvent sound;
  sound.kind = PresentationEvent::Kind::PlaySound;
  sound.name = name;
  record(std::move(sound));
}

void BaseObj::stop_sound(const std::string& name) {
  if (is_ghost || (match_ && match_->resimulating)) return;
  // Same gates as play_sound, so a stop is recorded only for a sound this object could have
  // started.
  if (std::find(sounds.begin(), sounds.end(), name) == sounds.end()) return;
  PresentationEvent sound;
  sound.kind = PresentationEvent::Kind::StopSound;
  sound.name = name;
  record(std::move(sound));
}

void BaseObj::rumble(Fixed amount, std::int64_t ticks) {
  PresentationEvent shake;
  shake.kind = PresentationEvent::Kind::Rumble;
  shake.amount = amount;
  shake.ticks = ticks;
  record(std::move(shake));
}

engine::Vector2 BaseObj::rumble_offset(double amount, engine::BetterRng& generator) {
  // Returns before drawing, so an amount such as 0.04 gives no offset and leaves the generator's
  // sequence where it was.
  if (amount < 0.05) return {};
  const engine::Vector2 dir = generator.random_vec(true);
  // Scaling comes before the cap, so MAX_RUMBLE limits the final size, not the raw amount.
  const double size = std::min(amount * RUMBLE_MODIFIER, MAX_RUMBLE);
  return {dir.x * size, dir.y * size};
}

void BaseObj::grab_camera_focus() {
  PresentationEvent focus;
  focus.kind = PresentationEvent::Kind::CameraFocus;
  focus.name = obj_name;
  record(std::move(focus));
}

// Uses the same event kind as grab_camera_focus; leaving the name unset is what marks it as a
// release.
void BaseObj::release_camera_focus() {
  PresentationEvent focus;
  focus.kind = PresentationEvent::Kind::CameraFocus;
  record(std::move(focus));
}

void BaseObj::screen_bump(FixedVec2 dir, Fixed amount, Fixed time) {
  if (is_ghost) return;
  PresentationEvent bump;
  bump.kind = PresentationEvent::Kind::CameraBump;
  bump.direction = dir;
  bump.amount = amount;
  bump.time = time;
  record(std::move(bump));
}

void BaseObj::debug_text() {
  if (disabled) return;
  // Clearing must come first because debug_info appends to the existing text. An object without
  // data still records a label, with empty text, while a disabled one returns above and keeps its
  // old text.
  debug_label_text.clear();
  if (has_data()) debug_info(data().as_dictionary());
  PresentationEvent label;
  label.kind = PresentationEvent::Kind::DebugText;
  label.text = debug_label_text;
  record(std::move(label));
}

void BaseObj::debug_info(const engine::Dictionary& info) {
  debug_label_text = debug_dict(debug_label_text, info);
}

// Flattens nested dictionaries depth first, and the key of a nested one is not printed: hp 5
// followed by pos holding x 1 yields the lines "hp: 5" and "x: 1". The text is moved through the
// recursion, so each level continues the same string.
std::string BaseObj::debug_dict(std::string text, const engine::Dictionary& info) {
  for (const auto& [key, value] : info) {
    if (value.is_dictionary()) {
      text = debug_dict(std::move(text), value.as_dictionary());
    } else {
      text += key.to_display_string() + ": " + value.to_display_string() + "\n";
    }
  }
  return text;
}

}  // namespace sim

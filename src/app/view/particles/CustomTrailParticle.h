#pragma once
// The configurable emitter behind every aura and every particle slot of a custom hit spark: a
// particle settings dictionary turned into one CPU emitter (and, under random flip, a mirror emitter
// with the mirrored shape that takes half of the particles). Each tick it re-applies facing, limb
// attachment and the user's transform, then advances its particles by one tick of time.
//
// One-shot bursts are short-lived copies of the emitter that it owns itself: they die with it, so no
// burst ever outlives the aura (or the match) that threw it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QColor>
#include <QPointF>
#include <QTransform>

#include "app/view/particles/ParticleEmitter.h"
#include "app/view/particles/ParticleHooks.h"
#include "engine/Variant.h"

class QPainter;

namespace app::particles {

class CustomTrailParticle {
 public:
  static constexpr int FPS = 60;
  static constexpr int BURST_COOLDOWN_FRAMES = 5;
  static constexpr std::size_t MAX_BURST_CLONES = 20;
  // The template's particle lifetime until a "lifetime" key is applied (s).
  static constexpr double TEMPLATE_LIFETIME = 0.5;

  CustomTrailParticle();
  ~CustomTrailParticle();
  CustomTrailParticle(const CustomTrailParticle&) = delete;
  CustomTrailParticle& operator=(const CustomTrailParticle&) = delete;

  // ---- Settings ----
  // Applies the dictionary key by key in its order; none or empty leaves the emitter as it is.
  void load_settings(const engine::Variant& settings);
  // One key, clamped to the emitter's range for it; keys the emitter has no use for change nothing.
  void set_parameter(const std::string& key, const engine::Variant& value);
  // The emitter's range of a key, if it has one.
  static std::optional<double> get_setting_min(const std::string& key);
  static std::optional<double> get_setting_max(const std::string& key);

  // ---- Emission control ----
  // Clears both emitters and starts a new cycle (with the pre-run); draws the odd particle anew.
  void restart();
  void start_emitting();
  // A trigger turns on again: restart with the configured pre-run, or none once it has been hidden.
  void restart_emission();
  void mark_emission_stopped();
  bool emission_faded() const { return _emit_fade_ticks_left <= 0; }
  // A short-lived copy at the present place emits once (at most one every BURST_COOLDOWN_FRAMES ticks).
  void emit_burst();
  // Emitting off here and on the burst copies; particles alive run out their lifetime.
  void stop_emitting();
  // Frees the burst copies at once (clearing particles).
  void clear_burst_clones() { clones_.clear(); }

  // One tick: transform from facing and attachment, burst and fade counts, particles advanced by a
  // tick's time; then the burst copies tick and the finished ones are freed. parent_to_world: the
  // frame the emitter's position is in.
  void tick(const QTransform& parent_to_world);
  // A hit spark's slot in a match is not ticked: it keeps the transform that loading gave it, and its
  // particles only run on (one tick of time).
  void run(const QTransform& parent_to_world);
  // The frame the emitter's position is in, for a restart before the next tick (its pre-run is born
  // where the emitter stands).
  void set_parent(const QTransform& parent_to_world) { parent_ = parent_to_world; }
  // Particles drawn in world units (the painter maps the world to the screen).
  void draw(QPainter& painter, double opacity = 1.0, double* area_left = nullptr) const;

  // The mods' hooks of this emitter and its burst copies (not owned; null: none). Calls ready.
  void attach_hooks(CustomTrailParticleHooks* hooks);

  // Shares a fighter's particle budget (and so do its burst copies).
  void set_budget(ParticleBudget* budget);
  void seed(std::uint32_t seed);
  int live_particles() const;
  std::size_t burst_clone_count() const { return clones_.size(); }
  const ParticleEmitter& particles() const { return primary_; }
  ParticleEmitter& particles() { return primary_; }
  const ParticleEmitter* particles_flipped() const { return mirror_ ? &*mirror_ : nullptr; }
  ParticleEmitter* particles_flipped() { return mirror_ ? &*mirror_ : nullptr; }
  bool alive() const { return !freed_; }

  // ---- Node ----
  QPointF position;
  bool visible = true;
  bool in_front = false;
  // Own rotation (radians) and scale, written by the tick.
  double rotation = 0.0;
  QPointF scale{1.0, 1.0};

  // ---- Fields the owner and the triggers read and write ----
  std::string shape_name = "circle";
  bool flip_shape = false;
  bool random_flip = false;
  double total_amount = 16.0;
  QColor start_color = Qt::white;
  QColor end_color = Qt::white;
  double start_scale = 1.0, end_scale = 1.0;
  double color_midpoint = 0.5, alpha_midpoint = 0.5, scale_midpoint = 0.5;
  double transform_scale_x = 1.0, transform_scale_y = 1.0, transform_rotation = 0.0;
  double default_gravity_x = 0.0, default_angle = 0.0, default_x_offset = 0.0, default_y_offset = 0.0;
  int facing = 1;
  bool flip_with_character = true;
  bool attached_to_limb = false;
  double attached_rotation = 0.0;
  bool attached_limb_flipped = false;
  bool no_preprocess = false;
  bool auto_start_on_ready = false;
  bool custom_preprocess = false;
  double custom_preprocess_value = 0.0;
  bool preprocess_on_retrigger = false;
  bool _has_been_hidden = false;
  bool cap_framerate_enabled = false;
  int framerate_value = 60;
  bool _last_primary_active = true;
  bool _last_mirror_active = true;
  bool _aura_emit_active = false;
  std::int64_t _emit_fade_ticks_left = 0;
  std::int64_t frames_since_last_burst = BURST_COOLDOWN_FRAMES;
  std::int64_t burst_emit_ticks_remaining = 0;
  std::int64_t burst_clone_free_in_ticks = 0;
  std::int64_t tick_count = 0;

  // A hit spark's slot: no pre-run unless its settings ask for one.
  void set_no_preprocess(bool on) {
    no_preprocess = on;
    set_lifetime(primary_.params.lifetime);
  }
  // The pre-run for a particle lifetime.
  double preprocess_for(double lifetime) const;
  // The split of the count between the emitters (odd particle drawn from the view's generator).
  void split_amount();

 private:
  void apply_textures();
  void rebuild_ramp();
  void rebuild_curve();
  void set_lifetime(double lifetime);
  void apply_update_rate();
  void set_random_flip(bool on);
  template <class F>
  void both(F&& f) {
    f(primary_);
    if (mirror_) f(*mirror_);
  }
  // A copy of the configuration (no particles) beside this one, for a burst.
  std::unique_ptr<CustomTrailParticle> make_clone() const;
  void start_clone_burst(std::int64_t total);
  void place_and_advance(const QTransform& parent_to_world);
  void update_node_transform();
  static void burst_on(ParticleEmitter& e, std::int64_t share, std::int64_t& emit_ticks);

  // The hook of that name, with this emitter as the host.
  template <class Hook>
  void call_hook(Hook hook) {
    if (!hooks_) return;
    ParticleHost host{true, "CustomTrailParticle", &tick_count, &visible};
    (hooks_->*hook)(host);
  }

  ParticleEmitter primary_;
  std::optional<ParticleEmitter> mirror_;
  std::vector<std::unique_ptr<CustomTrailParticle>> clones_;
  ParticleBudget* budget_ = nullptr;
  std::uint32_t rng_ = 0x2545f491u;
  QTransform node_to_world_;
  QTransform parent_;
  bool freed_ = false;
  CustomTrailParticleHooks* hooks_ = nullptr;
};

}  // namespace app::particles

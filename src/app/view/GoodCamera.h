#pragma once
// The camera of a match view: position, zoom (world units per screen pixel), limits, and on top of
// that screenshake made of overlapping offsets that each rise and fall in real time, a smoothed
// measure of how fast and where the camera moves (the speed lines read it), and an object it may
// follow instead of the fighters. Shake is presentation only: its directions come from the camera's
// own generator, seeded at random, and nothing here feeds back into the match.
//
// The shake shows only through tick(): advance() moves the offsets' amounts on render frames, and the
// view's offset changes when the camera ticks (once a physics frame at most).

#include <cstddef>
#include <string>
#include <vector>

#include "engine/BetterRng.h"
#include "engine/Variant.h"

namespace app {

class GoodCamera;

// Where mods react to screenshakes; the base does nothing. Called only for a live camera.
class CameraHooks {
 public:
  virtual ~CameraHooks() = default;
  GoodCamera* host = nullptr;
  virtual void ready() {}
  virtual void screenshake(engine::Vector2 /*dir*/, double /*amount*/, double /*time*/) {}
};

class GoodCamera {
 public:
  static constexpr double MAX_SHAKE_AMOUNT = 50.0;
  static constexpr double SCREENSHAKE_MODIFIER = 1.5;
  static constexpr double SCREENSHAKE_TIME_MODIFIER = 1.5;
  // The rise of a shake takes this long, so in practice it peaks by the next frame.
  static constexpr double RISE_SECONDS = 0.0025;
  // More shakes at once than any match asks for; kept allocated so shaking never allocates.
  static constexpr std::size_t OFFSET_CAPACITY = 64;

  struct Offset {
    engine::Vector2 dir;
    bool random = false;
    double peak = 0.0;      // the amount after the modifiers
    double duration = 0.0;  // seconds of the fall, after the modifiers and the playback speed
    double elapsed = 0.0;   // real seconds since the bump
    double amount = 0.0;    // the current strength
    bool finished() const { return elapsed >= RISE_SECONDS + duration; }
  };

  GoodCamera();

  double default_screenshake_amount = 2.0;
  double default_screenshake_time = 0.1;
  // A ghost's camera never shakes and calls no hook.
  bool is_ghost = false;
  // Not owned; null while mods are inactive.
  CameraHooks* hooks = nullptr;

  // ---- The engine camera's part ----
  engine::Vector2 position;
  double zoom = 1.0;
  double limit_left = -10000000.0;
  double limit_right = 10000000.0;
  double limit_bottom = 10000000.0;
  // The sum of the shakes, set by tick().
  engine::Vector2 offset;

  // ---- Motion ----
  double current_speed = 0.0;
  engine::Vector2 current_direction;
  engine::Vector2 last_pos;
  // obj_name of the object the follow aims at instead of the fighters; empty: none.
  std::string focused_object;

  // speed_factor is Global's playback speed factor: shakes stretch with a slowed playback.
  void bump(engine::Vector2 dir = {}, double amount = -1.0, double time = -1.0, double speed_factor = 1.0);
  void bump_at_location(engine::Vector2 dir, engine::Vector2 location, double amount = -1.0,
                        double time = -1.0, double falloff = 1400.0, double power = 4.0,
                        double speed_factor = 1.0);
  void reset_shake();
  // Real time passes for the shakes; finished ones are dropped.
  void advance(double seconds);
  void tick();

  const std::vector<Offset>& offsets() const { return offsets_; }
  // An offset's value now (a random one in a fresh direction each time).
  engine::Vector2 value_of(const Offset& offset);
  void seed(std::int64_t seed) { rng_.set_seed(seed); }

 private:
  std::vector<Offset> offsets_;
  engine::BetterRng rng_;
};

}  // namespace app

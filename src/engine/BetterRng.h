#pragma once
// The game's seeded generator and its convenience draws.
//
// The simulation draws only through BetterRng instances that every peer seeds identically, so a replay,
// the ghost preview and both peers of an online match agree only if every convenience draw makes exactly
// the same primitive draws in the same order. Each draw below lists the primitives it consumes; keep it
// that way. Golden-value tests freeze the sequences: never change the generator or a mapping.
//
// Generator: a 64-bit state stepped by a linear congruence, with a permuted 32-bit output.
//   step:    state = state * 6364136223846793005 + 1442695040888963407   (mod 2^64)
//   output:  from the state before the step, old:
//            x = uint32(((old >> 18) ^ old) >> 27), rot = old >> 59, out = x rotated right by rot bits
// The low bits of the state alone cycle quickly; the output takes its bits from the top of the state and
// lets the top five bits choose the rotation, which is what makes the 32-bit outputs look random.
// The increment is fixed, so `state` alone determines every later draw.
// Seeding: set_seed(s) sets state = (1442695040888963407 + s) * 6364136223846793005 + 1442695040888963407.
//
// Primitive draws:
//   randi()              one output, [0, 2^32 - 1].
//   randi_range(a, b)    [min(a, b), max(a, b)], unbiased by rejection: a span of at most 2^32 values
//                        takes 32-bit outputs, draw again while below (2^32 - span) mod span, result
//                        a + out mod span; a wider span does the same with 64-bit values made of two
//                        outputs, high half first. One output when the span is 1 (a == b).
//   randf()              one output times 2^-32: [0, 1).
//   randf_range(a, b)    a + (b - a) * randf().
// Reals (randf and every draw built on it) serve presentation only: the simulation uses the whole-number
// draws, whose results do not depend on floating-point arithmetic.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Utils.h"
#include "engine/Variant.h"

namespace engine {

class BetterRng {
 public:
  using WeightFn = std::function<std::int64_t(std::int64_t)>;

  static constexpr std::array<Vector2i, 4> cardinal_dirs = Utils::cardinal_dirs;
  static constexpr std::array<Vector2i, 4> diagonal_dirs = Utils::diagonal_dirs;
  static constexpr std::string_view ascii = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  static constexpr std::string_view numbers = "0123456789";

  // Seed 0: a generator nobody seeded still draws the same on every peer.
  BetterRng();
  explicit BetterRng(std::int64_t seed);

  // Restarts the sequence from the seed.
  void set_seed(std::int64_t seed);
  std::int64_t seed() const { return seed_; }
  // The 64-bit state (reinterpreted as signed); setting it continues exactly from there. The seed
  // stays as it was.
  std::int64_t state() const { return static_cast<std::int64_t>(state_); }
  void set_state(std::int64_t state) { state_ = static_cast<std::uint64_t>(state); }
  // Seeds from the clock; for presentation generators only.
  void randomize();

  // Primitive draws (see above).
  std::uint32_t randi();
  std::int64_t randi_range(std::int64_t from, std::int64_t to);
  double randf();
  double randf_range(double from, double to);

  // Convenience draws; the comment names the primitives consumed, in order.
  static Vector2 ang2vec(double angle);  // none
  // One randi. An empty list or text is an error: nil / "" and no draw.
  Variant choose(const Array& list);
  std::string choose(std::string_view text);  // picks one UTF-8 character
  bool coin_flip();                           // one randi: even
  std::int64_t random_sign();                 // one randi (coin_flip): even 1, odd -1
  bool percent(double p);                     // one randf_range(0, 100) < p
  // One randi (choose) over the cardinal directions, then the diagonals, then the zero vector.
  Vector2i random_dir(bool diagonals = false, bool zero = false);
  double spread_angle(double degrees);                     // one randf_range
  Vector2 spread_vec(Vector2 vec, double spread_degrees);  // one randf_range
  double random_angle();                                   // one randf_range(0, 2pi)
  double random_angle_centered();                          // one randf_range(0, 2pi), minus pi
  Vector2 random_vec(bool normalized = true);       // random_angle, then randf_range(0, 1) if not normalized
  Vector2 random_point_in_rect(const Rect2& rect);  // randf_range for x, then for y
  // One randi_range(0, S); returns an index into list. Empty weights are filled in place (the Array's
  // storage is shared with the caller's) with n, n - 1, ..., 1. Non-empty weights of another length
  // than the list are an error: 0 and no draw.
  std::int64_t weighted_choice(const Array& list, Array weights = Array());
  // Asks weight_fn for start .. end - 1 in order, then one randi_range(0, S). end <= start is an error:
  // start, no calls and no draw.
  std::int64_t weighted_randi_range(std::int64_t start, std::int64_t end, const WeightFn& weight_fn);
  // weighted_randi_range(0, size, weight_fn) (weight_fn gets the index); the element at the index.
  // An empty list is an error: nil.
  Variant func_weighted_choice(const Array& list, const WeightFn& weight_fn);
  std::string random_string(std::int64_t length);         // length x choose over ascii
  std::string random_number_string(std::int64_t length);  // length x choose over numbers

  // The mappings, exposed so that they can be checked against chosen draws.
  // Index of choose for draw r over n > 0 elements: (r mod n) - 1, where -1 is the last element.
  static std::size_t choose_index(std::uint32_t r, std::size_t n);
  // The weighted walk over roll r: the first i with r <= w_i, subtracting each passed weight; 0 when the
  // walk passes every candidate (possible only with negative weights).
  static std::int64_t weighted_walk(std::int64_t r, const std::vector<std::int64_t>& weights);

 private:
  std::uint64_t next64();

  std::int64_t seed_ = 0;
  std::uint64_t state_ = 0;
};

}  // namespace engine

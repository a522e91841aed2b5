/*
 * Produces repeatable random values from one 64-bit state. randi advances that state, and every
 * other draw goes through it, directly or by way of next64, randi_range or randf. The same seed
 * gives the same results only while the calls keep their order and number, so an added, dropped or
 * swapped draw changes all that follow. Weighted picks sum the weights, draw from 0 to that sum
 * and let weighted_walk find the index.
 */
#include "engine/BetterRng.h"

#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <numbers>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr std::uint64_t STEP_MULT = 6364136223846793005ull;
constexpr std::uint64_t STEP_INC = 1442695040888963407ull;
constexpr double TAU = 2.0 * std::numbers::pi;

constexpr const char* LOG = "BetterRng";

// Bytes after the first of a multi-byte character have the form 10xxxxxx; all others start a
// character.
bool is_utf8_start(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

}  // namespace

BetterRng::BetterRng() { set_seed(0); }

BetterRng::BetterRng(std::int64_t seed) { set_seed(seed); }

void BetterRng::set_seed(std::int64_t seed) {
  seed_ = seed;
  // Equals one step from state 0, adding the seed, and a second step.
  state_ = (STEP_INC + static_cast<std::uint64_t>(seed)) * STEP_MULT + STEP_INC;
}

void BetterRng::randomize() {
  // A counter keeps two generators randomised within one clock tick apart.
  static std::atomic<std::uint64_t> counter{0};
  const auto wall = static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  const auto mono = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t n = counter.fetch_add(1, std::memory_order_relaxed);
  // The counter goes through the step multiplier, which is odd and so keeps every count distinct.
  set_seed(static_cast<std::int64_t>(wall ^ std::rotl(mono, 32) ^ (n * STEP_MULT)));
}

std::uint32_t BetterRng::randi() {
  const std::uint64_t old = state_;
  state_ = old * STEP_MULT + STEP_INC;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<std::uint32_t>(old >> 59u);
  // Rotates right by rot. The mask keeps the left shift at 0 when rot is 0, since shifting a
  // 32-bit value by 32 is undefined.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::uint64_t BetterRng::next64() {
  // Separate statements fix which draw becomes the upper half.
  const std::uint64_t hi = randi();
  const std::uint64_t lo = randi();
  return (hi << 32) | lo;
}

// Both ends are included and may come in either order. Unsigned arithmetic keeps even the full
// 64-bit range from overflowing. Equal ends still use up a draw.
std::int64_t BetterRng::randi_range(std::int64_t from, std::int64_t to) {
  if (from > to) std::swap(from, to);
  const auto base = static_cast<std::uint64_t>(from);
  const std::uint64_t span_minus_1 = static_cast<std::uint64_t>(to) - base;
  std::uint64_t offset;
  if (span_minus_1 < 0xffffffffull) {
    const auto span = static_cast<std::uint32_t>(span_minus_1 + 1);
    // This is 2^32 mod span, the number of low draws to reject so that every remainder is equally
    // likely. For 1 to 6 the span is 6 and the threshold 4: draws 0 to 3 are repeated, and the
    // number left divides evenly by 6. A call can therefore use more than one draw.
    const std::uint32_t threshold = (0u - span) % span;
    std::uint32_t r;
    do r = randi();
    while (r < threshold);
    offset = r % span;
  } else if (span_minus_1 == 0xffffffffull) {
    offset = randi();
  } else if (span_minus_1 == ~0ull) {
    offset = next64();
  } else {
    const std::uint64_t span = span_minus_1 + 1;
    const std::uint64_t threshold = (0ull - span) % span;
    std::uint64_t r;
    do r = next64();
    while (r < threshold);
    offset = r % span;
  }
  return static_cast<std::int64_t>(base + offset);
}

// From 0 up to 1 - 2^-32, so 1 itself never comes out.
double BetterRng::randf() { return static_cast<double>(randi()) * 0x1p-32; }

double BetterRng::randf_range(double from, double to) { return from + (to - from) * randf(); }

Vector2 BetterRng::ang2vec(double angle) { return Utils::ang2vec(angle); }

// Remainder 0 picks the last index and the others move down by one: for n = 3, r = 3 gives 2, r =
// 4 gives 0 and r = 5 gives 1. n must not be 0.
std::size_t BetterRng::choose_index(std::uint32_t r, std::size_t n) {
  const std::size_t rem = r % n;
  return rem == 0 ? n - 1 : rem - 1;
}

Variant BetterRng::choose(const Array& list) {
  if (list.empty()) {
    log_error(LOG, "choose from an empty list");
    return Variant();
  }
  return list[choose_index(randi(), list.size())];
}

std::string BetterRng::choose(std::string_view text) {
  std::vector<std::size_t> starts;
  starts.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (is_utf8_start(text[i])) starts.push_back(i);
  }
  if (starts.empty()) {
    log_error(LOG, "choose from an empty text");
    return {};
  }
  const std::size_t k = choose_index(randi(), starts.size());
  const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
  return std::string(text.substr(starts[k], end - starts[k]));
}

bool BetterRng::coin_flip() { return randi() % 2 == 0; }

std::int64_t BetterRng::random_sign() { return coin_flip() ? 1 : -1; }

// The draw stays below 100, so 100 is always true, and 0 is always false.
bool BetterRng::percent(double p) { return randf_range(0.0, 100.0) < p; }

Vector2i BetterRng::random_dir(bool diagonals, bool zero) {
  std::array<Vector2i, 9> dirs{};
  std::size_t n = 0;
  for (const Vector2i& d : cardinal_dirs) dirs[n++] = d;
  if (diagonals) {
    for (const Vector2i& d : diagonal_dirs) dirs[n++] = d;
  }
  if (zero) dirs[n++] = Vector2i{0, 0};
  return dirs[choose_index(randi(), n)];
}

// The argument is the full width: 30 gives an angle within 15 degrees to either side, in radians.
double BetterRng::spread_angle(double degrees) {
  const double half = degrees / 2.0;
  const double to_rad = std::numbers::pi / 180.0;
  return randf_range(-half * to_rad, half * to_rad);
}

Vector2 BetterRng::spread_vec(Vector2 vec, double spread_degrees) {
  const double a = spread_angle(spread_degrees);
  const double c = std::cos(a), s = std::sin(a);
  return {vec.x * c - vec.y * s, vec.x * s + vec.y * c};
}

double BetterRng::random_angle() { return randf_range(0.0, TAU); }

double BetterRng::random_angle_centered() { return randf_range(0.0, TAU) - std::numbers::pi; }

Vector2 BetterRng::random_vec(bool normalized) {
  Vector2 v = Utils::ang2vec(random_angle());
  // The second draw happens only here. An even length makes short vectors denser around the centre
  // than an even spread over the disc would.
  if (!normalized) {
    const double len = randf_range(0.0, 1.0);
    v = {v.x * len, v.y * len};
  }
  return v;
}

Vector2 BetterRng::random_point_in_rect(const Rect2& rect) {
  const double x = randf_range(rect.position.x, rect.position.x + rect.size.x);
  const double y = randf_range(rect.position.y, rect.position.y + rect.size.y);
  return {x, y};
}

// Subtracts weights until the rest fits into one. With weights 1 and 2, r = 0 or 1 gives index 0
// and r = 2 or 3 gives index 1, so the first entry gets one draw more than its weight. A zero
// weight can be chosen only in first place. If nothing fits, the result is 0.
std::int64_t BetterRng::weighted_walk(std::int64_t r, const std::vector<std::int64_t>& weights) {
  // Wrapping subtraction: with absurd weights the walk stays defined instead of overflowing.
  auto left = static_cast<std::uint64_t>(r);
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (static_cast<std::int64_t>(left) <= weights[i]) return static_cast<std::int64_t>(i);
    left -= static_cast<std::uint64_t>(weights[i]);
  }
  return 0;
}

namespace {
std::int64_t wrapping_sum(const std::vector<std::int64_t>& weights) {
  std::uint64_t sum = 0;
  for (std::int64_t w : weights) sum += static_cast<std::uint64_t>(w);
  return static_cast<std::int64_t>(sum);
}
}  // namespace

std::int64_t BetterRng::weighted_choice(const Array& list, Array weights) {
  if (weights.empty()) {
    // Without weights, earlier entries are likelier: three entries weigh 3, 2 and 1, and the draws
    // 0 to 6 split 4, 2 and 1.
    for (std::size_t i = list.size(); i > 0; --i) weights.push_back(static_cast<std::int64_t>(i));
  } else if (weights.size() != list.size()) {
    log_error(LOG, "weighted_choice: " + std::to_string(weights.size()) + " weights for a list of " +
                       std::to_string(list.size()));
    return 0;
  }
  std::vector<std::int64_t> w;
  w.reserve(weights.size());
  for (const Variant& v : weights) w.push_back(v.to_int(0));
  return weighted_walk(randi_range(0, wrapping_sum(w)), w);
}

// The end is excluded, and weight_fn is called once for each value, in rising order, before the
// draw. From 5 to 8 with weights of 1, the draws 0 to 3 give 5, 5, 6 and 7.
std::int64_t BetterRng::weighted_randi_range(std::int64_t start, std::int64_t end,
                                             const WeightFn& weight_fn) {
  if (end <= start) {
    log_error(LOG,
              "weighted_randi_range: empty range " + std::to_string(start) + " to " + std::to_string(end));
    return start;
  }
  std::vector<std::int64_t> w;
  for (std::int64_t i = start; i < end; ++i) w.push_back(weight_fn(i));
  return start + weighted_walk(randi_range(0, wrapping_sum(w)), w);
}

Variant BetterRng::func_weighted_choice(const Array& list, const WeightFn& weight_fn) {
  if (list.empty()) {
    log_error(LOG, "func_weighted_choice from an empty list");
    return Variant();
  }
  const std::int64_t i = weighted_randi_range(0, static_cast<std::int64_t>(list.size()), weight_fn);
  return list[static_cast<std::size_t>(i)];
}

std::string BetterRng::random_string(std::int64_t length) {
  std::string out;
  // One draw for each character; a length of 0 or less draws nothing and gives an empty text.
  for (std::int64_t i = 0; i < length; ++i) out += ascii[choose_index(randi(), ascii.size())];
  return out;
}

std::string BetterRng::random_number_string(std::int64_t length) {
  std::string out;
  for (std::int64_t i = 0; i < length; ++i) out += numbers[choose_index(randi(), numbers.size())];
  return out;
}

}  // namespace engine

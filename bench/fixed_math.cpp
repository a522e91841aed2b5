// Cost of the fixed-point operations beside the same work on plain int64 and on double. Inputs cycle
// through a table of varied values so that nothing folds into a constant.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>

#include "sim/fixed/FixedMath.h"

namespace {

using sim::Fixed;
using sim::FixedMath;

// Must stay a power of two: the loops below wrap their index with & (kCount - 1), so 1023 + 1 =
// 1024 masks back to 0. With a size such as 1000 the mask would skip entries instead of cycling
// through them.
constexpr std::size_t kCount = 1024;

// One set of values in three forms, index for index, so the int64, Fixed and double variants of an
// operation work on matching operands.
struct Inputs {
  std::array<std::int64_t, kCount> a{}, b{};
  std::array<Fixed, kCount> fa{}, fb{};
  std::array<double, kCount> da{}, db{};
  Inputs() {
    std::uint64_t s = 12345;
    for (std::size_t i = 0; i < kCount; ++i) {
      // Values in about +-1000 with fractions, the range of positions and speeds; b never zero.
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      // The shift drops the low bits, which repeat quickly in a generator of this kind, and leaves
      // a value below 2^40, so the cast and the remainder are never negative. The raw result runs
      // from -500'000'000'000 to 499'999'999'999.
      a[i] = static_cast<std::int64_t>(s >> 24) % 1'000'000'000'000 - 500'000'000'000;
      s = s * 6364136223846793005ull + 1442695040888963407ull;
      // The + 1 comes after a remainder of 0 to 19'999'999'999, so the divisor is at least 1 and
      // at most 20'000'000'000.
      b[i] = static_cast<std::int64_t>(s >> 24) % 20'000'000'000 + 1;
      fa[i] = Fixed::from_raw(a[i]);
      fb[i] = Fixed::from_raw(b[i]);
      da[i] = static_cast<double>(a[i]) / 1e9;
      db[i] = static_cast<double>(b[i]) / 1e9;
    }
  }
};
// Built on the first call and shared from then on. The benchmarks call it while evaluating
// arguments, before the timed loop starts, so filling the table is not measured.
const Inputs& inputs() {
  static const Inputs in;
  return in;
}

// Op is a template parameter, so the lambda can be inlined and no indirect call is timed. The two
// loads and the index step are in the figure of all variants alike; compare differences rather
// than absolute times.
template <typename T, typename Op>
void run_binary(benchmark::State& state, const std::array<T, kCount>& a, const std::array<T, kCount>& b,
                Op op) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(a[i], b[i]));
    i = (i + 1) & (kCount - 1);
  }
}

template <typename T, typename Op>
void run_unary(benchmark::State& state, const std::array<T, kCount>& a, Op op) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(a[i]));
    i = (i + 1) & (kCount - 1);
  }
}

void BM_add_int64(benchmark::State& s) {
  run_binary(s, inputs().a, inputs().b, [](std::int64_t x, std::int64_t y) { return x + y; });
}
void BM_add_fixed(benchmark::State& s) {
  run_binary(s, inputs().fa, inputs().fb, [](Fixed x, Fixed y) { return x + y; });
}
void BM_add_double(benchmark::State& s) {
  run_binary(s, inputs().da, inputs().db, [](double x, double y) { return x + y; });
}
void BM_mul_int64(benchmark::State& s) {
  run_binary(s, inputs().a, inputs().b, [](std::int64_t x, std::int64_t y) { return x * y; });
}
// The unchecked fixed-point product on int64: what Fixed's * does, minus rounding and overflow safety.
void BM_mul_int64_scaled(benchmark::State& s) {
  run_binary(s, inputs().a, inputs().b,
             [](std::int64_t x, std::int64_t y) { return x * y / Fixed::UNITS_PER_ONE; });
}
void BM_mul_fixed(benchmark::State& s) {
  run_binary(s, inputs().fa, inputs().fb, [](Fixed x, Fixed y) { return x * y; });
}
void BM_mul_double(benchmark::State& s) {
  run_binary(s, inputs().da, inputs().db, [](double x, double y) { return x * y; });
}
void BM_div_int64(benchmark::State& s) {
  // The scales cancel here: raw 6e9 / 2e9 gives 3, a plain integer and not a raw fixed-point
  // quotient.
  run_binary(s, inputs().a, inputs().b, [](std::int64_t x, std::int64_t y) { return x / y; });
}
void BM_div_fixed(benchmark::State& s) {
  run_binary(s, inputs().fa, inputs().fb, [](Fixed x, Fixed y) { return x / y; });
}
void BM_div_double(benchmark::State& s) {
  run_binary(s, inputs().da, inputs().db, [](double x, double y) { return x / y; });
}

void BM_vec_len_fixed(benchmark::State& s) {
  run_binary(s, inputs().fa, inputs().fb, [](Fixed x, Fixed y) { return FixedMath::vec_len(x, y); });
}
void BM_vec_len_double(benchmark::State& s) {
  run_binary(s, inputs().da, inputs().db, [](double x, double y) { return std::sqrt(x * x + y * y); });
}
void BM_normalized_vec_fixed(benchmark::State& s) {
  run_binary(s, inputs().fa, inputs().fb, [](Fixed x, Fixed y) { return FixedMath::normalized_vec(x, y); });
}
void BM_normalized_vec_double(benchmark::State& s) {
  run_binary(s, inputs().da, inputs().db, [](double x, double y) {
    // Never zero, because y is at least 1e-9. For x = 3, y = 4 the length is 5 and the result 0.6,
    // 0.8.
    const double l = std::sqrt(x * x + y * y);
    return std::array<double, 2>{x / l, y / l};
  });
}
void BM_angle_to_vec_fixed(benchmark::State& s) {
  run_unary(s, inputs().fa, [](Fixed a) { return FixedMath::angle_to_vec(a); });
}
void BM_angle_to_vec_double(benchmark::State& s) {
  // The inputs reach about 500 radians either way, some 80 turns, so reducing the angle is part of
  // the cost.
  run_unary(s, inputs().da, [](double a) { return std::array<double, 2>{std::cos(a), std::sin(a)}; });
}
void BM_vec_to_angle_fixed(benchmark::State& s) {
  run_binary(s, inputs().fa, inputs().fb, [](Fixed x, Fixed y) { return FixedMath::vec_to_angle(x, y); });
}
void BM_vec_to_angle_double(benchmark::State& s) {
  // atan2 takes y first. As y is positive here, the angles measured lie between 0 and pi.
  run_binary(s, inputs().da, inputs().db, [](double x, double y) { return std::atan2(y, x); });
}

}  // namespace

BENCHMARK(BM_add_int64);
BENCHMARK(BM_add_fixed);
BENCHMARK(BM_add_double);
BENCHMARK(BM_mul_int64);
BENCHMARK(BM_mul_int64_scaled);
BENCHMARK(BM_mul_fixed);
BENCHMARK(BM_mul_double);
BENCHMARK(BM_div_int64);
BENCHMARK(BM_div_fixed);
BENCHMARK(BM_div_double);
BENCHMARK(BM_vec_len_fixed);
BENCHMARK(BM_vec_len_double);
BENCHMARK(BM_normalized_vec_fixed);
BENCHMARK(BM_normalized_vec_double);
BENCHMARK(BM_angle_to_vec_fixed);
BENCHMARK(BM_angle_to_vec_double);
BENCHMARK(BM_vec_to_angle_fixed);
BENCHMARK(BM_vec_to_angle_double);

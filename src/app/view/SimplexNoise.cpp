/*
 * Computes repeatable 2D simplex noise from a seed. The constructor shuffles a permutation table
 * and fixes the frequency; both getters scale their input by that frequency and call raw_2d, which
 * sums the contributions of the three corners of the triangle around the point. Nothing changes
 * after construction, so equal seeds and periods give equal noise.
 */
#include "app/view/SimplexNoise.h"

#include <cmath>
#include <numeric>

namespace app {

namespace {

constexpr double F2 = 0.36602540378443864676;  // (sqrt(3) - 1) / 2
constexpr double G2 = 0.21132486540518711775;  // (3 - sqrt(3)) / 6
constexpr double GRADIENTS[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};

}  // namespace

// A period of zero or less, or NaN, falls back to frequency 1.
SimplexNoise::SimplexNoise(std::uint32_t seed, double period)
    : frequency_(period > 0.0 ? 1.0 / period : 1.0) {
  std::array<std::uint8_t, 256> p{};
  std::iota(p.begin(), p.end(), std::uint8_t{0});
  std::uint32_t state = seed * 2654435761u + 1u;
  // Fisher-Yates shuffle: each step swaps entry i with one at or below it, so p stays a
  // permutation of 0 to 255. The generator relies on unsigned wraparound, and the shift skips its
  // low bits, which repeat soonest.
  for (int i = 255; i > 0; --i) {
    state = state * 1664525u + 1013904223u;
    const int j = static_cast<int>((state >> 8) % static_cast<std::uint32_t>(i + 1));
    std::swap(p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>(j)]);
  }
  // Stored twice so that lookups need no wrap: the largest index below is 255 + 1 + 255 = 511.
  for (std::size_t i = 0; i < 512; ++i) perm_[i] = p[i & 255];
}

double SimplexNoise::raw_2d(double xin, double yin) const {
  const double s = (xin + yin) * F2;
  const double i = std::floor(xin + s);
  const double j = std::floor(yin + s);
  const double t = (i + j) * G2;
  const double x0 = xin - (i - t);
  const double y0 = yin - (j - t);
  // Picks the middle corner, (1, 0) or (0, 1), by the half of the skewed cell the point is in; a
  // tie takes (0, 1).
  const int i1 = x0 > y0 ? 1 : 0;
  const int j1 = x0 > y0 ? 0 : 1;
  const double x1 = x0 - i1 + G2;
  const double y1 = y0 - j1 + G2;
  const double x2 = x0 - 1.0 + 2.0 * G2;
  const double y2 = y0 - 1.0 + 2.0 * G2;
  // The mask also wraps negative cells correctly: -1 becomes 255.
  const int ii = static_cast<int>(static_cast<std::int64_t>(i) & 255);
  const int jj = static_cast<int>(static_cast<std::int64_t>(j) & 255);
  const auto corner = [](int gi, double x, double y) {
    double t0 = 0.5 - x * x - y * y;
    // A corner has no effect beyond a squared distance of 0.5; without this test, squaring would
    // turn the negative value positive.
    if (t0 < 0.0) return 0.0;
    t0 *= t0;
    const double* g = GRADIENTS[gi & 7];
    return t0 * t0 * (g[0] * x + g[1] * y);
  };
  const int g0 = perm_[static_cast<std::size_t>(ii + perm_[static_cast<std::size_t>(jj)])];
  const int g1 = perm_[static_cast<std::size_t>(ii + i1 + perm_[static_cast<std::size_t>(jj + j1)])];
  const int g2 = perm_[static_cast<std::size_t>(ii + 1 + perm_[static_cast<std::size_t>(jj + 1)])];
  // Scaled so the extremes come close to -1 and 1.
  return 70.0 * (corner(g0, x0, y0) + corner(g1, x1, y1) + corner(g2, x2, y2));
}

double SimplexNoise::get_noise_2d(double x, double y) const { return raw_2d(x * frequency_, y * frequency_); }

double SimplexNoise::get_noise_1d(double x) const { return raw_2d(x * frequency_, 0.0); }

}  // namespace app

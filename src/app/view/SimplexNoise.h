#pragma once
// Coherent noise of about -1 to 1 at 1D and 2D points (simplex lattice with gradients picked from a
// seeded permutation). Presentation only: the speed lines drift with it.

#include <array>
#include <cstdint>

namespace app {

class SimplexNoise {
 public:
  explicit SimplexNoise(std::uint32_t seed = 0, double period = 64.0);

  double get_noise_1d(double x) const;
  double get_noise_2d(double x, double y) const;

 private:
  double raw_2d(double x, double y) const;
  std::array<std::uint8_t, 512> perm_{};
  double frequency_ = 1.0 / 64.0;
};

}  // namespace app

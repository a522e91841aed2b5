#pragma once
// Stateless helpers every layer calls as Utils::name.
//
// Whole-number operations (int_*, map_int, approach) are what the simulation uses: their results are
// the same on every machine. A real passed to them is cut toward zero by the conversion to int64, a bool
// counts as 0 or 1. Overflow wraps (two's complement) instead of being undefined. Everything on double
// is for presentation only and never feeds simulated state.
//
// Helpers that need the node tree or the mouse pointer live with those, not here.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Array2D.h"
#include "engine/Object.h"
#include "engine/Signal.h"
#include "engine/Variant.h"

namespace engine {

struct Rect2 {
  Vector2 position;
  Vector2 size;
  bool operator==(const Rect2&) const = default;
};

class Utils {
 public:
  Utils() = delete;

  static constexpr std::array<Vector2i, 4> cardinal_dirs{{{1, 0}, {0, 1}, {-1, 0}, {0, -1}}};
  static constexpr std::array<Vector2i, 4> diagonal_dirs{{{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}};
  static constexpr std::array<Vector2i, 8> dirs{
      {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}}};
  static constexpr std::string_view INVALID_FILE_CHARS = "<>:/\\|?*\"";

  // Whole numbers.
  static std::int64_t int_abs(std::int64_t n);
  static std::int64_t int_sign(std::int64_t n);   // -1, 0, 1
  static std::int64_t int_sign2(std::int64_t n);  // -1 below zero, otherwise 1
  static std::int64_t int_min(std::int64_t a, std::int64_t b);
  static std::int64_t int_max(std::int64_t a, std::int64_t b);
  // n when lo < n < hi, lo when n <= lo, otherwise hi (lo wins when lo > hi and n <= lo).
  static std::int64_t int_clamp(std::int64_t n, std::int64_t lo, std::int64_t hi);
  // (a * (1024 - f) + b * f) >> 10: f counts 1024ths, the result is floored.
  static std::int64_t int_lerp(std::int64_t a, std::int64_t b, std::int64_t f);
  // ostart + (ostop - ostart) * ((value - istart) / (istop - istart)), the quotient cut toward zero.
  // An empty input range (istart == istop) gives ostart.
  static std::int64_t map_int(std::int64_t value, std::int64_t istart, std::int64_t istop,
                              std::int64_t ostart, std::int64_t ostop);
  // Moves a toward b by amount without passing it; a == b gives b.
  static std::int64_t approach(std::int64_t a, std::int64_t b, std::int64_t amount);

  // Presentation reals.
  static double map(double value, double istart, double istop, double ostart, double ostop);
  static double map_pow(double value, double istart, double istop, double ostart, double ostop, double power);
  // value / step rounded half away from zero, times step. A step of 0 leaves value unchanged.
  static double snap(double value, double step);
  static double stepify(double s, double step) { return snap(s, step); }
  // Seconds that n ticks last. fps 0 gives 0.
  static double frames(std::int64_t n, std::int64_t fps = 60);
  // One implicit step of a damped spring toward xt: {position, velocity}.
  static std::pair<double, double> spring(double x, double v, double xt, double zeta, double omega, double h);
  static std::pair<Vector2, Vector2> vector_spring(Vector2 vec, Vector2 vel, Vector2 target, double zeta,
                                                   double omega, double h);

  // Angles (radians) and vectors.
  static Vector2 ang2vec(double angle);
  // The signed shortest turn from one angle to the other, in [-pi, pi); a half turn gives -pi.
  static double angle_diff(double from, double to);
  static double sin_0_1(double value);
  static Vector2 veci_to_vec(Vector2i v);
  static double veci_length(Vector2i v);
  static double veci_distance_to(Vector2i a, Vector2i b);
  static bool is_in_circle(Vector2 point, Vector2 center, double radius);  // strictly inside
  static Vector2i clamp_cell(Vector2i cell, const Array2D& grid);

  // Real-time waves for blinking and bobbing (a steady clock since the program started).
  static double float_time();
  static double wave(double from, double to, double duration, double offset = 0.0);
  static bool pulse(double duration = 1.0, double width = 0.5);

  // Geometry.
  // Grid points of the line from start to end, both included, one per step along the longer axis.
  static std::vector<Vector2i> line(Vector2i start, Vector2i end);
  // Coordinates cut toward zero first.
  static std::vector<Vector2i> line(Vector2 start, Vector2 end);
  // A random point of the triangle, from a process-wide generator (never the simulation's).
  static Vector2 random_triangle_point(Vector2 a, Vector2 b, Vector2 c);
  static double triangle_area(Vector2 a, Vector2 b, Vector2 c);
  // Empty list: position (+inf, +inf), size (-inf, -inf).
  static Rect2 get_polygon_bounding_box(const std::vector<Vector2>& points);
  // Distance from p to the segment a-b; a segment of length 0 gives the distance from p to a.
  static double distance_to_line_segment(Vector2 a, Vector2 b, Vector2 p);
  static bool is_point_in_capsule(Vector2 p, Vector2 a, Vector2 b, double radius);

  // Texts and files.
  // Each of INVALID_FILE_CHARS becomes "_".
  static std::string filter_filename(std::string_view text);
  // The texts between line feeds, each trimmed of white space, empty ones dropped.
  static std::vector<std::string> split_lines(std::string_view text);
  // False for an empty prefix.
  static bool starts_with(std::string_view text, std::string_view prefix);
  // The digits of text joined and read as a whole number ("frame_012" gives 12); 0 without digits.
  // Saturates at the largest int64.
  static std::int64_t number_from_string(std::string_view text);
  // Decimal with "," between groups of three digits; a minus sign stays in front ("-1,234").
  static std::string comma_sep(std::int64_t number);
  // Paths (folder + "/" + name) of every entry, files and folders, hidden ones included, filtered by the
  // ending extension when given. Sorted by name: the file system's own order differs between machines.
  // A folder that cannot be opened gives an empty list.
  static std::vector<std::string> get_files_in_folder(std::string_view folder,
                                                      std::string_view extension = "");

  // Makes "timer_mode" present (legacy "chess_timer" -> "chess"), and in "increment" mode raises
  // "increment_starting_time" to at least "increment_per_turn". Changes the dictionary in place.
  static void normalize_timer_settings(Dictionary& match_data);

  // Deep equality: numbers by value (1 equals 1.0), dictionaries one-sided (every key of a in b with
  // an equal value), lists by position.
  static bool compare(const Variant& a, const Variant& b);
  // Every property of a's list equals b's property of the same name.
  static bool compare(const Object& a, const Object& b);
  // A new list of the first occurrence of each value (type-strict: 1 and 1.0 are different values).
  static Array remove_duplicates(const Array& list);
  // The fixed-point vector form {"x": x, "y": y}.
  static Dictionary fixed_vec2_string(std::string x, std::string y);

  // Each emission of from makes to emit. Only a weak link to `to` is kept: once it is destroyed the
  // forwarding does nothing. Returns from's connection id.
  static ConnectionId pass_signal_along(Signal<>& from, Signal<>& to) { return from.connect(to.emitter()); }
};

}  // namespace engine

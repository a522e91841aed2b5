/*
 * Helpers for integer and floating-point arithmetic, springs, geometry, time, text, folder listing
 * and comparing variants. The integer functions mostly go through wadd, wsub and wmul, so an
 * overflow wraps instead of being undefined. Larger functions are built from smaller ones:
 * vector_spring runs spring on x and y, is_point_in_capsule measures with
 * distance_to_line_segment, and pulse thresholds wave, which takes its phase from float_time.
 * State that outlives a call is limited to the start time read by float_time and the generator
 * inside random_triangle_point, so results that use either one differ between runs.
 */
#include "engine/Utils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <limits>
#include <numbers>
#include <system_error>

#include "engine/BetterRng.h"

namespace engine {
namespace {

constexpr double TAU = 2.0 * std::numbers::pi;

using i128 = __int128;

// Wrapping arithmetic: overflow is defined and the same everywhere.
std::int64_t wadd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
std::int64_t wsub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
std::int64_t wmul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

// Set once during static initialisation, which is as close to program start as the library gets.
const std::chrono::steady_clock::time_point g_program_start = std::chrono::steady_clock::now();

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

double length(Vector2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

bool int_equals_real(std::int64_t i, double d) {
  // Exact: 2^63 is not an int64, and a real with a fraction equals no whole number.
  if (!(d >= -0x1p63 && d < 0x1p63) || d != std::trunc(d)) return false;
  // The check above has already turned away NaN, infinities and values outside int64, for which
  // this cast would be undefined. Converting i to a double instead would lose precision beyond
  // 2^53: 9007199254740993 would round to 9007199254740992.0 and seem equal to it.
  return static_cast<std::int64_t>(d) == i;
}

// Both arguments must already be numbers. Once the two same-type cases are past, exactly one side
// is an int, so the last two lines cover what remains.
bool numbers_equal(const Variant& a, const Variant& b) {
  if (a.is_int() && b.is_int()) return a.as_int() == b.as_int();
  if (a.is_real() && b.is_real()) return a.as_real() == b.as_real();
  if (a.is_int()) return int_equals_real(a.as_int(), b.as_real());
  return int_equals_real(b.as_int(), a.as_real());
}

}  // namespace

// The lowest int64 has no positive counterpart; the wrapping subtraction returns it unchanged,
// still negative.
std::int64_t Utils::int_abs(std::int64_t n) { return n < 0 ? wsub(0, n) : n; }

std::int64_t Utils::int_sign(std::int64_t n) { return n < 0 ? -1 : (n > 0 ? 1 : 0); }

// Unlike int_sign, zero counts as positive, so the result can be used as a direction or factor
// that is never 0.
std::int64_t Utils::int_sign2(std::int64_t n) { return n < 0 ? -1 : 1; }

std::int64_t Utils::int_min(std::int64_t a, std::int64_t b) { return a < b ? a : b; }

std::int64_t Utils::int_max(std::int64_t a, std::int64_t b) { return a > b ? a : b; }

std::int64_t Utils::int_clamp(std::int64_t n, std::int64_t lo, std::int64_t hi) {
  // The lower bound is tested first, which settles crossed bounds: with lo 10 and hi 5, n = 7
  // gives 10 and n = 12 gives 5.
  if (n <= lo) return lo;
  if (n < hi) return n;
  return hi;
}

// The weight f is in 1/1024 steps: 0 gives a, 1024 gives b, and other values outside that range
// extrapolate. From 0 to 10 with f = 512 the sum is 5120, and 5120 >> 10 is 5. From 0 to -1 it is
// -512, which floors to -1, not 0.
std::int64_t Utils::int_lerp(std::int64_t a, std::int64_t b, std::int64_t f) {
  // C++20 defines >> of a negative number as arithmetic, which floors.
  return wadd(wmul(a, wsub(1024, f)), wmul(b, f)) >> 10;
}

std::int64_t Utils::map_int(std::int64_t value, std::int64_t istart, std::int64_t istop, std::int64_t ostart,
                            std::int64_t ostop) {
  const std::int64_t num = wsub(value, istart);
  const std::int64_t den = wsub(istop, istart);
  if (den == 0) return ostart;
  // The lowest int64 divided by -1 overflows, which is undefined for a plain division, so that
  // divisor becomes a wrapping negation.
  const std::int64_t q = (den == -1) ? wsub(0, num) : num / den;
  return wadd(ostart, wmul(wsub(ostop, ostart), q));
}

// Steps a towards b without passing it, for an amount of zero or more: from 8 to 10 by 5 gives 10,
// from 10 to 8 by 1 gives 9. Equal inputs take the second path and return b.
std::int64_t Utils::approach(std::int64_t a, std::int64_t b, std::int64_t amount) {
  // 128-bit so that a + amount cannot wrap past b.
  if (a < b) {
    const i128 r = static_cast<i128>(a) + amount;
    return r > b ? b : static_cast<std::int64_t>(r);
  }
  const i128 r = static_cast<i128>(a) - amount;
  return r < b ? b : static_cast<std::int64_t>(r);
}

// The result is not clamped to the output range: 15 mapped from 0..10 to 0..100 gives 150.
double Utils::map(double value, double istart, double istop, double ostart, double ostop) {
  return ostart + (ostop - ostart) * ((value - istart) / (istop - istart));
}

// A value on the far side of istart makes the base negative, and std::pow then returns NaN unless
// power is a whole number.
double Utils::map_pow(double value, double istart, double istop, double ostart, double ostop, double power) {
  return ostart + (ostop - ostart) * std::pow((value - istart) / (istop - istart), power);
}

double Utils::snap(double value, double step) {
  if (step == 0.0) return value;
  return std::round(value / step) * step;  // std::round goes half away from zero
}

double Utils::frames(std::int64_t n, std::int64_t fps) {
  if (fps == 0) return 0.0;
  return static_cast<double>(n) / static_cast<double>(fps);
}

// One implicit Euler step of a damped spring: x and v are position and velocity, xt the target,
// zeta the damping ratio, omega the angular frequency and h the time step. Solving for the new
// state keeps large steps stable, as det is at least 1 for non-negative zeta, omega and h. From
// rest at 0 with target 1 and the other three at 1, f = 3, k = 1 and det = 4, so both results are
// 0.25. The caller feeds the returned pair into the next step.
std::pair<double, double> Utils::spring(double x, double v, double xt, double zeta, double omega, double h) {
  const double f = 1.0 + 2.0 * h * zeta * omega;
  const double oo = omega * omega;
  const double k = h * h * oo;
  const double det = f + k;
  return {(f * x + h * v + k * xt) / det, (v + h * oo * (xt - x)) / det};
}

std::pair<Vector2, Vector2> Utils::vector_spring(Vector2 vec, Vector2 vel, Vector2 target, double zeta,
                                                 double omega, double h) {
  const auto [px, vx] = spring(vec.x, vel.x, target.x, zeta, omega, h);
  const auto [py, vy] = spring(vec.y, vel.y, target.y, zeta, omega, h);
  return {Vector2{px, py}, Vector2{vx, vy}};
}

Vector2 Utils::ang2vec(double angle) { return {std::cos(angle), std::sin(angle)}; }

// The signed shortest turn, from -pi up to but not including pi. From 0 to 3pi/2, the shifted
// difference 5pi/2 reduces to pi/2, giving -pi/2. std::fmod keeps the sign of its first argument,
// hence the correction for negative remainders.
double Utils::angle_diff(double from, double to) {
  double r = std::fmod(to - from + std::numbers::pi, TAU);
  if (r < 0) r += TAU;
  if (r >= TAU) r -= TAU;  // a tiny negative remainder can round up to a full turn
  return r - std::numbers::pi;
}

double Utils::sin_0_1(double value) { return std::sin(value) / 2.0 + 0.5; }

Vector2 Utils::veci_to_vec(Vector2i v) { return {static_cast<double>(v.x), static_cast<double>(v.y)}; }

double Utils::veci_length(Vector2i v) { return length(veci_to_vec(v)); }

double Utils::veci_distance_to(Vector2i a, Vector2i b) { return length(veci_to_vec(b - a)); }

bool Utils::is_in_circle(Vector2 point, Vector2 center, double radius) {
  return length({point.x - center.x, point.y - center.y}) < radius;
}

// The outer max keeps the result non-negative even for a grid of zero width or height, where the
// upper limit is -1. Such a grid still yields 0, which is no valid index into it.
Vector2i Utils::clamp_cell(Vector2i cell, const Array2D& grid) {
  return {std::max<std::int64_t>(0, std::min(cell.x, grid.width() - 1)),
          std::max<std::int64_t>(0, std::min(cell.y, grid.height() - 1))};
}

double Utils::float_time() {
  // A steady clock does not jump when the system time is changed. The cast drops fractions of a
  // millisecond, so the value advances in steps of 0.001.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                        g_program_start);
  return static_cast<double>(ms.count()) / 1000.0;
}

// A sine around the midpoint of from and to, with offset as a fraction of a cycle. From 0 to 10
// with duration 2 and no offset, a is 5 and at t = 0.5 the sine peaks, giving 10.
double Utils::wave(double from, double to, double duration, double offset) {
  const double t = float_time();
  const double a = (to - from) / 2.0;
  return from + a + std::sin(((t + duration * offset) / duration) * TAU) * a;
}

// The width is a level on the sine, not a share of the period: 0.5 is true for half of each cycle,
// but 0.25 for a third of it.
bool Utils::pulse(double duration, double width) { return wave(0.0, 1.0, duration) < width; }

// Bresenham's line with both ends included. Swapping the axes of a steep line and ordering the
// ends lets one loop walk the longer axis upwards. From (0,0) to (4,2), error starts at 2 and the
// cells are (0,0), (1,0), (2,1), (3,1), (4,2).
std::vector<Vector2i> Utils::line(Vector2i start, Vector2i end) {
  std::int64_t x1 = start.x, y1 = start.y, x2 = end.x, y2 = end.y;
  const bool steep = int_abs(y2 - y1) > int_abs(x2 - x1);
  if (steep) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  const bool reversed = x1 > x2;
  if (reversed) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const std::int64_t dx = x2 - x1;
  const std::int64_t dy = int_abs(y2 - y1);
  std::int64_t error = dx / 2;
  const std::int64_t ystep = y1 < y2 ? 1 : -1;
  std::int64_t y = y1;
  std::vector<Vector2i> points;
  points.reserve(static_cast<std::size_t>(dx) + 1);
  for (std::int64_t x = x1; x <= x2; ++x) {
    points.push_back(steep ? Vector2i{y, x} : Vector2i{x, y});
    error -= dy;
    if (error < 0) {
      y += ystep;
      error += dx;
    }
  }
  // Undoes the swap of the ends so that the list runs from start to end; the opposite direction
  // gives the same cells in reverse.
  if (reversed) std::reverse(points.begin(), points.end());
  return points;
}

std::vector<Vector2i> Utils::line(Vector2 start, Vector2 end) {
  // The casts truncate towards zero, so -0.5 and 0.5 both land in cell 0.
  return line(Vector2i{static_cast<std::int64_t>(start.x), static_cast<std::int64_t>(start.y)},
              Vector2i{static_cast<std::int64_t>(end.x), static_cast<std::int64_t>(end.y)});
}

Vector2 Utils::random_triangle_point(Vector2 a, Vector2 b, Vector2 c) {
  // Seeded on the first call and shared by later ones, so the points cannot be reproduced from a
  // seed of the caller's.
  static BetterRng rng = [] {
    BetterRng r;
    r.randomize();
    return r;
  }();
  const double r1 = rng.randf();
  const double r2 = rng.randf();
  // Here s is how far the point lies from a towards the edge bc, and r2 where along that edge. The
  // width of the triangle grows with s, so without the square root uniform draws would crowd near
  // a.
  const double s = std::sqrt(r1);
  return {a.x + s * ((b.x - a.x) + r2 * (c.x - b.x)), a.y + s * ((b.y - a.y) + r2 * (c.y - b.y))};
}

double Utils::triangle_area(Vector2 a, Vector2 b, Vector2 c) {
  const Vector2 u{a.x - b.x, a.y - b.y};
  const Vector2 v{c.x - b.x, c.y - b.y};
  // Half the cross product of two edges; the absolute value makes the winding order irrelevant.
  return std::abs(u.x * v.y - u.y * v.x) / 2.0;
}

Rect2 Utils::get_polygon_bounding_box(const std::vector<Vector2>& points) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  // Starting from opposite infinities lets the first point set both corners. An empty list leaves
  // them there and returns an infinite position with a size of minus infinity.
  Vector2 lo{inf, inf}, hi{-inf, -inf};
  for (const Vector2& p : points) {
    lo.x = std::min(lo.x, p.x);
    lo.y = std::min(lo.y, p.y);
    hi.x = std::max(hi.x, p.x);
    hi.y = std::max(hi.y, p.y);
  }
  return {lo, {hi.x - lo.x, hi.y - lo.y}};
}

double Utils::distance_to_line_segment(Vector2 a, Vector2 b, Vector2 p) {
  const Vector2 ab{b.x - a.x, b.y - a.y};
  const Vector2 ap{p.x - a.x, p.y - a.y};
  const double l2 = ab.x * ab.x + ab.y * ab.y;
  if (l2 == 0.0) return length(ap);
  // Clamping the projection makes points beyond an end measure to that end. For a = (0,0), b =
  // (10,0) and p = (13,4), u goes from 1.3 to 1 and the distance is 5.
  const double u = std::clamp((ap.x * ab.x + ap.y * ab.y) / l2, 0.0, 1.0);
  return length({a.x + u * ab.x - p.x, a.y + u * ab.y - p.y});
}

bool Utils::is_point_in_capsule(Vector2 p, Vector2 a, Vector2 b, double radius) {
  return distance_to_line_segment(a, b, p) < radius;
}

std::string Utils::filter_filename(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (INVALID_FILE_CHARS.find(c) != std::string_view::npos) c = '_';
  }
  return out;
}

// Lines are trimmed, which also removes the \r of Windows line ends, and blank ones are dropped,
// so an index in the result is not a line number.
std::vector<std::string> Utils::split_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t next = text.find('\n', pos);
    if (next == std::string_view::npos) next = text.size();
    std::size_t b = pos, e = next;
    while (b < e && is_space(text[b])) ++b;
    while (e > b && is_space(text[e - 1])) --e;
    if (e > b) out.emplace_back(text.substr(b, e - b));
    pos = next + 1;
  }
  return out;
}

// An empty prefix gives false here, where the standard starts_with would give true.
bool Utils::starts_with(std::string_view text, std::string_view prefix) {
  return !prefix.empty() && text.starts_with(prefix);
}

// Joins the digits found anywhere in the text and skips the rest, a minus sign included: "-1a2"
// gives 12 and a text without digits 0.
std::int64_t Utils::number_from_string(std::string_view text) {
  constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
  std::int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') continue;
    const int d = c - '0';
    // Tested before multiplying, so n never overflows; once at MAX it stays there for later
    // digits.
    n = (n > (MAX - d) / 10) ? MAX : n * 10 + d;
  }
  return n;
}

std::string Utils::comma_sep(std::int64_t number) {
  // Negating as unsigned also works for the lowest int64, whose magnitude does not fit in a signed
  // one.
  const std::uint64_t magnitude =
      number < 0 ? 0ull - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
  const std::string digits = std::to_string(magnitude);
  std::string out = number < 0 ? "-" : "";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left form whole groups of three: 1234567 gets one with 6 and
    // with 3 left, giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::vector<std::string> Utils::get_files_in_folder(std::string_view folder, std::string_view extension) {
  std::string base(folder);
  if (!base.ends_with('/')) base += '/';
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(base, ec);
  const std::filesystem::directory_iterator end;
  while (!ec && it != end) {
    names.push_back(it->path().filename().string());
    it.increment(ec);
  }
  // An error at the start or midway returns nothing rather than a partial list.
  if (ec) return {};
  // Directory iteration has no specified order; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  std::vector<std::string> out;
  for (const std::string& name : names) {
    std::string path = base + name;
    if (extension.empty() || path.ends_with(extension)) out.push_back(std::move(path));
  }
  return out;
}

// Fills in a missing timer_mode from the chess_timer flag, then, in increment mode only, raises
// the starting time to at least one increment: 5 with an increment of 10 becomes 10. The
// dictionary is changed in place.
void Utils::normalize_timer_settings(Dictionary& match_data) {
  if (!match_data.has("timer_mode")) {
    const Variant* chess = match_data.find("chess_timer");
    match_data.set("timer_mode", (chess != nullptr && chess->to_bool(false)) ? "chess" : "default");
  }
  const Variant* mode = match_data.find("timer_mode");
  if (mode == nullptr || !mode->is_string() || mode->as_string() != "increment") return;
  const std::int64_t increment = match_data.get("increment_per_turn", 0).to_int(0);
  const std::int64_t starting = match_data.get("increment_starting_time", 0).to_int(0);
  if (starting < increment) match_data.set("increment_starting_time", increment);
}

bool Utils::compare(const Variant& a, const Variant& b) {
  // Comes before the type check so that the int 1 equals the real 1.0, also inside nested
  // containers.
  if (a.is_number() && b.is_number()) return numbers_equal(a, b);
  if (a.type() != b.type()) return false;
  if (a.is_dictionary()) {
    const Dictionary& db = b.as_dictionary();
    // Only the keys of a are visited, so extra keys in b do not matter and the order of the
    // arguments does.
    for (const auto& [key, value] : a.as_dictionary()) {
      const Variant* other = db.find(key);
      if (other == nullptr || !compare(value, *other)) return false;
    }
    return true;
  }
  if (a.is_array()) {
    const Array& la = a.as_array();
    const Array& lb = b.as_array();
    if (la.size() != lb.size()) return false;
    for (std::size_t i = 0; i < la.size(); ++i) {
      if (!compare(la[i], lb[i])) return false;
    }
    return true;
  }
  return a == b;
}

bool Utils::compare(const Object& a, const Object& b) {
  for (const std::string& name : a.property_names()) {
    if (!compare(a.get(name), b.get(name))) return false;
  }
  return true;
}

// Keeps the first occurrence of each value in its original order; equality is that of Array::has,
// not of compare above.
Array Utils::remove_duplicates(const Array& list) {
  Array out;
  for (const Variant& v : list) {
    if (!out.has(v)) out.push_back(v);
  }
  return out;
}

Dictionary Utils::fixed_vec2_string(std::string x, std::string y) {
  return Dictionary{{"x", std::move(x)}, {"y", std::move(y)}};
}

}  // namespace engine

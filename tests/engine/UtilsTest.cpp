/*
 * Checks the static Utils helpers, mostly by comparing their results with values worked out by
 * hand, often from tables of cases. Results that depend on the clock or on random numbers cannot
 * be fixed in advance, so those tests assert only the bounds that must hold on every run. The
 * folder listing runs against a real temporary directory that a fixture builds and removes around
 * the test, and the comparison of objects uses a small Object subclass whose properties the test
 * fills in directly.
 */
#include "engine/Utils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace engine {
namespace {

constexpr double PI = std::numbers::pi;
constexpr std::int64_t I64_MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64_MIN = std::numeric_limits<std::int64_t>::min();

TEST(UtilsTest, WholeNumberSignsAndBounds) {
  EXPECT_EQ(Utils::int_sign(0), 0);
  EXPECT_EQ(Utils::int_sign(-3), -1);
  EXPECT_EQ(Utils::int_sign(8), 1);
  EXPECT_EQ(Utils::int_sign2(0), 1);
  EXPECT_EQ(Utils::int_sign2(-1), -1);
  EXPECT_EQ(Utils::int_abs(-7), 7);
  EXPECT_EQ(Utils::int_min(2, -2), -2);
  EXPECT_EQ(Utils::int_max(2, -2), 2);
  // A real is cut toward zero on the way in, a bool counts as 0 or 1.
  const double small_negative = -0.5;
  EXPECT_EQ(Utils::int_sign(small_negative), 0);
  EXPECT_EQ(Utils::int_abs(true), 1);

  struct Clamp {
    std::int64_t n, lo, hi, expected;
  };
  // The second row has the bounds crossed and fixes which one wins: a value at or below lo gives
  // lo, so 7 and 10 in 10..5 both give 10, while 12 lies above both and gives hi, 5.
  const Clamp clamps[] = {{5, 5, 10, 5},  {10, 5, 10, 10}, {7, 5, 10, 7},  {-1, 5, 10, 5},
                          {7, 10, 5, 10}, {12, 10, 5, 5},  {10, 10, 5, 10}};
  for (const Clamp& c : clamps) {
    EXPECT_EQ(Utils::int_clamp(c.n, c.lo, c.hi), c.expected) << c.n << " in " << c.lo << ".." << c.hi;
  }
}

TEST(UtilsTest, WholeNumberInterpolation) {
  EXPECT_EQ(Utils::int_lerp(-1, 0, 512), -1);  // floor of -0.5
  // The weight counts in 1024ths: 512 is half way, 1024 the far end.
  EXPECT_EQ(Utils::int_lerp(0, 100, 512), 50);
  EXPECT_EQ(Utils::int_lerp(0, 100, 0), 0);
  EXPECT_EQ(Utils::int_lerp(0, 100, 1024), 100);
  EXPECT_EQ(Utils::int_lerp(-100, 0, 1), -100);  // floored, not cut toward zero (-99.9...)

  // 5 / 10 is cut to 0, and 0 * 100 gives 0. 20 / 10 is 2 and gives 200, so an input outside the
  // range is extrapolated, not clamped.
  EXPECT_EQ(Utils::map_int(5, 0, 10, 0, 100), 0);  // the ratio is cut before scaling
  EXPECT_EQ(Utils::map_int(10, 0, 10, 0, 100), 100);
  EXPECT_EQ(Utils::map_int(20, 0, 10, 0, 100), 200);
  EXPECT_EQ(Utils::map_int(-15, 0, 10, 0, 100), -100);       // cut toward zero, not floored
  EXPECT_EQ(Utils::map_int(7, 3, 3, 40, 50), 40);            // empty input range: no division by zero
  EXPECT_EQ(Utils::map_int(I64_MIN, 0, -1, 0, 1), I64_MIN);  // wraps instead of trapping

  EXPECT_EQ(Utils::approach(3, 3, 1), 3);
  const double two_and_a_half = 2.5;
  EXPECT_EQ(Utils::approach(two_and_a_half, 3, 1), 3);
  EXPECT_EQ(Utils::approach(5, 3, 1), 4);
  EXPECT_EQ(Utils::approach(1, 3, 5), 3);
  EXPECT_EQ(Utils::approach(5, 3, 5), 3);
  // Adding the step of 10 first and clamping afterwards would overflow here, as the target is the
  // largest value the type holds.
  EXPECT_EQ(Utils::approach(I64_MAX - 1, I64_MAX, 10), I64_MAX);  // no overflow past the target
  EXPECT_EQ(Utils::approach(I64_MIN + 1, I64_MIN, 10), I64_MIN);
}

TEST(UtilsTest, PresentationMath) {
  EXPECT_DOUBLE_EQ(Utils::map(5, 0, 10, 0, 100), 50);
  EXPECT_DOUBLE_EQ(Utils::map_pow(5, 0, 10, 0, 100, 2), 25);
  // Halves round away from zero, so 2.5 goes to 3 and -2.5 to -3. With a step of 5, 7.4 is 1.48
  // steps and falls to 5; a step of 0 leaves the value as it is.
  EXPECT_DOUBLE_EQ(Utils::snap(2.5, 1), 3);
  EXPECT_DOUBLE_EQ(Utils::snap(-2.5, 1), -3);
  EXPECT_DOUBLE_EQ(Utils::snap(7.4, 5), 5);
  EXPECT_DOUBLE_EQ(Utils::stepify(7.5, 5), 10);
  EXPECT_DOUBLE_EQ(Utils::snap(7.4, 0), 7.4);
  // The rate defaults to 60 frames a second, so 30 frames last half a second.
  EXPECT_DOUBLE_EQ(Utils::frames(30), 0.5);
  EXPECT_DOUBLE_EQ(Utils::frames(30, 30), 1.0);
  EXPECT_DOUBLE_EQ(Utils::sin_0_1(-PI / 2), 0.0);

  // f = 3, k = 1: position (0 + 0 + 1) / 4, velocity (0 + 1) / 4.
  const auto [x, v] = Utils::spring(0, 0, 1, 1, 1, 1);
  EXPECT_DOUBLE_EQ(x, 0.25);
  EXPECT_DOUBLE_EQ(v, 0.25);
  // The x axis repeats the scalar case above; y starts at rest on its target and must not move.
  const auto [pos, vel] = Utils::vector_spring({0, 10}, {0, 0}, {1, 10}, 1, 1, 1);
  EXPECT_EQ(pos, (Vector2{0.25, 10}));
  EXPECT_EQ(vel, (Vector2{0.25, 0}));
  double px = 0, pv = 0;
  // Each result feeds the next step. After 500 steps of 1/60, a little over 8 seconds, the spring
  // must have settled on its target of 8.
  for (int i = 0; i < 500; ++i) std::tie(px, pv) = Utils::spring(px, pv, 8, 0.5, 10, 1.0 / 60);
  EXPECT_NEAR(px, 8, 1e-6);
}

TEST(UtilsTest, AnglesAndVectors) {
  // The result lies in the half-open range from -PI up to but not including PI, so an exact half
  // turn comes out as -PI.
  EXPECT_DOUBLE_EQ(Utils::angle_diff(0, PI), -PI);
  EXPECT_NEAR(Utils::angle_diff(0.1, 2 * PI - 0.1), -0.2, 1e-12);
  EXPECT_NEAR(Utils::angle_diff(2 * PI - 0.1, 0.1), 0.2, 1e-12);
  EXPECT_NEAR(Utils::angle_diff(0, -3 * PI / 2), PI / 2, 1e-12);
  // Starts more than a full turn away from 3.0 check that the difference is still wrapped into
  // range: from -10 the raw gap is 13, about two turns.
  for (double from = -10; from < 10; from += 0.37) {
    const double d = Utils::angle_diff(from, 3.0);
    EXPECT_GE(d, -PI);
    EXPECT_LT(d, PI);
  }
  const Vector2 up = Utils::ang2vec(PI / 2);
  EXPECT_NEAR(up.x, 0, 1e-12);
  EXPECT_NEAR(up.y, 1, 1e-12);

  EXPECT_EQ(Utils::veci_to_vec({3, -4}), (Vector2{3, -4}));
  EXPECT_DOUBLE_EQ(Utils::veci_length({3, -4}), 5);
  EXPECT_DOUBLE_EQ(Utils::veci_distance_to({1, 1}, {4, 5}), 5);
  EXPECT_TRUE(Utils::is_in_circle({0.5, 0}, {0, 0}, 1));
  EXPECT_FALSE(Utils::is_in_circle({1, 0}, {0, 0}, 1));  // strictly inside

  const Array2D grid(4, 3);
  // A 4 by 3 grid has columns 0..3 and rows 0..2, and each axis is clamped on its own.
  EXPECT_EQ(Utils::clamp_cell({-2, 7}, grid), (Vector2i{0, 2}));
  EXPECT_EQ(Utils::clamp_cell({9, 1}, grid), (Vector2i{3, 1}));

  EXPECT_EQ(Utils::dirs.size(), 8u);
  // The cardinal directions fill the first four places and the diagonals follow, so index 4 is the
  // first diagonal.
  EXPECT_EQ(Utils::dirs[3], Utils::cardinal_dirs[3]);
  EXPECT_EQ(Utils::dirs[4], Utils::diagonal_dirs[0]);
}

TEST(UtilsTest, ClockWaves) {
  const double t0 = Utils::float_time();
  EXPECT_GE(t0, 0);
  EXPECT_GE(Utils::float_time(), t0);
  for (double offset : {0.0, 0.25, 0.5, 0.75}) {
    // The clock moves between calls, so only the range of the wave can be asserted, not a value.
    const double w = Utils::wave(2, 6, 1.5, offset);
    EXPECT_GE(w, 2);
    EXPECT_LE(w, 6);
  }
  EXPECT_TRUE(Utils::pulse(1.0, 1.5));  // a wave of 0..1 is always below 1.5
  EXPECT_FALSE(Utils::pulse(1.0, -0.1));
}

TEST(UtilsTest, LineWalk) {
  using Points = std::vector<Vector2i>;
  struct Case {
    Vector2i start, end;
    Points points;
  };
  // Points run from start to end in either direction, and equal ends give one point, not none. On
  // the way to (4, -2) the exact y at x = 1 and x = 3 is -0.5 and -1.5; both halves stay on the
  // row nearer the start, 0 and -1.
  const Case cases[] = {
      {{3, 0}, {0, 0}, {{3, 0}, {2, 0}, {1, 0}, {0, 0}}},
      {{2, 2}, {2, 2}, {{2, 2}}},
      {{0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},  // steep
      {{1, 3}, {0, 0}, {{1, 3}, {1, 2}, {0, 1}, {0, 0}}},  // steep and reversed
      {{0, 0}, {4, -2}, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -2}}},
      {{-2, -2}, {1, 1}, {{-2, -2}, {-1, -1}, {0, 0}, {1, 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utils::line(c.start, c.end), c.points) << c.start.x << "," << c.start.y;
  }
  // Reals are cut toward zero first: (-0.9, 2.7) is (0, 2).
  EXPECT_EQ(Utils::line(Vector2{-0.9, 2.7}, Vector2{2.2, 2.1}), (Points{{0, 2}, {1, 2}, {2, 2}}));

  // Any line: one point per step along the longer axis, each next to the one before.
  const Points walk = Utils::line(Vector2i{-5, 7}, Vector2i{12, -3});
  // x covers 17 steps from -5 to 12 and y only 10, so the walk has 17 + 1 points.
  ASSERT_EQ(walk.size(), 18u);
  EXPECT_EQ(walk.front(), (Vector2i{-5, 7}));
  EXPECT_EQ(walk.back(), (Vector2i{12, -3}));
  for (std::size_t i = 1; i < walk.size(); ++i) {
    EXPECT_EQ(walk[i].x - walk[i - 1].x, 1);
    EXPECT_LE(std::abs(walk[i].y - walk[i - 1].y), 1);
  }
}

TEST(UtilsTest, Geometry) {
  const Vector2 a{0, 0}, b{4, 0}, c{0, 3};
  EXPECT_DOUBLE_EQ(Utils::triangle_area(a, b, c), 6);
  // The reversed winding must not turn the area negative.
  EXPECT_DOUBLE_EQ(Utils::triangle_area(c, b, a), 6);
  for (int i = 0; i < 200; ++i) {
    // The points are random, so each is tested against the three edges; x / 4 + y / 3 = 1 is the
    // slanted one from b to c. The tolerance allows for rounding on an edge.
    const Vector2 p = Utils::random_triangle_point(a, b, c);
    EXPECT_GE(p.x, -1e-12);
    EXPECT_GE(p.y, -1e-12);
    EXPECT_LE(p.x / 4 + p.y / 3, 1 + 1e-12);
  }

  // Rect2 holds a position and a size: the corners (-2, -1) and (4, 5) give a size of (6, 6).
  const Rect2 box = Utils::get_polygon_bounding_box({{1, 5}, {-2, 3}, {4, -1}});
  EXPECT_EQ(box, (Rect2{{-2, -1}, {6, 6}}));
  // No points give an infinite position and a size of minus infinity, so a caller must handle an
  // empty polygon before using the box.
  const Rect2 none = Utils::get_polygon_bounding_box({});
  constexpr double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(none, (Rect2{{inf, inf}, {-inf, -inf}}));

  struct Dist {
    Vector2 p;
    double distance;
  };
  // (2, 3) projects inside the segment, while (-3, 4) and (7, -4) lie beyond an end and measure
  // from that end: offsets of 3 and 4 give 5.
  const Dist dists[] = {{{2, 3}, 3}, {{-3, 4}, 5}, {{7, -4}, 5}, {{1, 0}, 0}};
  for (const Dist& d : dists) EXPECT_DOUBLE_EQ(Utils::distance_to_line_segment(a, b, d.p), d.distance);
  // A segment of no length measures from its one point rather than dividing by zero.
  EXPECT_DOUBLE_EQ(Utils::distance_to_line_segment(c, c, {3, 7}), 5);
  // The radius itself is outside, as with the circle: 0.9 is in, 1 is not.
  EXPECT_TRUE(Utils::is_point_in_capsule({2, 0.9}, a, b, 1));
  EXPECT_FALSE(Utils::is_point_in_capsule({2, 1}, a, b, 1));
  // With both ends equal the capsule is a circle around c, and the point is 5 away, within 5.5.
  EXPECT_TRUE(Utils::is_point_in_capsule({5, 3}, c, c, 5.5));
}

TEST(UtilsTest, FilterFilename) {
  EXPECT_EQ(Utils::INVALID_FILE_CHARS.size(), 9u);
  EXPECT_EQ(Utils::filter_filename("vs robot: again?"), "vs robot_ again_");
  EXPECT_EQ(Utils::filter_filename("<>:/\\|?*\""), "_________");
  // Dots are kept, so a name can still begin with "..".
  EXPECT_EQ(Utils::filter_filename("../up/and\\out"), ".._up_and_out");  // no folder separators survive
  // The two escaped bytes are one UTF-8 letter; bytes outside ASCII must pass through unchanged.
  const std::string plain = "Replay 2024-01-05 v1.2 n\xc3\xa9 ok";
  EXPECT_EQ(Utils::filter_filename(plain), plain);
  EXPECT_EQ(Utils::filter_filename(""), "");
}

TEST(UtilsTest, SplitLines) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* text;
    Lines lines;
  };
  // Each line is trimmed at both ends, which also drops the \r of a Windows line ending, and lines
  // left empty are skipped. Spaces within a line stay.
  const Case cases[] = {
      {"", {}},
      {"  \n\t\n \r\n", {}},
      {"Jump\nDash", {"Jump", "Dash"}},
      {"  Jump \r\n\n\t Grab\t\n", {"Jump", "Grab"}},
      {"one two", {"one two"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::split_lines(c.text), c.lines) << c.text;
}

TEST(UtilsTest, TextHelpers) {
  EXPECT_TRUE(Utils::starts_with("frame_012", "frame"));
  // An empty prefix matches nothing, unlike std::string::starts_with, which would return true.
  EXPECT_FALSE(Utils::starts_with("frame_012", ""));
  EXPECT_FALSE(Utils::starts_with("fr", "frame"));

  EXPECT_EQ(Utils::number_from_string("frame_012"), 12);
  // Digits are joined across the letters between them, not read as the first number alone.
  EXPECT_EQ(Utils::number_from_string("a1b2c3"), 123);
  EXPECT_EQ(Utils::number_from_string("no digits"), 0);
  EXPECT_EQ(Utils::number_from_string("-5"), 5);  // only digits count
  // Forty nines do not fit in 64 bits; the result stops at the maximum instead of wrapping.
  EXPECT_EQ(Utils::number_from_string(std::string(40, '9')), I64_MAX);

  struct Sep {
    std::int64_t n;
    const char* text;
  };
  // The sign must not count as a digit when grouping. The last case matters because the magnitude
  // of I64_MIN has no positive 64-bit counterpart, so simply negating it would overflow.
  const Sep seps[] = {{0, "0"},
                      {999, "999"},
                      {1000, "1,000"},
                      {123456, "123,456"},
                      {1234567, "1,234,567"},
                      {-1234, "-1,234"},
                      {I64_MIN, "-9,223,372,036,854,775,808"}};
  for (const Sep& s : seps) EXPECT_EQ(Utils::comma_sep(s.n), s.text);

  EXPECT_EQ(Utils::fixed_vec2_string("0.8", "-1.5"), (Dictionary{{"x", "0.8"}, {"y", "-1.5"}}));
}

// Gives each test a fresh directory of known entries and deletes it afterwards.
class UtilsFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's directory.
    // Anything left there under the same id is removed first, since a stray file would change the
    // listing.
    dir_ = std::filesystem::temp_directory_path() / ("stillframe-utils-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    // This creates dir_ as well, and the folder is named like an archive to show that listing does
    // not tell folders from files.
    std::filesystem::create_directories(dir_ / "sub.zip");
    // The names cover a hidden file, another extension and an upper-case one; the last must fail
    // the ".zip" filter, which is case-sensitive.
    for (const char* name : {"b.zip", "a.txt", ".hidden.zip", "c.ZIP"}) std::ofstream(dir_ / name) << "x";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(UtilsFolderTest, ListsEveryEntrySortedAndFiltered) {
  const std::string base = dir_.string();
  const std::vector<std::string> all = Utils::get_files_in_folder(base);
  EXPECT_EQ(all, (std::vector<std::string>{base + "/.hidden.zip", base + "/a.txt", base + "/b.zip",
                                           base + "/c.ZIP", base + "/sub.zip"}));
  // A trailing slash is not doubled; folders match the extension too.
  EXPECT_EQ(Utils::get_files_in_folder(base + "/", ".zip"),
            (std::vector<std::string>{base + "/.hidden.zip", base + "/b.zip", base + "/sub.zip"}));
  // A missing folder, or a path that is a file, gives an empty list and no exception.
  EXPECT_TRUE(Utils::get_files_in_folder(base + "/missing").empty());
  EXPECT_TRUE(Utils::get_files_in_folder(base + "/a.txt").empty());
}

TEST(UtilsTest, NormalizeTimerSettings) {
  struct Case {
    const char* name;
    Dictionary in;
    Dictionary out;
  };
  // Without a timer_mode, one is derived from chess_timer, and the old key stays. In increment
  // mode the starting time may not be below the increment: 5 against 10 becomes 10, and an absent
  // start against "12.9" becomes 12. A start that is high enough is not rewritten, so 3.5 keeps
  // its fraction.
  const Case cases[] = {
      {"legacy chess", {{"chess_timer", true}}, {{"chess_timer", true}, {"timer_mode", "chess"}}},
      {"legacy off", {{"chess_timer", false}}, {{"chess_timer", false}, {"timer_mode", "default"}}},
      {"nothing", {}, {{"timer_mode", "default"}}},
      {"mode wins over legacy",
       {{"timer_mode", "none"}, {"chess_timer", true}},
       {{"timer_mode", "none"}, {"chess_timer", true}}},
      {"start raised",
       {{"timer_mode", "increment"}, {"increment_per_turn", 10}, {"increment_starting_time", 5}},
       {{"timer_mode", "increment"}, {"increment_per_turn", 10}, {"increment_starting_time", 10}}},
      {"start kept",
       {{"timer_mode", "increment"}, {"increment_per_turn", 10}, {"increment_starting_time", 60}},
       {{"timer_mode", "increment"}, {"increment_per_turn", 10}, {"increment_starting_time", 60}}},
      {"reals and texts cut",
       {{"timer_mode", "increment"}, {"increment_per_turn", "12.9"}},
       {{"timer_mode", "increment"}, {"increment_per_turn", "12.9"}, {"increment_starting_time", 12}}},
      {"missing increment",
       {{"timer_mode", "increment"}, {"increment_starting_time", 3.5}},
       {{"timer_mode", "increment"}, {"increment_starting_time", 3.5}}},
      {"other modes untouched",
       {{"timer_mode", "default"}, {"increment_per_turn", 10}},
       {{"timer_mode", "default"}, {"increment_per_turn", 10}}},
  };
  for (const Case& c : cases) {
    // Normalising edits the dictionary in place, and a plain copy would share storage with c.in,
    // so the input is duplicated first.
    Dictionary data = c.in.duplicate();
    Utils::normalize_timer_settings(data);
    EXPECT_EQ(data, c.out) << c.name;
  }
}

// An object whose properties are a plain list, in declaration order.
class FakeObject : public Object {
 public:
  std::string class_name() const override { return "FakeObject"; }
  std::vector<std::string> property_names() const override {
    std::vector<std::string> names;
    for (const auto& [name, value] : values) names.push_back(name);
    return names;
  }
  // An unknown name reads as nil, which is how a property found on only one of two compared
  // objects shows up as a difference.
  Variant get(std::string_view name) const override {
    for (const auto& [n, value] : values) {
      if (n == name) return value;
    }
    return Variant();
  }
  // Changes only a property already in the list; an unknown name returns false and adds nothing.
  bool set(std::string_view name, const Variant& value) override {
    for (auto& [n, v] : values) {
      if (n == name) {
        v = value;
        return true;
      }
    }
    return false;
  }
  std::vector<std::pair<std::string, Variant>> values;
};

TEST(UtilsTest, CompareValues) {
  struct Case {
    const char* name;
    Variant a, b;
    bool equal;
  };
  // Int and real compare by value at any depth, but a bool never equals a number. Dictionaries are
  // compared from the left: each key of a must match in b, while extra keys in b are ignored, so
  // swapping the arguments can change the answer.
  const Case cases[] = {
      {"int and real", 1, 1.0, true},
      {"real and int", 2.0, 2, true},
      {"fraction", 1, 1.5, false},
      {"kinds differ", 1, "1", false},
      {"bool is no number", true, 1, false},
      {"nil", Variant(), Variant(), true},
      {"texts", "a", "a", true},
      {"lists by value", Array{1, Array{2.0}}, Array{1.0, Array{2}}, true},
      {"list sizes", Array{1}, Array{1, 2}, false},
      {"list order", Array{1, 2}, Array{2, 1}, false},
      {"dict subset", Dictionary{{"a", 1}}, Dictionary{{"a", 1.0}, {"b", 2}}, true},
      {"dict superset", Dictionary{{"a", 1.0}, {"b", 2}}, Dictionary{{"a", 1}}, false},
      {"dict value", Dictionary{{"a", Dictionary{{"x", 1}}}}, Dictionary{{"a", Dictionary{{"x", 2}}}}, false},
      {"dict order", Dictionary{{"a", 1}, {"b", 2}}, Dictionary{{"b", 2}, {"a", 1}}, true},
      {"dict and list", Dictionary{}, Array{}, false},
      {"vectors", Vector2{1, 2}, Vector2{1, 2}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(Utils::compare(c.a, c.b), c.equal) << c.name;

  FakeObject a, b;
  a.values = {{"hp", 5}, {"tags", Array{"x"}}};
  b.values = {{"hp", 5.0}, {"tags", Array{"x"}}, {"extra", 1}};
  EXPECT_TRUE(Utils::compare(a, b));
  EXPECT_FALSE(Utils::compare(b, a));  // b's "extra" is nil on a
  b.set("hp", 6);
  EXPECT_FALSE(Utils::compare(a, b));
}

TEST(UtilsTest, RemoveDuplicatesKeepsFirstOccurrences) {
  // Equality is stricter here than in Utils::compare: 1.0 and 1 both stay because their kinds
  // differ. The two separate Array{1} values are equal by content, so the second goes, leaving
  // five of eight.
  const Array list{3, "a", 3, 1.0, 1, "a", Array{1}, Array{1}};
  const Array out = Utils::remove_duplicates(list);
  EXPECT_EQ(out, (Array{3, "a", 1.0, 1, Array{1}}));
  // The result must be a list of its own, so that editing it cannot reach the input.
  EXPECT_FALSE(out.same_storage(list));
  EXPECT_EQ(list.size(), 8u);
}

TEST(UtilsTest, PassSignalAlong) {
  Signal<> from;
  int received = 0;
  {
    // The inner scope destroys the target before the last emit, while from lives on.
    Signal<> to;
    to.connect([&] { ++received; });
    // The returned id belongs to from, the signal that holds the connection, so that is where it
    // can be looked up.
    const ConnectionId id = Utils::pass_signal_along(from, to);
    EXPECT_TRUE(from.is_connected(id));
    from.emit();
    from.emit();
  }
  from.emit();  // the target is gone: no call, no crash
  EXPECT_EQ(received, 2);
}

}  // namespace
}  // namespace engine

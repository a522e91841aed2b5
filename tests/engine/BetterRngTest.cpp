/*
 * Fixes the exact output of a seeded random generator and of the draws built on it, so that the
 * same seed keeps giving the same results. Beside the frozen sequences, most tests run two
 * generators in step: one makes the convenience draw, a twin or a copy makes the plain draws it
 * should consist of, and then results and states are compared. Equal states show that a call used
 * up exactly the expected number of outputs, which matters as much as its result, since one draw
 * more or less shifts everything after it.
 */
#include "engine/BetterRng.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

// Builds its own generator for each call, so asking for outputs here never advances a generator
// that a test is using.
std::vector<std::uint32_t> first_outputs(std::int64_t seed, int n) {
  BetterRng rng(seed);
  std::vector<std::uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(rng.randi());
  return out;
}

// Frozen: every replay and every online match depends on this sequence. Never update these numbers
// without meaning to break all stored replays.
TEST(BetterRngTest, GoldenSequences) {
  // The state is a signed 64-bit number, so half of its values print as negative, and seeding
  // mixes the seed: seed 0 does not give state 0.
  struct Case {
    std::int64_t seed;
    std::int64_t state_after_seeding;
    std::vector<std::uint32_t> first;
    std::int64_t state_after_1000;
  };
  const Case cases[] = {
      {0,
       1876011003808476466,
       {3894649422u, 2055130073u, 2315086854u, 2925816488u, 3443325253u},
       8051960777306331770},
      {1,
       8240147227655269471,
       {1412771199u, 1791099446u, 124312908u, 1968572995u, 1080415314u},
       2818120557003376071},
      {-1,
       -4488125220038316539,
       {3643879478u, 3444271506u, 2072954526u, 2577256464u, 1548663211u},
       -5160943076100264147},
      {12345,
       2454684463487790647,
       {1411482639u, 3165192603u, 3360792183u, 2433038347u, 628889468u},
       -3207812731832013153},
  };
  for (const Case& c : cases) {
    BetterRng rng(c.seed);
    EXPECT_EQ(rng.state(), c.state_after_seeding) << c.seed;
    EXPECT_EQ(first_outputs(c.seed, 5), c.first) << c.seed;
    // This generator has made no draw yet, because first_outputs used another one, so the state
    // checked next is exactly 1000 outputs after seeding.
    for (int i = 0; i < 1000; ++i) rng.randi();
    EXPECT_EQ(rng.state(), c.state_after_1000) << c.seed;
    EXPECT_EQ(rng.seed(), c.seed);
  }
}

TEST(BetterRngTest, GoldenConvenienceDraws) {
  // The first five rolls fit the outputs listed for seed 12345 above: 1411482639 leaves 3 when
  // divided by 6, and 1 + 3 gives the first roll, 4.
  BetterRng dice(12345);
  std::vector<std::int64_t> rolls;
  for (int i = 0; i < 8; ++i) rolls.push_back(dice.randi_range(1, 6));
  EXPECT_EQ(rolls, (std::vector<std::int64_t>{4, 4, 4, 2, 3, 1, 6, 1}));

  BetterRng around(7);
  rolls.clear();
  for (int i = 0; i < 8; ++i) rolls.push_back(around.randi_range(-3, 3));
  EXPECT_EQ(rolls, (std::vector<std::int64_t>{-2, -1, 0, -2, -1, -2, -2, -3}));

  BetterRng text(99);
  EXPECT_EQ(text.random_string(12), "uI5KnJck1lSs");
  BetterRng digits(99);
  EXPECT_EQ(digits.random_number_string(12), "683837263968");

  BetterRng picks(5);
  const Array list{"a", "b", "c"};
  std::vector<std::int64_t> indices;
  for (int i = 0; i < 12; ++i) indices.push_back(picks.weighted_choice(list));
  EXPECT_EQ(indices, (std::vector<std::int64_t>{1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0}));

  // These results depend on the order of the direction list as well as on the generator, so
  // reordering that list changes them.
  BetterRng dirs(3);
  std::vector<Vector2i> got;
  for (int i = 0; i < 8; ++i) got.push_back(dirs.random_dir(true, true));
  EXPECT_EQ(got, (std::vector<Vector2i>{{1, 0}, {0, 1}, {1, 0}, {0, 0}, {1, -1}, {-1, -1}, {1, 0}, {1, 1}}));
}

TEST(BetterRngTest, StateRoundTripsAndSeedRestarts) {
  BetterRng a(42);
  a.randi();
  const std::int64_t saved = a.state();
  // A braced list is evaluated from left to right, so the three draws land in the vector in the
  // order they were made. The same calls as function arguments would have no fixed order.
  const std::vector<std::uint32_t> expected{a.randi(), a.randi(), a.randi()};

  BetterRng b(7);
  b.set_state(saved);
  EXPECT_EQ(b.seed(), 7);  // setting the state leaves the seed alone
  EXPECT_EQ((std::vector<std::uint32_t>{b.randi(), b.randi(), b.randi()}), expected);

  b.set_seed(42);
  EXPECT_EQ(b.randi(), first_outputs(42, 1)[0]);
  // A generator made without a seed starts as if seeded with 0, so it is repeatable until
  // randomize() is called.
  EXPECT_EQ(BetterRng().state(), BetterRng(0).state());
}

TEST(BetterRngTest, RangeDrawBounds) {
  BetterRng rng(1);
  std::set<std::int64_t> seen;
  // With 400 draws over five values, a missing value would point to a bound that is never reached.
  // The fixed seed makes the outcome the same on every run.
  for (int i = 0; i < 400; ++i) {
    const std::int64_t r = rng.randi_range(-2, 2);
    ASSERT_GE(r, -2);
    ASSERT_LE(r, 2);
    seen.insert(r);
  }
  EXPECT_EQ(seen.size(), 5u);  // both ends are reachable

  // Reversed bounds draw from the same range; a single value still consumes one output.
  BetterRng twin(1);
  rng.set_seed(1);
  EXPECT_EQ(rng.randi_range(5, 1), twin.randi_range(1, 5));
  EXPECT_EQ(rng.randi_range(9, 9), 9);
  // Makes up for the draw that randi_range(9, 9) spent. Skipping the draw when there is just one
  // possible value would leave the two states apart here.
  twin.randi();
  EXPECT_EQ(rng.state(), twin.state());

  // hi - lo does not fit in a signed 64-bit number, and the count of values, 2^64, does not even
  // fit in an unsigned one, so a plain "span + 1" would wrap to 0.
  constexpr std::int64_t lo = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int64_t>::max();
  // The full 64-bit span and spans just above 32 bits must neither overflow nor stick to one half.
  bool negative = false, positive = false, top = false;
  for (int i = 0; i < 50; ++i) {
    const std::int64_t wide = rng.randi_range(lo, hi);
    (wide < 0 ? negative : positive) = true;
    // The narrowest range at the very top: computing hi + 1 anywhere on the way would overflow.
    const std::int64_t upper = rng.randi_range(hi - 1, hi);
    ASSERT_TRUE(upper == hi - 1 || upper == hi);
    top = top || upper == hi;
  }
  EXPECT_TRUE(negative && positive && top);
  for (int i = 0; i < 50; ++i) {
    const std::int64_t r = rng.randi_range(0, std::int64_t{1} << 40);
    ASSERT_GE(r, 0);
    ASSERT_LE(r, std::int64_t{1} << 40);
  }
}

TEST(BetterRngTest, RealDrawsStayInRange) {
  BetterRng rng(3);
  for (int i = 0; i < 500; ++i) {
    const double f = rng.randf();
    ASSERT_GE(f, 0.0);
    // The upper end is excluded, unlike in randi_range, where both ends can come up.
    ASSERT_LT(f, 1.0);
    const double g = rng.randf_range(-5.0, 5.0);
    ASSERT_GE(g, -5.0);
    ASSERT_LT(g, 5.0);
  }
}

// The index is the remainder minus one, with remainder 0 wrapping to the last entry. For size 3,
// draw 10 leaves 1 and gives index 0, while draw 9 leaves 0 and gives index 2. A plain remainder
// would be just as even but would change every stored result.
TEST(BetterRngTest, ChooseMapping) {
  struct Case {
    std::uint32_t draw;
    std::size_t size;
    std::size_t index;
  };
  const Case cases[] = {
      {9, 3, 2},
      {10, 3, 0},
      {11, 3, 1},
      {0, 3, 2},
      {0, 1, 0},
      {12345, 1, 0},
      {62 * 7, 62, 61},
      {62 * 7 + 1, 62, 0},
      {std::numeric_limits<std::uint32_t>::max(), 10, 4},  // 4294967295 mod 10 = 5
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BetterRng::choose_index(c.draw, c.size), c.index) << c.draw << " over " << c.size;
  }
}

// The mapping the convenience draws must apply to the next whole draw, read from a copy first.
template <typename Draw, typename Expect>
void check_against_peek(BetterRng& rng, int rounds, Draw draw, Expect expect) {
  // Copying the generator copies its state, so peek shows the next output without using it up. The
  // expect callback gets that raw output and the result of the real draw. A failed ASSERT_EQ ends
  // only this helper, not the test that called it.
  for (int i = 0; i < rounds; ++i) {
    BetterRng peek = rng;
    const std::uint32_t r = peek.randi();
    expect(r, draw(rng));
    ASSERT_EQ(rng.state(), peek.state()) << "one whole draw per call";
  }
}

TEST(BetterRngTest, ChooseUsesOneWholeDrawPerPick) {
  BetterRng rng(11);
  const Array list{"first", "second", "third"};
  check_against_peek(
      rng, 30, [&](BetterRng& g) { return g.choose(list); },
      [&](std::uint32_t r, const Variant& got) { EXPECT_EQ(got, list[BetterRng::choose_index(r, 3)]); });

  // A list of one entry has nothing to decide but still spends a draw, which the state check in
  // the helper enforces.
  const Array one{"only"};
  check_against_peek(
      rng, 3, [&](BetterRng& g) { return g.choose(one); },
      [&](std::uint32_t, const Variant& got) { EXPECT_EQ(got, Variant("only")); });

  // A text yields whole characters, multi-byte ones included.
  std::set<std::string> chars;
  // The text is four bytes but three characters, so the choice is over 3. Choosing among bytes
  // would sometimes return half of the two-byte character.
  for (int i = 0; i < 60; ++i) chars.insert(rng.choose(std::string_view("a\xc3\xa9z")));
  EXPECT_EQ(chars, (std::set<std::string>{"a", "\xc3\xa9", "z"}));
}

TEST(BetterRngTest, RandomStringRemainderMapping) {
  // Draw by draw, each character is the choose mapping of one whole draw, first character first. Enough
  // draws that remainders 0 and 1 both occur.
  BetterRng rng(8);
  bool saw_zero = false, saw_one = false;
  check_against_peek(
      rng, 400, [](BetterRng& g) { return g.random_string(1); },
      [&](std::uint32_t r, const std::string& got) {
        // Remainder 0 wraps to index 61, the last character of the table, and remainder 1 gives
        // index 0, the first. These two are spelled out because a plain remainder would give "0"
        // and "1" instead.
        if (r % 62 == 0) {
          saw_zero = true;
          EXPECT_EQ(got, "z");
        }
        if (r % 62 == 1) {
          saw_one = true;
          EXPECT_EQ(got, "0");
        }
        EXPECT_EQ(got, std::string(1, BetterRng::ascii[BetterRng::choose_index(r, 62)]));
      });
  EXPECT_TRUE(saw_zero && saw_one);

  bool saw_nine = false;
  check_against_peek(
      rng, 100, [](BetterRng& g) { return g.random_number_string(1); },
      [&](std::uint32_t r, const std::string& got) {
        if (r % 10 == 0) {
          saw_nine = true;
          EXPECT_EQ(got, "9");
        }
        EXPECT_EQ(got, std::string(1, BetterRng::numbers[BetterRng::choose_index(r, 10)]));
      });
  // Without these flags the special cases above could pass by never being reached.
  EXPECT_TRUE(saw_nine);

  // Longer strings are the same draws in order.
  BetterRng a(21), b(21);
  std::string one_by_one;
  for (int i = 0; i < 5; ++i) one_by_one += b.random_string(1);
  EXPECT_EQ(a.random_string(5), one_by_one);

  // A length of zero or less gives an empty text and spends no draw.
  const std::int64_t before = a.state();
  EXPECT_EQ(a.random_string(0), "");
  EXPECT_EQ(a.random_number_string(-3), "");
  EXPECT_EQ(a.state(), before);
}

// The walk returns the first index whose running total of weights reaches the roll. With {3, 2, 1}
// the totals are 3, 5 and 6, so rolls 0 to 3 give 0, rolls 4 and 5 give 1, and roll 6 gives 2.
// Roll 0 is reached at once, so a leading weight of 0 can still win, as in {0, 5}.
TEST(BetterRngTest, WeightedWalkTables) {
  struct Case {
    std::vector<std::int64_t> weights;
    std::vector<std::int64_t> index_for_roll;  // roll 0, 1, 2, ...
  };
  const Case cases[] = {
      {{2, 3}, {0, 0, 0, 1, 1, 1}},
      {{0, 5}, {0, 1, 1, 1, 1, 1}},
      {{0, 0, 0}, {0}},
      {{1, 0, 2}, {0, 0, 2, 2}},  // a later weight 0 is never picked
      {{3, 2, 1}, {0, 0, 0, 0, 1, 1, 2}},
      {{-1, -1}, {0}},  // passing every candidate gives 0
  };
  for (const Case& c : cases) {
    for (std::size_t roll = 0; roll < c.index_for_roll.size(); ++roll) {
      EXPECT_EQ(BetterRng::weighted_walk(static_cast<std::int64_t>(roll), c.weights), c.index_for_roll[roll])
          << "roll " << roll << " of table starting " << c.weights[0];
    }
  }
}

TEST(BetterRngTest, WeightedChoiceDrawsOneRangeDraw) {
  BetterRng rng(17), twin(17);
  const Array list{"a", "b"};
  for (int i = 0; i < 20; ++i) {
    const std::int64_t got = rng.weighted_choice(list, Array{2, 3.9});  // a real weight is cut: 3
    // The roll runs from 0 to the sum of the weights with both ends included. For 2 + 3 = 5 that
    // is six rolls, three for each entry, so the odds are not exactly 2 to 3.
    EXPECT_EQ(got, BetterRng::weighted_walk(twin.randi_range(0, 5), {2, 3}));
    ASSERT_EQ(rng.state(), twin.state());
  }
  for (int i = 0; i < 20; ++i) EXPECT_EQ(rng.weighted_choice(list, Array{0, 0}), 0);

  // Empty weights are filled in the caller's own list, favouring the front.
  Array weights;
  rng.weighted_choice(Array{"x", "y", "z"}, weights);
  // Each weight is the number of entries from there to the end. The total of 6 gives seven rolls:
  // four for "x", two for "y" and one for "z".
  EXPECT_EQ(weights, (Array{3, 2, 1}));
}

TEST(BetterRngTest, WeightedChoiceRefusesMismatchedWeights) {
  BetterRng rng(2);
  const std::int64_t before = rng.state();
  LogCapture log;
  // The 0 returned here looks like a valid index, so only the log line tells a refusal from a real
  // pick.
  EXPECT_EQ(rng.weighted_choice(Array{"a", "b"}, Array{1, 2, 3}), 0);
  EXPECT_EQ(rng.state(), before);
  EXPECT_TRUE(log.contains("BetterRng: weighted_choice"));
}

TEST(BetterRngTest, WeightedRandiRangeAsksEveryCandidateFirst) {
  BetterRng rng(4), twin(4);
  std::vector<std::int64_t> asked;
  // The twin has not drawn yet while the candidates are asked, so equal states prove that the
  // generator has not moved either.
  const BetterRng::WeightFn weight = [&](std::int64_t n) {
    asked.push_back(n);
    EXPECT_EQ(rng.state(), twin.state()) << "weights are asked before the draw";
    return n == 12 ? 0 : n;
  };
  const std::int64_t got = rng.weighted_randi_range(10, 14, weight);
  // The upper bound 14 is not a candidate. The weights 10, 11, 0 and 13 add up to 34, the top of
  // the range for the twin's roll below.
  EXPECT_EQ(asked, (std::vector<std::int64_t>{10, 11, 12, 13}));
  EXPECT_EQ(got, 10 + BetterRng::weighted_walk(twin.randi_range(0, 34), {10, 11, 0, 13}));
  EXPECT_EQ(rng.state(), twin.state());

  const Array list{"p", "q", "r"};
  std::vector<std::int64_t> indices;
  const Variant pick = rng.func_weighted_choice(list, [&](std::int64_t i) {
    indices.push_back(i);
    return i == 1 ? 1 : 0;  // only index 0 (on roll 0) or index 1 can win
  });
  EXPECT_EQ(indices, (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_TRUE(pick == Variant("p") || pick == Variant("q"));

  LogCapture log;
  const std::int64_t before = rng.state();
  // A range without candidates returns its lower bound, and an empty list returns nil; each logs
  // one line and spends no draw.
  EXPECT_EQ(rng.weighted_randi_range(5, 5, weight), 5);
  EXPECT_TRUE(rng.func_weighted_choice(Array{}, weight).is_nil());
  EXPECT_EQ(rng.state(), before);
  EXPECT_EQ(log.lines().size(), 2u);
}

// Both read the lowest bit of one whole output: even means true and +1, odd means false and -1.
// Either can replace the other without shifting later draws.
TEST(BetterRngTest, CoinFlipAndSignAgreeOnTheSameDraw) {
  BetterRng flips(6), signs(6), peek(6);
  for (int i = 0; i < 50; ++i) {
    const bool even = peek.randi() % 2 == 0;
    EXPECT_EQ(flips.coin_flip(), even);
    EXPECT_EQ(signs.random_sign(), even ? 1 : -1);
  }
  EXPECT_EQ(flips.state(), peek.state());
  EXPECT_EQ(signs.state(), peek.state());
}

TEST(BetterRngTest, PercentDrawsOneReal) {
  BetterRng rng(9), twin(9);
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(rng.percent(0));
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(rng.percent(100));
  // The draw is spent even when 0 or 100 percent settles the answer, so the 400 calls above match
  // 400 real draws.
  for (int i = 0; i < 400; ++i) twin.randf();
  EXPECT_EQ(rng.state(), twin.state());
}

// The order of each list is part of the result. Since remainder 0 takes the last entry, a list of
// nine gives {0, 0} exactly when the output divides by 9, and allowing diagonals or zero changes
// what the same draw means.
TEST(BetterRngTest, RandomDirChoosesFromTheRightList) {
  struct Case {
    bool diagonals, zero;
    std::vector<Vector2i> list;
  };
  const Case cases[] = {
      {false, false, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}}},
      {false, true, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {0, 0}}},
      {true, false, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}}},
      {true, true, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {1, -1}, {-1, -1}, {-1, 1}, {0, 0}}},
  };
  for (const Case& c : cases) {
    BetterRng rng(13);
    check_against_peek(
        rng, 40, [&](BetterRng& g) { return g.random_dir(c.diagonals, c.zero); },
        [&](std::uint32_t r, Vector2i got) {
          EXPECT_EQ(got, c.list[BetterRng::choose_index(r, c.list.size())]);
        });
  }
}

TEST(BetterRngTest, RealConvenienceDrawsFollowTheirPrimitives) {
  constexpr double pi = std::numbers::pi;
  BetterRng rng(31), twin(31);

  // The argument is the full width in degrees and the result is in radians, half to either side:
  // 90 becomes -pi/4 to pi/4.
  const double spread = rng.spread_angle(90);
  EXPECT_EQ(spread, twin.randf_range(-pi / 4, pi / 4));

  const Vector2 turned = rng.spread_vec({2, 0}, 180);
  const double a = twin.randf_range(-pi / 2, pi / 2);
  // Rotation keeps the length of 2. The comparison allows a small error because rotating a vector
  // may round differently from these direct formulas.
  EXPECT_NEAR(turned.x, 2 * std::cos(a), 1e-12);
  EXPECT_NEAR(turned.y, 2 * std::sin(a), 1e-12);

  EXPECT_EQ(rng.random_angle(), twin.randf_range(0, 2 * pi));
  EXPECT_EQ(rng.random_angle_centered(), twin.randf_range(0, 2 * pi) - pi);

  // The unit vector takes one draw; the scaled one a second, after the angle.
  const Vector2 unit = rng.random_vec();
  const double angle = twin.randf_range(0, 2 * pi);
  EXPECT_EQ(unit, (Vector2{std::cos(angle), std::sin(angle)}));
  ASSERT_EQ(rng.state(), twin.state());
  const Vector2 scaled = rng.random_vec(false);
  const double angle2 = twin.randf_range(0, 2 * pi);
  const double len = twin.randf_range(0, 1);
  EXPECT_EQ(scaled, (Vector2{std::cos(angle2) * len, std::sin(angle2) * len}));
  ASSERT_EQ(rng.state(), twin.state());

  // x first, then y: the two ranges differ, so swapping them would show.
  const Vector2 p = rng.random_point_in_rect(Rect2{{10, 100}, {5, 50}});
  const double x = twin.randf_range(10, 15);
  const double y = twin.randf_range(100, 150);
  EXPECT_EQ(p, (Vector2{x, y}));
  EXPECT_EQ(rng.state(), twin.state());
}

TEST(BetterRngTest, EmptyChoiceIsAnErrorWithoutADraw) {
  BetterRng rng(1);
  const std::int64_t before = rng.state();
  LogCapture log;
  EXPECT_TRUE(rng.choose(Array{}).is_nil());
  EXPECT_EQ(rng.choose(std::string_view()), "");
  EXPECT_EQ(rng.state(), before);
  EXPECT_TRUE(log.contains("BetterRng: choose from an empty list"));
}

TEST(BetterRngTest, RandomizedGeneratorsDiffer) {
  // Both start from the same default state, so a difference at the end can only come from
  // randomize().
  BetterRng a, b;
  a.randomize();
  b.randomize();
  EXPECT_NE(a.state(), b.state());
}

}  // namespace
}  // namespace engine

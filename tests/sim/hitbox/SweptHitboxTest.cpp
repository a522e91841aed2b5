// The swept hitbox: its exact sweep test, overlaps with plain and swept boxes in either order, contact
// points, the mirrored whiff effect and the drawn path.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "sim/hitbox/HitboxFixture.h"

namespace sim::test {
namespace {

using Time = SweptHitbox::SweepTime;

bool same_time(const Time& a, const Time& b) {
  return static_cast<__int128>(a.num) * b.den == static_cast<__int128>(b.num) * a.den;
}

struct SweepCase {
  const char* label;
  engine::Vector2i start;
  engine::Vector2i motion;
  std::int64_t w;
  std::int64_t h;
  BoxAabb target;
  std::optional<Time> want;
};

constexpr BoxAabb THIN{-1, 1, -5, 5};

class SweepTest : public ::testing::TestWithParam<SweepCase> {};

TEST_P(SweepTest, FirstContact) {
  const SweepCase& c = GetParam();
  const std::optional<Time> got = SweptHitbox::sweep_test(c.start, c.motion, c.w, c.h, c.target);
  ASSERT_EQ(got.has_value(), c.want.has_value()) << c.label;
  if (got) {
    EXPECT_TRUE(same_time(*got, *c.want)) << c.label << ": " << got->num << "/" << got->den;
  }
}

constexpr std::int64_t FAR = std::int64_t{1} << 45;

INSTANTIATE_TEST_SUITE_P(
    Table, SweepTest,
    ::testing::Values(
        // Boxes at the start (-22..-18) and at the end (18..22) both miss the target.
        SweepCase{"passes through a thin target", {-20, 0}, {40, 0}, 2, 2, THIN, Time{17, 40}},
        SweepCase{"leftward", {20, 0}, {-40, 0}, 2, 2, THIN, Time{17, 40}},
        SweepCase{"no motion, overlapping", {0, 0}, {0, 0}, 2, 2, THIN, Time{0, 1}},
        SweepCase{"no motion, touching edges count", {-3, 0}, {0, 0}, 2, 2, THIN, Time{0, 1}},
        SweepCase{"no motion, one pixel apart", {-4, 0}, {0, 0}, 2, 2, THIN, std::nullopt},
        SweepCase{"grazing the top edge misses", {-20, -7}, {40, 0}, 2, 2, THIN, std::nullopt},
        SweepCase{"one pixel into the band", {-20, -6}, {40, 0}, 2, 2, THIN, Time{17, 40}},
        // 17 / 17 exactly: a rounded reciprocal of 17 would give 0.999999993 and a hit.
        SweepCase{"stopping at the near side misses", {-20, 0}, {17, 0}, 2, 2, THIN, std::nullopt},
        SweepCase{"stopping at the near side of an upright motion misses",
                  {0, -37},
                  {0, 30},
                  2,
                  2,
                  THIN,
                  std::nullopt},
        SweepCase{
            "stopping at the near side diagonally misses", {-20, -3}, {17, 3}, 2, 2, THIN, std::nullopt},
        SweepCase{"one pixel further reaches it", {-20, 0}, {18, 0}, 2, 2, THIN, Time{17, 18}},
        SweepCase{"leaving from the far side misses", {3, 0}, {10, 0}, 2, 2, THIN, std::nullopt},
        SweepCase{"vertical", {0, -30}, {0, 60}, 2, 2, THIN, Time{23, 60}},
        SweepCase{"centre inside, whatever the motion", {0, 1}, {100, -100}, 2, 2, THIN, Time{0, 1}},
        SweepCase{"overlapping at the start", {-2, 0}, {-50, 0}, 2, 2, THIN, Time{0, 1}},
        SweepCase{"diagonal past the corner", {-20, -20}, {20, 40}, 2, 2, THIN, std::nullopt},
        SweepCase{"diagonal through", {-20, -20}, {40, 40}, 2, 2, THIN, Time{17, 40}},
        // Enters the grown target on x exactly as it leaves it on y, at its corner (-3, 7).
        SweepCase{"diagonal leaving at a corner meets it", {-13, -3}, {20, 20}, 2, 2, THIN, Time{1, 2}},
        SweepCase{"diagonal passing a corner misses", {-14, -3}, {20, 20}, 2, 2, THIN, std::nullopt},
        // Only a box of no size at all is never met (see SweptObjectTest); a flat one is swept through.
        SweepCase{"flat target", {-20, 0}, {40, 0}, 2, 2, BoxAabb{0, 0, -5, 5}, Time{18, 40}},
        SweepCase{"flat mover", {-20, 0}, {40, 0}, 0, 2, THIN, Time{19, 40}},
        SweepCase{"far coordinates are clamped",
                  {-FAR, 0},
                  {2 * FAR, 0},
                  2,
                  2,
                  THIN,
                  Time{(std::int64_t{1} << 40) - 3, std::int64_t{1} << 40}}));

class SweptObjectTest : public HitboxTest {
 protected:
  void SetUp() override {
    start([&](HitFighter& f) {
      swept = &add_hitbox<SweptHitbox>(f, "Jab", 20, -16, 5, 5);
      at_start = &add_hitbox(f, "Jab", 20, -16, 5, 5);
      at_end = &add_hitbox(f, "Jab", 170, -16, 5, 5);
    });
    swept->to_x = 150;
    set_up(*p1, {swept, at_start, at_end});
    for (Hitbox* box : std::initializer_list<Hitbox*>{swept, at_start, at_end}) box->activate();
  }
  SweptHitbox* swept = nullptr;
  Hitbox* at_start = nullptr;
  Hitbox* at_end = nullptr;
};

// P1's box moves from x -80 to 70 in one tick; P2 stands between the two end points.
TEST_F(SweptObjectTest, FindsWhatBoxesAtEitherEndMiss) {
  p2->set_pos(0, 0);
  p2->update_data();
  EXPECT_FALSE(at_start->overlaps(*p2->hurtbox));
  EXPECT_FALSE(at_end->overlaps(*p2->hurtbox));
  ASSERT_TRUE(swept->overlaps(*p2->hurtbox));
  // First contact when the box's right edge reaches the hurtbox's left edge (x -8): t = 67/150.
  const std::optional<Time> t = swept->contact_time(*p2->hurtbox);
  ASSERT_TRUE(t);
  EXPECT_TRUE(same_time(*t, Time{67, 150}));
  EXPECT_EQ(swept->contact_point(*p2->hurtbox), (FixedVec2{Fixed::from_int(-8), Fixed::from_int(-16)}));
}

TEST_F(SweptObjectTest, MirroredByFacing) {
  p1->set_facing(-1);
  for (Hitbox* box : std::initializer_list<Hitbox*>{swept, at_start, at_end}) box->facing = -1;
  p2->set_pos(-200, 0);
  p2->update_data();
  EXPECT_EQ(swept->to_x_facing(), -150);
  EXPECT_FALSE(at_start->overlaps(*p2->hurtbox));
  EXPECT_FALSE(at_end->overlaps(*p2->hurtbox));
  EXPECT_TRUE(swept->overlaps(*p2->hurtbox));
  p2->set_pos(0, 0);  // now behind the box
  p2->update_data();
  EXPECT_FALSE(swept->overlaps(*p2->hurtbox));
}

// A clash test asks one box about the other: a plain box asked about a swept one gives the swept
// one's answer, so the pair meets (or not) in either order.
TEST_F(SweptObjectTest, PlainAndSweptMeetWhicheverIsAskedFirst) {
  Hitbox* plain = &add_hitbox(*p2, "Wait", 0, -16, 4, 4);
  set_up(*p2, {plain});
  for (std::int64_t x : {0, -100, 50, 300}) {
    p2->set_pos(x, 0);
    p2->update_data();
    plain->update_position(x, 0);
    const bool swept_first = swept->overlaps(*plain);
    EXPECT_EQ(plain->overlaps(*swept), swept_first) << x;
    EXPECT_EQ(plain->contact_point(*swept), swept->contact_point(*plain)) << x;
    EXPECT_EQ(swept_first, x == 0 || x == 50) << x;
  }
}

TEST_F(SweptObjectTest, SweptBoxesMeetByTheirRelativeMotion) {
  SweptHitbox* other = &add_hitbox<SweptHitbox>(*p2, "Wait", 0, -16, 5, 5);
  set_up(*p2, {other});
  other->facing = -1;
  other->update_position(100, 0);  // starts at x 100, moving left by to_x
  struct Case {
    std::int64_t to_x;
    std::int64_t other_to_x;  // mirrored: moves left
    bool meet;
  };
  for (const Case& c : {Case{200, 0, true}, Case{150, 150, true}, Case{0, 171, true}, Case{0, 170, false},
                        Case{150, -150, false}, Case{60, 60, false}}) {
    swept->to_x = c.to_x;
    other->to_x = c.other_to_x;
    EXPECT_EQ(swept->overlaps(*other), c.meet) << c.to_x << " " << c.other_to_x;
    EXPECT_EQ(other->overlaps(*swept), c.meet) << c.to_x << " " << c.other_to_x;
    if (c.meet) {
      EXPECT_TRUE(same_time(*swept->contact_time(*other), *other->contact_time(*swept)));
      EXPECT_EQ(swept->contact_point(*other), other->contact_point(*swept));
    }
  }
  // Equal motions keep the distance: they meet only when they already overlap.
  other->facing = 1;
  other->to_x = swept->to_x = 500;
  EXPECT_FALSE(swept->overlaps(*other));
  other->update_position(-78, 0);
  EXPECT_TRUE(swept->overlaps(*other));
}

// A spent projectile zeroes its hurtbox; a box of no size is met by no sweep, from either side.
TEST_F(SweptObjectTest, ABoxOfNoSizeIsNeverMet) {
  p2->set_pos(0, 0);
  p2->update_data();
  ASSERT_TRUE(swept->overlaps(*p2->hurtbox));
  p2->hurtbox->width = 0;
  p2->hurtbox->height = 0;
  EXPECT_FALSE(swept->overlaps(*p2->hurtbox));
  SweptHitbox* point = &add_hitbox<SweptHitbox>(*p2, "Wait", 0, -16, 0, 0);
  set_up(*p2, {point});
  point->update_position(0, 0);
  EXPECT_FALSE(swept->overlaps(*point));
  EXPECT_FALSE(point->overlaps(*swept));
}

TEST_F(SweptObjectTest, WhiffEffectIsMirroredLikeTheBox) {
  swept->deactivate();
  swept->whiff_particle = "res://fx/Whoosh";
  p1->set_facing(-1);
  swept->facing = -1;
  swept->activate();
  const std::vector<PresentationEvent> effects = events(PresentationEvent::Kind::Effect);
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].position, (FixedVec2{Fixed::from_int(-120), Fixed::from_int(-16)}));
  EXPECT_EQ(effects[0].direction, (FixedVec2{Fixed::from_int(-20), Fixed::zero()}));
}

TEST_F(SweptObjectTest, DrawsItsPath) {
  auto corners = [&] { return swept->box_draw()->points.size(); };
  EXPECT_EQ(corners(), 4u);  // a level sweep is one long rectangle
  swept->to_y = -30;
  EXPECT_EQ(corners(), 6u);
  const std::optional<BoxShape> shape = swept->box_draw();
  EXPECT_EQ(shape->kind, BoxShape::Kind::SweptHitbox);
  EXPECT_EQ(shape->fill.a, BoxShape::FILL_ALPHA);
  double min_x = 1e9, max_x = -1e9;
  for (const engine::Vector2& p : shape->points) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
  }
  EXPECT_EQ(min_x, 15.0);
  EXPECT_EQ(max_x, 175.0);
  swept->facing = -1;
  min_x = 1e9;
  const std::optional<BoxShape> mirrored = swept->box_draw();
  for (const engine::Vector2& p : mirrored->points) min_x = std::min(min_x, p.x);
  EXPECT_EQ(min_x, -175.0);
  p1->disabled = true;
  EXPECT_FALSE(swept->box_draw());
}

}  // namespace
}  // namespace sim::test

// The relay link's pacing of its calls, on a clock stepped by hand: calls keep their order, no window
// of time carries more than the bucket allows, and every call goes out in the end.

#include "net/relay/CallPacer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace net {
namespace {

using Clock = CallPacer::Clock;
using namespace std::chrono_literals;

struct Sent {
  std::uint32_t number;
  Clock::time_point at;
};

engine::Bytes numbered(std::uint32_t n) {
  return {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
          static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)};
}

struct Traffic {
  const char* name;
  // Calls made at each step of the clock, and how many steps make them.
  int calls_per_step;
  int steps;
  // Whether the link's poll runs between the steps, or only the calls themselves see the clock.
  bool polled = true;
};

class CallPacerTest : public ::testing::TestWithParam<Traffic> {
 protected:
  static constexpr auto STEP = 1ms;
  const Clock::time_point start_ = Clock::time_point{} + 1h;
  Clock::time_point now_ = start_;
  std::vector<Sent> sent_;
  CallPacer pacer_{[this](const engine::Bytes& call) {
    sent_.push_back(
        {static_cast<std::uint32_t>(call[0] << 24 | call[1] << 16 | call[2] << 8 | call[3]), now_});
  }};
};

TEST_P(CallPacerTest, KeepsOrderStaysInsideTheBucketAndSendsEverything) {
  const Traffic& traffic = GetParam();
  pacer_.start(now_);
  std::uint32_t made = 0;
  for (int step = 0; step < traffic.steps; ++step, now_ += STEP) {
    if (traffic.polled) pacer_.service(now_);
    for (int i = 0; i < traffic.calls_per_step; ++i) pacer_.send(numbered(made++), now_);
  }
  // The service step alone drains the rest.
  for (int step = 0; pacer_.waiting() > 0 && step < 1'000'000; ++step, now_ += STEP) pacer_.service(now_);

  ASSERT_EQ(pacer_.waiting(), 0u);
  ASSERT_EQ(sent_.size(), made);
  for (std::uint32_t i = 0; i < made; ++i) ASSERT_EQ(sent_[i].number, i) << "out of order";
  // Any run of calls, from the i-th sent to the j-th, fits in a full bucket plus its refill in between.
  for (std::size_t i = 0; i < sent_.size(); ++i)
    for (std::size_t j = i; j < sent_.size(); ++j) {
      const double seconds = std::chrono::duration<double>(sent_[j].at - sent_[i].at).count();
      ASSERT_LE(static_cast<double>(j - i + 1), CallPacer::BURST + seconds * CallPacer::PER_SECOND + 1e-9)
          << "calls " << i << " to " << j;
    }
  // Calls the bucket allowed were not held back: the first burst goes out at once.
  const std::size_t at_once = std::min<std::size_t>(made, static_cast<std::size_t>(traffic.calls_per_step));
  for (std::size_t i = 0; i < at_once && i < CallPacer::BURST; ++i) EXPECT_EQ(sent_[i].at, start_);
}

INSTANTIATE_TEST_SUITE_P(Traffic, CallPacerTest,
                         ::testing::Values(Traffic{"one_flood", 1000, 1},
                                           Traffic{"steady_above_rate", 1, 3000}, Traffic{"bursts", 50, 40},
                                           Traffic{"below_rate", 1, 1}, Traffic{"unpolled", 3, 2000, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CallPacerRefill, ACallBelowTheRateGoesOutAtOnceAndOneAboveWaitsForItsToken) {
  std::vector<engine::Bytes> out;
  CallPacer pacer([&](const engine::Bytes& call) { out.push_back(call); }, 2, 10);
  Clock::time_point now{};
  pacer.start(now);
  pacer.send(numbered(1), now);
  pacer.send(numbered(2), now);
  pacer.send(numbered(3), now);
  EXPECT_EQ(out.size(), 2u);
  // A tenth of a second buys one token, not before.
  pacer.service(now + 99ms);
  EXPECT_EQ(out.size(), 2u);
  pacer.service(now + 100ms);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[2], numbered(3));
  // A quiet spell refills the bucket to its size only.
  now += 10s;
  for (std::uint32_t n = 4; n < 8; ++n) pacer.send(numbered(n), now);
  EXPECT_EQ(out.size(), 5u);
  EXPECT_EQ(pacer.waiting(), 2u);
  // Gone with the connection; a fresh start is a full bucket.
  pacer.clear();
  pacer.start(now);
  pacer.send(numbered(9), now);
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out.back(), numbered(9));
}

}  // namespace
}  // namespace net

// A resync over the store link: one peer asking, and both at the same turn (their requests cross),
// are each one resync; both peers play on to the same end.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "store/StorePeerFixture.h"
#include "tools/MatchCommandTestSupport.h"

namespace store {
namespace {

using tools::test::ScratchFolder;

using StorePeerResync = testing::StorePeerTest;

// Lines that repeat the one before: the turn a resync took back and both reported again.
std::size_t repeated_lines(const std::string& out) {
  std::istringstream lines(out);
  std::size_t repeated = 0;
  std::string previous;
  for (std::string text; std::getline(lines, text); previous = text) repeated += text == previous ? 1 : 0;
  return repeated;
}

TEST_F(StorePeerResync, OneAskingAndBothAskingAtOnceAreEachOneResync) {
  const ScratchFolder a("store-resync-a"), b("store-resync-b");
  const std::string ask = " --resync-at 1500";
  const struct {
    const char* what;
    bool creator_asks, joiner_asks;
  } cases[] = {{"the joiner asks", false, true}, {"both ask", true, true}};
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string suffix = std::to_string(++round);
    const std::string match = a.write("match.json", tools::test::base_match_json(2000, 140, 9));
    const std::string random = " --random 9";
    const Played played =
        play(a, b,
             store_args("ann" + suffix) + "peer --create-lobby " + match + random + (c.creator_asks ? ask : ""),
             "ben" + suffix, random + (c.joiner_asks ? ask : ""));
    ASSERT_EQ(played.creator.code, 0) << both_err(played);
    ASSERT_EQ(played.joiner.code, 0) << both_err(played);
    const std::string creator = lines_after_code(played);
    EXPECT_TRUE(creator == played.joiner.out) << "the peers' lines differ";
    EXPECT_NE(creator.find("{\"end\":true,\"tick\":2001,"), std::string::npos) << "not played to its end";
    EXPECT_EQ(repeated_lines(creator), 1u) << "not one resync";
    EXPECT_EQ(played.creator.err.find("refused"), std::string::npos) << played.creator.err;
    EXPECT_EQ(played.joiner.err.find("refused"), std::string::npos) << played.joiner.err;
  }
}

}  // namespace
}  // namespace store

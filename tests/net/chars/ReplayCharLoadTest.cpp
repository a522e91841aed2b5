/*
 * Runs the loading of a replay's custom fighters one frame at a time against a fake registry.
 * frame() looks up names and queues loads through the hooks, tick() brings the queued loads one
 * frame nearer to settling, and the match may start once frame() returns true. The fake records
 * what was queued, so the tests can check index, hiding and timing.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "net/chars/ReplayCharLoad.h"

namespace net::chars {
namespace {

const std::string RAY = "F-" + std::string(32, 'a') + "__Dr Ray";
const std::string OTHER_BUILD = "F-" + std::string(32, 'b') + "__Dr Ray";
const std::string GONE = "F-" + std::string(32, 'c') + "__Nobody";

// A registry that knows Dr Ray (by id or display name) at index 0 and Mage at 1; each load takes
// `load_frames` frames to settle.
struct FakeLoader {
  int load_frames = 2;
  int busy = 0;
  std::vector<std::pair<std::size_t, bool>> queued;
  // The hooks capture this, so the loader must outlive the ReplayCharLoad that uses them and must
  // not be moved.
  ReplayLoadHooks hooks() {
    ReplayLoadHooks h;
    h.char_index_for = [](const std::string& id) -> std::optional<std::size_t> {
      // Matching by suffix ignores the hash, so RAY and OTHER_BUILD both give index 0, while GONE
      // matches nothing.
      if (id.ends_with("__Dr Ray")) return 0;
      if (id.ends_with("__Mage")) return 1;
      return std::nullopt;
    };
    h.start_char_load = [this](std::size_t index, bool hide) {
      queued.emplace_back(index, hide);
      // Loads add up: two queued in the same frame need four ticks with the default of two each.
      busy += load_frames;
    };
    h.loads_settled = [this] { return busy == 0; };
    return h;
  }
  void tick() {
    if (busy > 0) --busy;
  }
};

// Frames until frame() first says the match may start (at most 50).
int frames_until_done(ReplayCharLoad& load, FakeLoader& loader) {
  for (int frame = 1; frame <= 50; ++frame) {
    if (load.frame()) return frame;
    loader.tick();
  }
  return -1;
}

TEST(ReplayCharLoad, LoadsTheCustomFightersItFindsAndWaitsForThemToSettle) {
  struct Case {
    const char* what;
    std::vector<std::string> names;
    std::int64_t hidden_side;
    bool one_at_a_time;
    std::vector<std::pair<std::size_t, bool>> queued;
    std::vector<std::string> not_found;
  };
  const std::string mage = "F-" + std::string(32, 'd') + "__Mage";
  // The names stand for sides 1 and 2 in order: hidden side 2 sets the hide flag for the second
  // fighter, and 0 hides neither.
  const Case cases[] = {
      {"no list", {}, 0, false, {}, {}},
      {"built-in fighters", {"Ninja", "Cowboy"}, 0, false, {}, {}},
      {"a replay's fighter from another build, by its name", {OTHER_BUILD, "Ninja"}, 0, false, {{0, false}}, {}},
      {"a fighter whose mod is not installed", {"Ninja", GONE}, 0, false, {}, {GONE}},
      {"both custom", {RAY, mage}, 0, false, {{0, false}, {1, false}}, {}},
      {"a replay challenge hides the opponent's, one at a time", {RAY, mage}, 2, true, {{0, false}, {1, true}}, {}},
  };
  for (const Case& c : cases) {
    FakeLoader loader;
    ReplayCharLoad load(c.names, loader.hooks(), c.hidden_side, c.one_at_a_time);
    const int frames = frames_until_done(load, loader);
    EXPECT_GT(frames, 0) << c.what;
    EXPECT_EQ(loader.queued, c.queued) << c.what;
    EXPECT_EQ(load.not_found(), c.not_found) << c.what;
    EXPECT_EQ(loader.busy, 0) << c.what << ": started before its loads settled";
    if (c.names.empty()) {
      EXPECT_EQ(frames, 1) << "an empty list returns at once";
    }
  }
}

TEST(ReplayCharLoad, OneAtATimeQueuesTheNextOnlyOnceTheLastSettled) {
  FakeLoader loader;
  loader.load_frames = 3;
  ReplayCharLoad load({RAY, "F-" + std::string(32, 'd') + "__Mage"}, loader.hooks(), 0, true);
  EXPECT_FALSE(load.frame());
  ASSERT_EQ(loader.queued.size(), 1u);
  // After the first frame busy is 3. Two ticks bring it to 1 and nothing new may be queued; the
  // third brings it to 0, and the next frame queues the second load but still returns false.
  for (int i = 0; i < 2; ++i) {
    loader.tick();
    EXPECT_FALSE(load.frame());
    EXPECT_EQ(loader.queued.size(), 1u);
  }
  loader.tick();
  EXPECT_FALSE(load.frame());
  EXPECT_EQ(loader.queued.size(), 2u);
}

TEST(ReplayCharLoad, NamesOfTheList) {
  using engine::Array;
  using engine::Variant;
  EXPECT_TRUE(ReplayCharLoad::names_of(Array{}).empty());
  EXPECT_EQ(ReplayCharLoad::names_of(Array{Variant(RAY), Variant(std::int64_t{3}), Variant(engine::Dictionary{})}),
            (std::vector<std::string>{RAY, ""}));
}

}  // namespace
}  // namespace net::chars

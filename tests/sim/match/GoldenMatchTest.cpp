// Golden matches: fixed scripts played as the game plays them (the frame driver over the match's own
// turn loop, each side submitting its next record whenever both turns are open), with the whole-match
// state hash pinned at fixed ticks and at the end. Any change of simulated behaviour shows here.
//
// Each script is two files under fixtures/golden/, in the formats `stillframe-sim run` reads:
// NAME.match.json (the match data) and NAME.actions.json (each side's records, turn by turn). The
// fighters are the base fighter with three plain attacks, one of them low (GoldenFighter.json).
//   movement  holds in neutral, dashes of chosen lengths, aimed jumps and air dashes, rolls, air parry
//   defense   timed parries high and low, reblocks, a push block, a punish after a parry
//   grabs     a throw tech, the air down throw, dash grab to the forward throw, the back throw
//   combo_ko  a counter hit, combos, a burst out of one, a knockout
// Undo is left out: it rebuilds the match, which `stillframe-sim run` does and this loop does not.
//
// When a change is meant to move the hashes: run with STILLFRAME_PRINT_GOLDEN=1, check what moved,
// and paste the printed rows over the pinned ones.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ClassRegistry.h"
#include "engine/Files.h"
#include "engine/FolderMount.h"
#include "engine/Json.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/SimTestSupport.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"

namespace sim::test {
namespace {

const std::filesystem::path GOLDEN_DIR = STILLFRAME_SOURCE_DIR "/tests/sim/match/fixtures/golden";
constexpr std::size_t MAX_FIXTURE_BYTES = 1u << 20;
// The hash is pinned on every tick that is a multiple of this, and at the end.
constexpr std::int64_t PIN_EVERY = 20;

struct GoldenPoint {
  std::int64_t tick;
  std::uint32_t hash;
  bool operator==(const GoldenPoint&) const = default;
};

struct GoldenEnd {
  std::int64_t tick = -1;
  std::int64_t winner = -1;
  std::string end_reason;
  std::uint32_t hash = 0;
  bool operator==(const GoldenEnd&) const = default;
};

struct GoldenScript {
  const char* name;
  std::vector<GoldenPoint> points;
  GoldenEnd end;
};

void PrintTo(const GoldenEnd& end, std::ostream* out) {
  char hash[11];
  std::snprintf(hash, sizeof hash, "0x%08x", end.hash);
  *out << "tick " << end.tick << ", winner " << end.winner << ", " << end.end_reason << ", " << hash;
}
void PrintTo(const GoldenScript& script, std::ostream* out) { *out << script.name; }

struct Played {
  std::vector<GoldenPoint> points;
  GoldenEnd end;
  // Records a fighter refused or never got to; a script is written to be taken whole.
  std::vector<std::string> refusals;
  std::string error;
};

std::string hex(std::uint32_t hash) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", hash);
  return text;
}

std::optional<engine::Dictionary> read_object(const std::filesystem::path& path, std::string& error) {
  const std::optional<std::string> text = engine::read_file(path.string());
  if (!text) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  engine::JsonResult parsed = engine::parse_json(*text);
  if (!parsed || !parsed->is_dictionary()) {
    error = path.string() + ": not a JSON object";
    return std::nullopt;
  }
  return parsed->as_dictionary();
}

class GoldenMatch {
 public:
  GoldenMatch() : resources_(STILLFRAME_DATA_DIR), loader_(resources_, registry()) {
    resources_.mount(std::make_shared<engine::FolderMount>(GOLDEN_DIR, MAX_FIXTURE_BYTES));
  }
  ~GoldenMatch() {
    if (game_) tree_.get_root().remove_child(*game_);
  }
  GoldenMatch(const GoldenMatch&) = delete;
  GoldenMatch& operator=(const GoldenMatch&) = delete;

  Played play(const std::string& name) {
    Played played;
    std::optional<engine::Dictionary> match = read_object(GOLDEN_DIR / (name + ".match.json"), played.error);
    std::optional<engine::Dictionary> actions =
        read_object(GOLDEN_DIR / (name + ".actions.json"), played.error);
    if (!match || !actions) return played;
    // The side keys of the files are texts; the match data keeps whole numbers.
    for (const char* key : {"selected_characters", "selected_styles"}) {
      const engine::Variant* sides = match->find(key);
      if (sides && sides->is_dictionary()) match->set(key, engine::keys_to_ints(sides->as_dictionary()));
    }

    auto made = std::make_unique<Game>("Game");
    made->scene_loader = &loader_;
    made->replay_manager = &replays_;
    game_ = static_cast<Game*>(tree_.get_root().add_child(std::move(made)));
    const GameStartResult started = game_->start_game(true, *match);
    if (!started.ok()) {
      played.error = name + ": " + started.error();
      return played;
    }

    std::array<std::size_t, 2> used{};
    bool submitted = false;
    std::int64_t last_tick = game_->current_tick;
    const std::int64_t frame_limit = (game_->time + 2) * 64 + 10'000;
    for (std::int64_t frame = 0; frame < frame_limit; ++frame) {
      driver_.physics_frame(*game_, loop_);
      tree_.end_frame();
      if (game_->current_tick != last_tick) {
        last_tick = game_->current_tick;
        submitted = false;
        if (last_tick >= 0 && last_tick % PIN_EVERY == 0) {
          played.points.push_back({last_tick, match_state_hash(*game_)});
        }
      }
      if (game_->game_finished) {
        for (std::int64_t side = 1; side <= 2; ++side) {
          const engine::Variant list = actions->get(std::to_string(side));
          const std::size_t count = list.is_array() ? list.as_array().size() : 0;
          if (used[side - 1] < count) {
            played.refusals.push_back("side " + std::to_string(side) + ": " +
                                      std::to_string(count - used[side - 1]) +
                                      " records left when the match ended");
          }
        }
        const engine::Variant reason = game_->replay_frames.get("end_reason");
        played.end = {game_->current_tick, game_->get_winner(), reason.is_string() ? reason.as_string() : "",
                      match_state_hash(*game_)};
        return played;
      }
      if (submitted || !(game_->p1_turn && game_->p2_turn)) continue;
      for (std::int64_t side = 1; side <= 2; ++side) {
        submit(side, actions->get(std::to_string(side)), used[side - 1], played.refusals);
      }
      submitted = true;
    }
    played.error = name + ": the match stopped advancing at tick " + std::to_string(game_->current_tick);
    return played;
  }

 private:
  static engine::ClassRegistry& registry() {
    sim_registry();
    register_all_sim_classes(engine::ClassRegistry::global());
    return engine::ClassRegistry::global();
  }

  void submit(std::int64_t side, const engine::Variant& list, std::size_t& used,
              std::vector<std::string>& refusals) {
    Fighter& fighter = *game_->get_player(side);
    engine::Dictionary record{{"action", std::string(ACTION_CONTINUE)}};
    if (list.is_array() && used < list.as_array().size()) record = list.as_array()[used++].as_dictionary();
    const std::string action = record.get("action").as_string();
    const ActionCheck check = fighter.on_action_selected(action, record.get("data"), record.get("extra"));
    if (check) return;
    refusals.push_back("tick " + std::to_string(game_->current_tick) + ", side " + std::to_string(side) +
                       ", record " + std::to_string(used - 1) + " \"" + action + "\": " + check.reason);
    fighter.on_action_selected(std::string(ACTION_CONTINUE));
  }

  engine::SceneTree tree_;
  engine::ResourceTree resources_;
  engine::SceneLoader loader_;
  ReplayManager replays_{std::filesystem::temp_directory_path()};
  FrameDriver driver_;
  GameTurnLoop loop_;
  Game* game_ = nullptr;
};

std::string table_text(const std::string& name, const Played& played) {
  std::ostringstream out;
  out << "    {\"" << name << "\",\n     {";
  for (std::size_t i = 0; i < played.points.size(); ++i) {
    out << (i == 0 ? "" : (i % 4 == 0 ? ",\n      " : ", ")) << "{" << played.points[i].tick << ", "
        << hex(played.points[i].hash) << "}";
  }
  out << "},\n     {" << played.end.tick << ", " << played.end.winner << ", \"" << played.end.end_reason
      << "\", " << hex(played.end.hash) << "}},\n";
  return out.str();
}

// clang-format off
const GoldenScript GOLDEN[] = {
    {"movement",
     {{0, 0x693e6bf7}, {20, 0xabdb089f}, {40, 0x7a0e077f}, {60, 0x1bba58b3},
      {80, 0x8578eb78}, {100, 0xf970dad6}, {120, 0x05c330f5}, {140, 0xcdd73e35},
      {160, 0x22963be1}, {180, 0x310b395a}, {200, 0xaa586d16}, {220, 0x7210d2d3},
      {240, 0xb73fa0aa}, {260, 0x148d2145}, {280, 0x9a3baf57}, {300, 0x22919d46}},
     {301, 0, "timeout", 0x23f2a076}},
    {"defense",
     {{0, 0x5bb4e57b}, {20, 0x21488ffc}, {40, 0x17799a5d}, {60, 0xe07f473d},
      {80, 0xc35f8dd8}, {100, 0x87e94810}, {120, 0x641ddc44}, {140, 0x1e0a484d},
      {160, 0xd1fb871e}, {180, 0x750d8a30}, {200, 0x9f700cfe}, {220, 0x21dd6733},
      {240, 0xb47aa0a5}, {260, 0x35fca26b}, {280, 0xd69792f2}, {300, 0xce75c6ca}},
     {301, 2, "timeout", 0xdc1d1fd7}},
    {"grabs",
     {{0, 0xf4bee7f0}, {20, 0x4e50d6af}, {40, 0xc38707bf}, {60, 0x677581b2},
      {80, 0x79db7f08}, {100, 0x563b7f82}, {120, 0xd6d6135f}, {140, 0x3313a3db},
      {160, 0xe16849a6}, {180, 0xdfbe2402}, {200, 0xa2ff9f8e}, {220, 0xcd274bdb},
      {240, 0x680d8ffd}, {260, 0x4fb17367}, {280, 0x1b633c90}, {300, 0x2ccd8f8c}},
     {301, 1, "timeout", 0x4e06d308}},
    {"combo_ko",
     {{0, 0x76eb6729}, {20, 0x1bc5ac8c}, {40, 0xbafa0664}, {60, 0xfde8988b},
      {80, 0xd8b7b3a5}, {100, 0x0ecc2789}, {120, 0x6d062f1b}, {140, 0x1e289db0},
      {160, 0x924c5aff}, {180, 0xfaa9cafc}, {200, 0xa4d26bc9}},
     {207, 1, "ko", 0x78dd2019}},
};
// clang-format on

class GoldenMatchTest : public ::testing::TestWithParam<GoldenScript> {};

TEST_P(GoldenMatchTest, PlaysToThePinnedHashes) {
  const GoldenScript& script = GetParam();
  GoldenMatch match;
  const Played played = match.play(script.name);
  ASSERT_TRUE(played.error.empty()) << played.error;
  if (std::getenv("STILLFRAME_PRINT_GOLDEN")) std::printf("%s", table_text(script.name, played).c_str());
  EXPECT_TRUE(played.refusals.empty()) << ::testing::PrintToString(played.refusals);
  EXPECT_EQ(played.end, script.end);
  // The first tick that moved says the most; the rest follow from it.
  const auto row = [](const std::vector<GoldenPoint>& points, std::size_t i) {
    return i < points.size() ? std::to_string(points[i].tick) + " " + hex(points[i].hash)
                             : std::string("nothing");
  };
  for (std::size_t i = 0; i < std::max(played.points.size(), script.points.size()); ++i) {
    if (i < played.points.size() && i < script.points.size() && played.points[i] == script.points[i])
      continue;
    ADD_FAILURE() << script.name << ": first difference at pinned row " << i << ": got "
                  << row(played.points, i) << ", pinned " << row(script.points, i);
    break;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenMatchTest, ::testing::ValuesIn(GOLDEN),
                         [](const ::testing::TestParamInfo<GoldenScript>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sim::test

// Golden matches: fixed scripts played as the game plays them (the frame driver over the match's own
// turn loop, each side submitting its next record whenever both turns are open), with the whole-match
// state hash pinned at fixed ticks and at the end. Any change of simulated behaviour shows here.
//
// Each script is two files under fixtures/golden/, in the formats `stillframe-sim run` reads:
// NAME.match.json (the match data) and NAME.actions.json (each side's records, turn by turn). The
// fighters are the base fighter with a few plain attacks (GoldenFighter.json).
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
     {{0, 0x26eb9dc8}, {20, 0x0ab9fa7b}, {40, 0x87db8047}, {60, 0xdfabe05d},
      {80, 0x4f6f8bbc}, {100, 0x4887a0da}, {120, 0x4678241f}, {140, 0x95755f8a},
      {160, 0xcfe73889}, {180, 0xe641cdea}, {200, 0x7dc83e5f}, {220, 0x0bad8384},
      {240, 0x569ebc15}, {260, 0xd9aec70f}, {280, 0x8853b2a5}, {300, 0xfeeaae36}},
     {301, 0, "timeout", 0x6f08a0e4}},
    {"defense",
     {{0, 0x5bb4e57b}, {20, 0xc9250028}, {40, 0x55e7d8f0}, {60, 0x51cf9cc4},
      {80, 0x68dd4e34}, {100, 0x91bfe6ad}, {120, 0x2aa7e97c}, {140, 0xc614e870},
      {160, 0x8c64ea15}, {180, 0xb2647472}, {200, 0x4908d5e9}, {220, 0x5dab1e85},
      {240, 0x67ca8f25}, {260, 0x91375a9f}, {280, 0xaaf1403b}, {300, 0x09a9fcc2}},
     {301, 2, "timeout", 0x8964b6f2}},
    {"grabs",
     {{0, 0xf4bee7f0}, {20, 0x4e50d6af}, {40, 0x25e380d4}, {60, 0x161cfd6d},
      {80, 0x1f6cbd72}, {100, 0x00c4817a}, {120, 0x8a76c4f6}, {140, 0x59dd2ce9},
      {160, 0x0bebba13}, {180, 0x84be8340}, {200, 0xda85f39f}, {220, 0x61880c28},
      {240, 0x818335b2}, {260, 0x10416d17}, {280, 0xdce6bdf7}, {300, 0x974f1162}},
     {301, 1, "timeout", 0x922b629b}},
    {"combo_ko",
     {{0, 0xc5295bbd}, {20, 0x870c5b87}, {40, 0xc866f5ca}, {60, 0x01bb22d6},
      {80, 0x9946261b}, {100, 0xbc57f2b7}, {120, 0x675197f1}, {140, 0x4d921951},
      {160, 0x313cd800}, {180, 0xa2a1ed1a}, {200, 0xebed5495}, {220, 0xc6843b1d},
      {240, 0xffab0a3c}, {260, 0x6448cae0}},
     {268, 1, "ko", 0xc87ab977}},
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
  for (std::size_t i = 0; i < std::max(played.points.size(), script.points.size()); ++i) {
    const std::optional<GoldenPoint> got =
        i < played.points.size() ? std::optional(played.points[i]) : std::nullopt;
    const std::optional<GoldenPoint> want =
        i < script.points.size() ? std::optional(script.points[i]) : std::nullopt;
    if (got == want) continue;
    ADD_FAILURE() << script.name << ": first difference at pinned row " << i << ": got "
                  << (got ? std::to_string(got->tick) + " " + hex(got->hash) : std::string("nothing"))
                  << ", pinned "
                  << (want ? std::to_string(want->tick) + " " + hex(want->hash) : std::string("nothing"));
    break;
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenMatchTest, ::testing::ValuesIn(GOLDEN),
                         [](const ::testing::TestParamInfo<GoldenScript>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sim::test

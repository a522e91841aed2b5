// `sync-test`: plays a match as run does and checks on every tick that a clone of the match taken just
// before the tick comes out of it identical, and at every turn opening that the ghost preview of the
// actions about to be submitted plays exactly what the live match then plays, up to the next turn.
#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "sim/match/GhostPreview.h"
#include "tools/MatchScript.h"

namespace tools {

namespace {

constexpr const char* USAGE =
    "usage: stillframe-sim sync-test MATCH.json [--actions ACTIONS.json]\n"
    "  Plays the match as run does, comparing it on every tick with a clone of itself and at every turn\n"
    "  with the ghost preview of the submitted actions. Prints {\"ticks\":N,\"mismatches\":M}; on a\n"
    "  mismatch also the first tick, the check (\"clone\" or \"ghost\") and what differed, exit code 1.\n";

// Ghost steps a live tick may take at most (the hold when a ghost fighter becomes ready).
constexpr int MAX_GHOST_FRAMES_PER_TICK = 4 * sim::Game::GHOST_ACTIONABLE_FREEZE_TICKS;

using Hashes = std::vector<std::pair<std::string, std::uint32_t>>;

std::vector<std::string> differences(const Hashes& expected, const Hashes& actual) {
  auto find = [](const Hashes& list, const std::string& name) {
    return std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.first == name; });
  };
  std::vector<std::string> names;
  for (const auto& entry : expected) {
    auto it = find(actual, entry.first);
    if (it == actual.end() || it->second != entry.second) names.push_back(entry.first);
  }
  for (const auto& entry : actual) {
    if (find(expected, entry.first) == expected.end()) names.push_back(entry.first);
  }
  return names;
}

struct Mismatch {
  std::int64_t tick = 0;
  std::string check;
  std::vector<std::string> differs;
};

// The match's own turn loop, with the checks around every tick.
class SyncCheck final : public sim::MatchTurnLoop {
 public:
  explicit SyncCheck(engine::Node& parent) : parent_(parent) {}

  bool is_waiting_on_player(const sim::Game& game) const override {
    return inner_.is_waiting_on_player(game);
  }
  void open_turn(sim::Game& game) override { inner_.open_turn(game); }
  void resimulate(sim::Game& game) override { inner_.resimulate(game); }
  void undo(sim::Game& game, bool cut) override { inner_.undo(game, cut); }
  void start_playback(sim::Game& game) override { inner_.start_playback(game); }

  void simulate_one_tick(sim::Game& game) override {
    std::unique_ptr<sim::Game> copy = game.clone_game();
    copy->set_name("SyncClone");
    auto* clone = static_cast<sim::Game*>(parent_.add_child(std::move(copy)));
    inner_.simulate_one_tick(game);
    clone->simulate_one_tick();
    ++ticks_;
    const Hashes live = sim::match_state_hashes(game);
    check("clone", game.current_tick, live, sim::match_state_hashes(*clone));
    parent_.remove_child(*clone);
    follow_with_ghost(game, live);
  }

  // Starts a preview of the records about to be submitted; the live match is compared with it
  // from its next tick on.
  void start_ghost(const sim::Game& live, const std::array<engine::Dictionary, 2>& records) {
    ghost_.reset();
    if (!sim::GhostPreview::may_preview(live)) return;
    std::array<std::optional<sim::GhostChoice>, 2> choices;
    for (std::size_t i = 0; i < 2; ++i) {
      choices[i] = sim::GhostChoice{records[i].get("action").as_string(), records[i].get("data"),
                                    records[i].get("extra")};
    }
    ghost_ = std::make_unique<sim::GhostPreview>(live, parent_, choices);
    // As the live match does with a refused record.
    for (std::int64_t side = 1; side <= 2; ++side) {
      if (!ghost_->choice_error(side).empty())
        ghost_->game().get_player(side)->on_action_selected("Continue");
    }
    ghost_ticks_ = 0;
  }

  std::int64_t ticks() const { return ticks_; }
  std::int64_t mismatches() const { return mismatches_; }
  const std::optional<Mismatch>& first() const { return first_; }

 private:
  void follow_with_ghost(const sim::Game& game, const Hashes& live) {
    if (!ghost_) return;
    ++ghost_ticks_;
    for (int frame = 0; frame < MAX_GHOST_FRAMES_PER_TICK && !ghost_->finished() &&
                        ghost_->ghost_simulated_ticks() < ghost_ticks_;
         ++frame) {
      ghost_->physics_frame();
    }
    if (ghost_->ghost_simulated_ticks() == ghost_ticks_) {
      check("ghost", game.current_tick, live, sim::match_state_hashes(ghost_->game()));
    } else {
      check("ghost", game.current_tick, live, {});
    }
    // The live match takes new actions at its next turn; the preview knows only this turn's.
    if (ghost_->finished() || game.game_finished || inner_.is_waiting_on_player(game)) ghost_.reset();
  }

  void check(const char* what, std::int64_t tick, const Hashes& expected, const Hashes& actual) {
    std::vector<std::string> names = differences(expected, actual);
    if (names.empty()) return;
    ++mismatches_;
    if (!first_) first_ = Mismatch{tick, what, std::move(names)};
  }

  engine::Node& parent_;
  sim::GameTurnLoop inner_;
  std::unique_ptr<sim::GhostPreview> ghost_;
  std::int64_t ghost_ticks_ = 0;
  std::int64_t ticks_ = 0;
  std::int64_t mismatches_ = 0;
  std::optional<Mismatch> first_;
};

}  // namespace

int run_sync_test_command(const Args& args, std::ostream& out, std::ostream& err) {
  std::string match_path, actions_path;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--actions") {
      if (i + 1 == args.size()) return usage_error(err, "sync-test", "--actions needs a value", USAGE);
      actions_path = args[++i];
    } else if (arg.rfind("-", 0) == 0) {
      return usage_error(err, "sync-test", "unknown option \"" + arg + "\"", USAGE);
    } else if (match_path.empty()) {
      match_path = arg;
    } else {
      return usage_error(err, "sync-test", "unexpected argument \"" + arg + "\"", USAGE);
    }
  }
  if (match_path.empty()) return usage_error(err, "sync-test", "missing MATCH.json", USAGE);

  engine::Dictionary record;
  ActionScript script;
  if (!read_match_inputs("sync-test", match_path, actions_path, record, script, err)) return EXIT_BAD_INPUT;
  HeadlessMatch match;
  if (const sim::GameStartResult started = match.start(record); !started) {
    err << "sync-test: " << match_path << ": " << started.error() << "\n";
    return EXIT_BAD_INPUT;
  }
  SyncCheck sync(match.tree().get_root());
  PlayOptions options;
  options.script = &script;
  options.before_submit = [&](const std::array<engine::Dictionary, 2>& records) {
    sync.start_ghost(match.game(), records);
  };
  std::ostringstream lines;  // the run's own lines are not this command's output
  if (const int code = play_match(match, sync, options, lines, err); code != 0) return code;

  out << "{\"ticks\":" << sync.ticks() << ",\"mismatches\":" << sync.mismatches();
  if (const std::optional<Mismatch>& first = sync.first()) {
    engine::Array names;
    for (const std::string& name : first->differs) names.push_back(name);
    out << ",\"first_tick\":" << first->tick << ",\"check\":\"" << first->check
        << "\",\"differs\":" << engine::to_json_text(engine::Variant(names));
  }
  out << "}\n";
  return sync.first() ? EXIT_RUN_FAILED : 0;
}

}  // namespace tools

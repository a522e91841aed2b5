// The match loop: one simulated tick of two base fighters trading moves, one turn opening at two points
// of a match, a whole copy of the match (some turns in, and at three match lengths), one ghost preview (a
// whole copy of the match plus its 91 ticks), and the resimulation of a recorded 3,000-tick match in one go.
// Each real fighter's mirror has the same figures beside them: a played-back tick (in a 3,000- and a
// 12,000-tick match), a live tick, a ghost preview and a resimulation.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "characters/CharacterClasses.h"
#include "engine/ClassRegistry.h"
#include "engine/ResourceTree.h"
#include "engine/SceneLoader.h"
#include "engine/SceneTree.h"
#include "sim/SimLibrary.h"
#include "sim/fighter/FighterActionCheck.h"
#include "sim/fighter/OfferedMoves.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "sim/match/GhostPreview.h"
#include "sim/object/BaseObj.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"

namespace {

// Every allocation of the program, counted so that the tick cases can report allocations per tick.
std::int64_t allocations = 0;

}  // namespace

// The replacements pair malloc with free themselves; once inlined, the compiler would take every
// delete in this file for a free of memory that came from new.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t /*size*/) noexcept { std::free(p); }

namespace {

// Allocations per iteration over the timed loop, as a benchmark counter.
class AllocationCounter {
 public:
  AllocationCounter() : start_(allocations) {}
  // excluded: allocations made while the timing was paused (restarts).
  void report(benchmark::State& state, std::int64_t excluded) const {
    state.counters["allocs_per_iter"] = benchmark::Counter(
        static_cast<double>(allocations - start_ - excluded), benchmark::Counter::kAvgIterations);
  }

 private:
  std::int64_t start_;
};

// The moves both sides cycle through at their turns, side 2 shifted by three.
const std::array<const char*, 8> MOVES = {"DashForward",  "ParryHigh", "Grab", "Jump",
                                          "DashBackward", "Continue",  "Roll", "Taunt"};
// Moves that hurt no one, for a match that must last to its time limit.
const std::array<const char*, 6> HARMLESS_MOVES = {"DashForward",  "ParryHigh", "Jump",
                                                   "DashBackward", "Roll",      "Taunt"};

// The source tree's data: __FILE__ may be relative to the build folder, so it would depend on where
// the benchmark is run from.
std::filesystem::path data_dir() { return STILLFRAME_DATA_DIR; }

engine::ClassRegistry& sim_classes() {
  engine::ClassRegistry& registry = engine::ClassRegistry::global();
  characters::register_character_classes(registry);
  return registry;
}

const char* const BASE_CHARACTER = "res://characters/BaseChar";

class BenchMatch {
 public:
  // Both sides play the named fighter (a registry name or a scene path).
  explicit BenchMatch(std::string character = BASE_CHARACTER)
      : character_(std::move(character)),
        resources_(data_dir()),
        loader_(resources_, sim_classes()),
        replays_(std::filesystem::temp_directory_path()) {}
  ~BenchMatch() { drop(); }

  // A fresh match from its start; game_length in ticks. The fighters start in the air, so the ticks
  // measured include falls and landings.
  sim::Game& start(std::int64_t game_length, bool replay = false) {
    drop();
    auto made = std::make_unique<sim::Game>("Game");
    made->scene_loader = &loader_;
    made->replay_manager = &replays_;
    game_ = static_cast<sim::Game*>(tree_.get_root().add_child(std::move(made)));
    const engine::Dictionary character{{"name", character_}};
    engine::Dictionary record{{"selected_characters", engine::Dictionary{{1, character}, {2, character}}},
                              {"seed", 99},
                              {"stage_width", 1100},
                              {"game_length", game_length},
                              {"char_distance", 120},
                              {"char_height", 40}};
    if (replay) record.set("replay", true);
    // No hit takes health, so the match runs to its time limit.
    if (no_damage_) record.set("global_damage_modifier", "0.0");
    // A match that did not start would never tick, and the benchmark would never end.
    if (const sim::GameStartResult started = game_->start_game(true, record); !started.ok()) {
      std::fprintf(stderr, "bench_match: the match did not start: %s\n", started.error().c_str());
      std::abort();
    }
    driver_ = sim::FrameDriver();
    return *game_;
  }

  // Frames until one tick has run; the sides take their next moves at each turn.
  void advance_one_tick() {
    for (int frame = 0; frame < 16; ++frame) {
      const sim::FrameOutcome outcome = driver_.physics_frame(*game_);
      tree_.end_frame();
      if (game_->p1_turn && game_->p2_turn && game_->is_waiting_on_player()) submit_turn();
      if (outcome.ticks > 0) return;
    }
  }

  // Ticks until a turn is open for both sides.
  void advance_to_turn() {
    while (!game_->game_finished && !(game_->p1_turn && game_->p2_turn && game_->is_waiting_on_player())) {
      driver_.physics_frame(*game_);
      tree_.end_frame();
    }
  }

  void submit_turn() {
    for (std::int64_t side = 1; side <= 2; ++side) {
      sim::Fighter* fighter = game_->get_player(side);
      const std::size_t pick = turn_ + (side == 2 ? 3 : 0);
      if (character_ != BASE_CHARACTER) {
        fighter->on_action_selected(fighter_move(*fighter, pick));
        continue;
      }
      const char* move =
          harmless_ ? HARMLESS_MOVES[pick % HARMLESS_MOVES.size()] : MOVES[pick % MOVES.size()];
      // Only moves on offer, so the benchmark measures play rather than refusals and their log lines.
      fighter->on_action_selected(sim::is_move_offered(*fighter, move) ? move : "Continue");
    }
    ++turn_;
  }

  // A real fighter's move: the offered moves in turn from the pick on, the first one it takes
  // without options.
  static std::string fighter_move(const sim::Fighter& fighter, std::size_t pick) {
    const std::vector<std::string> offered = sim::offered_moves(fighter);
    for (std::size_t i = 0; i < offered.size(); ++i) {
      const std::string& move = offered[(pick * 5 + i) % offered.size()];
      if (sim::check_action(fighter, move, {}, {}, sim::ActionSource::ActionPanel)) return move;
    }
    return "Continue";
  }

  void play_harmless() { harmless_ = true; }
  // A match setting under which no hit takes health: the match runs to its time limit.
  void take_no_damage() { no_damage_ = true; }
  sim::Game& game() { return *game_; }
  sim::ReplayManager& replays() { return replays_; }
  engine::SceneTree& tree() { return tree_; }
  sim::FrameDriver& driver() { return driver_; }

 private:
  void drop() {
    if (game_) tree_.get_root().remove_child(*game_);
    game_ = nullptr;
    tree_.end_frame();
  }

  std::string character_;
  engine::SceneTree tree_;
  engine::ResourceTree resources_;
  engine::SceneLoader loader_;
  sim::ReplayManager replays_;
  sim::FrameDriver driver_;
  sim::Game* game_ = nullptr;
  std::int64_t turn_ = 0;
  bool harmless_ = false;
  bool no_damage_ = false;
};

// A recorded match of 3,000 ticks and its frames.
struct RecordedMatch {
  engine::Dictionary frames;
  std::int64_t ticks = 0;
};

RecordedMatch record_match(BenchMatch& match, std::int64_t game_length = 3000) {
  match.start(game_length);
  while (!match.game().game_finished) match.advance_one_tick();
  return {match.replays().frames().duplicate(true), match.game().current_tick};
}

// Restarts the match as a replay of the record: playback, and resimulation when asked.
sim::Game& replay(BenchMatch& match, const RecordedMatch& recorded, bool resimulate,
                  std::int64_t game_length = 3000) {
  match.replays().replace_frames(recorded.frames);
  match.replays().playback = true;
  match.replays().resimulating = resimulate;
  match.replays().resim_tick = recorded.ticks;
  return match.start(game_length, true);
}

// The spawned objects out (enabled, fighters not counted) at the start of each tick of the record
// played back, by the tick's place from the start: the objects that tick steps, but for those it
// spawns on the way. Played back once untimed; the playback is the same every time.
std::vector<std::int32_t> objects_per_tick(BenchMatch& match, const RecordedMatch& recorded,
                                           std::int64_t game_length) {
  sim::Game& game = replay(match, recorded, false, game_length);
  std::vector<std::int32_t> counts;
  while (!game.game_finished) {
    std::int32_t out = 0;
    for (const sim::BaseObj* object : game.spawned_objects()) out += object->disabled ? 0 : 1;
    counts.push_back(out);
    game.simulate_one_tick();
    game.take_events();
  }
  return counts;
}

// One tick of the recorded match played back: the fighters take their recorded moves, no turn opens.
// no_damage: no hit takes health, so the match runs to its time limit instead of ending by a knockout.
// Beside the time, object_ticks: the objects a match tick steps on average. The two lengths of a
// mirror do not have the same number out (the Ninja's 12,000-tick match has nearly twice as many as
// its 3,000-tick one), so compare their times per match tick with object_ticks in view. A tick's time over
// its objects would be no time per object: the fighters' part of the tick outweighs the objects'.
void run_playback_tick(benchmark::State& state, const std::string& character, std::int64_t game_length,
                       bool no_damage = false) {
  BenchMatch match(character);
  if (no_damage) match.take_no_damage();
  const RecordedMatch recorded = record_match(match, game_length);
  const std::vector<std::int32_t> objects = objects_per_tick(match, recorded, game_length);
  replay(match, recorded, false, game_length);
  std::int64_t restart_allocations = 0;
  std::size_t tick_place = 0;
  std::int64_t object_ticks = 0;
  const AllocationCounter counter;
  for (auto _ : state) {
    if (match.game().game_finished) {
      state.PauseTiming();
      const std::int64_t before = allocations;
      replay(match, recorded, false, game_length);
      restart_allocations += allocations - before;
      tick_place = 0;
      state.ResumeTiming();
    }
    if (tick_place < objects.size()) object_ticks += objects[tick_place];
    ++tick_place;
    match.game().simulate_one_tick();
    match.game().take_events();
  }
  counter.report(state, restart_allocations);
  state.counters["ticks"] = static_cast<double>(recorded.ticks);
  state.counters["object_ticks"] =
      benchmark::Counter(static_cast<double>(object_ticks), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());
}
void BM_MatchTick(benchmark::State& state) { run_playback_tick(state, BASE_CHARACTER, 3000); }
BENCHMARK(BM_MatchTick)->Unit(benchmark::kMicrosecond);

// Live play through the frame driver, per simulated tick: the tick plus the turn openings, the lock-ins
// and the end of each frame.
// no_damage: the match setting of the mirrors' played-back ticks, so the two compare.
void run_live_tick(benchmark::State& state, const std::string& character, bool no_damage = false) {
  BenchMatch match(character);
  if (no_damage) match.take_no_damage();
  match.start(3000);
  std::int64_t restart_allocations = 0;
  const AllocationCounter counter;
  for (auto _ : state) {
    if (match.game().game_finished) {
      state.PauseTiming();
      const std::int64_t before = allocations;
      match.start(3000);
      restart_allocations += allocations - before;
      state.ResumeTiming();
    }
    match.advance_one_tick();
    match.game().take_events();
  }
  counter.report(state, restart_allocations);
  state.SetItemsProcessed(state.iterations());
}
void BM_LiveFramesPerTick(benchmark::State& state) { run_live_tick(state, BASE_CHARACTER); }
BENCHMARK(BM_LiveFramesPerTick)->Unit(benchmark::kMicrosecond);

// One turn opening of a live match that has played the given number of ticks: its cost must not
// grow with the length of the record behind it.
void BM_TurnOpening(benchmark::State& state) {
  BenchMatch match;
  // Long enough that the match is still on at the tick measured.
  sim::Game& game = match.start(state.range(0) + 600);
  while (!game.game_finished && game.current_tick < state.range(0)) match.advance_one_tick();
  match.advance_to_turn();
  for (auto _ : state) {
    // The same turn opens again: P1's branch, the one that reaches the replay record.
    game.p1_turn = false;
    game.p2_turn = false;
    game.open_turn();
    game.take_events();
  }
  state.counters["tick"] = static_cast<double>(game.current_tick);
}
BENCHMARK(BM_TurnOpening)->Arg(500)->Arg(3000)->Unit(benchmark::kMicrosecond);

// A whole copy of the match some turns in, as undo and the determinism check take it.
void BM_MatchClone(benchmark::State& state) {
  BenchMatch match;
  match.start(3000);
  for (int turn = 0; turn < 4; ++turn) {
    match.advance_to_turn();
    match.submit_turn();
    match.advance_one_tick();
  }
  match.advance_to_turn();
  for (auto _ : state) {
    std::unique_ptr<sim::Game> copy = match.game().clone_game();
    benchmark::DoNotOptimize(copy.get());
  }
}
BENCHMARK(BM_MatchClone)->Unit(benchmark::kMicrosecond);

// A whole copy of the match after the given number of ticks, as the determinism check takes one every
// tick: its cost must not grow with the record of the turns behind it.
void BM_MatchCloneAtTick(benchmark::State& state) {
  BenchMatch match;
  match.play_harmless();
  // Long enough that the match is still on at the tick measured.
  sim::Game& game = match.start(state.range(0) + 600);
  while (!game.game_finished && game.current_tick < state.range(0)) match.advance_one_tick();
  match.advance_to_turn();
  for (auto _ : state) {
    std::unique_ptr<sim::Game> copy = game.clone_game();
    benchmark::DoNotOptimize(copy.get());
  }
  state.counters["tick"] = static_cast<double>(game.current_tick);
  const engine::Dictionary* actions = sim::side_actions(game.replay_frames, 1);
  state.counters["records"] = actions ? static_cast<double>(actions->size()) : 0.0;
}
BENCHMARK(BM_MatchCloneAtTick)->Arg(500)->Arg(2000)->Arg(6000)->Arg(12000)->Unit(benchmark::kMicrosecond);

// The state hash of a turn line of `stillframe-sim run` after the given number of ticks of a mirror
// that spawns projectiles: its cost must not grow with the objects the match has spawned and freed.
void BM_TurnLineHash(benchmark::State& state) {
  BenchMatch match("Ninja");
  match.take_no_damage();
  sim::Game& game = match.start(state.range(0) + 600);
  while (!game.game_finished && game.current_tick < state.range(0)) match.advance_one_tick();
  match.advance_to_turn();
  for (auto _ : state) benchmark::DoNotOptimize(sim::match_state_hash(game));
  state.counters["tick"] = static_cast<double>(game.current_tick);
  state.counters["names"] = static_cast<double>(game.objs_map().size());
  state.counters["objects"] = static_cast<double>(game.objects().size());
}
BENCHMARK(BM_TurnLineHash)->Arg(3000)->Arg(12000)->Unit(benchmark::kMicrosecond);

void run_ghost_preview(benchmark::State& state, const std::string& character) {
  BenchMatch match(character);
  match.start(3000);
  // A turn some way into the match.
  for (int turn = 0; turn < 4; ++turn) {
    match.advance_to_turn();
    match.submit_turn();
    match.advance_one_tick();
  }
  match.advance_to_turn();
  // Moves each side is offered at this turn, so the preview plays them instead of refusing them.
  const auto pick = [&](std::int64_t side, std::initializer_list<const char*> wanted) {
    const sim::Fighter& fighter = *match.game().get_player(side);
    for (const char* move : wanted) {
      if (sim::is_move_offered(fighter, move)) return sim::GhostChoice{move, {}, {}};
    }
    if (character != BASE_CHARACTER) return sim::GhostChoice{BenchMatch::fighter_move(fighter, side), {}, {}};
    return sim::GhostChoice{"Continue", {}, {}};
  };
  const std::array<std::optional<sim::GhostChoice>, 2> choices = {pick(1, {"DashForward", "Jump"}),
                                                                  pick(2, {"Jump", "DashForward"})};
  for (auto _ : state) {
    sim::GhostPreview ghost(match.game(), match.tree().get_root(), choices,
                            {.ghost_speed = 2, .ghost_freeze = false});
    ghost.run_to_end();
    benchmark::DoNotOptimize(ghost.ghost_simulated_ticks());
  }
  match.tree().end_frame();
}
void BM_GhostPreview(benchmark::State& state) { run_ghost_preview(state, BASE_CHARACTER); }
BENCHMARK(BM_GhostPreview)->Unit(benchmark::kMillisecond);

void run_resimulation(benchmark::State& state, const std::string& character) {
  BenchMatch match(character);
  const RecordedMatch recorded = record_match(match);
  for (auto _ : state) {
    state.PauseTiming();
    sim::Game& game = replay(match, recorded, true);
    state.ResumeTiming();
    match.driver().physics_frame(game);
    benchmark::DoNotOptimize(game.current_tick);
  }
  state.counters["ticks"] = static_cast<double>(recorded.ticks);
}
void BM_ResimulateRecordedMatch(benchmark::State& state) { run_resimulation(state, BASE_CHARACTER); }
BENCHMARK(BM_ResimulateRecordedMatch)->Unit(benchmark::kMillisecond);

// Every real fighter's mirror, named after the fighter and the figure (BM_NinjaMirrorTick/3000, ...).
const bool mirrors_registered = [] {
  for (const char* fighter : {"Ninja", "Cowboy", "Wizard", "Robot", "Mutant"}) {
    const std::string name = std::string("BM_") + fighter + "Mirror";
    const std::string character = fighter;
    benchmark::RegisterBenchmark((name + "Tick").c_str(),
                                 [character](benchmark::State& state) {
                                   // Both lengths run to their limit, so they compare per tick.
                                   run_playback_tick(state, character, state.range(0), true);
                                 })
        ->Arg(3000)
        ->Arg(12000)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "Live").c_str(),
                                 [character](benchmark::State& state) { run_live_tick(state, character, true); })
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark((name + "Ghost").c_str(),
                                 [character](benchmark::State& state) { run_ghost_preview(state, character); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((name + "Resim").c_str(),
                                 [character](benchmark::State& state) { run_resimulation(state, character); })
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

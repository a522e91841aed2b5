// The replay browser's data pass: reading one listed row (the bounded reader over a whole replay file,
// then its version and characters), for short and long matches, the same rows read by the browser's
// worker (what is left on the UI thread), and listing a folder of 200 replays.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/screens/replays/ReplayList.h"
#include "engine/Variant.h"
#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayFrames.h"
#include "sim/replay/ReplayManager.h"

namespace {

namespace fs = std::filesystem;

constexpr int FILES = 200;

// A folder of FILES replays, each with one action per side every turn of `turns` turns.
class ReplayFolder {
 public:
  explicit ReplayFolder(int turns)
      : user_(fs::temp_directory_path() /
              ("stillframe_bench_replays_" + std::to_string(::getpid()) + "_" + std::to_string(turns))) {
    engine::Dictionary frames = sim::empty_replay_frames();
    for (int side = 1; side <= 2; ++side) {
      engine::Dictionary actions;
      for (std::int64_t turn = 0; turn < turns; ++turn) {
        actions.set(turn * 12,
                    engine::Dictionary{{"action", side == 1 ? "DashForward" : "Jab"},
                                       {"data", engine::Dictionary{{"x", 40}, {"y", -12}}},
                                       {"extra", engine::Dictionary{{"feint", false}, {"reverse", false}}}});
      }
      frames.set(side, actions);
    }
    engine::Dictionary characters{{1, engine::Dictionary{{"name", "Ninja"}}},
                                  {2, engine::Dictionary{{"name", "Robot"}}}};
    const engine::Dictionary match{{"selected_characters", characters}, {"seed", 7}, {"game_length", 3000}};
    const engine::Dictionary replay = sim::make_replay_dictionary(match, frames, "1.11.1", std::nullopt);
    fs::create_directories(user_ / "replay");
    for (int i = 0; i < FILES; ++i) {
      const fs::path path = user_ / "replay" / ("r" + std::to_string(i) + ".replay");
      if (!sim::write_replay_file(path, replay)) std::abort();
    }
    bytes_ = fs::file_size(user_ / "replay" / "r0.replay");
  }
  ~ReplayFolder() {
    std::error_code ec;
    fs::remove_all(user_, ec);
  }
  const fs::path& user() const { return user_; }
  std::uintmax_t bytes() const { return bytes_; }

 private:
  fs::path user_;
  std::uintmax_t bytes_ = 0;
};

bool installed(std::string_view) { return true; }

void BM_ReadRow(benchmark::State& state) {
  const ReplayFolder folder(static_cast<int>(state.range(0)));
  const sim::ReplayManager replays(folder.user());
  app::ReplayList list(replays, installed);
  list.build({});
  std::size_t index = 0;
  for (auto _ : state) {
    list.read_entry(index);
    index = (index + 1) % list.size();
  }
  if (!list.entry(0).read() || list.entry(0).unreadable()) state.SkipWithError("the replays did not read");
  state.counters["file_bytes"] = static_cast<double>(folder.bytes());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * folder.bytes()));
}
// Turns per match: a short match, a long one, a very long one.
BENCHMARK(BM_ReadRow)->Arg(20)->Arg(250)->Arg(2000)->Unit(benchmark::kMicrosecond);

// The same folder read by the browser's worker. The time reported is what the UI thread spends
// taking the worker's reads, per row (the entry's version, matchup and character check); "pass_ms"
// is the wall time of the whole pass, mostly the worker's. A few whole passes: the time per row is
// small, so the library would otherwise run passes until it added up.
void BM_BackgroundPassRow(benchmark::State& state) {
  const ReplayFolder folder(static_cast<int>(state.range(0)));
  const sim::ReplayManager replays(folder.user());
  app::ReplayList list(replays, installed);
  double pass_seconds = 0;
  for (auto _ : state) {
    list.build({});
    const auto start = std::chrono::steady_clock::now();
    list.start_background_pass();
    std::chrono::steady_clock::duration taking{};
    while (!list.pass_done()) {
      const auto before = std::chrono::steady_clock::now();
      const std::vector<std::size_t> filled = list.take_background_reads();
      if (!filled.empty())
        taking += std::chrono::steady_clock::now() - before;
      else
        std::this_thread::yield();
    }
    pass_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(std::chrono::duration<double>(taking).count() / static_cast<double>(list.size()));
  }
  if (!list.entry(0).read() || list.entry(0).unreadable()) state.SkipWithError("the replays did not read");
  state.counters["pass_ms"] =
      benchmark::Counter(pass_seconds * 1000.0 / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BackgroundPassRow)
    ->Arg(20)
    ->Arg(250)
    ->Arg(2000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMicrosecond);

void BM_ListFolder(benchmark::State& state) {
  const ReplayFolder folder(20);
  const sim::ReplayManager replays(folder.user());
  app::ReplayList list(replays, installed);
  for (auto _ : state) {
    list.build({});
    benchmark::DoNotOptimize(list.size());
  }
  state.counters["rows"] = static_cast<double>(list.size());
}
BENCHMARK(BM_ListFolder)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

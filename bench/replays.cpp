// The replay browser's data pass: reading one listed row (the bounded reader over a whole replay file,
// then its version and characters), for short and long matches, and listing a folder of 200 replays.
// The browser reads at most ten rows a frame within an 8 ms budget; a row's cost here says how many
// rows a frame really gets.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/ui/replays/ReplayList.h"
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

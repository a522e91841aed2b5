// Pack export and import of many files, side by side with a plain copy of the same files on the same
// disk. Arguments: file count, file size in KiB. The default set is small; the large case (1000 files
// of 1 MiB, a 1 GiB pack) runs once per benchmark:
//   bench_files --benchmark_filter='/1000/1024'
// peak_rss_mib is the process's peak resident size, to show that entries stream in pieces.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "files/FileManager.h"

namespace {

namespace fs = std::filesystem;

// Owns a scratch folder with the source files and their export entries. The benchmarks put their
// copies, packs and imports under `root` too, so the destructor removes everything.
struct Fixture {
  fs::path root;
  std::vector<files::ExportEntry> entries;

  Fixture(int count, int kib) {
    // The process id keeps concurrent runs apart. Fixtures of one process share the path, and a
    // new one clears it, so only one may be alive at a time.
    root = fs::temp_directory_path() / ("stillframe-bench-files-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "src");
    std::string content(static_cast<std::size_t>(kib) * 1024, '\0');
    // Bytes run 17, 148, 23 and so on; the pattern repeats every 256 bytes and is the same in
    // every file.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 131 + 17);
    for (int i = 0; i < count; ++i) {
      const fs::path path = root / "src" / ("mod" + std::to_string(i) + ".zip");
      // The temporary stream closes at the end of the statement, so the file is complete before
      // anything reads it.
      std::ofstream(path, std::ios::binary) << content;
      entries.push_back({path, "mods"});
    }
  }
  ~Fixture() { fs::remove_all(root); }
};

// Linux gives ru_maxrss in KiB, hence the division. It is the peak of the whole process so far and
// never falls, so a benchmark also shows the peak of those run before it.
double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// `bytes` is the payload of one iteration: 100 files of 256 KiB make 26,214,400.
void set_counters(benchmark::State& state, std::int64_t bytes) {
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["peak_rss_mib"] = peak_rss_mib();
}

void BM_PlainCopy(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const fs::path out = fixture.root / "copy";
  for (auto _ : state) {
    state.PauseTiming();
    // Emptied off the clock, so each iteration creates its files anew instead of overwriting the
    // last copies.
    fs::remove_all(out);
    fs::create_directories(out);
    state.ResumeTiming();
    for (const auto& entry : fixture.entries)
      fs::copy_file(entry.path, out / entry.path.filename(), fs::copy_options::overwrite_existing);
  }
  set_counters(state, state.range(0) * state.range(1) * 1024);
}

void BM_ExportPack(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  // Declared after the fixture, so the manager is destroyed before its folders are removed.
  files::FileManager manager(fixture.root / "user", fixture.root / "user" / "mods");
  for (auto _ : state) {
    if (!manager.export_pack(fixture.entries, fixture.root / "out", "bench"))
      state.SkipWithError("export failed");
  }
  set_counters(state, state.range(0) * state.range(1) * 1024);
}

void BM_ImportPack(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  files::FileManager manager(fixture.root / "user", fixture.root / "user" / "mods");
  // The pack is made once, before the loop; its path is then asked of the manager, which chose it.
  if (!manager.export_pack(fixture.entries, fixture.root / "out", "bench"))
    state.SkipWithError("export failed");
  const fs::path pack = manager.last_export_path();
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, later iterations would import over the files of the one before.
    fs::remove_all(fixture.root / "user" / "mods");
    state.ResumeTiming();
    if (!manager.import_pack(pack)) state.SkipWithError("import failed");
  }
  set_counters(state, state.range(0) * state.range(1) * 1024);
}

BENCHMARK(BM_PlainCopy)->Args({100, 256})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPack)->Args({100, 256})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPack)->Args({100, 256})->Unit(benchmark::kMillisecond);
// The large cases are registered after the small ones, so in the default order their memory peak
// does not show in the small cases' counters.
BENCHMARK(BM_PlainCopy)->Args({1000, 1024})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportPack)->Args({1000, 1024})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportPack)->Args({1000, 1024})->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Encoding and decoding of a replay-sized dictionary: two sides of turn records, emotes and match data.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/Json.h"
#include "engine/MsgPack.h"

namespace {

// Builds the same value for the same `turns`, so the codecs are measured on equal input. The
// integer keys 1 and 2 of `frames` hold the sides' records, next to string keys such as
// "finished".
engine::Variant replay_like(int turns) {
  using engine::Array;
  using engine::Dictionary;
  Dictionary frames;
  for (int side = 1; side <= 2; ++side) {
    Dictionary records;
    for (int turn = 0; turn < turns; ++turn) {
      // The keys are integers with gaps: side 1 gets 1, 10, 19 and side 2 gets 2, 11, 20.
      records[turn * 9 + side] =
          Dictionary{{"action", turn % 3 == 0 ? "Slash" : "Continue"},
                     {"data", Dictionary{{"x", turn * 3 - 40}, {"y", -turn}, {"charge", turn % 2 == 0}}},
                     {"extra", Dictionary{{"DI", Dictionary{{"x", "0.35"}, {"y", "-0.8"}}},
                                          {"feint", false},
                                          {"reverse", false}}}};
    }
    frames[side] = records;
  }
  frames["finished"] = true;
  // Side 2 has no emotes, which puts an empty dictionary in the data.
  frames["emotes"] = Dictionary{{1, Dictionary{{120, "gg"}}}, {2, Dictionary{}}};
  frames["end_reason"] = "ko";
  // The seed needs more than 32 bits, and the colour is an engine type rather than a plain number
  // or string.
  Dictionary match_data{{"selected_characters", Dictionary{{1, "Robot"}, {2, "Wizard"}}},
                        {"stage_width", 1100},
                        {"seed", 1234567890123LL},
                        {"p1_style", Dictionary{{"color", engine::Color{0.9, 0.2, 0.1, 1.0}}}},
                        {"user_data", Dictionary{{"p1", "Anna"}, {"p2", "Ben"}}}};
  return Dictionary{{"match_data", match_data}, {"frames", frames}, {"version", "0.1.0"}};
}

void BM_EncodeMsgPack(benchmark::State& state) {
  const engine::Variant value = replay_like(static_cast<int>(state.range(0)));
  // Kept outside the loop for the throughput below; the value never changes, so the last size
  // stands for each iteration.
  std::size_t bytes = 0;
  for (auto _ : state) {
    engine::Bytes out = engine::encode_msgpack(value);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_DecodeMsgPack(benchmark::State& state) {
  // Encoded once before the loop, so only decoding is timed; throughput counts the encoded bytes
  // read.
  const engine::Bytes encoded = engine::encode_msgpack(replay_like(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    engine::DecodeResult result = engine::decode_msgpack(encoded);
    if (!result) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}

// Reports time alone, with no byte throughput.
void BM_WriteJson(benchmark::State& state) {
  const engine::Variant value = replay_like(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::string text = engine::to_json_text(value);
    benchmark::DoNotOptimize(text.data());
  }
}

void BM_ParseJson(benchmark::State& state) {
  // The input is the writer's own text, so a change to to_json_text also changes what this
  // benchmark parses.
  const std::string text = engine::to_json_text(replay_like(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    engine::JsonResult result = engine::parse_json(text);
    if (!result) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

// The argument is turns per side: 100 makes 200 records, 2000 makes 4000.
BENCHMARK(BM_EncodeMsgPack)->Arg(100)->Arg(2000);
BENCHMARK(BM_DecodeMsgPack)->Arg(100)->Arg(2000);
BENCHMARK(BM_WriteJson)->Arg(2000);
BENCHMARK(BM_ParseJson)->Arg(2000);

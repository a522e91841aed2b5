// Replay files come from other players: arbitrary bytes must either be refused with an error or give a
// replay whose match data and frames the match start and playback can take, never a crash.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sim/match/MatchData.h"
#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const sim::ReplayReadResult replay = sim::parse_replay(std::span(data, size), "fuzz");
  if (!replay) {
    if (replay.error().empty()) std::abort();  // a refusal always says why
    return 0;
  }
  if (!sim::check_replay_frames(engine::Variant(replay->frames))) std::abort();
  for (int side : sim::REPLAY_SIDES) (void)sim::highest_tick(replay->frames, side);
  const sim::MatchDataResult match = sim::parse_match_data(replay->match_data);
  if (!match.ok() && match.error().empty()) std::abort();
  return 0;
}

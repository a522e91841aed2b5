#pragma once
// Replay files for the browser's tests, written the way the game writes them, and damaged ones.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/Variant.h"
#include "sim/replay/ReplayFile.h"
#include "sim/replay/ReplayFrames.h"

namespace app::test {

// Match data naming the two sides' characters; an empty name leaves the side out.
inline engine::Dictionary replay_match_data(const std::string& p1, const std::string& p2) {
  engine::Dictionary characters;
  if (!p1.empty()) characters.set(1, engine::Dictionary{{"name", p1}});
  if (!p2.empty()) characters.set(2, engine::Dictionary{{"name", p2}});
  return engine::Dictionary{{"selected_characters", characters}, {"seed", 5}};
}

// Writes a replay; version none writes a file without "version".
inline void write_replay(const std::filesystem::path& path, const engine::Dictionary& match_data,
                         const std::optional<std::string>& version,
                         const engine::Dictionary& frames = sim::empty_replay_frames()) {
  std::filesystem::create_directories(path.parent_path());
  engine::Dictionary replay =
      sim::make_replay_dictionary(match_data, frames, version.value_or(""), std::nullopt);
  if (!version) replay.erase("version");
  ASSERT_TRUE(sim::write_replay_file(path, replay));
}

inline void write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline void set_modified(const std::filesystem::path& path, std::int64_t seconds) {
  const auto time =
      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
  std::filesystem::last_write_time(path, time);
}

}  // namespace app::test

#pragma once
// Running stillframe-sim's match commands from the tool tests: a scratch folder for the match, action
// and replay files, the binary run with its output captured, and its JSON lines read back.

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Variant.h"

namespace tools::test {

struct SimRun {
  int code = -1;
  std::string out;
  std::string err;
  // Every stdout line that is a JSON object, in order.
  std::vector<engine::Dictionary> lines() const {
    std::vector<engine::Dictionary> parsed;
    std::istringstream stream(out);
    for (std::string line; std::getline(stream, line);) {
      engine::JsonResult json = engine::parse_json(line);
      if (json && json->is_dictionary()) parsed.push_back(json->as_dictionary());
    }
    return parsed;
  }
};

class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() /
              ("stillframe-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string write(const std::string& name, const std::string& text) const {
    const std::filesystem::path file = path_ / name;
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
  }

  // stillframe-sim --user-dir <this folder>/user ARGS, with stdout and stderr captured.
  SimRun run(const std::string& args) const {
    const std::string err_file = (path_ / "stderr.txt").string();
    const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                                (path_ / "user").string() + "' " + args + " 2>'" + err_file + "'";
    SimRun result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buf[4096];
    while (const std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) result.out.append(buf, n);
    const int status = ::pclose(pipe);
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.err = engine::read_file(err_file).value_or("");
    return result;
  }

 private:
  std::filesystem::path path_;
};

// A match of two base fighters standing char_distance from the middle; the first turn opens before
// the first tick.
inline std::string base_match_json(std::int64_t game_length, std::int64_t char_distance,
                                   std::int64_t seed = 7, std::int64_t char_height = 0) {
  return "{\"selected_characters\": {\"1\": {\"name\": \"res://characters/BaseChar\"}, \"2\": {\"name\": "
         "\"res://characters/BaseChar\"}}, \"seed\": " +
         std::to_string(seed) + ", \"stage_width\": 1100, \"game_length\": " + std::to_string(game_length) +
         ", \"char_distance\": " + std::to_string(char_distance) +
         ", \"char_height\": " + std::to_string(char_height) + "}";
}

inline std::int64_t int_of(const engine::Dictionary& line, const std::string& key) {
  const engine::Variant value = line.get(key);
  return value.is_int() ? value.as_int() : -1;
}

}  // namespace tools::test

// Two headless peers with --mods play the example custom fighter online: with the same package on
// both they print the same lines; when one lacks it, or holds another build of it, the fighter is
// unavailable on both, the match does not start and each peer says which side lacks the mods.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>

#include <sys/wait.h>

#include "engine/Files.h"
#include "mods/chars/ExampleFighter.h"
#include "mods/gdzip.h"
#include "tools/PeerTestSupport.h"

namespace tools::test {
namespace {

std::string listed_fighter(const ScratchFolder& folder, const std::string& mods) {
  for (const engine::Dictionary& line : folder.run("--mods '" + mods + "' mods list").lines())
    if (line.has("fighter")) return line.get("fighter").as_string();
  return "";
}

// The example package with one more file: another build of the same mod, under another MD5.
void write_other_build(const std::string& zip_path) {
  mods::gdzip zip;
  ASSERT_EQ(zip.open(zip_path), mods::ZipError::OK);
  const auto files = mods::chars::example_fighter_files();
  const std::string metadata = std::string(mods::chars::EXAMPLE_FOLDER) + "/_metadata";
  ASSERT_EQ(zip.add_file(metadata, files.at(metadata)), mods::ZipError::OK);
  for (const auto& [name, bytes] : files) {
    if (name != metadata) {
      ASSERT_EQ(zip.add_file(name, bytes), mods::ZipError::OK);
    }
  }
  ASSERT_EQ(zip.add_file(std::string(mods::chars::EXAMPLE_FOLDER) + "/CHANGES.txt", "a later build\n"),
            mods::ZipError::OK);
  ASSERT_EQ(zip.close(), mods::ZipError::OK);
}

class CustomPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(host_mods);
    ASSERT_TRUE(mods::chars::write_example_fighter(host_mods + "/example.zip"));
    id = listed_fighter(host, host_mods);
    ASSERT_EQ(id.rfind("F-", 0), 0u);
    match = host.write("match.json", "{\"selected_characters\": {\"1\": {\"name\": \"" + id +
                                         "\"}, \"2\": {\"name\": \"Ninja\"}}, \"seed\": 5, \"stage_width\": 1100, "
                                         "\"game_length\": 120, \"char_distance\": 200, \"char_height\": 0}");
  }
  PeerMatch play(const std::string& guest_mods_option) {
    return play_peers(host, guest, "--mods '" + host_mods + "' peer --host 0 '" + match + "' --random 3",
                       "peer --join 127.0.0.1:PORT --random 4 " + guest_mods_option);
  }
  ScratchFolder host{"custom-peer-host"}, guest{"custom-peer-guest"};
  const std::string host_mods = (host.path() / "mods").string();
  const std::string guest_mods = (guest.path() / "mods").string();
  std::string id, match;
};

TEST_F(CustomPeer, BothHoldingThePackagePlayTheFighterWithTheSameLines) {
  std::filesystem::create_directories(guest_mods);
  std::filesystem::copy_file(host_mods + "/example.zip", guest_mods + "/example.zip");
  const PeerMatch played = play("--mods '" + guest_mods + "'");
  ASSERT_EQ(played.host.code, 0) << played.host.err;
  ASSERT_EQ(played.guest.code, 0) << played.guest.err;
  const std::vector<engine::Dictionary> lines = played.host.lines();
  ASSERT_GT(lines.size(), 2u);
  EXPECT_TRUE(lines.back().has("end")) << played.host.out;
  EXPECT_EQ(played.host.out, played.guest.out);
}

// The guest lacks the fighter: its mods folder is empty, it runs no mods at all, or it holds another
// build of the package. Neither plays a line of the match.
TEST_F(CustomPeer, AFighterOnlyOneMachineHoldsStartsNoMatch) {
  std::filesystem::create_directories(guest_mods);
  const std::string other = (guest.path() / "other").string();
  std::filesystem::create_directories(other);
  write_other_build(other + "/example.zip");
  ASSERT_NE(listed_fighter(guest, other), id) << "another build has another id";
  struct Case {
    const char* what;
    std::string option;
  };
  const Case cases[] = {
      {"an empty mods folder", "--mods '" + guest_mods + "'"},
      {"no mods", ""},
      {"another build", "--mods '" + other + "'"},
  };
  for (const Case& c : cases) {
    const PeerMatch played = play(c.option);
    EXPECT_NE(played.host.code, 0) << c.what;
    EXPECT_NE(played.guest.code, 0) << c.what;
    EXPECT_NE(played.host.err.find("peer: Your opponent is missing the mods for this match: Dr Ray"), std::string::npos)
        << c.what << ": " << played.host.err;
    EXPECT_NE(played.guest.err.find("peer: You're missing the mods for this match: Dr Ray"), std::string::npos)
        << c.what << ": " << played.guest.err;
    EXPECT_TRUE(played.host.lines().empty() && played.guest.lines().empty()) << c.what;
  }
}

}  // namespace
}  // namespace tools::test

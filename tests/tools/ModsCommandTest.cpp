// stillframe-sim --mods DIR mods list, run as the real binary over a folder of packages written by the
// game's zip writer.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/Json.h"
#include "mods/ModsTestSupport.h"
#include "tools/MatchCommandTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Builds a temporary root holding a mods folder and a user folder, runs the real binary over it,
// and checks the exit code and printed text. The fixture's helpers write zip packages under mods,
// a test names that folder with --mods, and ScratchFolder::run adds the user folder as --user-dir.
// Each run is a separate process that sees only what is on disk, so packages and lists have to be
// written before sim is called.
class ModsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(root_ / "mods");
    fs::create_directories(root_ / "user");
  }
  tools::test::SimRun sim(const std::string& args) const { return folder_.run(args); }
  void package(const std::string& file, const std::vector<mods_test::Entry>& entries) const {
    mods_test::write_zip(root_ / "mods" / file, entries);
  }
  void mod(const std::string& name, int priority, const std::vector<std::string>& required,
           const std::string& script = "local name = ...") const {
    package(name + ".zip", {{name + "/ModMain.lua", script},
                            {name + "/_metadata", engine::to_json_text(mods_test::manifest(name, priority, required))}});
  }

  tools::test::ScratchFolder folder_{"mods-command"};
  // A reference into folder_, so folder_ has to stay declared first: members are initialised in
  // declaration order.
  const fs::path& root_ = folder_.path();
};

TEST_F(ModsCommandTest, ListsTheModsInLoadOrderAndWhyTheOthersDidNotLoad) {
  // B is present, so A's requirement is met and both load; E below names Z, which no package
  // provides.
  mod("A", 5, {"B"});
  mod("B", 9, {});
  // The script never returns by itself. The listing still has to finish, with the instruction
  // limit as C's reason.
  mod("C", 0, {}, "while true do end");
  mod("D", 0, {});
  mod("E", 0, {"Z"});
  package("F.zip", {{"F/ModMain.lua", ""}, {"F/_metadata", R"({"name": "F"})"}});
  package("G.zip", {{"G/ModMain.lua", ""}});
  {
    // A plain file in the mods folder gets its own refused line instead of being passed over.
    std::ofstream hostile(root_ / "mods" / "notes.txt");
    hostile << "not a package";
  }
  fs::create_directories(root_ / "user" / "lists" / "mods");
  // This list in the user folder is what makes D "disabled"; its package is built just like B's.
  std::ofstream(root_ / "user" / "lists" / "mods" / "_current_state.qvrlist")
      << R"({"data": {"active": [], "inactive": ["D"]}})";

  const tools::test::SimRun run = sim("--mods '" + (root_ / "mods").string() + "' mods list");
  // Refused packages are part of a normal listing, so the exit code stays 0.
  ASSERT_EQ(run.code, 0) << run.err;
  // The whole output is compared, which pins line order, key order and the wording of each reason.
  // F's metadata does give a name, yet its line carries an empty one because the metadata was
  // refused.
  EXPECT_EQ(
      run.out,
      "{\"package\":\"A.zip\",\"name\":\"A\",\"status\":\"loaded\"}\n"
      "{\"package\":\"B.zip\",\"name\":\"B\",\"status\":\"loaded\"}\n"
      "{\"package\":\"C.zip\",\"name\":\"C\",\"status\":\"refused\",\"reason\":\"instruction limit "
      "reached\"}\n"
      "{\"package\":\"D.zip\",\"name\":\"D\",\"status\":\"refused\",\"reason\":\"disabled\"}\n"
      "{\"package\":\"E.zip\",\"name\":\"E\",\"status\":\"refused\",\"reason\":\"Missing Dependency: [Z]\"}\n"
      "{\"package\":\"F.zip\",\"name\":\"\",\"status\":\"refused\",\"reason\":\"Metadata error: Metadata is "
      "missing fields\"}\n"
      "{\"package\":\"G.zip\",\"name\":\"\",\"status\":\"refused\",\"reason\":\"No metadata in mod: G\"}\n"
      "{\"package\":\"notes.txt\",\"name\":\"\",\"status\":\"refused\",\"reason\":\"not a zip archive (it "
      "does "
      "not begin with a local file header)\"}\n");
}

TEST_F(ModsCommandTest, AMissingFolderOrAnotherSubcommandIsAUsageError) {
  const tools::test::SimRun missing = sim("--mods '" + (root_ / "nowhere").string() + "' mods list");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("as the mods folder"), std::string::npos) << missing.err;
  // The folder exists this time, so the exit code 2 comes from the subcommand.
  const tools::test::SimRun other = sim("--mods '" + (root_ / "mods").string() + "' mods load");
  EXPECT_EQ(other.code, 2);
  EXPECT_NE(other.err.find("usage: stillframe-sim [--mods DIR] mods list"), std::string::npos) << other.err;
}

}  // namespace

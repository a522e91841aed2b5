// stillframe-sim --mods DIR mods list, run as the real binary over a folder of packages written by the
// game's zip writer.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/Json.h"
#include "mods/gdzip.h"

namespace {

namespace fs = std::filesystem;

struct SimRun {
  int code;
  std::string out;
  std::string err;
};

class ModsCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("stillframe-mods-command-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "mods");
    fs::create_directories(root_ / "user");
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  SimRun sim(const std::string& args) {
    const fs::path out = root_ / "out.txt";
    const fs::path err = root_ / "err.txt";
    const std::string command = std::string(STILLFRAME_SIM_BINARY) + " --user-dir '" +
                                (root_ / "user").string() + "' " + args + " >'" + out.string() + "' 2>'" +
                                err.string() + "'";
    const int status = std::system(command.c_str());
    return {WEXITSTATUS(status), read(out), read(err)};
  }
  void package(const std::string& file, const std::vector<std::pair<std::string, std::string>>& entries) {
    mods::gdzip writer;
    ASSERT_EQ(writer.open((root_ / "mods" / file).string()), mods::ZipError::OK);
    for (const auto& [name, data] : entries) ASSERT_EQ(writer.add_file(name, data), mods::ZipError::OK);
    ASSERT_EQ(writer.close(), mods::ZipError::OK);
  }
  static std::string manifest(const std::string& name, int priority,
                              const std::vector<std::string>& required) {
    engine::Array requires_list;
    for (const std::string& r : required) requires_list.push_back(r);
    return engine::to_json_text(engine::Dictionary{{"name", name},
                                                   {"friendly_name", "The " + name},
                                                   {"description", ""},
                                                   {"author", "tests"},
                                                   {"version", "1"},
                                                   {"link", ""},
                                                   {"id", 1},
                                                   {"overwrites", false},
                                                   {"requires", requires_list},
                                                   {"priority", priority}});
  }
  void mod(const std::string& name, int priority, const std::vector<std::string>& required,
           const std::string& script = "local name = ...") {
    package(name + ".zip",
            {{name + "/ModMain.lua", script}, {name + "/_metadata", manifest(name, priority, required)}});
  }

  fs::path root_;
};

TEST_F(ModsCommandTest, ListsTheModsInLoadOrderAndWhyTheOthersDidNotLoad) {
  mod("A", 5, {"B"});
  mod("B", 9, {});
  mod("C", 0, {}, "while true do end");
  mod("D", 0, {});
  mod("E", 0, {"Z"});
  package("F.zip", {{"F/ModMain.lua", ""}, {"F/_metadata", R"({"name": "F"})"}});
  package("G.zip", {{"G/ModMain.lua", ""}});
  {
    std::ofstream hostile(root_ / "mods" / "notes.txt");
    hostile << "not a package";
  }
  fs::create_directories(root_ / "user" / "lists" / "mods");
  std::ofstream(root_ / "user" / "lists" / "mods" / "_current_state.qvrlist")
      << R"({"data": {"active": [], "inactive": ["D"]}})";

  const SimRun run = sim("--mods '" + (root_ / "mods").string() + "' mods list");
  ASSERT_EQ(run.code, 0) << run.err;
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
  const SimRun missing = sim("--mods '" + (root_ / "nowhere").string() + "' mods list");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("as the mods folder"), std::string::npos) << missing.err;
  const SimRun other = sim("--mods '" + (root_ / "mods").string() + "' mods load");
  EXPECT_EQ(other.code, 2);
  EXPECT_NE(other.err.find("usage: stillframe-sim [--mods DIR] mods list"), std::string::npos) << other.err;
}

}  // namespace

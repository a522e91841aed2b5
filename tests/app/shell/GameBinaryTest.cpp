// Runs the built game the way a smoke run does: headless, on a fresh user folder, for a few seconds.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/GameProcessFixture.h"
#include "engine/Files.h"
#include "engine/Json.h"

namespace app {
namespace {

namespace fs = std::filesystem;

using test::GameProcessFixture;
using test::GameRun;

using GameBinaryTest = GameProcessFixture;

TEST_F(GameBinaryTest, RunsHeadlessAndWritesThePlayerData) {
  const GameRun result = run_game({"--user-dir", user_dir(), "--quit-after", "3"});
  // Comes first because the exit code has no meaning for a run that did not end by itself. The
  // game's error output is added to the failure, since that is where it explains itself.
  ASSERT_TRUE(result.finished) << result.err.toStdString();
  EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
  // The start-up screen handed over to the main scene within the run.
  EXPECT_TRUE(result.err.contains("Application: main scene ready")) << result.err.toStdString();
  // Its characters step ran first.
  EXPECT_TRUE(result.err.contains("Application: characters ready: ")) << result.err.toStdString();

  const fs::path file = fs::path(user_dir().toStdString()) / "playerdata.json";
  const auto text = engine::read_file(file);
  ASSERT_TRUE(text.has_value());
  const auto parsed = engine::parse_json(*text);
  ASSERT_TRUE(parsed && parsed->is_dictionary());
  const engine::Variant options = parsed->as_dictionary().get("options");
  ASSERT_TRUE(options.is_dictionary());
  // An exact count: adding or removing a player option has to change this number too.
  EXPECT_EQ(options.as_dictionary().size(), 52u);
  // The default data folder under the test's own home must get no player data, since --user-dir
  // replaces that place and does not add to it.
  EXPECT_FALSE(fs::exists(home_.filePath("data/Stillframe/playerdata.json").toStdString()));
}

TEST_F(GameBinaryTest, RefusesBadArgumentsWithExitTwo) {
  // The rows cover an unknown option, a stray word, missing and unusable values, and two options
  // that exclude each other. In the row ending in --bogus everything before it is valid, so all
  // arguments must be checked before the game acts on the first.
  const QStringList cases[] = {
      {"--fast"},
      {"stray"},
      {"--quit-after"},
      {"--quit-after", "soon"},
      {"--quit-after=-1"},
      {"--user-dir"},
      {"--user-dir", user_dir(), "--quit-after", "1", "--bogus"},
      {"--match"},
      {"--replay"},
      {"--match", "a.json", "--replay", "b.replay"},
      {"--relay"},
      {"--relay", "localhost:52451"},
  };
  for (const QStringList& arguments : cases) {
    SCOPED_TRACE(arguments.join(' ').toStdString());
    const GameRun result = run_game(arguments, 20000);
    ASSERT_TRUE(result.finished);
    EXPECT_EQ(result.exit_code, 2);
    // The message must be the first thing on the error stream, so nothing may be logged ahead of
    // the refusal.
    EXPECT_TRUE(result.err.startsWith("stillframe: ")) << result.err.toStdString();
  }
  // Refused before anything was written.
  EXPECT_FALSE(fs::exists(fs::path(user_dir().toStdString()) / "playerdata.json"));
}

TEST_F(GameBinaryTest, BadMatchDataIsReportedAndTheGameKeepsRunning) {
  const QString bad = home_.filePath("bad.json");
  {
    // The inner block closes the file, which flushes it, before the game is started to read it.
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"selected_characters": {"1": {"name": "Nobody"}, "2": {"name": "Nobody"}}, "seed": 1})");
  }
  const GameRun result = run_game({"--user-dir", user_dir(), "--match", bad, "--quit-after", "2"});
  ASSERT_TRUE(result.finished);
  // Unusable match data is no bad argument: the options were well formed, so the game reports the
  // problem, runs its 2 seconds and exits with 0, not 2.
  EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
  EXPECT_TRUE(result.err.contains("Missing characters for match: Nobody")) << result.err.toStdString();
  EXPECT_EQ(result.err.count("Missing characters for match"), 1) << "the reason is written once";

  // The same rule for a replay that does not exist: the file is named in the output and the run
  // still ends normally.
  const GameRun missing =
      run_game({"--user-dir", user_dir(), "--replay", home_.filePath("none.replay"), "--quit-after", "2"});
  ASSERT_TRUE(missing.finished);
  EXPECT_EQ(missing.exit_code, 0);
  EXPECT_TRUE(missing.err.contains("none.replay")) << missing.err.toStdString();
}

TEST_F(GameBinaryTest, AMatchFromTheCommandLineRunsOnScreen) {
  const QString match = home_.filePath("match.json");
  {
    QFile file(match);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The fighters are named by resource path here, and the match opens without the
    // missing-characters message that "Nobody" gets above.
    file.write(R"({"selected_characters": {"1": {"name": "res://characters/BaseChar"},
                   "2": {"name": "res://characters/BaseChar"}}, "seed": 2, "stage_width": 800})");
  }
  const GameRun result = run_game({"--user-dir", user_dir(), "--match", match, "--quit-after", "2"});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exit_code, 0) << result.err.toStdString();
  // This prefix marks the refusals tested above, so its absence shows that the match was accepted.
  EXPECT_FALSE(result.err.contains("stillframe: ")) << result.err.toStdString();
}

}  // namespace
}  // namespace app

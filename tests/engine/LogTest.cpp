// Log lines written from several threads at once: each comes out whole, on a line of its own.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr int THREADS = 8;
constexpr int LINES = 2000;

std::string line_of(int thread) { return "T: " + std::string(120, static_cast<char>('a' + thread)); }

TEST(Log, LinesFromManyThreadsAreEachWrittenWhole) {
  const std::filesystem::path file =
      std::filesystem::path(::testing::TempDir()) / ("log-lines-" + std::to_string(getpid()) + ".txt");
  // The default handler writes to stderr: in a child, whose stderr is the file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const int out = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out, STDERR_FILENO);
    close(out);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t)
      threads.emplace_back([t] {
        for (int i = 0; i < LINES; ++i) log_info("T", std::string(120, static_cast<char>('a' + t)));
      });
    for (std::thread& thread : threads) thread.join();
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  std::set<std::string> whole;
  for (int t = 0; t < THREADS; ++t) whole.insert(line_of(t));
  std::ifstream in(file);
  int lines = 0, broken = 0;
  for (std::string line; std::getline(in, line); ++lines)
    if (!whole.contains(line)) ++broken;
  std::filesystem::remove(file);
  EXPECT_EQ(lines, THREADS * LINES);
  EXPECT_EQ(broken, 0);
}

}  // namespace
}  // namespace engine

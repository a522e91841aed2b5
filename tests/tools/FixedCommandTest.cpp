/*
 * Runs the fixed-point calculator command in-process over a table of argument lists, then once
 * through the real binary. Each call gets fresh output streams, and a case passes on three things
 * together: the exit code, the exact stdout and a fragment of stderr. Successful operations leave
 * stderr empty; bad usage leaves stdout empty and returns 2.
 */
#include "tools/FixedCommand.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

namespace tools {
namespace {

struct Case {
  Args args;
  int code;
  const char* out;           // exact stdout
  const char* err_fragment;  // must appear on stderr ("" when stderr must stay empty)
};

TEST(FixedCommandTest, EvaluatesOneOperationPerCall) {
  // The first rows pin the edges of the arithmetic. Values carry nine decimals, so 1/3 prints
  // 0.333333333, and a sum out of range stops at 9223372036.854775807, the largest signed 64-bit
  // integer read with nine decimals. Dividing by zero gives 0, and normalizing a zero vector gives
  // 0 0. Rounding -2.5 goes away from zero to -3, and negative zero prints as 0. angle_dist takes
  // the short way round: 6.2 - 0.1 = 6.1, less a full turn of 6.283185307, is -0.183185307.
  const Case cases[] = {
      {{"add", "0.1", "0.2"}, 0, "0.3\n", ""},
      {{"sub", "1", "1.50"}, 0, "-0.5\n", ""},
      {{"mul", "-0", "5"}, 0, "0\n", ""},
      {{"div", "1", "0"}, 0, "0\n", ""},
      {{"div", "1", "3"}, 0, "0.333333333\n", ""},
      {{"add", "1000000000000", "1"}, 0, "9223372036.854775807\n", ""},
      {{"round", "-2.5"}, 0, "-3\n", ""},
      {{"floor", "-0.1"}, 0, "-1\n", ""},
      {{"sign", "-7"}, 0, "-1\n", ""},
      {{"abs", "-7.25"}, 0, "7.25\n", ""},
      {{"gt", "1", "0.999999999"}, 0, "true\n", ""},
      {{"eq", "1.0", "1"}, 0, "true\n", ""},
      {{"le", "2", "1"}, 0, "false\n", ""},
      {{"powu", "1.5", "0"}, 0, "1\n", ""},
      {{"powu", "-2", "3"}, 0, "-8\n", ""},
      {{"lerp_string", "0", "10", "0.25"}, 0, "2.5\n", ""},
      {{"vec_len", "3", "4"}, 0, "5\n", ""},
      {{"vec_dist", "0", "0", "-3", "4"}, 0, "5\n", ""},
      {{"normalized_vec", "0", "0"}, 0, "0 0\n", ""},
      {{"normalized_vec", "-3", "4"}, 0, "-0.6 0.8\n", ""},
      {{"normalized_vec_times", "3", "4", "10"}, 0, "6 8\n", ""},
      {{"vec_mul", "1.5", "-2", "2"}, 0, "3 -4\n", ""},
      {{"vec_div", "0", "100", "100"}, 0, "0 1\n", ""},
      {{"vec_add", "1", "2", "3", "4"}, 0, "4 6\n", ""},
      {{"vec_sub", "1", "2", "3", "4"}, 0, "-2 -2\n", ""},
      {{"vec_to_angle", "0", "1"}, 0, "1.570796327\n", ""},
      {{"angle_to_vec", "0"}, 0, "1 0\n", ""},
      {{"rotate_vec", "2", "0", "1.570796327"}, 0, "0 2\n", ""},
      {{"deg2rad", "90"}, 0, "1.570796327\n", ""},
      {{"lerp_angle", "0", "1", "0.5"}, 0, "0.5\n", ""},
      {{"angle_dist", "0.1", "6.2"}, 0, "-0.183185307\n", ""},
      {{"sqrt", "2"}, 0, "1.414213562\n", ""},
      {{"atan2", "1", "1"}, 0, "0.785398163\n", ""},
      // Bad usage: nothing on stdout, a message on stderr, exit code 2.
      {{}, 2, "", "missing operation"},
      {{"frobnicate", "1"}, 2, "", "unknown operation \"frobnicate\""},
      {{"add", "1"}, 2, "", "add takes 2 arguments (a b), got 1"},
      {{"abs", "1", "2"}, 2, "", "abs takes 1 argument (a), got 2"},
      {{"add", "1", "x"}, 2, "", "argument b of add must be a decimal value, got \"x\""},
      {{"add", "1e3", "1"}, 2, "", "argument a of add"},
      {{"vec_add", "1", "2", ".5", "4"}, 2, "", "argument x2 of vec_add"},
      {{"powu", "2", "-1"}, 2, "", "argument n of powu must be a whole number >= 0, got \"-1\""},
      {{"powu", "2", "1.5"}, 2, "", "whole number"},
      {{"powu", "2", "99999999999999999999"}, 2, "", "whole number"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    const int code = run_fixed_command(c.args, out, err);
    // The arguments joined by spaces label a failure, since the rows have no names of their own.
    std::string what;
    for (const std::string& a : c.args) what += a + " ";
    EXPECT_EQ(code, c.code) << what;
    EXPECT_EQ(out.str(), c.out) << what;
    // An empty fragment is found in any string, so a search would pass whatever stderr held; these
    // rows need the equality check instead.
    if (*c.err_fragment == '\0') {
      EXPECT_EQ(err.str(), "") << what;
    } else {
      EXPECT_NE(err.str().find(c.err_fragment), std::string::npos) << what << "\nstderr: " << err.str();
    }
  }
}

TEST(FixedCommandTest, UsageListsEveryOperationWithItsArguments) {
  std::ostringstream out, err;
  ASSERT_EQ(run_fixed_command({"nope"}, out, err), 2);
  // Each fragment runs from the indent to the line break, so an extra, missing or renamed argument
  // in the usage text fails the test.
  for (const char* line :
       {"  add a b\n", "  powu a n\n", "  normalized_vec_times x y l\n", "  angle_dist a b\n"}) {
    EXPECT_NE(err.str().find(line), std::string::npos) << line;
  }
}

// The real binary reaches the same command through its dispatcher.
TEST(FixedCommandTest, RunsFromTheCommandLine) {
  FILE* pipe = ::popen(STILLFRAME_SIM_BINARY " fixed normalized_vec 0 0", "r");
  ASSERT_NE(pipe, nullptr);
  char buf[64] = {};
  // Mode "r" captures only the command's stdout. The count from fread sets the length of the
  // compared string, so any extra output that fits in the buffer also fails the test.
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, pipe);
  // pclose waits for the command and returns its wait status, not a bare exit code; 0 means it
  // exited normally with code 0.
  const int status = ::pclose(pipe);
  EXPECT_EQ(std::string(buf, n), "0 0\n");
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace tools

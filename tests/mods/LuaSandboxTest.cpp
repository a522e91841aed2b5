/*
 * Runs short Lua sources through the mod sandbox and checks the text or error that comes back,
 * then starts whole zipped mods through the loader to see the same limits at work there. Calls on
 * one sandbox share one Lua state: a global set by one call is there for the next, so helpers and
 * filled tables carry over, and a later case also shows that a stopped one did no lasting harm.
 * Fixture tests get a fresh sandbox with small limits, while the others build their own, to set
 * other limits or to compare two states. Where `load` is used, it must come before `run_loaded`.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdlib>

#include "engine/BetterRng.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/LuaSandbox.h"
#include "mods/LuaScriptHost.h"
#include "mods/ModLoader.h"
#include "mods/ModsTestSupport.h"

namespace {

using mods::LuaSandbox;
namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer with a macro, Clang through `__has_feature`. The call to
// `__has_feature` needs a branch of its own, since a compiler without it could not parse the
// expression.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// Runs `cases` in a child process with 4 GiB of address space: should the sandbox's memory caps ever
// fail, a memory bomb then fails this test alone instead of taking the whole run down with the
// machine's memory. The sanitizers reserve far more address space than that, so there it runs here.
template <class Cases>
void with_a_memory_guard(Cases cases) {
  if (kSanitized) {
    cases();
    return;
  }
  // In this style the child starts the test binary anew and runs this test from its beginning up
  // to the EXPECT_EXIT, so fixture and case table are rebuilt there rather than inherited from a
  // fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto capped = [&] {
    rlimit cap;
    // The hard limit is lowered along with the soft one. That is acceptable only because this runs
    // in the child, which exits right after the cases.
    cap.rlim_cur = cap.rlim_max = 4ull << 30;
    setrlimit(RLIMIT_AS, &cap);
    cases();
    // A failure recorded in the child does not reach the parent's results, so the exit status has
    // to carry it. A failed ASSERT inside `cases` only leaves that lambda, and control still
    // arrives here.
    std::exit(::testing::Test::HasFailure() ? 1 : 0);
  };
  EXPECT_EXIT(capped(), ::testing::ExitedWithCode(0), "");
}

// Folds both outcomes into one string, so a single EXPECT_EQ covers them: a failed call cannot
// pass for its expected value, and the mismatch then prints the error's text.
std::string text_of(const engine::Expected<std::string>& result) {
  return result ? *result : "error: " + result.error();
}

// Small limits keep the stopped scripts quick; the budget leaves room to fill the cap with strings,
// whose bytes count too.
mods::LuaLimits test_limits() {
  // One call may use half of what the state may hold (8 of 16 MiB), so no single call can fill the
  // state. The test that fills it over several calls depends on this ratio.
  mods::LuaLimits limits;
  limits.instructions_per_call = 5'000'000;
  limits.memory_per_call = 8u << 20;
  limits.memory_total = 16u << 20;
  return limits;
}

class LuaSandboxTest : public ::testing::Test {
 protected:
  // Declared before `box_` because the sandbox draws from this very generator: it has to exist
  // first and be destroyed last.
  engine::BetterRng rng_{42};
  LuaSandbox box_{"TestMod", rng_, test_limits()};
  engine::LogCapture log_;
};

// Cases that end with a value show what a script can reach; those that fail show what it is
// refused. All of them use the fixture's one sandbox, one after another.
TEST_F(LuaSandboxTest, NoWayOutOfTheSandbox) {
  struct Case {
    const char* label;
    const char* source;
    // What the chunk gives, or, when `fails`, a part of its error.
    const char* expected;
    // Chooses which half of the result `expected` is compared with. Both are searched for a part
    // of the text, since an error may carry a position in front of its message.
    bool fails;
  };
  // Backslashes are doubled so that Lua, not C++, reads the escape: `\27` is the ESC byte that
  // begins a binary chunk. The `pcall` cases are marked as failing on purpose: if a script could
  // catch a limit, `select(2, pcall(...))` would return the message as a normal result. `1 << 28`
  // asks for 256 MiB in one allocation, against a cap of 8 MiB.
  const Case cases[] = {
      {"io", "return io", "nil", false},
      {"os", "return os", "nil", false},
      {"package", "return package", "nil", false},
      {"debug", "return debug", "nil", false},
      {"coroutine", "return coroutine", "nil", false},
      {"require", "return require('os')", "attempt to call a nil value (global 'require')", true},
      {"dofile and loadfile", "return tostring(dofile) .. tostring(loadfile)", "nilnil", false},
      {"collectgarbage", "return collectgarbage", "nil", false},
      {"string.dump", "return string.dump(function() end)", "attempt to call a nil value (field 'dump')",
       true},
      {"dump through a string's methods", "return ('').dump", "nil", false},
      {"load of a binary chunk", "local f, err = load('\\27LuaT\\0\\25\\147') return err",
       "attempt to load a binary chunk", false},
      {"load asking for binary mode", "local f, err = load('\\27Lua', 'x', 'b') return err",
       "attempt to load a binary chunk", false},
      {"load of text still works", "return load('return 6 * 7')()", "42", false},
      {"load sees only the sandbox", "return load('return io')()", "nil", false},
      {"the strings' metatable is locked", "return getmetatable('')", "false", false},
      {"its __index is out of reach", "return getmetatable('').__index", "attempt to index a boolean value",
       true},
      {"no metatable on a string", "setmetatable('', {})", "table expected, got string", true},
      {"Fixed's metatable is locked", "return getmetatable(Fixed(1))", "Fixed", false},
      {"no reseeding", "return math.randomseed", "nil", false},
      {"an endless loop", "while true do end", "instruction limit reached", true},
      {"an endless loop that catches its stop", "while true do pcall(function() while true do end end) end",
       "instruction limit reached", true},
      {"xpcall cannot catch it either",
       "xpcall(function() while true do end end, function(e) return e end) return 'survived'",
       "instruction limit reached", true},
      {"a memory bomb", "local t = {} for i = 1, 1e9 do t[i] = ('x'):rep(1024) .. i end",
       "memory limit reached", true},
      {"one huge string inside pcall", "return select(2, pcall(string.rep, 'x', 1 << 28))",
       "memory limit reached", true},
      {"a memory bomb inside pcall that keeps going",
       "local t = {} while true do pcall(function() t[#t + 1] = ('y'):rep(1 << 20) .. #t end) end",
       "memory limit reached", true},
      {"an error", "error('boom')", "boom", true},
      {"an error object that is no text",
       "error(setmetatable({}, {__tostring = function() while true do end end}))",
       "(error object is a table value)", true},
  };
  // Only this table needs the guard's child process as a whole, because its memory bombs share the
  // sandbox with the other cases.
  with_a_memory_guard([&] {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.label);
      engine::Expected<std::string> result = box_.run("res://TestMod/ModMain.lua", c.source);
      if (c.fails) {
        // The streamed `*result` is evaluated only if the assertion fails, which is just when
        // there is a value to read. The opposite branch relies on the same rule for `error()`.
        ASSERT_FALSE(result) << *result;
        EXPECT_NE(result.error().find(c.expected), std::string::npos) << result.error();
      } else {
        ASSERT_TRUE(result) << result.error();
        EXPECT_NE(result->find(c.expected), std::string::npos) << *result;
      }
      // A stopped call leaves the state usable, with a fresh budget and cap.
      EXPECT_EQ(text_of(box_.run("check", "local n = 0 for i = 1, 1000 do n = n + i end return n")), "500500");
    }
    // Each bomb could hold up to 8 MiB, but only in locals of its chunk, so nothing refers to that
    // memory once the call has ended.
    EXPECT_LT(box_.memory_used(), 1u << 20) << "what the stopped calls left was collected";
  });
}

// Work inside one C call, a message handler or the collector is bounded like the VM's own, and nothing
// a script sees differs between two processes. Each case stops with its reason (`fails`) or gives
// its text.
TEST_F(LuaSandboxTest, HostileScriptsStopWithTheirReasonAndSeeNoAddresses) {
  struct Case {
    const char* label;
    const char* source;
    const char* expected;
    bool fails;
  };
  // Lua source for two arguments: forty `a`, and twenty `a*` followed by a `b` that the text
  // lacks. A backtracking matcher would try each way to share the letters among the twenty items,
  // about 4 * 10^15 from the first position alone, all within one C call where no VM instruction
  // is counted.
  const std::string backtracking = "string.rep('a', 40), string.rep('a*', 20) .. 'b'";
  const std::vector<std::pair<std::string, std::string>> pattern_calls = {
      {"find", "return string.find(" + backtracking + ")"},
      {"match", "return ('x'):rep(40):match(string.rep('x*', 20) .. 'b')"},
      {"gmatch", "for w in string.gmatch(" + backtracking + ") do end"},
      {"gsub", "return (string.gsub(" + backtracking + ", ''))"},
      {"lazy items over a long text", "return string.find(string.rep('a', 60000), '.-.-.-.-.-.-.-.-b')"},
  };
  std::vector<Case> cases;
  std::vector<std::string> sources;  // kept alive for the cases' pointers
  // The cases keep `c_str()` pointers into these strings. Without room for all ten up front,
  // growing the vector would move the strings and leave pointers to short, inline ones dangling.
  sources.reserve(pattern_calls.size() * 2);
  for (const auto& [label, call] : pattern_calls) {
    sources.push_back(call);
    cases.push_back({label.c_str(), sources.back().c_str(), "pattern step limit reached", true});
    // The step limit is an ordinary error that `pcall` catches, so the loop goes on after it. The
    // instruction limit must then end the call, and that one cannot be caught.
    sources.push_back("while true do pcall(function() " + call + " end) end");
    cases.push_back({"retried under pcall", sources.back().c_str(), "instruction limit reached", true});
  }
  // The handler cases loop again inside the code that runs because of a stop. The loops over
  // `rep`, `format` and `concat` spend few instructions but much work in C. Finalizers and weak
  // tables are refused because the collector's timing would become visible to the script. In the
  // last of those, `__mode` is added after `setmetatable` has already accepted the table, so a
  // check made there alone would miss it.
  const Case fixed_cases[] = {
      {"a handler that loops on every stop",
       "xpcall(function() while true do end end, function(e) while true do end end)", "instruction limit reached",
       true},
      {"a handler that retries", "xpcall(function() while true do end end, function(e) for i = 1, 1e12 do end end)",
       "instruction limit reached", true},
      {"quadratic concatenation", "local s = '' for i = 1, 1e7 do s = s .. 'x' end", "instruction limit reached",
       true},
      {"rep in a loop", "for i = 1, 1e9 do local s = ('x'):rep(100000) end", "instruction limit reached", true},
      {"format in a loop", "local s = ('x'):rep(4000) for i = 1, 1e9 do local t = string.format('%s%d', s, i) end",
       "instruction limit reached", true},
      {"table.concat in a loop",
       "local t = {} for i = 1, 500 do t[i] = 'abcdefgh' end for i = 1, 1e9 do local s = table.concat(t) end",
       "instruction limit reached", true},
      {"a finalizer", "setmetatable({}, {__gc = function() while true do end end})", "scripts get no __gc", true},
      {"a weak table", "setmetatable({}, {__mode = 'k'})", "scripts get no __mode", true},
      {"a metatable made weak later", "local m = {} local t = setmetatable({}, m) m.__mode = 'k'",
       "a metatable was given __mode", true},
      {"tostring of a table", "return tostring({})", "table", false},
      {"tostring of a function", "return tostring(print) .. ' ' .. tostring(function() end)", "function function",
       false},
      {"a __tostring still counts", "return tostring(setmetatable({}, {__tostring = function() return 'me' end}))",
       "me", false},
      {"format's %s", "return string.format('%s|%5s|%s', {}, 'ab', 1)", "table|   ab|1", false},
      {"format's %p", "return string.format('%p', {})", "'%p' shows a memory address", true},
      {"Fixed and a library that is not there", "return tostring(Fixed(2)) .. ' ' .. tostring(coroutine)", "2 nil", false},
  };
  cases.insert(cases.end(), std::begin(fixed_cases), std::end(fixed_cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    engine::Expected<std::string> result = box_.run("res://TestMod/ModMain.lua", c.source);
    if (c.fails) {
      ASSERT_FALSE(result) << *result;
      EXPECT_NE(result.error().find(c.expected), std::string::npos) << result.error();
    } else {
      ASSERT_TRUE(result) << result.error();
      // The whole text is compared here, not a part of it: with a search for "table", a result
      // such as stock Lua's "table: 0x..." would pass and its address would go unnoticed.
      EXPECT_EQ(*result, c.expected);
    }
    // The same state must still serve a plain call after each case; three times 'ab' makes 6
    // bytes.
    EXPECT_EQ(text_of(box_.run("check", "return tostring(#('ab'):rep(3))")), "6");
  }
}

// The pattern functions are ours; they keep the Lua 5.4 pattern syntax and results.
TEST_F(LuaSandboxTest, PatternFunctionsKeepTheLanguagesResults) {
  // Defines a global that the calls below use to join all results of a pattern function into one
  // text. `table.pack` records the count in `n`, so nil results are kept, and `tostring` is needed
  // because `table.concat` takes neither nil nor booleans.
  ASSERT_TRUE(box_.run("helper", R"(
    function all(...)
      local t = table.pack(...)
      for i = 1, t.n do t[i] = tostring(t[i]) end
      return table.concat(t, ",")
    end)"));
  // The `~` delimiter is needed because the Lua sources contain `)"`, which would end a plain raw
  // string. The empty matches are the subtle cases: in "abc d", `%s*` matches emptily before a, b
  // and c, then takes the space, and finally matches at the end. The empty match before d does not
  // count, as it begins where the last match ended, which gives "-a-b-c-d-" and 5. A start one
  // past the end can still match emptily ("4,3"); one further on gives nil.
  const std::pair<const char*, const char*> cases[] = {
      {R"~(all(("hello world"):find("o w")))~", "5,7"},
      {R"~(all(("hello world"):find("o", 6)))~", "8,8"},
      {R"~(all(("hello"):find("l+")))~", "3,4"},
      {R"~(all(("hello"):find("xyz")))~", "nil"},
      {R"~(all(("a.b"):find(".", 1, true)))~", "2,2"},
      {R"~(all(("abc"):find("b", -1)))~", "nil"},
      {R"~(all(("abc"):find("", 4)))~", "4,3"},
      {R"~(all(("abc"):find("", 10)))~", "nil"},
      {R"~(all(("key = value"):match("(%w+)%s*=%s*(%w+)")))~", "key,value"},
      {R"~(all(("  trim  "):match("^%s*(.-)%s*$")))~", "trim"},
      {R"~(all(("THE (quick) fox"):find("%((%a+)%)")))~", "5,11,quick"},
      {R"~(all(("abc"):match("()b()")))~", "2,3"},
      {R"~(all(("f(a(b)c)d"):match("%b()")))~", "(a(b)c)"},
      {R"~(all(("aaa"):match("a-$")))~", "aaa"},
      {R"~(all(("[x]"):match("[%[%]]")))~", "["},
      {R"~(all(("hello"):match("(h)(e)(l)%3")))~", "h,e,l"},
      {R"~(all(("xxy"):find("^xx")))~", "1,2"},
      {R"~(all(("THE (quick) fox"):gsub("%f[%a]%a+", "W")))~", "W (W) W,3"},
      {R"~(all(("hello world"):gsub("o", "0", 1)))~", "hell0 world,1"},
      {R"~(all(("abc"):gsub("%w", "%0%0")))~", "aabbcc,3"},
      {R"~(all(("abc"):gsub("", "-")))~", "-a-b-c-,4"},
      {R"~(all(("abc d"):gsub("%s*", "-")))~", "-a-b-c-d-,5"},
      {R"~(all(("hello world"):gsub("(%w+)", "<%1>")))~", "<hello> <world>,2"},
      {R"~(all(("$name is $age"):gsub("%$(%w+)", {name = "Ray", age = 7})))~", "Ray is 7,2"},
      {R"~(all(("abc"):gsub("%w", function(c) if c == "b" then return false end return c:upper() end)))~", "AbC,3"},
      {R"~(all(("a1b2"):gsub("[^%d]", "")))~", "12,2"},
      {R"~(all(("caf\195\169"):find("%a+$")))~", "nil"},
      {R"~((function() local t = {} for k, v in ("a=1, b=2"):gmatch("(%w+)=(%w+)") do t[#t + 1] = k .. v end
           return table.concat(t, " ") end)())~",
       "a1 b2"},
      {R"~((function() local t = {} for w in ("one two"):gmatch("%a*") do t[#t + 1] = "[" .. w .. "]" end
           return table.concat(t) end)())~",
       "[one][two]"},
  };
  for (const auto& [source, expected] : cases) {
    SCOPED_TRACE(source);
    EXPECT_EQ(text_of(box_.run("pattern", std::string("return ") + source)), expected);
  }
  // These run without `return`, as call statements. In `%2` the index is invalid because a pattern
  // without captures offers only `%0` and `%1`, both the whole match. Forty open brackets exceed
  // the 32 captures that stock Lua allows.
  const std::pair<const char*, const char*> errors[] = {
      {"('x'):find('%')", "malformed pattern (ends with '%')"},
      {"('x'):find('[a')", "malformed pattern (missing ']')"},
      {"('x'):gsub('.', '%2')", "invalid capture index %2"},
      {"('x'):gsub('.', '%z')", "invalid use of '%' in replacement string"},
      {"('x'):find('(')", "unfinished capture"},
      {"('x'):match(')')", "invalid pattern capture"},
      {"('x'):find('%f')", "missing '[' after '%f' in pattern"},
      {"('x'):gsub('.', {x = {}})", "invalid replacement value (a table)"},
      {"('x'):find(('('):rep(40))", "too many captures"},
  };
  for (const auto& [source, expected] : errors) {
    SCOPED_TRACE(source);
    const engine::Expected<std::string> result = box_.run("pattern", source);
    ASSERT_FALSE(result);
    EXPECT_NE(result.error().find(expected), std::string::npos) << result.error();
  }
}

// A mod that prints without end in every call: each call prints a few lines, the run a bounded
// number, and the rest is counted.
TEST(LuaSandboxPrintTest, ConsoleOutputIsBoundedPerCallAndPerRunWithTheDroppedCounted) {
  // Lives outside the block below, so that it also records what is logged while the sandbox is
  // being destroyed.
  engine::LogCapture log;
  engine::BetterRng rng(1);
  mods::LuaLimits limits = test_limits();
  limits.print_lines_per_call = 3;
  limits.print_lines_per_run = 7;
  limits.print_line_bytes = 10;
  std::int64_t lines = 0;
  {
    LuaSandbox box("Loud", rng, limits);
    // With 3 lines a call and 7 a run, the four calls print 3, 3, 1 and 0 lines. The other 3993 of
    // the 4000 are dropped, 997 of them in each of the first two calls.
    for (int call = 0; call < 4; ++call) {
      ASSERT_TRUE(box.run("print", "for i = 1, 1000 do print(('y'):rep(50), i) end"));
    }
    EXPECT_EQ(box.dropped_lines(), 4 * 1000 - 7);
    // `message` has no "ModLoader: " in front, unlike the text that `contains` searches. The
    // prefix with the y's picks out the script's own lines and leaves out the sandbox's notices,
    // which also begin with "Loud: ".
    for (const engine::LogLine& line : log.lines()) lines += line.message.rfind("Loud: yyyy", 0) == 0;
  }
  EXPECT_EQ(lines, 7);
  // The limit of 10 bytes applies to the whole line: fifty y's become ten, and the number printed
  // after them is lost with the rest.
  EXPECT_TRUE(log.contains("ModLoader: Loud: yyyyyyyyyy [cut]"));
  EXPECT_TRUE(log.contains("ModLoader: Loud: 997 more console lines dropped (at most 3 a call)"));
  EXPECT_TRUE(log.contains("ModLoader: Loud: printed 7 lines, as many as a run may"));
  EXPECT_TRUE(log.contains("ModLoader: Loud: 3993 console lines were dropped in this run"));
  // Besides the 7 printed lines there is room for a few notices only, so a notice for each dropped
  // line would fail here.
  EXPECT_LT(log.lines().size(), 20u);
}

TEST_F(LuaSandboxTest, AStateFilledToItsCapStillTakesTheHostsCalls) {
  // Each call fills its share; what it keeps stays, until the state holds its whole cap.
  const char* fill = "t = t or {} while true do t[#t + 1] = ('x'):rep(1000) .. #t end";
  // The table is a global, so each call adds to what the earlier ones left. The first stops at the
  // 8 MiB cap of a call, and by the third the 16 MiB of the state are used up.
  for (int i = 0; i < 3; ++i) {
    const engine::Expected<std::string> filled = box_.run("fill", fill);
    ASSERT_FALSE(filled);
    EXPECT_EQ(filled.error(), "memory limit reached");
    // The first call stops at its own cap, well short of the state's: only the per-call cap does that.
    if (i == 0) {
      EXPECT_GT(box_.memory_used(), (8u << 20) - (1u << 20));
      EXPECT_LT(box_.memory_used(), (8u << 20) + (256u << 10));
    }
  }
  // The entries are about 1000 bytes each, so the state can be filled closely; 64 KiB are allowed
  // for what no longer fits.
  EXPECT_GT(box_.memory_used(), (16u << 20) - (64u << 10));
  // The host's own pushes (a chunk, its arguments, a global's name) do not end the program.
  ASSERT_TRUE(box_.load("res://TestMod/ModMain.lua", "local a = ... big = #a"));
  // Either outcome is accepted, since it depends on the room left for the 4096-byte argument. What
  // matters is that running out while the host pushes values comes back as an error: outside a
  // protected call, Lua would abort the process.
  const engine::Expected<void> ran = box_.run_loaded({std::string(4096, 'z')});
  if (!ran) {
    EXPECT_EQ(ran.error(), "memory limit reached");
  }
  EXPECT_FALSE(box_.global_fixed("no such global"));
  ASSERT_TRUE(box_.run("free", "t = nil"));
  // Dropping the table has to make its memory available again, enough for a new string of 1 MiB.
  EXPECT_EQ(text_of(box_.run("after", "return #('y'):rep(1 << 20)")), "1048576");
}

// Sealing pins every object of the state in Lua memory; a state of small objects filled to its cap
// leaves no room for that, and then no hook of a simulated object runs unchecked: each fails with the
// reason, while calls outside the simulation seal again once there is room.
TEST_F(LuaSandboxTest, AStateTooLargeToSealFailsItsSimulatedHooksWithTheReason) {
  mods::LuaLimits limits = test_limits();
  limits.memory_per_call = 14u << 20;  // one call fills the state to 14 of its 16 MiB
  LuaSandbox box{"Big", rng_, limits};
  ASSERT_FALSE(box.run("fill", "t = {} while true do t[#t + 1] = {} end"));
  const engine::Expected<void> sealed = box.seal_state();
  ASSERT_FALSE(sealed);
  EXPECT_EQ(sealed.error(), "its state cannot be sealed: memory limit reached");
  // A failed attempt must not count as a seal, or a later simulated hook would run unchecked.
  EXPECT_TRUE(box.state_changed_since_seal());
  box.simulated_call = true;
  // The chunk itself cannot fail, so an error here can only come from the attempt to seal before
  // it runs. The flag is cleared right afterwards because the call that frees the table must count
  // as outside the simulation.
  const engine::Expected<std::string> hook = box.run("hook", "return 1");
  box.simulated_call = false;
  ASSERT_FALSE(hook);
  EXPECT_NE(hook.error().find("cannot be sealed"), std::string::npos) << hook.error();
  ASSERT_TRUE(box.run("free", "t = nil"));
  EXPECT_FALSE(box.state_changed_since_seal()) << "sealed again after the call outside the simulation";
}

TEST_F(LuaSandboxTest, APrecompiledEntryScriptIsRefusedBeforeTheParser) {
  // The length is given because the text contains a zero byte, at which a string built from the
  // bare pointer would end.
  const engine::Expected<void> loaded = box_.load("res://TestMod/ModMain.lua", std::string("\x1bLuaT\0", 6));
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "precompiled chunks are not loaded");
  // A syntax error must name the chunk as it was passed to `load`, with its line, so that the
  // author of a mod can find it.
  const engine::Expected<void> broken = box_.load("res://TestMod/ModMain.lua", "local = 1");
  ASSERT_FALSE(broken);
  EXPECT_NE(broken.error().find("res://TestMod/ModMain.lua:1:"), std::string::npos) << broken.error();
}

// Inserts the same keys in two different orders; both states must go through them alike.
TEST(LuaSandboxOrderTest, PairsAndNextGoInTheSameFixedOrderInEveryState) {
  const char* fill_forward = R"(
    t = {}
    for i = 1, 40 do t["k" .. i] = i end
    t[3] = "c"; t[1] = "a"; t[2.5] = "h"; t[-7] = "m"; t[true] = "T"; t[false] = "F"; t[""] = "e"
  )";
  // Ends with the same 47 keys as the forward fill, 40 numbered texts and 7 others. Removing `k20`
  // and adding it again also gives the hash table a different history, which stock Lua's order
  // would reflect.
  const char* fill_backward = R"(
    t = {}
    t[""] = "e"; t[false] = "F"; t[true] = "T"; t[-7] = "m"; t[2.5] = "h"; t[1] = "a"; t[3] = "c"
    for i = 40, 1, -1 do t["k" .. i] = i end
    t.k20 = nil; t.k20 = 20
  )";
  // Walks the table twice, with `pairs` and with `next` by hand, and joins both orders, so one
  // comparison covers both functions.
  const char* walk = R"(
    local out = {}
    for k, v in pairs(t) do out[#out + 1] = tostring(k) .. "=" .. tostring(v) end
    local viaNext, k = {}, next(t)
    while k ~= nil do viaNext[#viaNext + 1] = tostring(k); k = next(t, k) end
    return table.concat(out, ",") .. "|" .. table.concat(viaNext, ",")
  )";
  engine::BetterRng rng(1);
  LuaSandbox first("A", rng), second("B", rng);
  ASSERT_TRUE(first.run("fill", fill_forward));
  ASSERT_TRUE(second.run("fill", fill_backward));
  const engine::Expected<std::string> a = first.run("walk", walk), b = second.run("walk", walk);
  ASSERT_TRUE(a) << a.error();
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(*a, *b);
  // Numbers ascending, then texts by bytes, then false and true.
  EXPECT_EQ(a->substr(0, a->find(",k1=")), "-7=m,1=a,2.5=h,3=c,=e");
  // Texts are ordered byte by byte, not by the number in them: "k4" comes after "k39" and before
  // "k40".
  EXPECT_NE(a->find("k39=39,k4=4,k40=40,k5=5"), std::string::npos) << *a;
  EXPECT_NE(a->find("false=F,true=T|-7,1,2.5,3,,k1"), std::string::npos) << *a;

  // Removing the current key while going through is allowed, as with the stock pairs.
  EXPECT_EQ(
      text_of(first.run(
          "remove",
          "local n = 0 for k in pairs(t) do t[k] = nil n = n + 1 end return n .. ' ' .. tostring(next(t))")),
      "47 nil");
  // Tables used as keys have nothing to order them by except their addresses, which differ between
  // processes. The loop body is empty, so the error has to come from the traversal itself.
  const engine::Expected<std::string> keyed =
      first.run("tables", "local t = {[{}] = 1, [{}] = 2} for k in pairs(t) do end");
  ASSERT_FALSE(keyed);
  EXPECT_NE(keyed.error().find("a table with table keys has no fixed order"), std::string::npos)
      << keyed.error();
}

TEST(LuaSandboxRandomTest, MathRandomDrawsFromTheCallersSeededGenerator) {
  const char* draws = R"(
    local out = {}
    for i = 1, 8 do out[#out + 1] = math.random(1, 100) end
    out[#out + 1] = math.random(6)
    return table.concat(out, " ")
  )";
  // Three generators with one seed: two are handed to sandboxes, and the third is drawn from
  // directly to work out the expected numbers.
  engine::BetterRng seeded_a(1234), seeded_b(1234), expected(1234);
  LuaSandbox a("A", seeded_a), b("B", seeded_b);
  const engine::Expected<std::string> from_a = a.run("draws", draws), from_b = b.run("draws", draws);
  ASSERT_TRUE(from_a) << from_a.error();
  EXPECT_EQ(*from_a, text_of(from_b));
  std::string wanted;
  // Has to repeat the script's draws in the same order and with the same ranges, as each draw
  // moves the generator on. `math.random(6)` stands for the range 1 to 6.
  for (int i = 0; i < 8; ++i) wanted += std::to_string(expected.randi_range(1, 100)) + " ";
  wanted += std::to_string(expected.randi_range(1, 6));
  EXPECT_EQ(*from_a, wanted);
  // Equal states also show that the sandbox took no draws of its own, neither while being built
  // nor during the call.
  EXPECT_EQ(seeded_a.state(), expected.state()) << "the draws advance the caller's generator";
  // In stock Lua 5.4 an argument of 0 asks for an integer with random bits; here it is an error.
  EXPECT_FALSE(a.run("empty", "return math.random(0)"));
}

TEST(LuaSandboxFixedTest, NumbersForTheSimulationGoThroughFixed) {
  struct Case {
    const char* source;
    const char* expected;  // the result, or a part of the error
    bool fails;
  };
  // A Fixed counts in units of 10^-9, so `raw()` of -1 is -1000000000, and 0.1 + 0.2 is 100000000
  // + 200000000, exactly 0.3. Division by zero gives 0 instead of an error, and `to_int` rounds
  // 2.5 to 3. Integers mix freely with Fixed values, but a float is refused even where it is
  // exact, as 0.5 is.
  const Case cases[] = {
      {"return Fixed('1.5') * 2 + Fixed(1)", "4", false},
      {"return Fixed(1) / 3", "0.333333333", false},
      {"return Fixed(1) / 0", "0", false},
      {"return -Fixed('2.25')", "-2.25", false},
      {"return Fixed('0.1') + Fixed('0.2') == Fixed('0.3')", "true", false},
      {"return Fixed(2) < Fixed('2.000000001')", "true", false},
      {"return Fixed('2.5'):to_int() .. ' ' .. Fixed('-1'):raw()", "3 -1000000000", false},
      {"return Fixed(0.5)", "a float cannot become a Fixed", true},
      {"return Fixed(1) + 0.5", "a float cannot become a Fixed", true},
      {"return Fixed('1e3')", "not a decimal number", true},
      {"return Fixed({})", "Fixed expected, got table", true},
  };
  engine::BetterRng rng(1);
  LuaSandbox box("A", rng);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    engine::Expected<std::string> result = box.run("fixed", c.source);
    if (c.fails) {
      ASSERT_FALSE(result) << *result;
      EXPECT_NE(result.error().find(c.expected), std::string::npos) << result.error();
    } else {
      EXPECT_EQ(text_of(result), c.expected);
    }
  }
  // One global of each number kind: `global_fixed` accepts the Fixed and the integer and gives
  // nothing for the float.
  ASSERT_TRUE(box.run("set", "speed = Fixed('3.75') count = 4 ratio = 0.5"));
  ASSERT_TRUE(box.global_fixed("speed"));
  EXPECT_EQ(*box.global_fixed("speed"), sim::Fixed::from_text("3.75"));
  ASSERT_TRUE(box.global_fixed("count"));
  EXPECT_EQ(*box.global_fixed("count"), sim::Fixed::from_int(4));
  EXPECT_FALSE(box.global_fixed("ratio")) << "a float never reaches simulated state";
}

// The entry scripts through the loader: a mod that errors, loops, allocates without bound or does not
// compile is recorded with its message and left out; the others start.
class LuaEntryScriptTest : public mods_test::TempDirTest {};

TEST_F(LuaEntryScriptTest, AFailingEntryScriptIsRecordedAndTheOtherModsStart) {
  const fs::path mods_dir = root_ / "mods";
  struct Mod {
    std::string name;
    std::string script;
    std::string error;  // a part of the recorded error; empty: starts
  };
  // Each script fails at a different stage, from compiling to running out of a limit. "Hungry"
  // doubles its string, so after 23 rounds it would hold 2^23 bytes, the whole 8 MiB of a call,
  // long before the instruction budget is spent. "Good" receives its mod name as the chunk's
  // argument.
  const std::vector<Mod> mods = {
      {"Good", "local name = ... print('hello from ' .. name)", ""},
      {"Errors", "error('the entry script gave up')", "the entry script gave up"},
      {"Loops", "while true do end", "instruction limit reached"},
      {"Hungry", "local s = 'x' while true do s = s .. s end", "memory limit reached"},
      {"Broken", "function (", "res://Broken/ModMain.lua:1:"},
      {"Escapes", "os.execute('true')", "attempt to index a nil value (global 'os')"},
  };
  for (const Mod& mod : mods) {
    mods_test::write_zip(mods_dir / (mod.name + ".zip"),
                         {{mod.name + "/ModMain.lua", mod.script},
                          {mod.name + "/_metadata", engine::to_json_text(mods_test::manifest(mod.name))}});
  }
  engine::LogCapture log;
  engine::BetterRng rng(7);
  // The configuration holds plain pointers to this host and to the tree, so both are declared
  // before the loader and outlive it.
  mods::LuaScriptHost host(rng, test_limits());
  engine::ResourceTree tree;
  mods::ModLoaderConfig config;
  config.user_dir = root_ / "user";
  config.mods_dir = mods_dir;
  config.tree = &tree;
  config.scripts = &host;
  mods::ModLoader loader(config);
  loader.find_and_start_mods();

  // Has to stop the test on failure, because the next line reads the first element.
  ASSERT_EQ(loader.active_mods.size(), 1u);
  EXPECT_EQ(loader.active_mods[0]->name(), "Good");
  EXPECT_TRUE(log.contains("ModLoader: Good: hello from Good"));
  for (const Mod& mod : mods) {
    SCOPED_TRACE(mod.name);
    if (mod.error.empty()) {
      EXPECT_EQ(loader.mods_w_load_errors.count(mod.name), 0u);
      continue;
    }
    // Asserted first because `at` throws when the mod has no recorded error.
    ASSERT_EQ(loader.mods_w_load_errors.count(mod.name), 1u);
    EXPECT_NE(loader.mods_w_load_errors.at(mod.name).find(mod.error), std::string::npos)
        << loader.mods_w_load_errors.at(mod.name);
    EXPECT_TRUE(log.contains("The " + mod.name)) << "the console names the mod";
  }
}

}  // namespace

#pragma once
// The string library's pattern functions (find, match, gmatch, gsub) for the sandbox, with the Lua 5.4
// pattern syntax, written here so that matching runs under a budget: the stock matcher has no hook
// inside and a backtracking pattern keeps it busy for hours. Each call of a pattern function gets a
// step budget of its own (PATTERN_STEPS, or what is left of the call's instruction budget when that is
// less); its steps are charged to the call's budget as well, so catching the error in a loop does not
// buy time. Running out of the call's budget is the sandbox's ordinary stop.

#include <cstdint>

struct lua_State;

namespace mods {

// Steps one pattern function call may take (a step: one item of the pattern tried at one position).
inline constexpr std::int64_t PATTERN_STEPS = 1'000'000;

// Replaces find, match, gmatch and gsub of the string table at the top of the stack.
void open_bounded_patterns(lua_State* L);
// The function of the iterators gmatch gives, which keep their position in their upvalues.
int (*gmatch_iterator())(lua_State*);

}  // namespace mods

/*
 * Matches Lua patterns by recursive backtracking over a Matcher that lives in the C frame of one
 * call. The entry functions turn the start position into an offset, let prepare size the step
 * allowance from the sandbox's budget, then run restart and do_match at successive places in the
 * text. do_match walks the pattern item by item and recurses through the expand and capture
 * helpers, which hand the rest of the pattern back to it, so a non-null result means the whole
 * remainder matched. step counts the work down and charge moves it to the sandbox.
 */
#include "mods/LuaPatterns.h"

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "mods/LuaSandbox.h"

// Lua errors are long jumps: nothing here has a destructor. Character classes are ASCII only, so that
// a process's locale cannot change what a pattern matches.

namespace mods {

namespace {

constexpr int MAX_CAPTURES = 32;
// Limits nested do_match calls, and with them the C stack a pattern can use; going deeper raises
// "pattern too complex".
constexpr int MAX_DEPTH = 200;
constexpr char ESC = '%';
// Both markers stand in Capture::length and are negative, so they cannot collide with a real
// length, which is zero or more.
constexpr std::ptrdiff_t CAP_UNFINISHED = -1;
constexpr std::ptrdiff_t CAP_POSITION = -2;

struct Capture {
  const char* start;
  std::ptrdiff_t length;
};

struct Matcher {
  lua_State* L;
  const char* src_begin;
  const char* src_end;
  const char* pat_end;
  int depth;
  int level;
  Capture capture[MAX_CAPTURES];
  // steps_given - steps_left is the work not yet charged to the sandbox.
  std::int64_t steps_given;
  std::int64_t steps_left;
};

// The sandbox passes itself to lua_newstate as the allocator's user data, so it can be recovered
// from any lua_State of its own.
LuaSandbox& sandbox_of(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return *static_cast<LuaSandbox*>(ud);
}

void prepare(Matcher& m, lua_State* L, const char* s, size_t ls, const char* p, size_t lp) {
  m.L = L;
  m.src_begin = s;
  m.src_end = s + ls;
  m.pat_end = p + lp;
  m.depth = 0;
  m.level = 0;
  const LuaSandbox& box = sandbox_of(L);
  // One step more than the budget is granted, so that running dry pushes the budget below zero.
  // With 10 left, 11 steps are given; the 12th fails, 12 are charged and the budget ends at -2. A
  // budget already below zero still yields one step.
  m.steps_given = std::clamp<std::int64_t>(box.budget_ + 1, 1, PATTERN_STEPS);
  m.steps_left = m.steps_given;
}

// The steps taken so far go to the call's budget.
void charge(Matcher& m) {
  sandbox_of(m.L).budget_ -= m.steps_given - m.steps_left;
  // Moves the mark, so a second charge does not count the same steps again.
  m.steps_given = m.steps_left;
}

// Charges first, because the remaining budget decides which error this is. Below zero, stop_ is
// set and the sandbox's pcall passes the error on up to the host. Otherwise just this call's own
// allowance ran out: with 2,000,000 left, 1,000,001 are charged, 999,999 remain, and a script may
// catch the error.
[[noreturn]] void out_of_steps(Matcher& m) {
  LuaSandbox& box = sandbox_of(m.L);
  charge(m);
  if (box.budget_ < 0) {
    box.stop_ = LuaSandbox::Stop::Instructions;
    luaL_error(m.L, "instruction limit reached");
  }
  luaL_error(m.L, "pattern step limit reached (a pattern function may take %d steps)",
             static_cast<int>(PATTERN_STEPS));
  // luaL_error does not return but is declared to give an int; this keeps the [[noreturn]] promise
  // for the compiler.
  __builtin_unreachable();
}

void step(Matcher& m) {
  if (--m.steps_left < 0) out_of_steps(m);
}

// A plain char may be signed; without the cast, bytes above 127 would turn negative and break
// comparisons in sets and ranges.
int uchar(char c) { return static_cast<unsigned char>(c); }

bool ascii_lower(int c) { return c >= 'a' && c <= 'z'; }
bool ascii_upper(int c) { return c >= 'A' && c <= 'Z'; }
bool ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool ascii_alpha(int c) { return ascii_lower(c) || ascii_upper(c); }
bool ascii_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool ascii_cntrl(int c) { return c < 32 || c == 127; }
bool ascii_graph(int c) { return c > 32 && c < 127; }
bool ascii_punct(int c) { return ascii_graph(c) && !ascii_alpha(c) && !ascii_digit(c); }
bool ascii_xdigit(int c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// An upper-case class letter is folded to lower case, tested, and the answer inverted at the end:
// %D on '7' finds a digit and gives false. A letter that names no class, or a punctuation mark,
// stands for itself without inversion, so %. matches just a dot. Bytes above 127 belong to no
// class and therefore match every inverted one.
bool class_matches(int c, int cl) {
  bool result = false;
  switch (ascii_upper(cl) ? cl - 'A' + 'a' : cl) {
    case 'a': result = ascii_alpha(c); break;
    case 'c': result = ascii_cntrl(c); break;
    case 'd': result = ascii_digit(c); break;
    case 'g': result = ascii_graph(c); break;
    case 'l': result = ascii_lower(c); break;
    case 'p': result = ascii_punct(c); break;
    case 's': result = ascii_space(c); break;
    case 'u': result = ascii_upper(c); break;
    case 'w': result = ascii_alpha(c) || ascii_digit(c); break;
    case 'x': result = ascii_xdigit(c); break;
    default: return cl == c;
  }
  return ascii_upper(cl) ? !result : result;
}

// The end of the single-character class at p.
const char* class_end(Matcher& m, const char* p) {
  // Callers do not pass the pattern's end here. Looking at the character at pat_end is still
  // allowed further down, since Lua ends its strings with a zero byte.
  const char c = *p++;
  if (c == ESC) {
    if (p >= m.pat_end) luaL_error(m.L, "malformed pattern (ends with '%%')");
    return p + 1;
  }
  if (c == '[') {
    if (*p == '^') p++;
    do {  // the first character of a set is itself, even a ']'
      if (p >= m.pat_end) luaL_error(m.L, "malformed pattern (missing ']')");
      const char d = *p++;
      // An escaped character is skipped whole, so the first ']' in [%]x] does not close the set.
      if (d == ESC && p < m.pat_end) p++;
    } while (*p != ']');
    return p + 1;
  }
  return p;
}

// p at the set's '[', last at its ']'.
bool set_matches(int c, const char* p, const char* last) {
  bool wanted = true;
  if (p[1] == '^') {
    wanted = false;
    p++;
  }
  // A '-' makes a range only when a character follows it before the closing bracket: in [a-z] p
  // jumps from 'a' to 'z' and p[-2] is the lower end, while in [a-] the '-' is an ordinary member.
  while (++p < last) {
    if (*p == ESC) {
      p++;
      if (class_matches(c, uchar(*p))) return wanted;
    } else if (p[1] == '-' && p + 2 < last) {
      p += 2;
      if (uchar(p[-2]) <= c && c <= uchar(*p)) return wanted;
    } else if (uchar(*p) == c) {
      return wanted;
    }
  }
  return !wanted;
}

bool single_match(const Matcher& m, const char* s, const char* p, const char* ep) {
  // No item matches at the end of the text, which also keeps *s from being read there.
  if (s >= m.src_end) return false;
  const int c = uchar(*s);
  switch (*p) {
    case '.': return true;
    case ESC: return class_matches(c, uchar(p[1]));
    case '[': return set_matches(c, p, ep - 1);
    default: return uchar(*p) == c;
  }
}

const char* do_match(Matcher& m, const char* s, const char* p);

// p points at the two delimiters after %b. For %b() on "(a(b))" the depth goes 1, 2, 1, 0 and the
// result is the place after the last bracket.
const char* match_balance(Matcher& m, const char* s, const char* p) {
  if (p + 1 >= m.pat_end) luaL_error(m.L, "malformed pattern (missing arguments to '%%b')");
  if (s >= m.src_end || *s != *p) return nullptr;
  const char open = p[0], close = p[1];
  int depth = 1;
  while (++s < m.src_end) {
    step(m);
    // The closing character is tested first, so when both delimiters are the same the next
    // occurrence ends the match instead of nesting.
    if (*s == close) {
      if (--depth == 0) return s + 1;
    } else if (*s == open) {
      depth++;
    }
  }
  return nullptr;
}

// Takes as many items as fit, then gives them back one by one until the rest matches. For a*ab on
// "aaab" the count reaches 3, the rest fails there, and with 2 it matches to the end. ep + 1 steps
// over the repeat sign.
const char* max_expand(Matcher& m, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t count = 0;
  while (single_match(m, s + count, p, ep)) {
    step(m);
    count++;
  }
  for (; count >= 0; count--) {
    step(m);
    if (const char* result = do_match(m, s + count, ep + 1)) return result;
  }
  return nullptr;
}

// Tries the rest of the pattern before taking another item, so the shortest run that works wins.
const char* min_expand(Matcher& m, const char* s, const char* p, const char* ep) {
  for (;;) {
    step(m);
    if (const char* result = do_match(m, s, ep + 1)) return result;
    if (!single_match(m, s, p, ep)) return nullptr;
    s++;
  }
}

// `what` is the marker stored as the length until the capture closes; a position capture keeps it
// for good.
const char* start_capture(Matcher& m, const char* s, const char* p, std::ptrdiff_t what) {
  if (m.level >= MAX_CAPTURES) luaL_error(m.L, "too many captures");
  m.capture[m.level] = Capture{s, what};
  m.level++;
  const char* result = do_match(m, s, p);
  // On failure the slot is given back, so another way of matching does not see a capture left from
  // this one.
  if (!result) m.level--;
  return result;
}

// Closes the innermost capture still open: in ((a)b) the first ')' closes the second capture and
// the next one the first.
const char* end_capture(Matcher& m, const char* s, const char* p) {
  int open = m.level - 1;
  while (open >= 0 && m.capture[open].length != CAP_UNFINISHED) open--;
  if (open < 0) luaL_error(m.L, "invalid pattern capture");
  m.capture[open].length = s - m.capture[open].start;
  const char* result = do_match(m, s, p);
  // Reopened on failure, because backtracking may reach this ')' again at another position.
  if (!result) m.capture[open].length = CAP_UNFINISHED;
  return result;
}

const char* match_back_reference(Matcher& m, const char* s, int digit) {
  // %1 is index 0; %0 becomes -1 and is refused along with captures not yet begun or still open.
  const int index = digit - '1';
  if (index < 0 || index >= m.level || m.capture[index].length == CAP_UNFINISHED)
    luaL_error(m.L, "invalid capture index %%%d", index + 1);
  const std::ptrdiff_t length = m.capture[index].length;
  if (length < 0) return nullptr;  // a position capture holds no text
  if (m.src_end - s >= length && std::memcmp(m.capture[index].start, s, static_cast<size_t>(length)) == 0)
    return s + length;
  return nullptr;
}

// Where the match of the pattern from p at s ends, or null.
const char* do_match(Matcher& m, const char* s, const char* p) {
  if (++m.depth > MAX_DEPTH) luaL_error(m.L, "pattern too complex");
  for (;;) {
    step(m);
    if (p == m.pat_end) break;
    if (*p == '(') {
      s = (p + 1 < m.pat_end && p[1] == ')') ? start_capture(m, s, p + 2, CAP_POSITION)
                                              : start_capture(m, s, p + 1, CAP_UNFINISHED);
      break;
    }
    if (*p == ')') {
      s = end_capture(m, s, p + 1);
      break;
    }
    // '$' anchors only as the last character; elsewhere it falls through to single_match as plain
    // text.
    if (*p == '$' && p + 1 == m.pat_end) {
      if (s != m.src_end) s = nullptr;
      break;
    }
    if (*p == ESC && p + 1 < m.pat_end) {
      const char next = p[1];
      if (next == 'b') {
        s = match_balance(m, s, p + 2);
        if (!s) break;
        // Skips %b and its two delimiters.
        p += 4;
        continue;
      }
      if (next == 'f') {
        p += 2;
        if (*p != '[') luaL_error(m.L, "missing '[' after '%%f' in pattern");
        const char* ep = class_end(m, p);
        // The edges of the text count as a zero byte, so %f[%w] can match before a word that
        // starts the text, and %f[%W] after one that ends it.
        const char previous = s == m.src_begin ? '\0' : s[-1];
        const char current = s < m.src_end ? *s : '\0';
        // The frontier consumes no text: s stays, and only p moves past the set.
        if (!set_matches(uchar(previous), p, ep - 1) && set_matches(uchar(current), p, ep - 1)) {
          p = ep;
          continue;
        }
        s = nullptr;
        break;
      }
      if (ascii_digit(uchar(next))) {
        s = match_back_reference(m, s, uchar(next));
        if (!s) break;
        p += 2;
        continue;
      }
    }
    const char* ep = class_end(m, p);
    if (!single_match(m, s, p, ep)) {
      // ep may equal pat_end here; the zero byte there is no repeat sign. '+' is absent from the
      // test because it needs at least one item.
      if (*ep == '*' || *ep == '?' || *ep == '-') {  // the item may match nothing
        p = ep + 1;
        continue;
      }
      s = nullptr;
      break;
    }
    if (*ep == '?') {
      // Tries with the item first; if the rest then fails, the loop goes on as though the item
      // were absent.
      if (const char* result = do_match(m, s + 1, ep + 1)) {
        s = result;
        break;
      }
      p = ep + 1;
      continue;
    }
    if (*ep == '+') {
      // The first item is already matched, so the expansion may add none.
      s = max_expand(m, s + 1, p, ep);
      break;
    }
    if (*ep == '*') {
      s = max_expand(m, s, p, ep);
      break;
    }
    if (*ep == '-') {
      s = min_expand(m, s, p, ep);
      break;
    }
    s++;
    p = ep;
  }
  // Reached on success and failure alike. An error jumps past it, but then the Matcher is
  // abandoned with the call.
  m.depth--;
  return s;
}

void push_capture(Matcher& m, int index, const char* s, const char* e) {
  // With no captures, index 0 means the whole match, which lets %1 in a replacement work for a
  // pattern without brackets. Higher indexes are errors.
  if (index >= m.level) {
    if (index != 0) luaL_error(m.L, "invalid capture index %%%d", index + 1);
    lua_pushlstring(m.L, s, static_cast<size_t>(e - s));  // the whole match
    return;
  }
  const Capture& capture = m.capture[index];
  if (capture.length == CAP_UNFINISHED) luaL_error(m.L, "unfinished capture");
  if (capture.length == CAP_POSITION)
    lua_pushinteger(m.L, capture.start - m.src_begin + 1);
  else
    lua_pushlstring(m.L, capture.start, static_cast<size_t>(capture.length));
}

// The captures, or the whole match when there are none and s is given.
int push_captures(Matcher& m, const char* s, const char* e) {
  // find passes a null s, since it returns positions and adds just the explicit captures.
  const int count = (m.level == 0 && s) ? 1 : m.level;
  luaL_checkstack(m.L, count, "too many captures");
  for (int i = 0; i < count; i++) push_capture(m, i, s, e);
  return count;
}

// Clears what an earlier attempt left behind. The steps are deliberately untouched: one allowance
// covers all start positions of the call.
void restart(Matcher& m) {
  m.level = 0;
  m.depth = 0;
}

// Gives a one-based start. For length 5, -2 becomes 4 through unsigned wraparound, while 0 and -9
// become 1. A positive value may lie past the end, so callers check it.
size_t start_position(lua_Integer pos, size_t length) {
  if (pos > 0) return static_cast<size_t>(pos);
  if (pos == 0 || pos < -static_cast<lua_Integer>(length)) return 1;
  return length + static_cast<size_t>(pos) + 1;
}

bool has_specials(const char* p, size_t lp) {
  for (size_t i = 0; i < lp; i++) {
    // strchr also finds the terminating zero of its list, so a zero byte in the pattern must be
    // excluded or it would count as special.
    if (std::strchr("^$*+?.([%-", p[i]) && p[i] != '\0') return true;
  }
  return false;
}

int find_or_match(lua_State* L, bool find) {
  size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const size_t init = start_position(luaL_optinteger(L, 3, 1), ls);
  // ls + 1 is still valid: it is the empty place after the last character, where an empty match
  // can succeed.
  if (init > ls + 1) {
    lua_pushnil(L);
    return 1;
  }
  if (find && (lua_toboolean(L, 4) || !has_specials(p, lp))) {
    // A plain search: linear in the text, no pattern steps.
    const std::string_view text(s + init - 1, ls - init + 1);
    const size_t at = text.find(std::string_view(p, lp));
    if (at != std::string_view::npos) {
      lua_pushinteger(L, static_cast<lua_Integer>(init + at));
      // The end is inclusive, so an empty pattern gives an end one below its start: searching
      // "abc" from 2 returns 2 and 1.
      lua_pushinteger(L, static_cast<lua_Integer>(init + at + lp - 1));
      return 2;
    }
    lua_pushnil(L);
    return 1;
  }
  Matcher m;
  const bool anchor = lp > 0 && *p == '^';
  if (anchor) {
    p++;
    lp--;
  }
  prepare(m, L, s, ls, p, lp);
  const char* from = s + init - 1;
  // The test compares before incrementing, so the place at src_end is tried as well, for patterns
  // that can match nothing. An anchored pattern gets one attempt.
  do {
    restart(m);
    step(m);
    if (const char* end = do_match(m, from, p)) {
      charge(m);
      if (find) {
        lua_pushinteger(L, from - s + 1);
        // end is one past the match and zero-based, which equals the one-based position of its
        // last character.
        lua_pushinteger(L, end - s);
        return push_captures(m, nullptr, nullptr) + 2;
      }
      return push_captures(m, from, end);
    }
  } while (from++ < m.src_end && !anchor);
  charge(m);
  lua_pushnil(L);
  return 1;
}

int bounded_find(lua_State* L) { return find_or_match(L, true); }
int bounded_match(lua_State* L) { return find_or_match(L, false); }

// Upvalues: the text, the pattern, where the next search starts, the end of the last match (-1: none).
int gmatch_next(lua_State* L) {
  size_t ls = 0, lp = 0;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tolstring(L, lua_upvalueindex(2), &lp);
  const lua_Integer position = lua_tointeger(L, lua_upvalueindex(3));
  const lua_Integer last = lua_tointeger(L, lua_upvalueindex(4));
  Matcher m;
  // '^' is not stripped here, so in gmatch it matches a literal caret.
  prepare(m, L, s, ls, p, lp);
  for (const char* from = s + position; from <= m.src_end; from++) {
    restart(m);
    step(m);
    const char* end = do_match(m, from, p);
    // A match ending where the last one ended is passed over. With %a* on "ab" the first match
    // ends at 2; the empty one found there also ends at 2 and is skipped, so the iteration
    // finishes instead of repeating.
    if (end && (last < 0 || end != s + last)) {
      charge(m);
      lua_pushinteger(L, end - s);
      lua_replace(L, lua_upvalueindex(3));
      lua_pushinteger(L, end - s);
      lua_replace(L, lua_upvalueindex(4));
      return push_captures(m, from, end);
    }
  }
  charge(m);
  return 0;
}

int bounded_gmatch(lua_State* L) {
  size_t ls = 0;
  luaL_checklstring(L, 1, &ls);
  luaL_checkstring(L, 2);
  size_t init = start_position(luaL_optinteger(L, 3, 1), ls);
  // A start past the end is pulled back to the end, where the iterator can still find an empty
  // match.
  if (init > ls + 1) init = ls + 1;
  // Drops further arguments so that the text, the pattern and the two numbers are exactly the four
  // upvalues. The checks above have already turned numbers into strings in place.
  lua_settop(L, 2);
  lua_pushinteger(L, static_cast<lua_Integer>(init - 1));
  lua_pushinteger(L, -1);
  lua_pushcclosure(L, gmatch_next, 4);
  return 1;
}

void add_replacement_text(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e) {
  lua_State* L = m.L;
  size_t length = 0;
  const char* text = lua_tolstring(L, 3, &length);
  const char* end = text + length;
  while (text < end) {
    const char* percent = static_cast<const char*>(std::memchr(text, ESC, static_cast<size_t>(end - text)));
    if (!percent) {
      luaL_addlstring(&buffer, text, static_cast<size_t>(end - text));
      return;
    }
    luaL_addlstring(&buffer, text, static_cast<size_t>(percent - text));
    const char* code = percent + 1;
    // %% gives a percent sign, %0 the whole match and %1 to %9 a capture; any other character
    // after '%', or none, is an error.
    if (code < end && *code == ESC) {
      luaL_addchar(&buffer, ESC);
    } else if (code < end && ascii_digit(uchar(*code))) {
      if (*code == '0') {
        luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
      } else {
        push_capture(m, *code - '1', s, e);
        luaL_tolstring(L, -1, nullptr);  // a position capture is a number
        // luaL_addvalue takes the top of the stack, and the buffer may keep its own slot directly
        // below, so the original capture must go first.
        lua_remove(L, -2);
        luaL_addvalue(&buffer);
      }
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", ESC);
    }
    text = code + 1;
  }
}

// Adds the replacement of the match s..e; false when the match stays as it was.
bool add_replacement(Matcher& m, luaL_Buffer& buffer, const char* s, const char* e, int kind) {
  lua_State* L = m.L;
  if (kind == LUA_TFUNCTION) {
    lua_pushvalue(L, 3);
    const int count = push_captures(m, s, e);
    lua_call(L, count, 1);
  } else if (kind == LUA_TTABLE) {
    // The first capture is the key, or the whole match if there are none.
    push_capture(m, 0, s, e);
    lua_gettable(L, 3);
  } else {
    add_replacement_text(m, buffer, s, e);
    return true;
  }
  // nil or false from the function or table keeps the matched text.
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
    return false;
  }
  if (!lua_isstring(L, -1)) return luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(&buffer);
  return true;
}

int bounded_gsub(lua_State* L) {
  size_t ls = 0, lp = 0;
  const char* src = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const int kind = lua_type(L, 3);
  // The default cannot cut matches short: a text of ls characters has at most ls + 1 places where
  // a match can begin.
  const lua_Integer max_replacements = luaL_optinteger(L, 4, static_cast<lua_Integer>(ls) + 1);
  luaL_argexpected(L, kind == LUA_TNUMBER || kind == LUA_TSTRING || kind == LUA_TFUNCTION || kind == LUA_TTABLE,
                   3, "string/function/table");
  const bool anchor = lp > 0 && *p == '^';
  if (anchor) {
    p++;
    lp--;
  }
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  Matcher m;
  prepare(m, L, src, ls, p, lp);
  const char* last = nullptr;
  lua_Integer count = 0;
  bool changed = false;
  while (count < max_replacements) {
    restart(m);
    step(m);
    const char* end = do_match(m, src, p);
    // As in gmatch, an empty match right after the previous one is refused, and the next branch
    // copies a character to move on. Replacing "" with "-" in "abc" gives "-a-b-c-" and a count of
    // 4.
    if (end && end != last) {
      count++;
      // The call stands left of the || so that it runs even when something has already changed.
      changed = add_replacement(m, buffer, src, end, kind) || changed;
      src = last = end;
    } else if (src < m.src_end) {
      luaL_addchar(&buffer, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  charge(m);
  // When no replacement took effect, the original string is returned and the buffer is dropped;
  // the count still includes matches that were kept.
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    // Adds the text after the last match, which remains when the maximum or the anchor ended the
    // loop early.
    luaL_addlstring(&buffer, src, static_cast<size_t>(m.src_end - src));
    luaL_pushresult(&buffer);
  }
  lua_pushinteger(L, count);
  return 2;
}

}  // namespace

int (*gmatch_iterator())(lua_State*) { return gmatch_next; }

void open_bounded_patterns(lua_State* L) {
  const luaL_Reg functions[] = {{"find", bounded_find},
                                {"match", bounded_match},
                                {"gmatch", bounded_gmatch},
                                {"gsub", bounded_gsub},
                                {nullptr, nullptr}};
  // With no upvalues the table stays on top of the stack, and the caller pops it.
  luaL_setfuncs(L, functions, 0);
}

}  // namespace mods

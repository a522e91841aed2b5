#include "mods/LuaSandbox.h"

#include <lua.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "engine/Log.h"
#include "mods/LuaPatterns.h"
#include "mods/ScriptExtensions.h"

// The Lua library is C: its errors are long jumps, which skip C++ destructors. Nothing below raises a
// Lua error while an object with a destructor is alive in the raising frame; the key sort keeps its
// array in Lua's own memory for that reason.

namespace mods {

namespace {

constexpr int HOOK_STEP = 1000;
// Outside calls the host pushes a few small values unprotected; an allocation refused there would
// end the program, so the host gets a little room above the state's cap.
constexpr std::size_t HOST_SLACK = 1u << 20;
constexpr const char* FIXED_META = "stillframe.Fixed";
// Strings of more bytes than this are never interned, so making one always allocates: counting these
// gives every process the same count. Shorter ones are bounded by the instruction count anyway.
constexpr std::size_t COUNTED_STRING_BYTES = 96;
// Bytes of such strings that cost one instruction.
constexpr std::size_t BYTES_PER_INSTRUCTION = 8;
// The metatables scripts set, in a registry table with weak keys (the host's, never the script's).
constexpr const char* METATABLES_KEY = "stillframe.metatables";

LuaSandbox& sandbox_of(lua_State* L) {
  void* ud = nullptr;
  lua_getallocf(L, &ud);
  return *static_cast<LuaSandbox*>(ud);
}

void count_hook(lua_State* L, lua_Debug*) {
  LuaSandbox& self = sandbox_of(L);
  self.budget_ -= HOOK_STEP;
  if (self.budget_ < 0) {
    self.stop_ = LuaSandbox::Stop::Instructions;
    luaL_error(L, "instruction limit reached");
  }
}

// A stop of the budget or the cap goes through every pcall up to the host.
bool must_propagate(lua_State* L, int status) {
  return status == LUA_ERRMEM || sandbox_of(L).stop_ != LuaSandbox::Stop::None;
}

// What a protected call gives back: false and the message, or true and the results. With a handler
// below the results (xpcall) the true takes its place; else it goes in front of them.
int protected_results(lua_State* L, int status, bool over_handler) {
  if (must_propagate(L, status)) return lua_error(L);
  if (status != LUA_OK) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  if (over_handler)
    lua_replace(L, 1);
  else
    lua_insert(L, 1);
  return lua_gettop(L);
}

int sandbox_pcall(lua_State* L) {
  luaL_checkany(L, 1);
  return protected_results(L, lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0), false);
}

// The script's message handler (upvalue 1), skipped once the budget or the cap stopped the call: the
// stop is final, and a handler that loops would otherwise run again on every new stop.
int guarded_handler(lua_State* L) {
  if (sandbox_of(L).stop_ != LuaSandbox::Stop::None) return 1;
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int sandbox_xpcall(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, guarded_handler, 1);
  lua_replace(L, 2);
  // handler, function, arguments...
  lua_pushvalue(L, 1);
  lua_copy(L, 2, 1);
  lua_replace(L, 2);
  return protected_results(L, lua_pcall(L, n - 2, LUA_MULTRET, 1), true);
}

// Text chunks only, whatever mode is asked for.
int sandbox_load(lua_State* L) {
  size_t length = 0;
  const char* source = lua_tolstring(L, 1, &length);
  if (!source || lua_type(L, 1) != LUA_TSTRING) return luaL_error(L, "load takes a text chunk");
  const char* chunk_name = luaL_optstring(L, 2, "=(load)");
  const bool has_env = !lua_isnone(L, 4);
  if (luaL_loadbufferx(L, source, length, chunk_name, "t") != LUA_OK) {
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
  }
  if (has_env) {
    lua_pushvalue(L, 4);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  return 1;
}

// A value as text without the memory address the stock tostring shows: a table, function or other
// object without __tostring is named by its __name or its type alone.
void push_text(lua_State* L, int index) {
  index = lua_absindex(L, index);
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
      luaL_tolstring(L, index, nullptr);
      return;
    default:
      break;
  }
  if (luaL_getmetafield(L, index, "__tostring") != LUA_TNIL) {
    lua_pop(L, 1);
    luaL_tolstring(L, index, nullptr);
    return;
  }
  const int name_type = luaL_getmetafield(L, index, "__name");
  if (name_type == LUA_TSTRING) return;
  if (name_type != LUA_TNIL) lua_pop(L, 1);
  lua_pushstring(L, luaL_typename(L, index));
}

int sandbox_tostring(lua_State* L) {
  luaL_checkany(L, 1);
  push_text(L, 1);
  return 1;
}

// string.format without addresses: %p is refused and %s gives what tostring gives. Upvalue 1: the
// stock format.
int sandbox_format(lua_State* L) {
  size_t length = 0;
  const char* format = luaL_checklstring(L, 1, &length);
  const int top = lua_gettop(L);
  int arg = 1;
  for (size_t i = 0; i < length; ++i) {
    if (format[i] != '%') continue;
    if (++i < length && format[i] == '%') continue;
    while (i < length && format[i] != '\0' && std::strchr("-+ #0123456789.", format[i])) ++i;
    if (i >= length) break;
    ++arg;
    if (format[i] == 'p')
      return luaL_error(L, "bad argument #%d to 'format' ('%%p' shows a memory address, which scripts do not see)",
                        arg);
    if (format[i] == 's' && arg <= top && lua_type(L, arg) != LUA_TSTRING && lua_type(L, arg) != LUA_TNUMBER) {
      push_text(L, arg);
      lua_replace(L, arg);
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, top, LUA_MULTRET);
  return lua_gettop(L);
}

// A mod's console lines, bounded per call and per run; what is dropped is counted.
int sandbox_print(lua_State* L) {
  LuaSandbox& sandbox = sandbox_of(L);
  if (!sandbox.may_print()) return 0;
  const int n = lua_gettop(L);
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&buffer, '\t');
    push_text(L, i);
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  size_t length = 0;
  const char* text = lua_tolstring(L, -1, &length);
  sandbox.print_line(std::string_view(text, length));
  return 0;
}

// Scripts get no finalizers and no weak tables: when either acts follows the collector, whose timing
// differs between a match, its replay and its copies. (A field added to a metatable later is caught
// when the call ends.) Upvalue 1: the stock setmetatable.
int sandbox_setmetatable(lua_State* L) {
  if (lua_type(L, 2) == LUA_TTABLE) {
    for (const char* field : {"__gc", "__mode"}) {
      lua_pushstring(L, field);
      if (lua_rawget(L, 2) != LUA_TNIL)
        return luaL_error(L, "setmetatable: scripts get no %s (%s), whose timing follows the collector", field,
                          field[2] == 'g' ? "finalizers" : "weak tables");
      lua_pop(L, 1);
    }
    lua_getfield(L, LUA_REGISTRYINDEX, METATABLES_KEY);
    lua_pushvalue(L, 2);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

// math.random from the caller's generator: () a real in [0, 1), (m) 1..m, (m, n) m..n.
int sandbox_random(lua_State* L) {
  LuaSandbox& sandbox = sandbox_of(L);
  if (sandbox.hook_random_missing)
    return luaL_error(L, "math.random has no simulated generator in this hook; draw in an object's hook");
  engine::BetterRng& rng = sandbox.hook_random ? *sandbox.hook_random : sandbox.random_;
  switch (lua_gettop(L)) {
    case 0:
      lua_pushnumber(L, rng.randf());
      return 1;
    case 1: {
      const lua_Integer high = luaL_checkinteger(L, 1);
      luaL_argcheck(L, high >= 1, 1, "interval is empty");
      lua_pushinteger(L, rng.randi_range(1, high));
      return 1;
    }
    case 2: {
      const lua_Integer low = luaL_checkinteger(L, 1), high = luaL_checkinteger(L, 2);
      luaL_argcheck(L, low <= high, 2, "interval is empty");
      lua_pushinteger(L, rng.randi_range(low, high));
      return 1;
    }
    default:
      return luaL_error(L, "wrong number of arguments");
  }
}

// A key of the fixed iteration order. Texts point into the snapshot table, which anchors them.
struct OrderKey {
  int rank;  // 0 number, 1 text, 2 boolean
  bool is_int;
  lua_Integer i;
  lua_Number n;
  const char* s;
  size_t length;
  int index;  // in the snapshot table
};

bool key_less(const OrderKey& a, const OrderKey& b) {
  if (a.rank != b.rank) return a.rank < b.rank;
  if (a.rank == 0) {
    if (a.is_int && b.is_int) return a.i < b.i;
    const long double x = a.is_int ? static_cast<long double>(a.i) : a.n;
    const long double y = b.is_int ? static_cast<long double>(b.i) : b.n;
    if (x != y) return x < y;
    return a.is_int && !b.is_int;
  }
  if (a.rank == 1) {
    const int c = std::memcmp(a.s, b.s, std::min(a.length, b.length));
    return c != 0 ? c < 0 : a.length < b.length;
  }
  return a.i < b.i;
}

// Pushes an array of the table's keys in the fixed order.
void push_ordered_keys(lua_State* L, int table) {
  table = lua_absindex(L, table);
  lua_newtable(L);
  const int keys = lua_gettop(L);
  lua_Integer count = 0;
  lua_pushnil(L);
  while (lua_next(L, table) != 0) {
    lua_pop(L, 1);
    const int type = lua_type(L, -1);
    if (type != LUA_TNUMBER && type != LUA_TSTRING && type != LUA_TBOOLEAN)
      luaL_error(L, "a table with %s keys has no fixed order to go through", lua_typename(L, type));
    lua_pushvalue(L, -1);
    lua_rawseti(L, keys, ++count);
  }
  auto* order =
      static_cast<OrderKey*>(lua_newuserdatauv(L, sizeof(OrderKey) * static_cast<size_t>(count), 0));
  for (lua_Integer k = 1; k <= count; ++k) {
    lua_rawgeti(L, keys, k);
    OrderKey& key = order[k - 1];
    key = OrderKey{0, false, 0, 0, nullptr, 0, static_cast<int>(k)};
    switch (lua_type(L, -1)) {
      case LUA_TNUMBER:
        key.is_int = lua_isinteger(L, -1);
        if (key.is_int)
          key.i = lua_tointeger(L, -1);
        else
          key.n = lua_tonumber(L, -1);
        break;
      case LUA_TSTRING:
        key.rank = 1;
        key.s = lua_tolstring(L, -1, &key.length);
        break;
      default:
        key.rank = 2;
        key.i = lua_toboolean(L, -1);
    }
    lua_pop(L, 1);
  }
  std::sort(order, order + count, key_less);
  lua_createtable(L, static_cast<int>(count), 0);
  for (lua_Integer k = 1; k <= count; ++k) {
    lua_rawgeti(L, keys, order[k - 1].index);
    lua_rawseti(L, -2, k);
  }
  lua_replace(L, keys);
  lua_pop(L, 1);  // the order array
}

int ordered_iterator(lua_State* L) {
  const int keys = lua_upvalueindex(1);
  lua_Integer position = lua_tointeger(L, lua_upvalueindex(2));
  const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, keys));
  while (++position <= count) {
    lua_rawgeti(L, keys, position);
    lua_pushvalue(L, -1);
    if (lua_rawget(L, 1) != LUA_TNIL) {
      lua_pushinteger(L, position);
      lua_replace(L, lua_upvalueindex(2));
      return 2;
    }
    lua_pop(L, 2);  // removed since the loop began
  }
  lua_pushinteger(L, position);
  lua_replace(L, lua_upvalueindex(2));
  lua_pushnil(L);
  return 1;
}

int sandbox_pairs(lua_State* L) {
  luaL_checkany(L, 1);
  if (luaL_getmetafield(L, 1, "__pairs") != LUA_TNIL) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 3);
    return 3;
  }
  luaL_checktype(L, 1, LUA_TTABLE);
  push_ordered_keys(L, 1);
  lua_pushinteger(L, 0);
  lua_pushcclosure(L, ordered_iterator, 2);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

int sandbox_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  push_ordered_keys(L, 1);
  const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, 3));
  lua_Integer position = 0;
  if (!lua_isnil(L, 2)) {
    for (lua_Integer k = 1; k <= count && position == 0; ++k) {
      lua_rawgeti(L, 3, k);
      if (lua_rawequal(L, -1, 2)) position = k;
      lua_pop(L, 1);
    }
    if (position == 0) return luaL_error(L, "invalid key to 'next'");
  }
  if (position >= count) {
    lua_pushnil(L);
    return 1;
  }
  lua_rawgeti(L, 3, position + 1);
  lua_pushvalue(L, -1);
  lua_rawget(L, 1);
  return 2;
}

// Fixed in the script.
sim::Fixed* to_fixed(lua_State* L, int index) {
  return static_cast<sim::Fixed*>(luaL_testudata(L, index, FIXED_META));
}

void push_fixed(lua_State* L, sim::Fixed value) {
  auto* slot = static_cast<sim::Fixed*>(lua_newuserdatauv(L, sizeof(sim::Fixed), 0));
  *slot = value;
  luaL_setmetatable(L, FIXED_META);
}

// A Fixed, a whole number or a decimal text; a float has no exact meaning and is refused.
sim::Fixed check_fixed(lua_State* L, int index) {
  if (sim::Fixed* fixed = to_fixed(L, index)) return *fixed;
  if (lua_isinteger(L, index)) return sim::Fixed::from_int(lua_tointeger(L, index));
  if (lua_type(L, index) == LUA_TSTRING) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    if (std::optional<sim::Fixed> parsed = sim::Fixed::parse(std::string_view(text, length))) return *parsed;
    luaL_argerror(L, index, "not a decimal number");
  }
  if (lua_type(L, index) == LUA_TNUMBER)
    luaL_argerror(L, index, "a float cannot become a Fixed; give a whole number or a text");
  luaL_typeerror(L, index, "Fixed");
  return sim::Fixed::zero();
}

}  // namespace

void push_fixed_value(lua_State* L, sim::Fixed value) { push_fixed(L, value); }
sim::Fixed* test_fixed_value(lua_State* L, int index) { return to_fixed(L, index); }

namespace {

int fixed_new(lua_State* L) {
  push_fixed(L, check_fixed(L, 1));
  return 1;
}
int fixed_add(lua_State* L) {
  push_fixed(L, check_fixed(L, 1) + check_fixed(L, 2));
  return 1;
}
int fixed_sub(lua_State* L) {
  push_fixed(L, check_fixed(L, 1) - check_fixed(L, 2));
  return 1;
}
int fixed_mul(lua_State* L) {
  push_fixed(L, check_fixed(L, 1) * check_fixed(L, 2));
  return 1;
}
int fixed_div(lua_State* L) {
  push_fixed(L, check_fixed(L, 1) / check_fixed(L, 2));
  return 1;
}
int fixed_unm(lua_State* L) {
  push_fixed(L, -check_fixed(L, 1));
  return 1;
}
int fixed_eq(lua_State* L) {
  lua_pushboolean(L, check_fixed(L, 1) == check_fixed(L, 2));
  return 1;
}
int fixed_lt(lua_State* L) {
  lua_pushboolean(L, check_fixed(L, 1) < check_fixed(L, 2));
  return 1;
}
int fixed_le(lua_State* L) {
  lua_pushboolean(L, check_fixed(L, 1) <= check_fixed(L, 2));
  return 1;
}
int fixed_tostring(lua_State* L) {
  char text[32];
  const sim::Fixed value = check_fixed(L, 1);
  size_t length = 0;
  {
    const std::string canonical = value.to_string();
    length = std::min(canonical.size(), sizeof(text));
    std::memcpy(text, canonical.data(), length);
  }
  lua_pushlstring(L, text, length);
  return 1;
}
int fixed_raw(lua_State* L) {
  lua_pushinteger(L, check_fixed(L, 1).raw());
  return 1;
}
int fixed_to_int(lua_State* L) {
  lua_pushinteger(L, check_fixed(L, 1).to_int_round());
  return 1;
}

void open_fixed(lua_State* L) {
  static const luaL_Reg meta[] = {{"__add", fixed_add}, {"__sub", fixed_sub}, {"__mul", fixed_mul},
                                  {"__div", fixed_div}, {"__unm", fixed_unm}, {"__eq", fixed_eq},
                                  {"__lt", fixed_lt},   {"__le", fixed_le},   {"__tostring", fixed_tostring},
                                  {nullptr, nullptr}};
  static const luaL_Reg methods[] = {{"raw", fixed_raw}, {"to_int", fixed_to_int}, {nullptr, nullptr}};
  luaL_newmetatable(L, FIXED_META);
  luaL_setfuncs(L, meta, 0);
  luaL_newlib(L, methods);
  lua_setfield(L, -2, "__index");
  lua_pushliteral(L, "Fixed");
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 1);
  lua_pushcfunction(L, fixed_new);
  lua_setglobal(L, "Fixed");
}

// The globals and the library tables are frozen: each gets a new face, an empty table that reads
// go through to the old one (now its shadow), so every write reaches the guard below. Outside hooks of
// simulated objects the guard writes through; inside them it refuses. Their contents therefore cannot
// change during such a hook, and the check after it need not hash them; the face is fresh and stays
// empty, so checking it for raw writes costs next to nothing. Upvalues: 1 the shadow, 2 what the
// table is called in messages.
int frozen_newindex(lua_State* L) {
  if (sandbox_of(L).simulated_call) {
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : luaL_typename(L, 2);
    const char* target = lua_pushfstring(L, lua_tostring(L, lua_upvalueindex(2)), key);
    return luaL_error(L,
                      "a hook of a simulated object cannot set %s: no copy or rewind of the match brings it "
                      "back; keep what must last with host:keep",
                      target);
  }
  lua_settop(L, 3);
  lua_rawset(L, lua_upvalueindex(1));
  return 0;
}

// `next` over the shadow (upvalue 1), which the script never gets to hold: written directly, it
// would change under a hook without passing the guard.
int frozen_next(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_replace(L, 1);
  return sandbox_next(L);
}

int frozen_pairs(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushcclosure(L, frozen_next, 1);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

int frozen_len(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(lua_rawlen(L, lua_upvalueindex(1))));
  return 1;
}

// Pushes the face of the table at `table`, which becomes its shadow; whoever held the table must be
// given the face instead.
void push_frozen_face(lua_State* L, int table, const char* what, LuaSandbox& sandbox) {
  const int shadow = lua_absindex(L, table);
  lua_newtable(L);
  lua_createtable(L, 0, 5);
  const int meta = lua_gettop(L);
  lua_pushvalue(L, shadow);
  lua_setfield(L, meta, "__index");
  lua_pushvalue(L, shadow);
  lua_pushstring(L, what);
  lua_pushcclosure(L, frozen_newindex, 2);
  lua_setfield(L, meta, "__newindex");
  lua_pushvalue(L, shadow);
  lua_pushcclosure(L, frozen_pairs, 1);
  lua_setfield(L, meta, "__pairs");
  lua_pushvalue(L, shadow);
  lua_pushcclosure(L, frozen_len, 1);
  lua_setfield(L, meta, "__len");
  lua_pushboolean(L, 0);
  lua_setfield(L, meta, "__metatable");
  sandbox.frozen_parts_.insert(lua_topointer(L, shadow));
  sandbox.frozen_parts_.insert(lua_topointer(L, meta));
  lua_setmetatable(L, -2);
}

// Freezes the plain tables held in the table at `holder` (a shadow) and the ones inside them, each
// entry given its face. Messages name them "PREFIX" KEY, the prefix a text at `prefix`.
void freeze_entries(lua_State* L, int holder, int prefix, LuaSandbox& sandbox) {
  const int key = lua_gettop(L) + 1;
  lua_pushnil(L);
  while (lua_next(L, holder) != 0) {
    if (lua_type(L, key + 1) == LUA_TTABLE && lua_type(L, key) == LUA_TSTRING && !lua_getmetatable(L, key + 1) &&
        !sandbox.frozen_parts_.count(lua_topointer(L, key + 1))) {
      lua_pushfstring(L, "%s%s", lua_tostring(L, prefix), lua_tostring(L, key));  // key + 2
      lua_pushfstring(L, "%s.%%s", lua_tostring(L, key + 2));
      push_frozen_face(L, key + 1, lua_tostring(L, key + 3), sandbox);  // key + 4
      lua_pushfstring(L, "%s.", lua_tostring(L, key + 2));
      freeze_entries(L, key + 1, key + 5, sandbox);
      lua_pushvalue(L, key);
      lua_pushvalue(L, key + 4);
      lua_rawset(L, holder);
    }
    lua_settop(L, key);
  }
}

// The tables the host's bindings put among the globals (its own libraries) are frozen as the standard
// ones are, before the entry script runs.
int freeze_host_globals(lua_State* L) {
  LuaSandbox& sandbox = sandbox_of(L);
  lua_settop(L, 0);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_getmetatable(L, 1);
  lua_getfield(L, 2, "__index");  // 3: the globals behind their face
  lua_pushliteral(L, "");
  freeze_entries(L, 3, 4, sandbox);
  return 0;
}

int open_sandbox(lua_State* L) {
  luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
  luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 1);
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 1);
  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 1);
  luaL_requiref(L, LUA_UTF8LIBNAME, luaopen_utf8, 1);
  lua_settop(L, 0);

  for (const char* name : {"dofile", "loadfile", "collectgarbage", "require"}) {
    lua_pushnil(L);
    lua_setglobal(L, name);
  }
  const luaL_Reg replaced[] = {{"load", sandbox_load},   {"pcall", sandbox_pcall}, {"xpcall", sandbox_xpcall},
                               {"pairs", sandbox_pairs}, {"next", sandbox_next},   {"print", sandbox_print},
                               {"tostring", sandbox_tostring}};
  for (const luaL_Reg& entry : replaced) {
    lua_pushcfunction(L, entry.func);
    lua_setglobal(L, entry.name);
  }
  // The host's record of the metatables scripts set; weak keys, so it keeps none alive.
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_setfield(L, LUA_REGISTRYINDEX, METATABLES_KEY);
  lua_getglobal(L, "setmetatable");
  lua_pushcclosure(L, sandbox_setmetatable, 1);
  lua_setglobal(L, "setmetatable");
  lua_getglobal(L, LUA_STRLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "dump");
  lua_getfield(L, -1, "format");
  lua_pushcclosure(L, sandbox_format, 1);
  lua_setfield(L, -2, "format");
  open_bounded_patterns(L);
  lua_pop(L, 1);
  lua_getglobal(L, LUA_MATHLIBNAME);
  lua_pushnil(L);
  lua_setfield(L, -2, "randomseed");
  lua_pushcfunction(L, sandbox_random);
  lua_setfield(L, -2, "random");
  lua_pop(L, 1);
  // The strings' metatable is shared by every string: locked, so getmetatable("") gives nothing to
  // change.
  lua_pushliteral(L, "");
  lua_getmetatable(L, -1);
  lua_pushboolean(L, 0);
  lua_setfield(L, -2, "__metatable");
  lua_pop(L, 2);
  open_fixed(L);
  LuaSandbox& sandbox = sandbox_of(L);
  lua_settop(L, 0);
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);  // 1
  lua_getfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);  // 2
  for (const char* library : {LUA_STRLIBNAME, LUA_TABLIBNAME, LUA_MATHLIBNAME, LUA_UTF8LIBNAME}) {
    lua_getfield(L, 1, library);
    lua_pushfstring(L, "%s.%%s", library);
    push_frozen_face(L, 3, lua_tostring(L, -1), sandbox);  // 5
    lua_pushvalue(L, 5);
    lua_setfield(L, 1, library);
    lua_pushvalue(L, 5);
    lua_setfield(L, 2, library);
    if (std::strcmp(library, LUA_STRLIBNAME) == 0) {
      lua_pushliteral(L, "");
      lua_getmetatable(L, -1);
      lua_pushvalue(L, 5);
      lua_setfield(L, -2, "__index");
    }
    lua_settop(L, 2);
  }
  push_frozen_face(L, 1, "the global '%s'", sandbox);  // 3
  lua_pushvalue(L, 3);
  lua_setfield(L, 1, LUA_GNAME);
  lua_pushvalue(L, 3);
  lua_setfield(L, 2, LUA_GNAME);
  lua_rawseti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_settop(L, 0);
  return 0;
}

// The error's text; an error object that is no text is named by its type, never run (its __tostring
// would be the mod's code outside any budget).
std::string error_text(lua_State* L) {
  if (lua_type(L, -1) == LUA_TSTRING) return lua_tostring(L, -1);
  return std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
}

}  // namespace

LuaSandbox::LuaSandbox(std::string name, engine::BetterRng& random, LuaLimits limits)
    : random_(random),
      name_(std::move(name)),
      limits_(limits),
      limit_(limits.memory_total + HOST_SLACK),
      // The host's own tables that no script reaches: the loaded libraries (the frozen globals hold
      // them too), the locked metatables and the host's record of the scripts' metatables.
      sealed_state_(frozen_parts_, {LUA_LOADED_TABLE, FIXED_META, "stillframe.Host", METATABLES_KEY},
                    {ordered_iterator, gmatch_iterator()}) {
  L_ = lua_newstate(&LuaSandbox::allocate, this);
  if (!L_) return;
  lua_pushcfunction(L_, open_sandbox);
  if (lua_pcall(L_, 0, 0, 0) != LUA_OK) {
    engine::log_error("ModLoader", name_ + ": the script sandbox could not be set up: " + error_text(L_));
    lua_close(L_);
    L_ = nullptr;
    return;
  }
  // The hook stays on for the state's life: finalizers a mod leaves run between calls too, and then
  // draw on what is left of the last call's budget.
  lua_sethook(L_, count_hook, LUA_MASKCOUNT, HOOK_STEP);
}

LuaSandbox::~LuaSandbox() {
  if (dropped_in_run_ > 0)
    engine::log_info("ModLoader", name_ + ": " + std::to_string(dropped_in_run_) +
                                      " console lines were dropped in this run");
  if (!L_) return;
  // Finalizers a mod left behind run at close: they get a budget of their own.
  stop_ = Stop::None;
  budget_ = limits_.instructions_per_call;
  lua_close(L_);
}

void* LuaSandbox::allocate(void* ud, void* ptr, std::size_t old_size, std::size_t new_size) {
  auto* self = static_cast<LuaSandbox*>(ud);
  // With ptr null, old_size tells the kind of object, not a size. The bytes of every long string made
  // count: quadratic concatenation is one instruction per `..` otherwise.
  if (!ptr && old_size == LUA_TSTRING && new_size > COUNTED_STRING_BYTES)
    self->budget_ -= static_cast<std::int64_t>(new_size / BYTES_PER_INSTRUCTION);
  if (!ptr) old_size = 0;
  if (new_size == 0) {
    std::free(ptr);
    self->used_ -= old_size;
    return nullptr;
  }
  if (new_size > old_size && self->used_ - old_size + new_size > self->limit_) return nullptr;
  void* grown = std::realloc(ptr, new_size);
  if (!grown) return nullptr;
  self->used_ = self->used_ - old_size + new_size;
  return grown;
}

engine::Expected<void> LuaSandbox::call(int nargs, int nresults) {
  if (!L_) return engine::fail("the script sandbox is not available");
  stop_ = Stop::None;
  budget_ = limits_.instructions_per_call;
  // A state near its cap may hold garbage the script let go: collected first, so the call gets the
  // room that is really free.
  if (used_ + limits_.memory_per_call > limits_.memory_total) {
    lua_gc(L_, LUA_GCCOLLECT);
    stop_ = Stop::None;
    budget_ = limits_.instructions_per_call;
  }
  limit_ = std::min(limits_.memory_total, used_ + limits_.memory_per_call);
  printed_in_call_ = 0;
  dropped_in_call_ = 0;
  const int status = lua_pcall(L_, nargs, nresults, 0);
  limit_ = limits_.memory_total + HOST_SLACK;
  const Stop stop = stop_;
  stop_ = Stop::None;
  report_dropped_lines();
  std::string broken = check_after_call();
  if (status == LUA_OK && broken.empty() && sealed()) {
    if (!simulated_call) {
      if (engine::Expected<void> sealed_again = seal_state(); !sealed_again) broken = sealed_again.error();
    } else if (!sealed_state_.failure().empty()) {
      broken = sealed_state_.failure() + ", so its hooks of simulated objects cannot be checked";
    } else if (state_changed_since_seal()) {
      broken =
          "a hook of a simulated object changed its mod's own state (a global, an upvalue or a table they "
          "reach), which no copy or rewind of the match brings back; keep what must last with host:keep";
    }
  }
  if (status == LUA_OK && broken.empty()) return {};
  if (status == LUA_OK) {
    lua_pop(L_, nresults == LUA_MULTRET ? 0 : nresults);
    return engine::fail(broken);
  }
  std::string message = error_text(L_);
  lua_pop(L_, 1);
  if (status == LUA_ERRMEM)
    message = "memory limit reached";
  else if (stop == Stop::Instructions && message.find("instruction limit reached") == std::string::npos)
    message = "instruction limit reached";
  // What the failed call left is garbage now; collected (its finalizers under a budget of their own),
  // so it does not count against the next call.
  budget_ = limits_.instructions_per_call;
  lua_gc(L_, LUA_GCCOLLECT);
  return engine::fail(message);
}

bool LuaSandbox::may_print() {
  if (printed_in_call_ < limits_.print_lines_per_call && printed_in_run_ < limits_.print_lines_per_run) return true;
  ++dropped_in_call_;
  ++dropped_in_run_;
  return false;
}

void LuaSandbox::print_line(std::string_view text) {
  ++printed_in_call_;
  ++printed_in_run_;
  std::string line = name_ + ": ";
  if (text.size() > limits_.print_line_bytes)
    line.append(text.substr(0, limits_.print_line_bytes)).append(" [cut]");
  else
    line.append(text);
  engine::log_info("ModLoader", line);
  if (printed_in_run_ == limits_.print_lines_per_run)
    engine::log_info("ModLoader", name_ + ": printed " + std::to_string(limits_.print_lines_per_run) +
                                      " lines, as many as a run may; later lines are dropped and counted");
}

// One line per call that lost lines, while the run's limit is not reached (then the closing count).
void LuaSandbox::report_dropped_lines() {
  if (dropped_in_call_ == 0 || printed_in_run_ >= limits_.print_lines_per_run) return;
  engine::log_info("ModLoader", name_ + ": " + std::to_string(dropped_in_call_) +
                                    " more console lines dropped (at most " +
                                    std::to_string(limits_.print_lines_per_call) + " a call)");
}

std::string LuaSandbox::check_after_call() {
  // A metatable that got __mode after setmetatable saw it: the field goes, and the call fails.
  std::string broken;
  if (!lua_checkstack(L_, 4)) return broken;
  lua_getfield(L_, LUA_REGISTRYINDEX, METATABLES_KEY);
  lua_pushnil(L_);
  while (lua_next(L_, -2) != 0) {
    lua_pop(L_, 1);
    for (const char* field : {"__gc", "__mode"}) {
      lua_pushstring(L_, field);
      if (lua_rawget(L_, -2) != LUA_TNIL) {
        broken = std::string("a metatable was given ") + field + "; scripts get no finalizers or weak tables";
        lua_pushstring(L_, field);
        lua_pushnil(L_);
        lua_rawset(L_, -4);
      }
      lua_pop(L_, 1);
    }
  }
  lua_pop(L_, 1);
  return broken;
}

engine::Expected<void> LuaSandbox::seal_state() {
  if (!L_) return engine::fail("the script sandbox is not available");
  return sealed_state_.seal(L_);
}

bool LuaSandbox::state_changed_since_seal() const { return sealed_state_.sealed() && sealed_state_.changed(); }

engine::Expected<void> LuaSandbox::load(const std::string& chunk_name, const std::string& source) {
  if (!L_) return engine::fail("the script sandbox is not available");
  if (!source.empty() && source[0] == LUA_SIGNATURE[0])
    return engine::fail("precompiled chunks are not loaded");
  limit_ = std::min(limits_.memory_total, used_ + limits_.memory_per_call);
  const int status = luaL_loadbufferx(L_, source.data(), source.size(), ("@" + chunk_name).c_str(), "t");
  limit_ = limits_.memory_total + HOST_SLACK;
  if (status != LUA_OK) {
    std::string message = status == LUA_ERRMEM ? "memory limit reached" : error_text(L_);
    lua_pop(L_, 1);
    return engine::fail(message);
  }
  luaL_unref(L_, LUA_REGISTRYINDEX, loaded_ref_);
  loaded_ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
  chunk_name_ = chunk_name;
  return {};
}

engine::Expected<void> LuaSandbox::run_loaded(const std::vector<std::string>& args) {
  if (!L_) return engine::fail("the script sandbox is not available");
  if (loaded_ref_ < 0) return engine::fail("no script loaded");
  if (!lua_checkstack(L_, static_cast<int>(args.size()) + 1)) return engine::fail("too many arguments");
  lua_rawgeti(L_, LUA_REGISTRYINDEX, loaded_ref_);
  for (const std::string& arg : args) lua_pushlstring(L_, arg.data(), arg.size());
  return call(static_cast<int>(args.size()), 0);
}

engine::Expected<void> LuaSandbox::run_entry(const std::string& mod_name) {
  if (!L_) return engine::fail("the script sandbox is not available");
  if (loaded_ref_ < 0) return engine::fail("no script loaded");
  if (!host_globals_frozen_) {
    lua_pushcfunction(L_, freeze_host_globals);
    if (lua_pcall(L_, 0, 0, 0) != LUA_OK) {
      const std::string message = error_text(L_);
      lua_pop(L_, 1);
      return engine::fail(message);
    }
    host_globals_frozen_ = true;
  }
  lua_rawgeti(L_, LUA_REGISTRYINDEX, loaded_ref_);
  lua_pushlstring(L_, mod_name.data(), mod_name.size());
  lua_createtable(L_, 0, 1);
  lua_pushcfunction(L_, ScriptExtensions::lua_install);
  lua_setfield(L_, -2, "installScriptExtension");
  if (add_to_loader) add_to_loader(L_);
  running_entry_ = true;
  engine::Expected<void> ran = call(2, 0);
  running_entry_ = false;
  return ran;
}

engine::Expected<std::string> LuaSandbox::run(const std::string& chunk_name, const std::string& source) {
  engine::Expected<void> loaded = load(chunk_name, source);
  if (!loaded) return engine::fail(loaded.error());
  lua_rawgeti(L_, LUA_REGISTRYINDEX, loaded_ref_);
  engine::Expected<void> ran = call(0, 1);
  if (!ran) return engine::fail(ran.error());
  std::string text;
  switch (lua_type(L_, -1)) {
    case LUA_TNIL:
      text = "nil";
      break;
    case LUA_TBOOLEAN:
      text = lua_toboolean(L_, -1) ? "true" : "false";
      break;
    case LUA_TNUMBER:
    case LUA_TSTRING:
      text = lua_tostring(L_, -1);
      break;
    default:
      if (sim::Fixed* fixed = to_fixed(L_, -1))
        text = fixed->to_string();
      else
        text = luaL_typename(L_, -1);
  }
  lua_pop(L_, 1);
  return text;
}

engine::Expected<sim::Fixed> LuaSandbox::global_fixed(const std::string& name) {
  if (!L_) return engine::fail("the script sandbox is not available");
  lua_rawgeti(L_, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  lua_pushlstring(L_, name.data(), name.size());
  lua_gettable(L_, -2);  // the globals are frozen in place: their entries are behind __index (a table)
  engine::Expected<sim::Fixed> result = engine::fail(name + " is no Fixed");
  if (sim::Fixed* fixed = to_fixed(L_, -1))
    result = *fixed;
  else if (lua_isinteger(L_, -1))
    result = sim::Fixed::from_int(lua_tointeger(L_, -1));
  lua_pop(L_, 2);
  return result;
}

}  // namespace mods

/*
 * Runs the hooks that mods install on class paths, newest extension first. lua_install puts a
 * script's table into the path's chain; call() checks the allow list, notes the host and enters
 * call_from, which runs the newest enabled table that has the hook and hands it a `base` closure
 * leading one position down. Scripts hold a host by serial number only, and a failing hook
 * disables its mod. Because Lua errors skip C++ destructors, the host functions keep such values
 * in inner blocks and carry results out through the owner's scratch fields.
 */
#include "mods/ScriptExtensions.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/ClassInfo.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "mods/LuaSandbox.h"

namespace mods {

namespace {

// Kinds without a case here arrive as nil, so the arguments after them keep their positions. Texts
// are pushed with their length, which preserves zero bytes.
void push_variant(lua_State* L, const engine::Variant& value) {
  switch (value.type()) {
    case engine::Variant::Type::Bool:
      lua_pushboolean(L, value.as_bool());
      break;
    case engine::Variant::Type::Int:
      lua_pushinteger(L, value.as_int());
      break;
    case engine::Variant::Type::Real:
      lua_pushnumber(L, value.as_real());
      break;
    case engine::Variant::Type::String: {
      const std::string& text = value.as_string();
      lua_pushlstring(L, text.data(), text.size());
      break;
    }
    default:
      lua_pushnil(L);
  }
}

constexpr const char* HOST_META = "stillframe.Host";

// A hook's object in the script: valid while the hook call that made it runs.
struct HostHandle {
  ScriptExtensions* owner;
  // A number instead of a node pointer: a handle that a script stored away finds no entry in
  // hosts_ once its call has ended, and check_host raises an error.
  std::uint64_t serial;
};

// Each host method calls this first. It proves that argument 1 is a HostHandle, which owner_of
// relies on, and it does not return when the node is gone, so callers need no null check.
engine::Node* check_host(lua_State* L) {
  auto* handle = static_cast<HostHandle*>(luaL_checkudata(L, 1, HOST_META));
  engine::Node* node = handle->owner->live_host(handle->serial);
  if (!node) luaL_error(L, "the host is gone: a host lives for the one hook call that gave it");
  return node;
}

// A script value for the object, or an error text. Floats have no exact meaning in the match.
const char* check_value(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TBOOLEAN:
    case LUA_TSTRING:
      return nullptr;
    case LUA_TNUMBER:
      // The test is on Lua's subtype, not on the numeric value: 3 passes and 3.0 is refused.
      return lua_isinteger(L, index) ? nullptr
                                     : "a float cannot reach the match; give a whole number or a Fixed";
    case LUA_TUSERDATA:
      return test_fixed_value(L, index) ? nullptr : "only Fixed values reach the match";
    default:
      return "only nil, booleans, whole numbers, texts and Fixed values reach the match";
  }
}

// Does not raise; check_value passed first.
engine::Variant to_variant(lua_State* L, int index) {
  // Branching on the type first matters, since lua_tolstring would turn a number into a text in
  // place on the script's stack.
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN:
      return engine::Variant(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      return engine::Variant(static_cast<std::int64_t>(lua_tointeger(L, index)));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return engine::Variant(std::string(text, length));
    }
    case LUA_TUSERDATA:
      // A Fixed travels as its decimal text; host_get turns such a text back into a Fixed for
      // "decimal" properties.
      if (sim::Fixed* fixed = test_fixed_value(L, index)) return engine::Variant(fixed->to_string());
      return engine::Variant();
    default:
      return engine::Variant();
  }
}

// Casts without a check, so check_host must have run on the same arguments.
ScriptExtensions& owner_of(lua_State* L) { return *static_cast<HostHandle*>(lua_touserdata(L, 1))->owner; }

// Pushes the owner's scratch value: the plain kinds, decimal texts as Fixed when asked.
int push_scratch(lua_State* L, bool as_fixed) {
  ScriptExtensions& owner = owner_of(L);
  // The value lives in the owner and not in a local because the pushes below can raise a Lua
  // error, which would skip a local's destructor.
  const engine::Variant& value = owner.scratch_value;
  switch (value.type()) {
    case engine::Variant::Type::Bool:
      lua_pushboolean(L, value.as_bool());
      break;
    case engine::Variant::Type::Int:
      if (as_fixed)
        push_fixed_value(L, sim::Fixed::from_int(value.as_int()));
      else
        lua_pushinteger(L, value.as_int());
      break;
    case engine::Variant::Type::String:
      if (as_fixed) {
        // A text that does not parse falls through and is pushed as a plain string.
        std::optional<sim::Fixed> parsed = sim::Fixed::parse(value.as_string());
        if (parsed) {
          push_fixed_value(L, *parsed);
          break;
        }
      }
      lua_pushlstring(L, value.as_string().data(), value.as_string().size());
      break;
    default:
      lua_pushnil(L);  // reals are presentation only; containers do not cross
  }
  return 1;
}

int host_get(lua_State* L) {
  engine::Node* node = check_host(L);
  const char* name = luaL_checkstring(L, 2);
  bool as_fixed = false;
  {
    ScriptExtensions& owner = owner_of(L);
    // Cleared first, so that an unknown name or a Real property reads as nil and not as the value
    // left by an earlier call.
    owner.scratch_value = engine::Variant();
    if (const engine::PropertyInfo* property = node->class_info().find_property(name)) {
      if (property->kind != engine::PropertyKind::Real) owner.scratch_value = property->get(*node);
      as_fixed = property->kind == engine::PropertyKind::Custom && property->kind_name == "decimal";
    }
  }
  return push_scratch(L, as_fixed);
}

// Returns whether the value was set. An unknown name, a Real property or a refusal by set_property
// gives false; only wrong arguments or a dead host raise.
int host_set(lua_State* L) {
  engine::Node* node = check_host(L);
  // Called for its side effects: it raises here, outside the block, and turns a number into a text
  // in place, so lua_tostring below reads a ready string.
  luaL_checkstring(L, 2);
  luaL_checkany(L, 3);
  if (const char* refused = check_value(L, 3)) return luaL_argerror(L, 3, refused);
  bool done = false;
  {
    ScriptExtensions& owner = owner_of(L);
    const engine::PropertyInfo* property = node->class_info().find_property(lua_tostring(L, 2));
    if (property && property->kind != engine::PropertyKind::Real) {
      engine::Variant value = to_variant(L, 3);
      // Whole numbers are clamped, not refused: with a range of 0 to 10, setting 15 stores 10 and
      // still returns true if set_property accepts it.
      if (value.is_int() && owner.property_range) {
        if (const auto range = owner.property_range(*node, property->name))
          value = std::clamp(value.as_int(), range->first, range->second);
      }
      done = static_cast<bool>(node->set_property(property->name, value));
    }
  }
  lua_pushboolean(L, done);
  return 1;
}

// host:keep and host:kept: a Fixed is kept as ["Fixed", raw], the other plain values as they are.
constexpr std::size_t KEPT_KEYS = 256;
constexpr std::size_t KEPT_TEXT_BYTES = 1024;
// First element of the array that stands for a Fixed. host_keep stores no other arrays, so
// host_kept recognises a Fixed by the array kind alone.
constexpr const char* KEPT_FIXED = "Fixed";

// Raises when host_vars is unset or gives null for the node, so callers must hold no C++ values
// with destructors at that point.
engine::Dictionary* check_kept_table(lua_State* L, engine::Node* node) {
  ScriptExtensions& owner = owner_of(L);
  engine::Dictionary* vars = owner.host_vars ? owner.host_vars(*node) : nullptr;
  if (!vars) luaL_error(L, "this host keeps no values: only simulated objects and the match do");
  return vars;
}

int host_keep(lua_State* L) {
  engine::Node* node = check_host(L);
  size_t key_length = 0;
  luaL_checklstring(L, 2, &key_length);
  luaL_checkany(L, 3);
  if (const char* refused = check_value(L, 3)) return luaL_argerror(L, 3, refused);
  if (key_length > KEPT_TEXT_BYTES) return luaL_argerror(L, 2, "a key of at most 1024 bytes");
  size_t value_length = 0;
  // The type test comes first so that a number is not converted to a text; the comma expression
  // then fills value_length before it is compared.
  if (lua_type(L, 3) == LUA_TSTRING && (lua_tolstring(L, 3, &value_length), value_length > KEPT_TEXT_BYTES))
    return luaL_argerror(L, 3, "a text of at most 1024 bytes");
  engine::Dictionary* vars = check_kept_table(L, node);
  // Only noted inside the block and raised after it, once `key` has been destroyed.
  bool full = false;
  {
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    const engine::Variant key(std::string(text, length));
    // Keeping nil erases the key, which also works when the table is full.
    if (lua_isnil(L, 3)) {
      vars->erase(key);
    } else if (!vars->has(key) && vars->size() >= KEPT_KEYS) {
      full = true;
    } else if (sim::Fixed* fixed = test_fixed_value(L, 3)) {
      // The raw number is kept instead of the decimal text, so from_raw in host_kept rebuilds the
      // same value without parsing.
      vars->set(key, engine::Array{engine::Variant(KEPT_FIXED), engine::Variant(fixed->raw())});
    } else {
      vars->set(key, to_variant(L, 3));
    }
  }
  if (full) return luaL_error(L, "host:keep: a host keeps at most %d values", static_cast<int>(KEPT_KEYS));
  return 0;
}

int host_kept(lua_State* L) {
  engine::Node* node = check_host(L);
  luaL_checkstring(L, 2);
  engine::Dictionary* vars = check_kept_table(L, node);
  bool fixed = false;
  std::int64_t raw = 0;
  {
    ScriptExtensions& owner = owner_of(L);
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    owner.scratch_value = vars->get(engine::Variant(std::string(text, length)), engine::Variant());
    // Only the plain raw number leaves the block. The scratch value is cleared because the Fixed
    // is pushed directly; a key that was never kept yields nil through push_scratch.
    if (owner.scratch_value.is_array()) {
      fixed = true;
      raw = owner.scratch_value.as_array()[1].as_int();
      owner.scratch_value = engine::Variant();
    }
  }
  if (fixed) {
    push_fixed_value(L, sim::Fixed::from_raw(raw));
    return 1;
  }
  return push_scratch(L, false);
}

int host_call(lua_State* L) {
  engine::Node* node = check_host(L);
  luaL_checkstring(L, 2);
  // All arguments are checked before the array is built, because luaL_argerror would jump over its
  // destructor.
  for (int i = 3; i <= lua_gettop(L); ++i) {
    if (const char* refused = check_value(L, i)) return luaL_argerror(L, i, refused);
  }
  bool failed = false;
  {
    ScriptExtensions& owner = owner_of(L);
    engine::Array args;
    for (int i = 3; i <= lua_gettop(L); ++i) args.push_back(to_variant(L, i));
    engine::CallResult result = node->call(lua_tostring(L, 2), args);
    if (result) {
      // Written only after node->call has returned, so a hook run during that call cannot
      // overwrite the result before it is pushed.
      owner.scratch_value = *result;
    } else {
      failed = true;
      owner.scratch_text = result.error();
    }
  }
  // The text is read from the owner since the error jumps out of this function, and it goes
  // through "%s" so that a percent sign in it is not taken as a format.
  if (failed) return luaL_error(L, "%s", owner_of(L).scratch_text.c_str());
  return push_scratch(L, false);
}

int host_name(lua_State* L) {
  engine::Node* node = check_host(L);
  { owner_of(L).scratch_value = engine::Variant(node->get_name()); }
  return push_scratch(L, false);
}

int host_class(lua_State* L) {
  engine::Node* node = check_host(L);
  { owner_of(L).scratch_value = engine::Variant(node->class_name()); }
  return push_scratch(L, false);
}

// The hosts' metatable, made with the first extension: made later, it would be a change to the mod's
// state inside a hook.
void push_host_metatable(lua_State* L) {
  // Leaves the metatable on the stack whether it was just made or already there; push_host
  // attaches it and lua_install pops it.
  if (luaL_newmetatable(L, HOST_META)) {
    static const luaL_Reg methods[] = {{"get", host_get},   {"set", host_set},     {"call", host_call},
                                       {"name", host_name}, {"class", host_class}, {"keep", host_keep},
                                       {"kept", host_kept}, {nullptr, nullptr}};
    luaL_newlib(L, methods);
    lua_setfield(L, -2, "__index");
    // With __metatable set to false, a script's getmetatable returns false and its setmetatable
    // raises an error, so the methods cannot be swapped that way.
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
}

void push_host(lua_State* L, ScriptExtensions* owner, std::uint64_t serial) {
  auto* handle = static_cast<HostHandle*>(lua_newuserdatauv(L, sizeof(HostHandle), 0));
  handle->owner = owner;
  handle->serial = serial;
  push_host_metatable(L);
  lua_setmetatable(L, -2);
}

// `base` of a hook: the next older extension's hook. Upvalues: the registry, the chain position
// below, the path and the hook name. The Lua library's errors are long jumps: the C++ values live in
// a block that ends before one can be raised here.
int call_base(lua_State* L) {
  auto* registry = static_cast<ScriptExtensions*>(lua_touserdata(L, lua_upvalueindex(1)));
  const lua_Integer below = lua_tointeger(L, lua_upvalueindex(2));
  // The oldest extension gets -1 as the position below, so its `base` does nothing.
  if (below < 0) return 0;
  {
    engine::Array args;
    // The host goes down the chain as it came: call_from hands the current one to every hook.
    const int first = luaL_testudata(L, 1, HOST_META) ? 2 : 1;
    // The older hook gets what the script passes to `base`, not the original arguments. base(host,
    // 5) and base(5) both hand down the single argument 5, and base() hands down none.
    for (int i = first; i <= lua_gettop(L); ++i) {
      switch (lua_type(L, i)) {
        case LUA_TBOOLEAN:
          args.push_back(lua_toboolean(L, i) != 0);
          break;
        case LUA_TNUMBER:
          if (lua_isinteger(L, i))
            args.push_back(static_cast<std::int64_t>(lua_tointeger(L, i)));
          else
            args.push_back(static_cast<double>(lua_tonumber(L, i)));
          break;
        case LUA_TSTRING: {
          size_t length = 0;
          const char* text = lua_tolstring(L, i, &length);
          args.push_back(std::string(text, length));
          break;
        }
        default:
          args.push_back(engine::Variant());
      }
    }
    // A failure below is that mod's: it was told and disabled, and this hook goes on.
    (void)registry->call_from(lua_tostring(L, lua_upvalueindex(3)), lua_tostring(L, lua_upvalueindex(4)),
                              static_cast<int>(below), args);
  }
  return 0;
}

}  // namespace

int ScriptExtensions::lua_install(lua_State* L) {
  const char* path = luaL_checkstring(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  void* ud = nullptr;
  // The state's allocator was given the LuaSandbox as its user pointer, which leads from the bare
  // lua_State back to the sandbox.
  lua_getallocf(L, &ud);
  auto& sandbox = *static_cast<LuaSandbox*>(ud);
  if (!sandbox.extensions) {
    // A sandbox without extensions answers false instead of raising, so a script can go on without
    // them.
    lua_pushboolean(L, 0);
    return 1;
  }
  // What runs in the match is decided outside it: a copy or a rewind would not take it back.
  if (sandbox.simulated_call)
    return luaL_error(L, "installScriptExtension: a hook of a simulated object installs no extensions");
  push_host_metatable(L);
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  // The reference keeps the table from being collected. It passes to the chain when install
  // accepts it; a refusal releases it.
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  bool installed = false;
  { installed = static_cast<bool>(sandbox.extensions->install(sandbox, path, ref)); }
  lua_pushboolean(L, installed);
  return 1;
}

engine::Expected<void> ScriptExtensions::install(LuaSandbox& sandbox, const std::string& path,
                                                 int table_ref) {
  auto refuse = [&](const std::string& why) -> engine::Expected<void> {
    engine::log_warning("ModLoader", sandbox.name() + ": cannot extend " + path + ": " + why);
    luaL_unref(sandbox.state(), LUA_REGISTRYINDEX, table_ref);
    return engine::fail(why);
  };
  if (!allowed_.count(path)) return refuse("it is not open to mods");
  std::vector<Extension>& chain = chains_[path];
  // One extension of a path per mod: a chain never comes back into a state that is already running.
  if (std::any_of(chain.begin(), chain.end(), [&](const Extension& e) { return e.sandbox == &sandbox; }))
    return refuse("this mod extends it already");
  // The newest extension goes to the back, which is why call() starts at the last position.
  chain.push_back({&sandbox, table_ref});
  return {};
}

bool ScriptExtensions::has(const std::string& path) const {
  auto it = chains_.find(path);
  // remove() can leave an empty chain in the map, and that counts as no extension.
  return it != chains_.end() && !it->second.empty();
}

// A hook that is not on the allow list is an error, while an allowed hook that nobody extends
// succeeds without doing anything.
engine::Expected<void> ScriptExtensions::call(const std::string& path, const std::string& hook,
                                              const engine::Array& args, engine::Node* host) {
  auto allowed = allowed_.find(path);
  if (allowed == allowed_.end() || !allowed->second.count(hook))
    return engine::fail(path + " has no hook " + hook + " open to mods");
  auto it = chains_.find(path);
  if (it == chains_.end() || it->second.empty()) return {};
  // Each call gets a fresh serial, even for the same node, so a handle from an earlier call does
  // not come back to life. The list works as a stack for nested calls, and the entry is popped on
  // failure too, since call_from returns its errors.
  if (host) hosts_.emplace_back(host, ++next_serial_);
  engine::Expected<void> ran = call_from(path, hook, static_cast<int>(it->second.size()) - 1, args);
  if (host) hosts_.pop_back();
  return ran;
}

engine::Expected<void> ScriptExtensions::call_first(const std::vector<std::string>& paths,
                                                    const std::string& hook, const engine::Array& args,
                                                    engine::Node* host) {
  // The order of the paths is their precedence: the first one with an enabled definition runs and
  // the rest are left alone. If none defines the hook, that is a success.
  for (const std::string& path : paths) {
    if (defines(path, hook)) return call(path, hook, args, host);
  }
  return {};
}

bool ScriptExtensions::defines(const std::string& path, const std::string& hook) const {
  auto allowed = allowed_.find(path);
  if (allowed == allowed_.end() || !allowed->second.count(hook)) return false;
  auto it = chains_.find(path);
  if (it == chains_.end()) return false;
  for (const Extension& extension : it->second) {
    if (disabled_.count(extension.sandbox)) continue;
    lua_State* L = extension.sandbox->state();
    if (!lua_checkstack(L, 2)) continue;
    lua_rawgeti(L, LUA_REGISTRYINDEX, extension.table_ref);
    bool found = false;
    if (lua_type(L, -1) == LUA_TTABLE) {
      lua_pushlstring(L, hook.data(), hook.size());
      // The raw lookup ignores metatables, so asking runs no script code. It replaces the name
      // with the result, so two pops in all restore the stack.
      found = lua_rawget(L, -2) == LUA_TFUNCTION;
      lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (found) return true;
  }
  return false;
}

engine::Node* ScriptExtensions::live_host(std::uint64_t serial) const {
  // Hosts of outer calls are still in the list during a nested one, so an outer hook's handle
  // keeps working until its own call ends.
  for (const auto& [node, live] : hosts_) {
    if (live == serial) return node;
  }
  return nullptr;
}

// Runs at most one hook: the first match from `below` downwards. Older ones run only if that hook
// calls `base`.
engine::Expected<void> ScriptExtensions::call_from(const std::string& path, const std::string& hook,
                                                   int below, const engine::Array& args) {
  auto it = chains_.find(path);
  if (it == chains_.end()) return {};
  const std::vector<Extension>& chain = it->second;
  // A script can store a `base` closure and call it after remove() has shortened the chain, so the
  // position is cut to the current length.
  for (int i = std::min(below, static_cast<int>(chain.size()) - 1); i >= 0; --i) {
    LuaSandbox& sandbox = *chain[static_cast<std::size_t>(i)].sandbox;
    if (disabled_.count(&sandbox)) continue;
    lua_State* L = sandbox.state();
    // With no arguments the peak is five slots, the function and the four upvalues of `base`.
    // Later the function, `base`, the host and the arguments need three slots plus one for each
    // argument.
    if (!lua_checkstack(L, static_cast<int>(args.size()) + 5)) return engine::fail("too many arguments");
    lua_rawgeti(L, LUA_REGISTRYINDEX, chain[static_cast<std::size_t>(i)].table_ref);
    lua_pushlstring(L, hook.data(), hook.size());
    if (lua_type(L, -2) != LUA_TTABLE || lua_rawget(L, -2) != LUA_TFUNCTION) {
      // Two values are on the stack in either case: the non-table and the name, or the table and
      // the lookup's result.
      lua_pop(L, 2);
      continue;  // this extension leaves the hook to the ones below
    }
    lua_remove(L, -2);
    if (running_.count(&sandbox)) {
      lua_pop(L, 1);
      return {};  // called back from inside this mod's own hook: the outer call decides
    }
    lua_pushlightuserdata(L, this);
    lua_pushinteger(L, i - 1);
    lua_pushlstring(L, path.data(), path.size());
    lua_pushlstring(L, hook.data(), hook.size());
    lua_pushcclosure(L, call_base, 4);
    // The hook receives `base`, then the host if there is one, then the arguments; a host and two
    // arguments make four.
    int nargs = static_cast<int>(args.size()) + 1;
    engine::BetterRng* random = nullptr;
    if (!hosts_.empty()) {
      push_host(L, this, hosts_.back().second);
      ++nargs;
      if (host_random) random = host_random(*hosts_.back().first);
    }
    for (const engine::Variant& arg : args) push_variant(L, arg);
    running_.insert(&sandbox);
    sandbox.hook_random = random;
    sandbox.hook_random_missing = host_random && !hosts_.empty() && !random;
    // Set for hosts that keep values through host_vars; lua_install refuses to add extensions
    // while it is on.
    sandbox.simulated_call = host_vars && !hosts_.empty() && host_vars(*hosts_.back().first);
    engine::Expected<void> ran = sandbox.call(nargs, 0);
    // Reset, not restored to earlier values: running_ keeps this function from entering the same
    // sandbox twice, so there is no outer setting to bring back.
    sandbox.hook_random = nullptr;
    sandbox.hook_random_missing = false;
    sandbox.simulated_call = false;
    running_.erase(&sandbox);
    if (!ran) {
      engine::log_warning("ModLoader",
                          sandbox.name() + ": " + hook + " of " + path + " failed: " + ran.error());
      // Later calls pass over this mod and reach the older extensions; the current call ends with
      // the error.
      disable(sandbox, hook + " of " + path + " failed");
    }
    return ran;
  }
  return {};
}

void ScriptExtensions::disable(const LuaSandbox& sandbox, const std::string& why) {
  // Only marks the sandbox, so it is logged and named once. Its chain entries stay, which keeps
  // the positions held by `base` closures of running hooks correct.
  if (!disabled_.insert(&sandbox).second) return;
  disabled_names_.push_back(sandbox.name());
  engine::log_warning("ModLoader", sandbox.name() + ": disabled for the rest of this run (" + why + ")");
}

void ScriptExtensions::remove(const LuaSandbox& sandbox) {
  // The set is keyed by address, so a new sandbox allocated at the same place would otherwise
  // start out disabled.
  disabled_.erase(&sandbox);
  for (auto& [path, chain] : chains_) {
    chain.erase(
        std::remove_if(chain.begin(), chain.end(), [&](const Extension& e) { return e.sandbox == &sandbox; }),
        chain.end());
  }
}

}  // namespace mods

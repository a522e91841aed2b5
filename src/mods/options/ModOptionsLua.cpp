// The global `ModOptions` of a mod's state:
//   local page = ModOptions.generate_menu("my_mod", "My Mod")
//   ModOptions.add_menu(page, function(p) p:add_bool("fast", "Fast", false) end)
//   ModOptions.get_setting("my_mod", "fast")
//   p:add_label("note", "Careful", "left", "#ff8000")      -- or {r = 1, g = 0.5, b = 0, a = 1}
//   p:add_dropdown_menu("skin", "Skin"):add_icon_item("res://my_mod/red.png", "Red")
//   ModOptions.menu.clear_menu()                            -- every page out of the window
// Handlers are the table's functions "_<page>_opened", "_<page>_closed" and "_<page>_late_init".
// The library's errors are long jumps: C++ values live in blocks that end before one is raised.

#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Log.h"
#include "mods/LuaSandbox.h"
#include "mods/options/ModOptions.h"

namespace mods::options {

namespace {

// Registry names of the two metatables that bind creates. luaL_checkudata compares a value's
// metatable with the one under the name, so an option passed where a page is wanted raises a Lua
// error instead of being read as the wrong struct.
constexpr const char* PAGE_META = "ModOptionsPage";
constexpr const char* OPTION_META = "ModOptionObject";

// What an option's userdata holds: two plain pointers that own nothing. The page keeps its options
// in unique_ptrs, so the option stays at its address while the page lives, and collecting the
// userdata frees neither.
struct OptionRef {
  Page* page;
  Option* option;
};

// Reads the library from upvalue 1, which bind sets for the functions of `ModOptions` and
// `ModOptions.menu`. The page and option methods are pushed without upvalues, so they must not
// call this.
ModOptions& library_of(lua_State* L) {
  return *static_cast<ModOptions*>(lua_touserdata(L, lua_upvalueindex(1)));
}

// The userdata stores a Page pointer, not a Page, hence the double indirection. Any other value at
// the index raises a Lua error and does not return.
Page* check_page(lua_State* L, int index) {
  return *static_cast<Page**>(luaL_checkudata(L, index, PAGE_META));
}

// Goes by the value's actual type, so nothing is converted: the text "5" stays a string, 3 becomes
// an integer and 3.0 a real. Tables, functions and nil all give an empty Variant.
engine::Variant to_variant(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TBOOLEAN: return lua_toboolean(L, index) != 0;
    case LUA_TNUMBER:
      if (lua_isinteger(L, index)) return static_cast<std::int64_t>(lua_tointeger(L, index));
      return static_cast<double>(lua_tonumber(L, index));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      // Built with the length, so text with zero bytes inside is kept whole.
      return std::string(text, length);
    }
    default: return {};
  }
}

// Pushes exactly one value whatever the kind; a kind without a branch here becomes nil. A
// dictionary is copied into a new table, level by level, so a mod that changes the table it got
// does not change the page's values.
void push_variant(lua_State* L, const engine::Variant& value) {
  if (value.is_bool()) lua_pushboolean(L, value.as_bool());
  else if (value.is_int()) lua_pushinteger(L, value.as_int());
  else if (value.is_real()) lua_pushnumber(L, value.as_real());
  else if (value.is_string()) lua_pushlstring(L, value.as_string().data(), value.as_string().size());
  else if (value.is_dictionary()) {
    lua_newtable(L);
    for (const auto& [k, v] : value.as_dictionary()) {
      // Entries whose key is not a string are left out of the table.
      if (!k.is_string()) continue;
      push_variant(L, v);
      lua_setfield(L, -2, k.as_string().c_str());
    }
  } else lua_pushnil(L);
}

engine::Dictionary params_of(lua_State* L, int index) {
  engine::Dictionary params;
  // A missing or non-table argument counts as no parameters, not as an error.
  if (lua_type(L, index) != LUA_TTABLE) return params;
  for (const char* key : {"min_value", "max_value", "step", "value", "exp_edit", "rounded", "allow_greater",
                          "allow_lesser"}) {
    // Raw: a metatable on the table runs no code of the mod's here.
    lua_pushstring(L, key);
    // The index must be counted from the bottom of the stack: the key just pushed would shift a
    // negative one. The callers pass 5.
    lua_rawget(L, index);
    engine::Variant v = to_variant(L, -1);
    lua_pop(L, 1);
    // Absent keys, and values to_variant cannot carry such as tables, are not set at all, so the
    // page can tell them from given ones.
    if (!v.is_nil()) params.set(key, v);
  }
  return params;
}

// A colour as hex text ("#rrggbb", "rrggbb", with "aa" after for alpha) or a table of r, g, b and a
// from 0 to 1 (a missing one is 1). False when the value is neither.
bool read_color(lua_State* L, int index, engine::Color& color) {
  if (lua_type(L, index) == LUA_TSTRING) {
    std::string text = lua_tostring(L, index);
    if (!text.empty() && text[0] == '#') text.erase(0, 1);
    if (text.size() != 6 && text.size() != 8) return false;
    double parts[4] = {1, 1, 1, 1};
    // Two digits make one channel: in "ff8000" ff is 15 * 16 + 15 = 255, giving 1.0, 80 is 128,
    // giving about 0.502, and 00 gives 0. With six digits the fourth part is never written and
    // alpha stays 1.
    for (std::size_t i = 0; i < text.size(); i += 2) {
      int value = 0;
      for (char c : {text[i], text[i + 1]}) {
        int digit = -1;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        if (digit < 0) return false;
        value = value * 16 + digit;
      }
      parts[i / 2] = value / 255.0;
    }
    color = {parts[0], parts[1], parts[2], parts[3]};
    return true;
  }
  if (lua_type(L, index) != LUA_TTABLE) return false;
  double parts[4] = {1, 1, 1, 1};
  const char* keys[] = {"r", "g", "b", "a"};
  for (int i = 0; i < 4; ++i) {
    // Raw, as for the number parameters.
    lua_pushstring(L, keys[i]);
    lua_rawget(L, index);
    // Tests the type itself, so a number written as text, like r = "0.5", makes the colour invalid
    // rather than being converted.
    if (lua_type(L, -1) == LUA_TNUMBER) {
      const double v = lua_tonumber(L, -1);
      // Out of range values are clamped, so 2 becomes 1 and -1 becomes 0. Infinities and NaN are
      // taken as 1, as if the channel were missing; clamp alone would let NaN through.
      parts[i] = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 1.0;
    } else if (!lua_isnil(L, -1)) {
      // The value is popped on this early way out too, so the caller gets its stack back as it
      // was.
      lua_pop(L, 1);
      return false;
    }
    lua_pop(L, 1);
  }
  color = {parts[0], parts[1], parts[2], parts[3]};
  return true;
}

void push_option(lua_State* L, Page* page, Option* option) {
  auto* ref = static_cast<OptionRef*>(lua_newuserdatauv(L, sizeof(OptionRef), 0));
  ref->page = page;
  ref->option = option;
  luaL_setmetatable(L, OPTION_META);
}

// page:add_*(path, label, ...): the option back, for drop-down items.
int page_add(lua_State* L, Kind kind) {
  Page* page = check_page(L, 1);
  const char* path = luaL_checkstring(L, 2);
  const char* label = luaL_optstring(L, 3, "");
  Option* option = nullptr;
  {
    switch (kind) {
      case Kind::Checkbutton: option = &page->add_bool(path, label, lua_toboolean(L, 4) != 0); break;
      case Kind::Spinbox:
        // lua_tonumber gives 0 for a missing or non-numeric value, so a spinbox or slider without
        // one starts from 0 rather than raising an error.
        option = &page->add_number_spinbox(path, label, lua_tonumber(L, 4), params_of(L, 5));
        break;
      case Kind::Slider:
        option = &page->add_number_slider(path, label, lua_tonumber(L, 4), params_of(L, 5));
        break;
      case Kind::String: {
        // The type check keeps the pointer from being null when the argument is missing. A number
        // is not taken as text either: it gives the empty string.
        const char* text = lua_type(L, 4) == LUA_TSTRING ? lua_tostring(L, 4) : "";
        option = &page->add_string_single(path, label, text);
        break;
      }
      case Kind::OptionButton:
        option = &page->add_dropdown_menu(path, label, static_cast<int>(lua_tointeger(L, 4)));
        break;
      case Kind::Label: {
        // An unknown alignment word, or none, stays centred.
        Align align = Align::Center;
        const char* a = lua_type(L, 4) == LUA_TSTRING ? lua_tostring(L, 4) : "center";
        if (!std::strcmp(a, "left")) align = Align::Left;
        else if (!std::strcmp(a, "right")) align = Align::Right;
        else if (!std::strcmp(a, "fill")) align = Align::Fill;
        engine::Color color{1, 1, 1, 1};
        // A nil or missing colour keeps white. A bad one raises the error before add_label runs,
        // so the page gets no half-described label.
        if (!lua_isnoneornil(L, 5) && !read_color(L, 5, color))
          return luaL_error(L, "add_label: a colour is hex text like \"#ff8000\" or a table {r =, g =, b =, a =}");
        option = &page->add_label(path, label, align, color);
        break;
      }
      // Takes no colour from Lua: a category gets add_category's default, white.
      case Kind::Category: option = &page->add_category(path, label); break;
    }
  }
  push_option(L, page, option);
  return 1;
}

int option_add_item(lua_State* L) {
  auto* ref = static_cast<OptionRef*>(luaL_checkudata(L, 1, OPTION_META));
  const char* name = luaL_checkstring(L, 2);
  // On an option that is not a drop-down the call does nothing. Either way the stack is cut back
  // to the option itself, which is returned, so calls chain:
  // add_item("Red"):add_separator():add_item("Blue").
  if (ref->option->kind == Kind::OptionButton) ref->page->add_item(*ref->option, name);
  lua_settop(L, 1);
  return 1;
}

int option_add_separator(lua_State* L) {
  auto* ref = static_cast<OptionRef*>(luaL_checkudata(L, 1, OPTION_META));
  if (ref->option->kind == Kind::OptionButton) ref->page->add_separator(*ref->option);
  lua_settop(L, 1);
  return 1;
}

int option_add_icon_item(lua_State* L) {
  auto* ref = static_cast<OptionRef*>(luaL_checkudata(L, 1, OPTION_META));
  const char* texture = luaL_checkstring(L, 2);
  const char* name = luaL_checkstring(L, 3);
  if (ref->option->kind == Kind::OptionButton) ref->page->add_icon_item(*ref->option, texture, name);
  lua_settop(L, 1);
  return 1;
}

int lua_clear_menu(lua_State* L) {
  library_of(L).clear_menu();
  return 0;
}

int lua_fill_menu(lua_State* L) {
  library_of(L).fill_menu();
  return 0;
}

int page_get(lua_State* L) {
  Page* page = check_page(L, 1);
  const char* path = luaL_checkstring(L, 2);
  push_variant(L, page->get(path));
  return 1;
}

int lua_generate_menu(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* display = luaL_optstring(L, 2, "My Options");
  void* owner = nullptr;
  // The state's allocator was given its LuaSandbox as user data, so this finds the sandbox from
  // any lua_State without a global or an upvalue.
  lua_getallocf(L, &owner);
  // A page is lasting state of the mod's, which no copy or rewind of the match brings back.
  if (static_cast<LuaSandbox*>(owner)->simulated_call)
    return luaL_error(L, "generate_menu: a hook of a simulated object makes no pages");
  // The userdata comes before the page: if Lua runs out of memory here, the error leaves before
  // the library has made a page.
  auto* slot = static_cast<Page**>(lua_newuserdatauv(L, sizeof(Page*), 0));
  luaL_setmetatable(L, PAGE_META);
  Page& page = library_of(L).generate_menu(name, display);
  *slot = &page;
  LuaSandbox& box = *static_cast<LuaSandbox*>([&] {
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    return ud;
  }());
  page.owner = &box;
  lua_pushvalue(L, -1);
  // luaL_ref pops the copy and keeps the page's object from being collected, so handlers can be
  // given the same object later. The original stays on top as the return value.
  page.lua_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  ModOptions* library = &library_of(L);
  page.on_signal = [library, &page](const std::string& signal) {
    // Read again at each signal, because unbind clears it when the state goes. The page itself
    // outlives the state, so the lambda may still be called then.
    LuaSandbox* owner = page.owner;
    if (!owner) return;
    lua_State* S = owner->state();
    // Cuts the five characters of "menu_": for page "my_mod", "menu_opened" gives
    // "_my_mod_opened". A new signal needs that prefix or its own case.
    const std::string handler = "_" + page.name() + "_" + (signal == "late_init" ? "late_init" : signal.substr(5));
    lua_getglobal(S, "ModOptions");
    // The global is looked up at each signal, so handlers may be defined after the page is made.
    // The mod can also overwrite `ModOptions`, hence the check before indexing it.
    if (lua_type(S, -1) != LUA_TTABLE) {
      lua_pop(S, 1);
      return;
    }
    lua_getfield(S, -1, handler.c_str());
    lua_remove(S, -2);
    if (lua_type(S, -1) != LUA_TFUNCTION) {
      lua_pop(S, 1);
      return;
    }
    lua_rawgeti(S, LUA_REGISTRYINDEX, page.lua_ref);
    engine::Expected<void> ran = owner->call(1, 0);
    if (!ran) engine::log_warning("mods", owner->name() + ": " + handler + ": " + ran.error());
    (void)library;
  };
  return 1;
}

// add_menu(page[, builder]): a builder that errors leaves its page out; the mod goes on.
int lua_add_menu(lua_State* L) {
  Page* page = check_page(L, 1);
  if (lua_isfunction(L, 2)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 1);
    const int status = lua_pcall(L, 1, 0, 0);
    // Running out of memory, or a stop set on the sandbox, is raised again. Otherwise this pcall
    // would swallow it and the mod would run on as if only its page had failed.
    if (status == LUA_ERRMEM) return lua_error(L);
    void* ud = nullptr;
    lua_getallocf(L, &ud);
    if (static_cast<LuaSandbox*>(ud)->stop_ != LuaSandbox::Stop::None) return lua_error(L);
    if (status != LUA_OK) {
      {
        // An error object that is neither a string nor a number has no text, so lua_tostring gives
        // null and "error" is logged.
        const std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "error";
        engine::log_warning("mods", "mod options: the page " + page->name() + " is off: " + message);
        library_of(L).drop(*page);
      }
      lua_pushboolean(L, 0);
      return 1;
    }
  }
  bool added = false;
  {
    // Reached after a builder that succeeded, or directly when no function was given. A refusal,
    // such as a name already in the window, is logged and returned to the mod as false.
    engine::Expected<void> result = library_of(L).add_menu(*page);
    if (!result) engine::log_warning("mods", "mod options: " + result.error());
    added = static_cast<bool>(result);
  }
  lua_pushboolean(L, added);
  return 1;
}

int lua_get_setting(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  const char* setting = luaL_checkstring(L, 2);
  push_variant(L, library_of(L).get_setting(name, setting));
  return 1;
}

}  // namespace

void ModOptions::bind(LuaSandbox& sandbox) {
  lua_State* L = sandbox.state();
  // True only when the state lacks this metatable. The table is pushed in both cases, which is why
  // the pop stands outside the block.
  if (luaL_newmetatable(L, PAGE_META)) {
    lua_newtable(L);
    const std::pair<const char*, lua_CFunction> adders[] = {
        {"add_bool", [](lua_State* S) { return page_add(S, Kind::Checkbutton); }},
        {"add_number_spinbox", [](lua_State* S) { return page_add(S, Kind::Spinbox); }},
        {"add_number_slider", [](lua_State* S) { return page_add(S, Kind::Slider); }},
        {"add_string_single", [](lua_State* S) { return page_add(S, Kind::String); }},
        {"add_dropdown_menu", [](lua_State* S) { return page_add(S, Kind::OptionButton); }},
        {"add_label", [](lua_State* S) { return page_add(S, Kind::Label); }},
        {"add_category", [](lua_State* S) { return page_add(S, Kind::Category); }},
        {"get", page_get},
    };
    for (const auto& [name, fn] : adders) {
      lua_pushcfunction(L, fn);
      lua_setfield(L, -2, name);
    }
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  if (luaL_newmetatable(L, OPTION_META)) {
    lua_newtable(L);
    lua_pushcfunction(L, option_add_item);
    lua_setfield(L, -2, "add_item");
    lua_pushcfunction(L, option_add_separator);
    lua_setfield(L, -2, "add_separator");
    lua_pushcfunction(L, option_add_icon_item);
    lua_setfield(L, -2, "add_icon_item");
    lua_setfield(L, -2, "__index");
  }
  lua_pop(L, 1);
  lua_newtable(L);
  const std::pair<const char*, lua_CFunction> functions[] = {
      {"generate_menu", lua_generate_menu}, {"add_menu", lua_add_menu}, {"get_setting", lua_get_setting}};
  for (const auto& [name, fn] : functions) {
    // Becomes upvalue 1, where library_of looks for it.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
  }
  // The window's own operations, as `ModOptions.menu`.
  lua_newtable(L);
  for (const auto& [name, fn] : {std::pair<const char*, lua_CFunction>{"clear_menu", lua_clear_menu},
                                 std::pair<const char*, lua_CFunction>{"fill_menu", lua_fill_menu}}) {
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, fn, 1);
    lua_setfield(L, -2, name);
  }
  lua_setfield(L, -2, "menu");
  lua_setglobal(L, "ModOptions");
}

void ModOptions::unbind(LuaSandbox& sandbox) {
  for (const auto& p : pages_)
    if (p->owner == &sandbox) {
      // The pages stay in the library and, if shown, in the window; they just stop calling Lua.
      // Clearing the owner stops on_signal itself, and clearing `handlers` makes emit skip it.
      p->owner = nullptr;
      p->handlers = false;
    }
}

}  // namespace mods::options

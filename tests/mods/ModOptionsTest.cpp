// The mod options library: pages built from a mod's Lua, their files, hostile files.
#include <gtest/gtest.h>

#include "engine/BetterRng.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ResourceTree.h"
#include "mods/LuaSandbox.h"
#include "mods/LuaScriptHost.h"
#include "mods/ModsTestSupport.h"
#include "mods/options/ModOptions.h"

namespace {

using mods::options::ModOptions;
using mods::options::Page;
using mods_test::TempDirTest;

// Every widget kind, as a mod builds it.
constexpr const char* MOD = R"(
local page = ModOptions.generate_menu("every_kind", "Every Kind")
ModOptions.add_menu(page, function(p)
  p:add_label("intro", "Settings of the test mod", "left")
  p:add_bool("fast", "Fast", false)
  p:add_number_spinbox("count", "Count", 5)
  p:add_string_single("title", "Title", "hello")
  p:add_dropdown_menu("mode", "Mode", 0):add_item("a"):add_separator():add_item("b")
  p:add_category("extra", "Extra")
  p:add_number_slider("extra/speed", "Speed", 30, {min_value = 20, max_value = 80})
  p:add_category("extra/deep", "Deep")
  p:add_bool("extra/deep/fast", "Fast too", true)
end)
local broken = ModOptions.generate_menu("broken", "Broken")
ModOptions.add_menu(broken, function(p) p:add_bool("x", "X") error("builder failed") end)
)";

// The settings files below root_/modoptions are what several Starts in one test have in common;
// the rest of a Start, Lua state and library included, is its own.
class ModOptionsTest : public TempDirTest {
 protected:
  // One start of the game: a library, a mod's state running the script.
  struct Start {
    // Order counts: rng and library are constructed before box, which is made with the one and
    // bound to the other, and box is destroyed before either.
    engine::BetterRng rng{1};
    ModOptions library;
    mods::LuaSandbox box;
    explicit Start(const std::filesystem::path& root) : library(root), box("test_mod", rng) {
      library.bind(box);
    }
    // ready() follows once the script has run through; afterwards the defaults of new pages are on
    // disk. A failing ASSERT leaves just this function, so the calling test goes on.
    void run(const std::string& source) {
      auto ran = box.run("mod", source);
      ASSERT_TRUE(ran) << ran.error();
      library.ready();
    }
    // Runs in the same Lua state as the script, so its globals are visible; tostring turns a
    // missing value into "nil". The expression must not raise an error, as the result is taken
    // unchecked.
    std::string lua(const std::string& expr) { return *box.run("q", "return tostring(" + expr + ")"); }
  };
  // Reads the file, not the page in memory. It returns a value, so it cannot use ASSERT; on a bad
  // file it marks a failure and hands back an empty dictionary.
  engine::Dictionary stored(const std::string& page) {
    auto parsed = engine::parse_json(read(root_ / "modoptions" / (page + ".json")));
    EXPECT_TRUE(parsed && parsed->is_dictionary());
    return parsed && parsed->is_dictionary() ? parsed->as_dictionary() : engine::Dictionary{};
  }
};

TEST_F(ModOptionsTest, EveryKindSavesItsDefaultsAndAFailingBuilderLeavesOnlyItsPageOut) {
  Start start(root_);
  start.run(MOD);
  ASSERT_EQ(start.library.menus().size(), 1u);
  EXPECT_EQ(start.library.page("broken"), nullptr);
  // A new page writes its defaults, in the order of the options, with tabs; labels keep nothing.
  const std::string text = read(root_ / "modoptions" / "every_kind.json");
  // Categories become nested objects, so fast and extra/deep/fast do not clash. The label and the
  // separator have no key, and mode holds an index.
  EXPECT_EQ(text,
            "{\n\t\"fast\": false,\n\t\"count\": 5,\n\t\"title\": \"hello\",\n\t\"mode\": 0,\n\t\"extra\": {\n"
            "\t\t\"speed\": 30,\n\t\t\"deep\": {\n\t\t\t\"fast\": true\n\t\t}\n\t}\n}\n");
  EXPECT_EQ(start.lua("ModOptions.get_setting('every_kind', 'extra/deep/fast')"), "true");
  EXPECT_EQ(start.lua("ModOptions.get_setting('every_kind', 'nope/x')"), "nil");
  EXPECT_EQ(start.lua("ModOptions.get_setting('missing', 'fast')"), "nil");
  // A change the option cannot keep is no change.
  Page& page = *start.library.page("every_kind");
  page.option_changed("fast", std::string("yes"));
  // mode has places 0 to 2, with the separator counted as 1, so 7 names no item.
  page.option_changed("mode", static_cast<std::int64_t>(7));
  EXPECT_FALSE(page.needs_to_save);
  EXPECT_EQ(page.get("fast"), engine::Variant(false));
  EXPECT_EQ(page.get("mode"), engine::Variant(0));
  page.option_changed("count", 2.7);
  EXPECT_EQ(page.get("count"), engine::Variant(3));
  EXPECT_TRUE(page.needs_to_save);
}

TEST_F(ModOptionsTest, ValuesSavedOnLeavingAreReadBackAtTheNextStart) {
  {
    Start start(root_);
    start.run(MOD);
    Page& page = *start.library.page("every_kind");
    // Each new value differs from its default (speed goes from 30 to 61, extra/deep/fast from true
    // to false), so a value lost on the way would show below.
    page.option_changed("fast", true);
    page.option_changed("count", static_cast<std::int64_t>(42));
    page.option_changed("title", std::string("changed"));
    page.option_changed("mode", static_cast<std::int64_t>(2));
    page.option_changed("extra/speed", static_cast<std::int64_t>(61));
    page.option_changed("extra/deep/fast", false);
    EXPECT_TRUE(page.needs_to_save);
    // option_changed alone sets the value in memory and the flag; this call writes the file that
    // the next Start reads.
    ASSERT_TRUE(start.library.save_settings(page));
  }
  Start next(root_);
  next.run(MOD);
  for (const auto& [path, shown] : std::vector<std::pair<std::string, std::string>>{
           {"fast", "true"}, {"count", "42"}, {"title", "changed"}, {"mode", "2"},
           {"extra/speed", "61"}, {"extra/deep/fast", "false"}})
    EXPECT_EQ(next.lua("ModOptions.get_setting('every_kind', '" + path + "')"), shown) << path;
}

TEST_F(ModOptionsTest, HostileFilesFallBackToDefaultsForWhatIsWrongAndKeepTheRest) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::pair<const char*, const char*>> expect;  // path, value as Lua shows it
  };
  // Numbers and indexes are handled differently: count 150 is clamped to 100 and speed 2.7 to its
  // lower bound 20, but mode 9 or -1 falls back to the default 0. Types are not converted, so
  // count "9" stays at 5. A number where the category extra should be an object costs the options
  // in it, while fast next to it is still read.
  const std::vector<Case> cases = {
      {"not json", "{not json", {{"fast", "false"}, {"count", "5"}}},
      {"an array", "[]", {{"fast", "false"}, {"title", "hello"}}},
      {"a number", "7", {{"count", "5"}}},
      {"wrong types", R"({"fast": "yes", "count": "9", "title": 3, "mode": true, "extra": {"speed": [1]}})",
       {{"fast", "false"}, {"count", "5"}, {"title", "hello"}, {"mode", "0"}, {"extra/speed", "30"}}},
      {"wrong types keep the right ones", R"({"fast": 1, "count": 12, "title": "kept"})",
       {{"fast", "false"}, {"count", "12"}, {"title", "kept"}}},
      {"numbers clamped, rounded", R"({"count": 150, "extra": {"speed": 2.7}})",
       {{"count", "100"}, {"extra/speed", "20"}}},
      {"fraction rounds", R"({"count": 2.7})", {{"count", "3"}}},
      {"index out of range", R"({"mode": 9})", {{"mode", "0"}}},
      {"negative index", R"({"mode": -1})", {{"mode", "0"}}},
      {"category as a value", R"({"extra": 5, "fast": true})", {{"fast", "true"}, {"extra/speed", "30"}}},
      {"unknown keys", R"({"ghost": 1, "extra": {"self": 3, "deep": {"fast": false}}})",
       {{"extra/deep/fast", "false"}}},
      {"deeply nested", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
       {{"fast", "false"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write(root_ / "modoptions" / "every_kind.json", c.file);
    Start start(root_);
    start.run(MOD);
    for (const auto& [path, shown] : c.expect)
      EXPECT_EQ(start.lua(std::string("ModOptions.get_setting('every_kind', '") + path + "')"), shown) << path;
    // Saved, the file is an object of good values again, keeping the keys the page lacks.
    ASSERT_TRUE(start.library.save_settings(*start.library.page("every_kind")));
    engine::Dictionary now = stored("every_kind");
    // Holds even where the file had "yes", 1 or the number 5 in these places: the save puts the
    // right type back.
    EXPECT_TRUE(now.get("fast").is_bool());
    EXPECT_TRUE(now.get("extra").is_dictionary());
    if (std::string(c.name) == "unknown keys") {
      EXPECT_TRUE(now.has("ghost"));
    }
  }
}

TEST_F(ModOptionsTest, FileNamesAndPaths) {
  // One underscore per replaced character: the colon and the space after it give two, the dot one.
  // Slashes and backslashes go as well, so a page name stays a single file name.
  EXPECT_EQ(ModOptions::sanitize_string("Fast Mode: 2.0"), "Fast_Mode__2_0");
  EXPECT_EQ(ModOptions::sanitize_string("a/../b\\c<>\"?*"), "a____b_c_____");
  ModOptions library(root_);
  EXPECT_EQ(library.get_file_path("Fast Mode: 2.0"), root_ / "modoptions" / "Fast_Mode__2_0.json");
}

TEST_F(ModOptionsTest, OptionsAddedWhileInUseStoreBesideANewCategory) {
  Start start(root_);
  start.run(MOD);
  Page& page = *start.library.page("every_kind");
  // An option for the known category extra is stored inside its object. The category added now
  // gets none: the file has true under added itself, and inner next to it at the top level.
  page.add_bool("extra/late", "Late", true);
  page.add_category("added", "Added");
  page.add_bool("added/inner", "Inner", true);
  ASSERT_TRUE(start.library.save_settings(page));
  engine::Dictionary now = stored("every_kind");
  EXPECT_EQ(now.get("added"), engine::Variant(true));
  EXPECT_EQ(now.get("inner"), engine::Variant(true));
  EXPECT_EQ(now.get("extra").as_dictionary().get("late"), engine::Variant(true));
  // An option under a category the page lacks is not placed.
  EXPECT_FALSE(page.add_bool("nowhere/x", "X").placed);
}

TEST_F(ModOptionsTest, AnUnwritableFolderKeepsTheValuesInMemory) {
  // A plain file of that name keeps the folder from being created, so the settings cannot be
  // written. The page is still added.
  write(root_ / "modoptions", "a file where the folder should be");
  Start start(root_);
  start.run(MOD);
  Page& page = *start.library.page("every_kind");
  page.option_changed("fast", true);
  EXPECT_FALSE(start.library.save_settings(page));
  EXPECT_EQ(start.lua("ModOptions.get_setting('every_kind', 'fast')"), "true");
}

// Two mods whose page names map to one file: the second page is refused with its reason, and the
// first keeps its settings.
TEST_F(ModOptionsTest, APageWhoseFileIsTakenIsRefused) {
  engine::LogCapture log;
  Start start(root_);
  // Both names become a_b.json, a space being replaced by an underscore. The defaults differ, true
  // and false, so the file shows at the end whose values it holds. first and second are globals,
  // to be read from later chunks.
  start.run(R"(
    first = ModOptions.add_menu(ModOptions.generate_menu("a b", "A"), function(p) p:add_bool("fast", "Fast", true) end)
    second = ModOptions.add_menu(ModOptions.generate_menu("a_b", "B"), function(p) p:add_bool("fast", "Fast", false) end)
  )");
  EXPECT_EQ(start.lua("first"), "true");
  EXPECT_EQ(start.lua("second"), "false");
  ASSERT_EQ(start.library.menus().size(), 1u);
  EXPECT_EQ(start.library.page("a_b"), nullptr);
  EXPECT_TRUE(
      log.contains("mod options: the page a_b is refused: its settings file modoptions/a_b.json belongs to the page a b"));
  ASSERT_TRUE(start.library.save_settings(*start.library.page("a b")));
  EXPECT_EQ(stored("a_b").get("fast"), engine::Variant(true));
}

TEST_F(ModOptionsTest, HandlersByNameSeeOpeningAndClosing) {
  Start start(root_);
  // A handler is found by its name: underscore, page, underscore, event, here _p_opened for
  // menu_opened. They are set before the page exists, and the page is added without a builder.
  start.run(R"(
    seen = ""
    ModOptions._p_opened = function(page) seen = seen .. "o" end
    ModOptions._p_closed = function(page) seen = seen .. "c" error("handler failed") end
    ModOptions._p_late_init = function(page) seen = seen .. "l" end
    ModOptions.add_menu(ModOptions.generate_menu("p", "P"))
  )");
  Page& page = *start.library.page("p");
  page.emit("menu_opened");
  page.emit("menu_closed");
  // The error in _p_closed was raised after its letter was noted; it neither reaches the test nor
  // keeps this later handler from running.
  start.library.late_init();
  EXPECT_EQ(start.lua("seen"), "ocl");
}

// Through the game's script host: every mod's state has the library, and a mod that fails after
// building a page leaves a page without handlers, never one that calls into a state that is gone.
TEST_F(ModOptionsTest, TheScriptHostBindsEveryModAndReleasesOneThatFails) {
  engine::BetterRng rng(1);
  ModOptions library(root_);
  std::vector<mods::ModRecord> records;
  for (const char* name : {"good", "bad"}) {
    mods::ModRecord record;
    record.script_path = std::string("res://") + name + "/main.lua";
    record.manifest = engine::Dictionary{{"name", name}};
    records.push_back(record);
  }
  {
    // The inner scope ends the host, and with it the Lua states, while library and pages live on;
    // the checks after it depend on that order.
    mods::LuaScriptHost host(rng);
    // Both hooks have to be in place before load_entry: the scripts use ModOptions, and unbinding
    // is what takes a page's handlers away when its state goes.
    host.prepare = [&](mods::LuaSandbox& box) { library.bind(box); };
    host.release = [&](mods::LuaSandbox& box) { library.unbind(box); };
    const char* sources[] = {R"(
           local p = ModOptions.generate_menu("good", "Good")
           ModOptions.add_menu(p, function(p) p:add_bool("on", "On", true) end)
           ModOptions._good_opened = function(page) opened = true end)",
                             R"(
           ModOptions._bad_opened = function(page) opened = true end
           ModOptions.add_menu(ModOptions.generate_menu("bad", "Bad"))
           error("the mod fails after its page"))"};
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Loading succeeds for bad too: its error() is raised as the script runs, which is at
      // start_entry.
      ASSERT_TRUE(host.load_entry(records[i], sources[i]));
    }
    EXPECT_TRUE(host.start_entry(records[0]));
    EXPECT_FALSE(host.start_entry(records[1]));
    library.ready();
    library.page("bad")->emit("menu_opened");  // its state is gone: nothing runs
    library.page("good")->emit("menu_opened");
    // opened is a global of a mod's own state, so it is asked in the sandbox of good, found by its
    // script path.
    EXPECT_EQ(*host.sandbox(records[0].script_path)->run("q", "return tostring(opened)"), "true");
    EXPECT_EQ(library.get_setting("good", "on"), engine::Variant(true));
  }
  // The host went first: the pages stay readable and call nothing.
  library.page("good")->emit("menu_opened");
  EXPECT_EQ(library.get_setting("good", "on"), engine::Variant(true));
}

// The exponential scale of a slider: small values get most of its length, the ends stay the bounds,
// values land on a step, and a place maps back to itself.
TEST_F(ModOptionsTest, ExponentialSlidersSpreadSmallValuesAndKeepTheirBounds) {
  using mods::options::NumberParams;
  struct Case {
    const char* name;
    NumberParams params;
    // ratio is the place on the slider, from 0 to 1, and value what it must give after rounding to
    // a step.
    double ratio, value;
  };
  const auto params = [](double lo, double hi, double step, bool exp) {
    NumberParams n;
    n.min_value = lo;
    n.max_value = hi;
    n.step = step;
    n.exp_edit = exp;
    return n;
  };
  // Linear: 20 + 0.52 * 60 = 51.2, which the step of 10 turns into 50. Exponential from 1 to
  // 10000: the middle is sqrt(10000) = 100 and a quarter is 10. From 0 a logarithm has no start; 9
  // fits a scale shifted by one, sqrt(100) - 1. With 0.5 to 8 the middle is sqrt(4) = 2. Equal
  // bounds leave no range to divide by, and the place 0.5 still gives 5.
  const Case cases[] = {
      {"linear middle", params(0, 100, 1, false), 0.5, 50},
      {"linear on a step", params(20, 80, 10, false), 0.52, 50},
      {"exp from 1: the middle is the geometric mean", params(1, 10000, 1, true), 0.5, 100},
      {"exp from 1: a quarter", params(1, 10000, 1, true), 0.25, 10},
      {"exp start", params(1, 10000, 1, true), 0, 1},
      {"exp end", params(1, 10000, 1, true), 1, 10000},
      {"exp from 0 reaches 0", params(0, 99, 1, true), 0, 0},
      {"exp from 0: the middle", params(0, 99, 1, true), 0.5, 9},
      {"exp from -10 to 90", params(-10, 90, 1, true), 1, 90},
      {"exp with fractions", params(0.5, 8, 0.25, true), 0.5, 2},
      {"outside the slider clamps", params(1, 100, 1, true), 7, 100},
      {"no range", params(5, 5, 1, true), 0.5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.params.from_ratio(c.ratio), c.value, 1e-9);
    // Taken from the value, not from the ratio: place 0.52 gives 50, which lies at 0.5. So the way
    // back is checked by the value it gives again.
    const double back = c.params.to_ratio(c.value);
    EXPECT_GE(back, 0);
    EXPECT_LE(back, 1);
    EXPECT_NEAR(c.params.from_ratio(back), c.value, 1e-9);
  }
  // NaN fails every ordered comparison, so clamping by comparing would let it through; the slider
  // gets its start instead.
  EXPECT_EQ(params(1, 100, 1, true).to_ratio(std::nan("")), 0);
}

// A small mod that uses the rest of the library: label colours, icon items, the exponential flag,
// and the window's clear_menu and fill_menu.
constexpr const char* MORE_MOD = R"(
local page = ModOptions.generate_menu("more", "More")
ModOptions.add_menu(page, function(p)
  p:add_label("hex", "Hex", "left", "#ff8000")
  p:add_label("alpha", "Alpha", "right", "00ff0080")
  p:add_label("table", "Table", "center", {r = 0, g = 0.5, b = 1})
  p:add_label("plain", "Plain")
  p:add_number_slider("zoom", "Zoom", 10, {min_value = 1, max_value = 1000, exp_edit = true})
  p:add_dropdown_menu("skin", "Skin", 0):add_item("Plain"):add_icon_item("res://icons/red.png", "Red")
    :add_icon_item("res://icons/missing.png", "Lost")
  p:add_bool("fast", "Fast", false)
end)
for _, colour in ipairs({"#12345", "#gg0000", {r = "red"}, 5}) do
  local bad = ModOptions.generate_menu("bad", "Bad")
  assert(not ModOptions.add_menu(bad, function(p) p:add_label("x", "X", "left", colour) end))
end
)";

TEST_F(ModOptionsTest, LabelColoursIconItemsAndTheExponentialFlagComeFromLua) {
  write(root_ / "data" / "icons" / "red.png", "not really a png, but bytes");
  engine::ResourceTree tree(root_ / "data");
  Start start(root_);
  // Set before the script runs, as the builder in it already adds icon items.
  start.library.resources = &tree;
  start.run(MORE_MOD);
  // The script tries four bad colours: five digits, letters beyond f, text as a channel and a
  // plain number.
  ASSERT_EQ(start.library.menus().size(), 1u) << "every bad colour leaves its page out";
  Page& page = *start.library.page("more");
  std::map<std::string, mods::options::Option*> by_name;
  for (mods::options::Option* o : page.top()) by_name[o->internal_name] = o;
  // Hex 80 is 128, hence 128 / 255. The # may be left out, a fourth pair of digits is alpha, and
  // without one alpha is 1. A label with neither alignment nor colour is centred and white.
  const struct {
    const char* name;
    engine::Color color;
    mods::options::Align align;
  } labels[] = {{"hex", {1, 128 / 255.0, 0, 1}, mods::options::Align::Left},
                {"alpha", {0, 1, 0, 128 / 255.0}, mods::options::Align::Right},
                {"table", {0, 0.5, 1, 1}, mods::options::Align::Center},
                {"plain", {1, 1, 1, 1}, mods::options::Align::Center}};
  for (const auto& l : labels) {
    SCOPED_TRACE(l.name);
    ASSERT_TRUE(by_name.count(l.name));
    EXPECT_EQ(by_name[l.name]->color, l.color);
    EXPECT_EQ(by_name[l.name]->align, l.align);
  }
  EXPECT_TRUE(by_name["zoom"]->number.exp_edit);
  const auto& items = by_name["skin"]->items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[1].type, "item_ic");
  EXPECT_EQ(items[1].icon, "res://icons/red.png");
  ASSERT_NE(items[1].image, nullptr);
  EXPECT_EQ(*items[1].image, "not really a png, but bytes");
  EXPECT_EQ(items[2].type, "item_ic");
  EXPECT_EQ(items[2].image, nullptr) << "an unreadable icon leaves the item without it";
  // A path is read once, however many items show it.
  page.add_icon_item(*by_name["skin"], "res://icons/red.png", "Red again");
  EXPECT_EQ(items[3].image, items[1].image);
  // The icon item takes its place in the numbering.
  page.option_changed("skin", static_cast<std::int64_t>(2));
  EXPECT_EQ(start.lua("ModOptions.get_setting('more', 'skin')"), "2");
}

TEST_F(ModOptionsTest, ClearMenuFromLuaSavesChangesAndEmptiesTheWindowForGood) {
  Start start(root_);
  start.run(MOD);
  int cleared = 0;
  start.library.on_menus_cleared = [&] { ++cleared; };
  // Changed but not saved by the test, so clear_menu has to write it.
  start.library.page("every_kind")->option_changed("fast", true);
  ASSERT_TRUE(start.box.run("clear", R"(
    ModOptions.menu.clear_menu()
    ModOptions.menu.fill_menu()
  )"));
  // Once for both calls; fill_menu after clear_menu brings no page back.
  EXPECT_EQ(cleared, 1);
  EXPECT_TRUE(start.library.menus().empty());
  EXPECT_EQ(start.lua("ModOptions.get_setting('every_kind', 'fast')"), "nil");
  // The player's change was not lost with the page.
  EXPECT_EQ(stored("every_kind").get("fast"), engine::Variant(true));
  // A new page of the same name comes in, with what the file kept.
  auto again = start.box.run("again", R"(
    local old = ModOptions.generate_menu("every_kind", "Every Kind")
    local back = ModOptions.add_menu(old, function(p) p:add_bool("fast", "Fast", false) end)
    return tostring(back)
  )");
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(*again, "true");
  EXPECT_EQ(start.lua("ModOptions.get_setting('every_kind', 'fast')"), "true") << "read back from its file";
  ASSERT_EQ(start.library.menus().size(), 1u);
}

// A page left out by its failed builder, and a page taken out by clear_menu, are still the mod's to
// call: nothing is freed under it.
TEST_F(ModOptionsTest, PagesOutOfTheWindowStaySafeToCall) {
  Start start(root_);
  // failed, shown and drop are globals, so the chunk run after clear_menu still holds pages and an
  // option that the window has let go.
  start.run(R"(
    failed = ModOptions.generate_menu("failed", "Failed")
    ModOptions.add_menu(failed, function(p) p:add_bool("x", "X") error("builder failed") end)
    shown = ModOptions.generate_menu("shown", "Shown")
    ModOptions.add_menu(shown, function(p) drop = p:add_dropdown_menu("d", "D") end)
  )");
  ASSERT_TRUE(start.box.run("clear", "ModOptions.menu.clear_menu()"));
  auto used = start.box.run("use", R"(
    failed:add_bool("y", "Y", true)
    shown:add_string_single("s", "S", "t")
    drop:add_item("a"):add_separator():add_icon_item("res://none.png", "b")
    return tostring(ModOptions.add_menu(failed)) .. " " .. tostring(ModOptions.add_menu(shown)) .. " " ..
        tostring(failed:get("y"))
  )");
  ASSERT_TRUE(used) << used.error();
  // Neither page can be added again, and y reads as nil although add_bool was given true; none of
  // the calls raises an error.
  EXPECT_EQ(*used, "false false nil");
  EXPECT_TRUE(start.library.menus().empty());
}

}  // namespace

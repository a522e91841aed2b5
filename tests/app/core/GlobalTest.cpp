/*
 * Checks the program's settings object against a real playerdata.json in a temporary folder, and
 * then its pointer tracking, hit tests, version rule, folder listing and current match. The
 * fixture writes that file by hand, runs a Global over it and reads the result back through the
 * JSON parser, so the fields in memory and the stored text are both pinned. Option changes are
 * queued, so a test must call end_frame() before it looks for them in the file. Starting a second
 * Global on the same folder plays the next run of the program. Tests that build Global without
 * start() also pin what already works before the settings are loaded.
 */
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/core/Global.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "sim/match/Game.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using engine::Variant;

// Compared as a whole list, so the order of the keys in a newly written file is pinned along with
// the set.
const std::vector<std::string> TOP_LEVEL_KEYS = {"username", "last_style", "last_game_format",
                                                 "opened_mod_sensitive_versions", "options"};

// Keeps the dictionary's own order, which the order checks rely on. A key that is no string
// becomes "?" and so shows up as a mismatch.
std::vector<std::string> keys_of(const engine::Dictionary& dict) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : dict) keys.push_back(key.is_string() ? key.as_string() : "?");
  return keys;
}

// googletest builds a new fixture for each test, so no settings file is carried from one test to
// another.
class GlobalTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
  // folder.
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  fs::path dir() const { return fs::path(dir_.path().toStdString()); }
  fs::path file_path() const { return dir() / "playerdata.json"; }

  // The caller owns the object; letting the pointer go ends that run of the program.
  std::unique_ptr<Global> start_global() {
    auto global = std::make_unique<Global>(dir());
    global->start();
    return global;
  }

  // What a frame's end does: runs the deferred calls, among them the coalesced save.
  static void end_frame() {
    // Delivers the calls already queued; processEvents then handles what the event loop still
    // holds, including what those calls posted.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }

  // A missing file and an empty one both give "", so a test that must tell them apart has to ask
  // in another way.
  std::string file_text() const { return engine::read_file(file_path()).value_or(""); }

  // Reads and parses anew on each call. Text that is missing, broken or no object gives an empty
  // dictionary, so the caller sees absent keys.
  engine::Dictionary file() const {
    const auto parsed = engine::parse_json(file_text());
    return parsed && parsed->is_dictionary() ? parsed->as_dictionary() : engine::Dictionary{};
  }

  engine::Dictionary file_options() const {
    const Variant options = file().get("options");
    return options.is_dictionary() ? options.as_dictionary() : engine::Dictionary{};
  }

  // Binary mode keeps the bytes as given, with no newline translation, which matters for content
  // that is deliberately not JSON.
  void write_text(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  // The ASSERT leaves just this helper when it fails; the calling test is marked as failed but
  // runs on.
  void write_file(const engine::Dictionary& data) {
    ASSERT_TRUE(engine::write_file_atomic(file_path(), engine::to_json_text(Variant(data), 2)));
  }

  // A file holding only the given options.
  void write_options(const engine::Dictionary& options) {
    // The other top-level keys hold their defaults. set() replaces the whole options object, so an
    // option that is not given is absent from the file and has to get its default on load.
    engine::Dictionary data = Global::get_default_player_data();
    data.set("options", options);
    write_file(data);
  }

  // A temporary file still present after a save means that the write was not finished by its
  // rename. Subfolders are not searched.
  std::vector<std::string> leftover_temp_files() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(dir()))
      if (entry.path().extension() == ".tmp") found.push_back(entry.path().filename().string());
    return found;
  }

  // Removes the folder and its contents when the fixture is destroyed.
  QTemporaryDir dir_;
};

TEST_F(GlobalTest, FirstStartWritesTheDefaultPlayerData) {
  auto global = start_global();
  end_frame();

  const engine::Dictionary data = file();
  EXPECT_EQ(keys_of(data), TOP_LEVEL_KEYS);
  EXPECT_FALSE(data.has("hotkeys"));
  EXPECT_EQ(keys_of(file_options()), Global::option_names());
  EXPECT_EQ(file_options().size(), static_cast<std::size_t>(Global::OPTION_COUNT));
  // Written values equal the built-in defaults, types included (1.0 stays a real).
  EXPECT_EQ(file_options(), Global::get_default_player_data().get("options").as_dictionary());
  // The four characters are the brace, a newline and two spaces: the file is indented by 2, not
  // written on one line.
  EXPECT_EQ(file_text().substr(0, 4), "{\n  ");

  EXPECT_EQ(global->ghost_speed, 2);
  EXPECT_EQ(global->replay_version_mode, "warn");
  EXPECT_DOUBLE_EQ(global->name_saturation, 0.5);
  EXPECT_DOUBLE_EQ(global->touch_readout_size, 1.0);
  EXPECT_TRUE(global->blocked_users.empty());
  EXPECT_EQ(global->target_fps, Global::FRAME_CAP);
  EXPECT_TRUE(leftover_temp_files().empty());
}

// Gives each option a value unlike its default, chosen by the default's type, then reads them all
// back in a second run. An option that was not stored would return its default and fail.
TEST_F(GlobalTest, EveryOptionRoundTripsInOrder) {
  std::map<std::string, Variant> expected;
  {
    auto global = start_global();
    const engine::Dictionary defaults = Global::get_default_player_data().get("options").as_dictionary();
    for (const std::string& name : Global::option_names()) {
      const Variant def = defaults.get(name);
      // Stays nil if no branch below knows the type, so an option of a new type stops the test at
      // the ASSERT until a branch is added for it.
      Variant changed;
      if (def.is_bool()) changed = !def.as_bool();
      // The speed ids run from 1 to 5, so 7 would be refused for ghost_speed.
      if (def.is_int()) changed = name == "ghost_speed" ? 4 : 7;
      // One value for all real options: it must lie in each one's range and differ from each
      // default. A quarter is exact in binary, so it can be compared for equality after the trip
      // through text.
      if (def.is_real()) changed = 0.25;
      // The mode takes certain words only, so free text such as "Ada" would be refused there.
      if (def.is_string()) changed = name == "replay_version_mode" ? "same" : "Ada";
      if (def.is_array()) changed = engine::Array{Variant("76561198000000001"), Variant("42")};
      ASSERT_FALSE(changed.is_nil()) << name;
      ASSERT_TRUE(global->save_option(name, changed)) << name;
      // The server index is picked afresh every run; only its default is stored.
      expected[name] = name == "default_dojo" ? Variant(0) : changed;
    }
    // The save is still queued here, so it has to run before the scope ends and takes the Global
    // with it.
    end_frame();
  }
  EXPECT_EQ(keys_of(file_options()), Global::option_names());

  auto again = start_global();
  for (const std::string& name : Global::option_names()) EXPECT_EQ(again->get(name), expected[name]) << name;
}

// Puts an unknown key first and leaves out some standard ones, which shows whether a save keeps
// foreign data and whether it reorders or fills up the file.
TEST_F(GlobalTest, KeysOfOtherVersionsSurviveEverySave) {
  engine::Dictionary data;
  data.set("from_the_future", engine::Dictionary{{"nested", engine::Array{1, 2}}});
  data.set("username", "bob");
  data.set("hotkeys", engine::Dictionary{{"toggle_hud", 123}});
  // "retired_option" is no option, so the rewrite of this object has to drop it, whereas unknown
  // keys at the top level stay.
  data.set("options", engine::Dictionary{{"show_hitboxes", false}, {"retired_option", 5}});
  write_file(data);

  auto global = start_global();
  ASSERT_TRUE(global->save_option("show_hitboxes", true));
  end_frame();
  // Read back below without an end_frame(): the user name is written at once, unlike an option.
  ASSERT_TRUE(global->save_username("alice"));

  const engine::Dictionary saved = file();
  // A save merges into the file as it stands: its keys keep their order, none are added.
  EXPECT_EQ(keys_of(saved), (std::vector<std::string>{"from_the_future", "username", "hotkeys", "options"}));
  EXPECT_EQ(saved.get("from_the_future"), data.get("from_the_future"));
  EXPECT_EQ(saved.get("hotkeys"), data.get("hotkeys"));
  EXPECT_EQ(saved.get("username"), Variant("alice"));
  // The options object is rewritten whole: every option, and nothing that is no option.
  EXPECT_EQ(keys_of(file_options()), Global::option_names());
  EXPECT_EQ(file_options().get("show_hitboxes"), Variant(true));
}

// Each row stores one value, starts a Global over it and compares the option it ends up with.
TEST_F(GlobalTest, StoredValuesGoThroughTheirOptionsTypeAndRange) {
  struct Case {
    const char* name;
    Variant stored;
    Variant expected;
  };
  // A value of the wrong type or out of range gives the default, not the nearest legal value:
  // ghost_speed 9 becomes 2, not 5. Numbers change type only if nothing is lost, so 3.0 is taken
  // as 3 while 2.5 is refused, and a flag is no number nor a number a flag. A list with one wrong
  // element is refused whole: "1" and 2 give an empty list, not a list with "1".
  const Case cases[] = {
      {"ghost_speed", "fast", 2},
      {"ghost_speed", 9, 2},
      {"ghost_speed", 2.5, 2},
      {"ghost_speed", 3.0, 3},
      {"default_dojo", -1, 0},
      {"master_value", "loud", 1.0},
      {"master_value", 1.5, 1.0},
      {"music_value", 0, 0.0},
      {"name_hue", Variant(), 0.0},
      {"touch_readout_size", true, 1.0},
      {"touch_readout_size", 0, 1.0},
      {"touch_readout_size", 1.5, 1.5},
      {"show_hitboxes", 1, false},
      {"show_extra_info", true, true},
      {"replay_version_mode", "newest", "warn"},
      {"replay_version_mode", "same", "same"},
      {"custom_name", 5, ""},
      {"blocked_users", "123", engine::Array{}},
      {"blocked_users", engine::Array{Variant("1"), Variant(2)}, engine::Array{}},
      {"blocked_users", engine::Array{Variant("1"), Variant("2")}, engine::Array{Variant("1"), Variant("2")}},
  };
  for (const Case& c : cases) {
    // Names the row in a failure message, since all rows share the same checks.
    SCOPED_TRACE(std::string(c.name) + " = " + c.stored.to_display_string());
    engine::Dictionary options;
    options.set(c.name, c.stored);
    // A good value after the bad one still applies.
    options.set("show_health_count", true);
    write_options(options);
    auto global = start_global();
    EXPECT_EQ(global->get(c.name), c.expected);
    EXPECT_TRUE(global->show_health_count);
  }
}

// The names stored here are also fields of Global. Except for the forfeit switch they must keep
// their run-time values, whatever the file says.
TEST_F(GlobalTest, OnlyTheForfeitSwitchAmongRunTimeFieldsIsTakenFromTheFile) {
  engine::Dictionary options;
  for (const char* name : {"forfeit_buttons_enabled", "winws_detected", "mobile_ui", "reloading", "css_open"})
    options.set(name, true);
  options.set("target_fps", 5);
  // 4 is a valid playback id, the one for 0.25, so it is the field that is not loaded and not the
  // value that is refused.
  options.set("playback_speed_mod", 4);
  write_options(options);

  auto global = start_global();
  EXPECT_TRUE(global->forfeit_buttons_enabled);
  EXPECT_FALSE(global->winws_detected);
  EXPECT_FALSE(global->mobile_ui);
  EXPECT_FALSE(global->reloading);
  EXPECT_FALSE(global->css_open);
  EXPECT_EQ(global->target_fps, Global::FRAME_CAP);
  EXPECT_EQ(global->playback_speed_mod, 1);

  // A switch stored as anything but a flag is ignored.
  options.set("forfeit_buttons_enabled", "yes");
  write_options(options);
  EXPECT_FALSE(start_global()->forfeit_buttons_enabled);

  // An "options" that is no object counts as empty.
  engine::Dictionary data = Global::get_default_player_data();
  data.set("options", engine::Array{true});
  write_file(data);
  auto second = start_global();
  EXPECT_EQ(second->ghost_speed, 2);
}

TEST_F(GlobalTest, DamagedFileIsKeptAsideAndTheDefaultsUsed) {
  // "[1, 2]", "42" and the quoted text are valid JSON, yet they count as damaged because the top
  // level must be an object. The empty file does too.
  const std::string contents[] = {"{\"options\": {", "[1, 2]", "", "42", "\"text\"", "\xff\xfe{}"};
  for (const std::string& content : contents) {
    SCOPED_TRACE("content: " + content);
    // Empties the folder so that the name ending in .bad is free in each round; otherwise the
    // second content would be kept under a numbered name.
    fs::remove_all(dir());
    fs::create_directories(dir());
    write_text(file_path(), content);

    // Has to exist before the start, because the warning comes while the file is loaded.
    engine::LogCapture log;
    auto global = start_global();
    const fs::path kept = dir() / "playerdata.json.bad";
    EXPECT_EQ(engine::read_file(kept), content);
    // The warning must name the kept copy, so that the user can find the old data.
    const bool warned = std::any_of(log.lines().begin(), log.lines().end(), [](const engine::LogLine& line) {
      return line.level == engine::LogLevel::Warning && line.subsystem == "Global" &&
             line.message.find("playerdata.json.bad") != std::string::npos;
    });
    EXPECT_TRUE(warned);
    EXPECT_EQ(global->ghost_speed, 2);
    end_frame();
    // The damaged file was moved out of the way, so the save writes a full default file in its
    // place.
    EXPECT_EQ(keys_of(file()), TOP_LEVEL_KEYS);
  }

  // An earlier kept copy is never replaced: the next one takes a numbered name.
  write_text(file_path(), "second damage");
  auto global = start_global();
  // This copy is from the last round of the loop, whose folder was not emptied afterwards.
  EXPECT_EQ(engine::read_file(dir() / "playerdata.json.bad"), "\xff\xfe{}");
  EXPECT_EQ(engine::read_file(dir() / "playerdata.json.bad.1"), "second damage");
}

TEST_F(GlobalTest, ChangesOfOneFrameAreSavedOnceAtItsEnd) {
  auto global = start_global();
  // Gets any save left from the first start out of the way before the writes are counted.
  end_frame();

  struct Write {
    fs::path path;
    fs::path temp;
  };
  std::vector<Write> writes;
  bool fail = false;
  // Notes both paths and then does the real write, so the file can still be read back. With fail
  // set it returns an error and leaves the disk alone.
  global->set_file_writer([&](const fs::path& path, std::string_view content, const fs::path& temp) {
    writes.push_back({path, temp});
    if (fail) return engine::FileResult(engine::fail("disk full"));
    return engine::write_file_atomic(path, content, temp);
  });

  // Five changes, made through named setters and through save_option, must end in one write that
  // holds all of them.
  global->set_show_border_art(false);
  ASSERT_TRUE(global->save_option("show_hitboxes", true));
  ASSERT_TRUE(global->save_option("ghost_speed", 5));
  global->set_fullscreen(true);
  global->set_touch_readout_size(1.5);
  EXPECT_TRUE(writes.empty());
  end_frame();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, file_path());
  // The process id in the name keeps two running programs from writing to the same temporary file.
  EXPECT_EQ(writes[0].temp,
            dir() / ("playerdata.json." + std::to_string(QCoreApplication::applicationPid()) + ".tmp"));
  const engine::Dictionary options = file_options();
  EXPECT_EQ(options.get("show_border_art"), Variant(false));
  EXPECT_EQ(options.get("show_hitboxes"), Variant(true));
  EXPECT_EQ(options.get("ghost_speed"), Variant(5));
  EXPECT_EQ(options.get("fullscreen"), Variant(true));
  EXPECT_EQ(options.get("touch_readout_size"), Variant(1.5));
  EXPECT_TRUE(leftover_temp_files().empty());

  // A frame without changes writes nothing; the next change gets its own save.
  end_frame();
  // The count is a running total: still 1 after the idle frame, 2 after the next change.
  EXPECT_EQ(writes.size(), 1u);
  global->set_show_boot_ui(true);
  end_frame();
  EXPECT_EQ(writes.size(), 2u);

  // A refused value changes nothing and schedules nothing.
  EXPECT_FALSE(global->save_option("ghost_speed", 0));
  EXPECT_FALSE(global->save_option("no_such_option", true));
  end_frame();
  EXPECT_EQ(writes.size(), 2u);
  EXPECT_EQ(global->ghost_speed, 5);

  // A failed write leaves the file as it was and says so.
  const std::string before = file_text();
  fail = true;
  engine::LogCapture log;
  global->set_show_border_art(true);
  end_frame();
  EXPECT_EQ(file_text(), before);
  EXPECT_TRUE(log.contains("disk full"));
}

TEST_F(GlobalTest, OptionSignalsAndTheLayoutSwitch) {
  auto global = start_global();
  QSignalSpy changed(global.get(), &Global::option_changed);
  QSignalSpy layout(global.get(), &Global::mobile_ui_changed);

  ASSERT_TRUE(global->set_option("show_border_art", false));
  ASSERT_EQ(changed.count(), 1);
  EXPECT_EQ(changed.at(0).at(0).toString(), "show_border_art");
  EXPECT_EQ(changed.at(0).at(1).toBool(), false);

  // The other layout is the touch one on a desktop and the desktop one on a mobile device.
  global->set_force_alt_ui(true);
  // The device counts as a desktop at first, so the other layout is the touch one.
  EXPECT_TRUE(global->mobile_ui);
  ASSERT_EQ(layout.count(), 1);
  EXPECT_TRUE(layout.at(0).at(0).toBool());
  global->is_mobile_device = true;
  // Called again with the value it already has: the setter must work out the layout anew from the
  // device flag set above and not return early.
  global->set_force_alt_ui(true);
  EXPECT_FALSE(global->mobile_ui);

  global->set_cap_framerate(false);
  // With the cap off the target is 0, not a high number.
  EXPECT_EQ(global->target_fps, 0);
}

// The first call emits at once. The second is swallowed while reload_pending is set, and the end
// of the frame clears that flag, so a third call gets through.
TEST_F(GlobalTest, ReloadHappensAtMostOncePerFrame) {
  auto global = start_global();
  QSignalSpy reloads(global.get(), &Global::reload_requested);
  global->reload();
  global->reload();
  EXPECT_EQ(reloads.count(), 1);
  EXPECT_TRUE(global->reloading);
  end_frame();
  EXPECT_FALSE(global->reload_pending);
  global->reload();
  EXPECT_EQ(reloads.count(), 2);
}

TEST_F(GlobalTest, SpeedFactors) {
  Global global(dir());
  // The ids are not in order of speed: 1 to 4 climb from a quarter to triple, and 5 is half.
  const std::pair<int, double> ghost[] = {{1, 0.25}, {2, 1.0}, {3, 2.0}, {4, 3.0}, {5, 0.5}};
  for (const auto& [id, factor] : ghost) {
    // Sets the field directly, which skips the range check and the save of save_option.
    global.ghost_speed = id;
    EXPECT_DOUBLE_EQ(global.get_ghost_speed_modifier(), factor) << id;
  }
  // The last two ids stand for no speed of their own and give the normal 1.0.
  const std::pair<int, double> playback[] = {{4, 0.25}, {2, 0.5}, {-1, 0.75}, {1, 1.0}, {0, 1.0}, {-3, 1.0}};
  for (const auto& [id, factor] : playback) {
    global.playback_speed_mod = id;
    EXPECT_DOUBLE_EQ(global.get_playback_speed_factor(), factor) << id;
  }
}

// Global is built without start(), so the tracking of events sent to other widgets has to work
// from construction on.
TEST_F(GlobalTest, ThePointerIsWhereTheLastPointerEventPutItUntilItLeavesTheWindow) {
  Global global(dir());
  // Parks the real pointer at a place that no event below names, which tells an answer from the
  // display apart from one taken from an event.
  QCursor::setPos(5, 6);
  // Some platforms, such as those without a screen, ignore setPos; the checks would mean nothing
  // there.
  if (QCursor::pos() != QPoint(5, 6)) GTEST_SKIP() << "this platform does not move the pointer";
  QWidget window;
  QWidget child(&window);
  // The position inside the widget, kept far from the global ones, so that using the wrong one of
  // the two would show.
  const QPointF here(3, 4);
  // Each made as it is sent, as the platform's are (events of one device share their point).
  const auto send_move = [&](QWidget& to, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, here, here, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&to, &move);
  };
  // Each row sends one kind of event and gives the global position that must be reported after it.
  const struct {
    const char* name;
    std::function<void()> send;
    QPoint at;
  } events[] = {
      {"move", [&] { send_move(child, QPointF(300, 200)); }, {300, 200}},
      {"press",
       [&] {
         QMouseEvent e(QEvent::MouseButtonPress, here, here, QPointF(310, 210), Qt::LeftButton, Qt::LeftButton,
                       Qt::NoModifier);
         QCoreApplication::sendEvent(&child, &e);
       },
       {310, 210}},
      {"release",
       [&] {
         QMouseEvent e(QEvent::MouseButtonRelease, here, here, QPointF(320, 220), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
         QCoreApplication::sendEvent(&child, &e);
       },
       {320, 220}},
      {"wheel",
       [&] {
         QWheelEvent e(here, QPointF(330, 230), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
         QCoreApplication::sendEvent(&child, &e);
       },
       {330, 230}},
      {"enter",
       [&] {
         QEnterEvent e(here, here, QPointF(340, 240));
         QCoreApplication::sendEvent(&child, &e);
       },
       {340, 240}},
  };
  for (const auto& e : events) {
    e.send();
    EXPECT_EQ(global.frame_pointer(), e.at) << e.name << ": the event's place, not the display's";
  }
  // A plain enter carries no place; leaving a widget inside the window keeps the pointer known.
  QEvent plain_enter(QEvent::Enter);
  QCoreApplication::sendEvent(&child, &plain_enter);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&child, &leave);
  global.begin_pointer_frame();
  // Still the place of the last event that carried one, although the real pointer is at (5, 6).
  EXPECT_EQ(global.frame_pointer(), QPoint(340, 240));
  global.end_pointer_frame();
  // Out of the window the display is asked again, each frame.
  QCoreApplication::sendEvent(&window, &leave);
  EXPECT_EQ(global.frame_pointer(), QPoint(5, 6));
  QCursor::setPos(7, 8);
  global.begin_pointer_frame();
  EXPECT_EQ(global.frame_pointer(), QPoint(7, 8));
  global.end_pointer_frame();
  send_move(window, QPointF(300, 200));
  EXPECT_EQ(global.frame_pointer(), QPoint(300, 200)) << "back in the window";
}

// No pointer events are sent here, so the answers come from the display. Inside a frame the
// callers must agree on one position even if the pointer moves meanwhile.
TEST_F(GlobalTest, ThePointerIsReadOnceAFrameAndAfreshOutsideFrames) {
  Global global(dir());
  QCursor::setPos(40, 50);
  if (QCursor::pos() != QPoint(40, 50)) GTEST_SKIP() << "this platform does not move the pointer";
  EXPECT_EQ(global.frame_pointer(), QPoint(40, 50));
  QCursor::setPos(41, 51);
  EXPECT_EQ(global.frame_pointer(), QPoint(41, 51)) << "outside a frame every read is fresh";
  global.begin_pointer_frame();
  // This read fixes the position for the rest of the frame.
  EXPECT_EQ(global.frame_pointer(), QPoint(41, 51));
  QCursor::setPos(90, 10);
  EXPECT_EQ(global.frame_pointer(), QPoint(41, 51)) << "within the frame the first read is shared";
  global.end_pointer_frame();
  EXPECT_EQ(global.frame_pointer(), QPoint(90, 10));
  global.begin_pointer_frame();
  EXPECT_EQ(global.frame_pointer(), QPoint(90, 10)) << "the next frame reads again";
  global.end_pointer_frame();
}

TEST_F(GlobalTest, NameColourAndDisplayName) {
  Global global(dir());
  // Without a custom colour the result is an empty string, whatever hue and saturation hold.
  EXPECT_EQ(global.name_color_hex(), "");
  global.name_color_customized = true;
  struct Case {
    double hue, saturation;
    const char* hex;
  };
  // The hue is a fraction of the full circle and the brightness is always full, so saturation 0
  // gives white. For saturation 0.5 the two lesser channels are 255 * 0.5 = 127.5, rounded up to
  // 128, which is 80 in hex.
  const Case cases[] = {{0.0, 1.0, "ff0000"},
                        {1.0 / 3.0, 1.0, "00ff00"},
                        {2.0 / 3.0, 1.0, "0000ff"},
                        {0.5, 0.0, "ffffff"},
                        {0.0, 0.5, "ff8080"}};
  for (const Case& c : cases) {
    global.name_hue = c.hue;
    global.name_saturation = c.saturation;
    EXPECT_EQ(global.name_color_hex(), c.hex) << c.hue << " " << c.saturation;
  }
  // An empty custom name falls back to the name passed in.
  EXPECT_EQ(global.get_display_name("Guest"), "Guest");
  global.custom_name = "Ada";
  EXPECT_EQ(global.get_display_name("Guest"), "Ada");
}

TEST_F(GlobalTest, PointOverWindowIgnoresTheAskingWindow) {
  QWidget screen;
  // The left window covers x from 0 to 149 and the other one x from 100 to 199 in the upper half,
  // so they overlap in a strip 50 wide.
  screen.resize(300, 200);
  auto* left = new QWidget(&screen);
  left->setGeometry(0, 0, 150, 200);
  // This property is what makes a plain child widget count as a window in the question asked
  // below.
  left->setProperty("ui_window", true);
  auto* slider = new QWidget(left);
  slider->setGeometry(10, 10, 50, 20);
  auto* over = new QWidget(&screen);
  over->setGeometry(100, 0, 100, 100);
  over->setProperty("ui_window", true);
  screen.show();

  Global global(dir());
  const QPoint in_left_only = screen.mapToGlobal(QPoint(20, 150));
  const QPoint in_both = screen.mapToGlobal(QPoint(120, 50));
  EXPECT_FALSE(global.is_point_over_window(in_left_only));  // not started yet

  global.start();
  EXPECT_TRUE(global.is_point_over_window(in_left_only));
  // The slider asks from inside the left window, so that window does not count for it; another one
  // lying over the same point still does.
  EXPECT_FALSE(global.is_point_over_window(in_left_only, slider));
  EXPECT_TRUE(global.is_point_over_window(in_both, slider));
  EXPECT_FALSE(global.is_point_over_window(screen.mapToGlobal(QPoint(250, 150))));
  over->hide();
  // A hidden window no longer counts, and the only other one there is the asker's own.
  EXPECT_FALSE(global.is_point_over_window(in_both, slider));
}

TEST(HitTestRuleTest, AControlOnATwiceScaledCanvasIsHitWhereItIsDrawn) {
  QGraphicsScene scene(0, 0, 200, 100);
  QGraphicsView view(&scene);
  // Without frame and scroll bars the view shows exactly 400 by 200 pixels, which the canvas
  // doubled in size fills, so no offset disturbs the positions.
  view.setFrameShape(QFrame::NoFrame);
  view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  view.resize(400, 200);
  view.setTransform(QTransform::fromScale(2, 2));
  auto* canvas = new QWidget;
  canvas->setFixedSize(200, 100);
  scene.addWidget(canvas);
  auto* row = new QWidget(canvas);
  row->setGeometry(100, 50, 60, 40);
  auto* control = new QWidget(row);
  // On the canvas its corner is at (100 + 20, 50 + 10) = (120, 60), drawn at (240, 120) in the
  // view and 100 by 40 in size.
  control->setGeometry(20, 10, 50, 20);  // its right part lies outside the row
  view.show();
  view.centerOn(100, 50);
  // Positions on the screen are dependable only once the window is really shown.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  // The control lives in a scene and not in a window of its own, so the answer is the window of
  // the view that draws it.
  EXPECT_EQ(Global::native_window(control), view.windowHandle());
  EXPECT_EQ(Global::native_window(&view), view.windowHandle());
  const QRectF drawn = Global::screen_rect(control);
  EXPECT_EQ(drawn.size(), QSizeF(100, 40));
  EXPECT_EQ(drawn.topLeft(), QPointF(control->mapToGlobal(QPointF(0, 0))));
  // The lower right of the control, which its on-screen corner with its own size misses.
  const QPointF lower_right = control->mapToGlobal(QPointF(45, 18));
  EXPECT_TRUE(Global::is_mouse_in_control(control, lower_right));
  EXPECT_TRUE(Global::contains_point(drawn, lower_right));
  EXPECT_FALSE(Global::is_mouse_in_control(control, control->mapToGlobal(QPointF(50, 10))));  // half-open
  EXPECT_FALSE(Global::is_mouse_in_control(control, control->mapToGlobal(QPointF(-0.5, 10))));
  // Cut by its row: 40 of its 50 pixels show, drawn 80 wide.
  EXPECT_EQ(Global::shown_screen_rect(control).size(), QSizeF(80, 40));
  EXPECT_FALSE(Global::is_mouse_in_control(nullptr, lower_right));
  // Two levels up: its parent cuts its bottom, the row its right; 10x15 of its 20x30 show.
  auto* inner = new QWidget(control);
  // It starts at x = 20 + 30 = 50 in a row 60 wide, so 10 of its width show; the control is 20
  // high, so 20 - 5 = 15 of its height do. Doubled this gives 20 by 30, which only happens to
  // equal its own unscaled size.
  inner->setGeometry(30, 5, 20, 30);
  // A child added to a parent that is already visible stays hidden until it is shown.
  inner->show();
  const QRectF inner_shown = Global::shown_screen_rect(inner);
  EXPECT_EQ(inner_shown.size(), QSizeF(20, 30));
  EXPECT_EQ(inner_shown.topLeft(), QPointF(inner->mapToGlobal(QPointF(0, 0))));
}

TEST_F(GlobalTest, VersionRuleFiresOncePerListedVersion) {
  Global global(dir());
  // A fresh install never switches mods off.
  EXPECT_FALSE(global.should_disable_mods_for_version_transition("1.10.0"));

  // An existing file marks an install that has run before. The same Global gives a new answer now,
  // so the rule goes by the file as it stands at the call.
  write_file(Global::get_default_player_data());
  EXPECT_FALSE(global.should_disable_mods_for_version_transition("1.11.1"));
  EXPECT_TRUE(global.should_disable_mods_for_version_transition("1.10.0"));
  ASSERT_TRUE(global.mark_mod_sensitive_version_opened("1.10.0"));
  // Marking a version twice succeeds but must not list it twice.
  ASSERT_TRUE(global.mark_mod_sensitive_version_opened("1.10.0"));
  EXPECT_EQ(file().get("opened_mod_sensitive_versions"), Variant(engine::Array{Variant("1.10.0")}));
  EXPECT_FALSE(global.should_disable_mods_for_version_transition("1.10.0"));

  engine::Dictionary odd = Global::get_default_player_data();
  // Text where a list is expected answers false, so an odd file does not switch the mods off.
  odd.set("opened_mod_sensitive_versions", "1.10.0");
  write_file(odd);
  EXPECT_FALSE(global.should_disable_mods_for_version_transition("1.10.0"));

  // The rule only reads: a damaged file answers false and stays where it is.
  write_text(file_path(), "{broken");
  EXPECT_FALSE(global.should_disable_mods_for_version_transition("1.10.0"));
  EXPECT_EQ(file_text(), "{broken");
  EXPECT_FALSE(fs::exists(dir() / "playerdata.json.bad"));
}

TEST_F(GlobalTest, FolderListing) {
  fs::create_directories(dir() / "styles" / "inner");
  write_text(dir() / "styles" / "a.style", "");
  write_text(dir() / "styles" / "b.txt", "");
  write_text(dir() / "styles" / "inner" / "c.style", "");

  std::vector<std::string> files, folders;
  // With both flags off, matching files of the top folder come back as bare names, and the
  // subfolder is not reported.
  Global::add_dir_contents(dir() / "styles", files, folders, false, ".style", false);
  EXPECT_EQ(files, std::vector<std::string>{"a.style"});
  EXPECT_TRUE(folders.empty());

  files.clear();
  Global::add_dir_contents(dir() / "styles", files, folders, true, ".style", true);
  // The order in which a directory is read is not fixed, so the result is sorted before the
  // comparison.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{(dir() / "styles" / "a.style").string(),
                                             (dir() / "styles" / "inner" / "c.style").string()}));
  EXPECT_EQ(folders, std::vector<std::string>{(dir() / "styles" / "inner").string()});
}

TEST_F(GlobalTest, CurrentGameIsTheLiveMatchNeverAGhost) {
  auto global = start_global();
  EXPECT_EQ(global->current_game(), nullptr);
  sim::Game live("Game");
  sim::Game ghost("Ghost");
  ghost.is_ghost = true;
  // A ghost is ignored both when no match is set and when it would replace a live one.
  global->set_current_game(&ghost);
  EXPECT_EQ(global->current_game(), nullptr);
  global->set_current_game(&live);
  global->set_current_game(&ghost);
  EXPECT_EQ(global->current_game(), &live);
  // Clearing is for the match being freed: another one that took its place stays.
  sim::Game next("Game");
  global->set_current_game(&next);
  // The old match is no longer the current one, so clearing it must not touch its successor.
  global->clear_current_game(&live);
  EXPECT_EQ(global->current_game(), &next);
  global->clear_current_game(&next);
  EXPECT_EQ(global->current_game(), nullptr);
}

}  // namespace
}  // namespace app

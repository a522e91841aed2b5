// The match settings panel over a real per-user folder: its output, the game format files and what a
// damaged or hostile file or received settings can (not) do.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/core/Global.h"
#include "app/screens/settings/GameSettingsPanelContainer.h"
#include "app/view/MatchFixture.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "sim/fighter/Fighter.h"

namespace app {
namespace {

using Panel = GameSettingsPanelContainer;

// Each test gets a temporary folder of its own with a Global and a panel built over it. SetUp has
// already done one start, so the formats folder exists when a test body begins. Tests that plant
// or remove files call restart() afterwards, and what the new panel makes of them is the result
// under test. The panel has no parent and is not put on screen by the fixture.
class GameSettingsPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    restart();
  }

  std::filesystem::path user_dir() const { return dir_.path().toStdString(); }
  std::filesystem::path formats_dir() const { return user_dir() / "gameformats"; }

  // A new run of the game over the same folder.
  void restart() {
    // The panel was built on *global_, so it goes first. Both are reset before anything new is
    // made, because assigning a fresh make_unique directly would construct the new object while
    // the old one still lives, and two runs would overlap on one folder.
    panel_.reset();
    global_.reset();
    global_ = std::make_unique<Global>(user_dir());
    panel_ = std::make_unique<Panel>(*global_);
  }

  // Fails the test softly: the function returns a value, so ASSERT macros cannot be used here. A
  // missing or malformed file records a failure and yields an empty dictionary, which lets the
  // caller's own comparisons go on.
  engine::Dictionary read_format(const std::string& file) const {
    const auto text = engine::read_file(formats_dir() / file);
    EXPECT_TRUE(text) << file;
    const engine::JsonResult value = engine::parse_json(text ? *text : "");
    EXPECT_TRUE(value && value->is_dictionary()) << file;
    return value && value->is_dictionary() ? value->as_dictionary() : engine::Dictionary();
  }

  // Replaces the whole file if it exists. The stream creates no folders, so the formats folder
  // must be there already, which the first start in SetUp sees to.
  void write_file(const std::string& file, const std::string& text) const {
    std::ofstream(formats_dir() / file) << text;
  }

  QStringList menu_items() const {
    QStringList items;
    for (int i = 0; i < panel_->game_formats()->count(); ++i) items << panel_->game_formats()->itemText(i);
    return items;
  }

  // Saves through the button rather than the Enter key; the two differ in what they leave in the
  // entry. setText replaces the earlier text, so saves can follow one another without names
  // running together.
  void save_typed(const QString& name) {
    panel_->line_edit()->setText(name);
    panel_->save_button()->click();
  }

  // The cast gives null when the named control is of another class, and callers use the result
  // unchecked, so the name has to belong to a spin box. The same holds for slider() below.
  QSpinBox* spin(const char* name) const { return qobject_cast<QSpinBox*>(panel_->control(name)); }
  QSlider* slider(const char* name) const { return qobject_cast<QSlider*>(panel_->control(name)); }

  // Keeps the table's row order. Comparing this with keys_of() therefore checks the order of the
  // keys as well as their presence.
  std::vector<std::string> table_keys() const {
    std::vector<std::string> keys;
    for (const auto& row : Panel::SETTINGS()) keys.emplace_back(row.key);
    return keys;
  }

  static std::vector<std::string> keys_of(const engine::Dictionary& d) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : d) keys.push_back(key.as_string());
    return keys;
  }

  // Members are destroyed in reverse order: the panel, then the Global, and the folder is removed
  // last, when neither is left to use it.
  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Panel> panel_;
};

TEST_F(GameSettingsPanelTest, OutputIsTheTableKeysInOrderWithDecimalsAsText) {
  const engine::Dictionary data = panel_->get_data();
  EXPECT_EQ(keys_of(data), table_keys());
  // Pins the length of the list, so the loop below cannot pass by running over an empty one.
  ASSERT_EQ(Panel::float_to_string().size(), 11u);
  for (const std::string& key : Panel::float_to_string()) EXPECT_TRUE(data.get(key).is_string()) << key;
  // Decimals leave as text with at least one decimal place, so one is "1.0" and not "1", while
  // whole settings such as stage_width stay numbers.
  EXPECT_EQ(data.get("parry_combo_scaling"), engine::Variant("0.85"));
  EXPECT_EQ(data.get("global_damage_modifier"), engine::Variant("1.0"));
  EXPECT_EQ(data.get("max_di_scaling"), engine::Variant("6.0"));
  EXPECT_EQ(data.get("stage_width"), engine::Variant(1100));
  EXPECT_EQ(data.get("timer_mode"), engine::Variant("default"));
}

TEST_F(GameSettingsPanelTest, FirstStartCreatesTheDefaultFormat) {
  ASSERT_TRUE(std::filesystem::is_regular_file(formats_dir() / "default.gameformat"));
  engine::Dictionary format = read_format("default.gameformat");
  EXPECT_EQ(format.get("format_name"), engine::Variant("default"));
  // A format file is the panel's output plus its name. With the name taken out, exactly the
  // table's keys must remain, in table order.
  format.erase("format_name");
  EXPECT_EQ(keys_of(format), table_keys());
  EXPECT_EQ(menu_items(), QStringList{"default"});
  EXPECT_EQ(panel_->game_formats()->currentIndex(), 0);
}

// What the panel gives passes the match data checks and the fighters' settings whole, at its starting
// values and with every control at either end of its range.
TEST_F(GameSettingsPanelTest, EveryPositionOfTheControlsStartsAMatch) {
  for (const char* end : {"start", "low", "high"}) {
    SCOPED_TRACE(end);
    // A new panel for each pass, so the values set by "low" are not still in the controls when
    // "high" is loaded.
    restart();
    if (std::string(end) != "start") {
      engine::Dictionary extreme;
      for (const auto& row : Panel::SETTINGS()) {
        if (row.kind == Panel::Kind::Toggle) extreme.set(row.key, std::string(end) == "high");
        // About 1.1 trillion either way, far outside the controls, so the panel has to hold each
        // value to the end of its range. The 64-bit type is needed because shifting a 32-bit int
        // by 40 is undefined.
        if (row.kind == Panel::Kind::Whole || row.kind == Panel::Kind::Decimal)
          extreme.set(row.key, std::string(end) == "high" ? std::int64_t{1} << 40 : -(std::int64_t{1} << 40));
      }
      // The mode is text, so neither the booleans nor the huge numbers above can stand for it. It
      // is set by name, to the mode that brings in the increment rows.
      extreme.set("timer_mode", "increment");
      panel_->load_settings(extreme);
    }
    engine::Dictionary record = test::base_match_record();
    Panel::merge_into_match_data(record, panel_->get_data());
    // The seed belongs to the base record and is not a panel setting, so the merge must leave it
    // as it was.
    EXPECT_EQ(record.get("seed"), engine::Variant(3));
    test::MatchWorld world(record);
    ASSERT_NE(world.game().p1(), nullptr);
  }
}

TEST_F(GameSettingsPanelTest, MergingKeepsTheRecordsOwnKeys) {
  engine::Dictionary record = test::base_match_record();
  // A deep copy, so nested dictionaries such as selected_characters are not shared with the record
  // and a change inside them would show in the comparison.
  const engine::Dictionary before = record.duplicate(true);
  engine::Dictionary hostile = panel_->get_data();
  hostile.set("seed", 99);
  hostile.set("singleplayer", false);
  hostile.set("selected_characters", engine::Dictionary());
  // The base record has no such key, so this covers the other half of the rule: a foreign key is
  // not added, just as the existing ones above are not overwritten. Only stage_width below is a
  // real setting and gets through.
  hostile.set("selected_styles", engine::Dictionary{{1, "x"}});
  hostile.set("stage_width", 700);
  Panel::merge_into_match_data(record, hostile);
  for (const char* key : {"seed", "singleplayer", "selected_characters"})
    EXPECT_EQ(record.get(key), before.get(key)) << key;
  EXPECT_FALSE(record.has("selected_styles"));
  EXPECT_EQ(record.get("stage_width"), engine::Variant(700));
}

struct NameCase {
  const char* typed;
  const char* saved;  // nullptr: refused
};

// Runs the panel fixture once per name, each time over a new folder, so no case sees files saved
// by another.
class FormatNameTest : public GameSettingsPanelTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(FormatNameTest, TypedNamesSaveInsideTheFolder) {
  const NameCase c = GetParam();
  // Writes playerdata.json before the save, so it is among the files in both outcomes, and a
  // refused name can be shown to leave the remembered format at "default".
  global_->save_player_data(engine::Dictionary{{"last_game_format", "default"}});
  save_typed(c.typed);
  std::vector<std::string> files;
  // Walks the whole user folder and not just gameformats, so a file saved beside the formats would
  // show up too.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(user_dir()))
    if (entry.is_regular_file())
      files.push_back(std::filesystem::relative(entry.path(), user_dir()).string());
  // Directory iteration has no defined order, and the refused case compares the complete list.
  std::sort(files.begin(), files.end());
  if (!c.saved) {
    EXPECT_EQ(files, (std::vector<std::string>{"gameformats/default.gameformat", "playerdata.json"}));
    EXPECT_EQ(menu_items(), QStringList{"default"});
    EXPECT_EQ(global_->get_player_data().get("last_game_format"), engine::Variant("default"));
    return;
  }
  const std::string file = std::string(c.saved) + ".gameformat";
  EXPECT_NE(std::find(files.begin(), files.end(), "gameformats/" + file), files.end());
  // The three are the default format, the new one and playerdata.json; a leftover working file
  // would make it four.
  EXPECT_EQ(files.size(), 3u);
  EXPECT_EQ(read_format(file).get("format_name"), engine::Variant(c.saved));
  EXPECT_EQ(panel_->game_formats()->currentText(), QString(c.saved));
  EXPECT_EQ(global_->get_player_data().get("last_game_format"), engine::Variant(c.saved));
  // The save button keeps the typed text.
  EXPECT_EQ(panel_->line_edit()->text(), QString(c.typed));
}

// Surrounding spaces are trimmed first, so a name of blanks counts as empty. Each character unfit
// for a file name becomes one underscore: the seven after "b" in the fifth case give seven. A
// leading dot or a control character refuses the name instead, which is why "../../x" is refused
// although "a/b" is repaired.
INSTANTIATE_TEST_SUITE_P(Names, FormatNameTest,
                         ::testing::Values(NameCase{"", "unnamed format"}, NameCase{"  ", "unnamed format"},
                                           NameCase{"a/b", "a_b"}, NameCase{"  fast  ", "fast"},
                                           NameCase{"a:b*?\"<>|\\", "a_b_______"},
                                           NameCase{"../../x", nullptr}, NameCase{".hidden", nullptr},
                                           NameCase{"tab\there", nullptr}));

TEST_F(GameSettingsPanelTest, SavingUnderAnExistingNameReplacesIt) {
  spin("GameLength")->setValue(4000);
  save_typed("long");
  spin("GameLength")->setValue(6000);
  panel_->line_edit()->setText("long");
  QTest::keyClick(panel_->line_edit(), Qt::Key_Return);
  // The second save goes in by Enter under the same name: the menu still has one "long", and the
  // file holds 6000 in place of 4000.
  EXPECT_EQ(menu_items(), (QStringList{"default", "long"}));
  EXPECT_EQ(read_format("long.gameformat").get("game_length"), engine::Variant(6000));
  // Enter clears the entry.
  EXPECT_TRUE(panel_->line_edit()->text().isEmpty());
}

TEST_F(GameSettingsPanelTest, DefaultAlwaysMeansTheStartingValues) {
  spin("StageWidth")->setValue(700);
  save_typed("default");
  EXPECT_EQ(read_format("default.gameformat").get("stage_width"), engine::Variant(700));
  // The file named default now really holds 700. Saving another format moves the panel off
  // "default", so choosing item 0 next is a real change of format.
  save_typed("other");
  // Qt emits activated only for a user's choice, not when the index is set from code, so the tests
  // emit it themselves. The result must come from the starting values, 1100, and not from the 700
  // in the file.
  Q_EMIT panel_->game_formats()->activated(0);
  EXPECT_EQ(panel_->get_data(), panel_->scene_defaults);
  EXPECT_EQ(spin("StageWidth")->value(), 1100);
}

TEST_F(GameSettingsPanelTest, ARestartBringsBackTheLastFormat) {
  spin("GameLength")->setValue(5000);
  save_typed("fast");
  spin("GameLength")->setValue(7000);
  save_typed("slow");
  restart();
  EXPECT_EQ(panel_->game_formats()->currentText(), "slow");
  EXPECT_EQ(spin("GameLength")->value(), 7000);

  // Choosing a format must be remembered as saving one is: the restart below comes back with
  // "fast", although "slow" was saved last.
  Q_EMIT panel_->game_formats()->activated(menu_items().indexOf("fast"));
  EXPECT_EQ(spin("GameLength")->value(), 5000);
  restart();
  EXPECT_EQ(panel_->game_formats()->currentText(), "fast");
  EXPECT_EQ(spin("GameLength")->value(), 5000);

  // The remembered format is gone: the menu's current item is applied, so text and controls agree.
  std::filesystem::remove(formats_dir() / "fast.gameformat");
  restart();
  EXPECT_EQ(panel_->game_formats()->currentText(), "default");
  EXPECT_EQ(spin("GameLength")->value(), 3000);
}

TEST_F(GameSettingsPanelTest, DamagedAndHostileFilesChangeNothingElse) {
  write_file("broken.gameformat", "{\"format_name\": \"broken\", ");
  write_file("list.gameformat", "[1, 2]");
  write_file("nameless.gameformat", "{\"stage_width\": 500}");
  write_file(".hidden.gameformat", "{\"format_name\": \"hidden\"}");
  // Well-formed JSON with a name, so its size of over 70000 bytes is the only thing left to refuse
  // it for.
  write_file("big.gameformat", "{\"format_name\": \"big\", \"x\": \"" + std::string(70000, 'a') + "\"}");
  std::filesystem::create_directory(formats_dir() / "folder.gameformat");
  // Loads as a format, but mixes keys that are not settings, values of the wrong kind, an unknown
  // timer mode and a number far out of range with two usable values written as text, "350" and
  // "1.5".
  write_file("evil.gameformat",
             R"({"format_name": "evil", "seed": 5, "selected_characters": {"1": {"name": "x"}},
      "singleplayer": false, "stage_width": "lots", "game_length": 99999999999999, "turn_time": true,
      "timer_mode": "sudden", "di_enabled": 1, "char_distance": "350", "global_damage_modifier": "1.5",
      "bogus_key": 1})");
  // Has to exist before the restart, since the skipped files are reported while the new panel
  // starts.
  engine::LogCapture log;
  restart();
  EXPECT_EQ(menu_items(), (QStringList{"default", "evil"}));
  for (const char* file : {"broken", "list", "nameless", "big"})
    EXPECT_TRUE(log.contains(std::string("skipped ") + file + ".gameformat")) << file;

  const engine::Dictionary before = panel_->get_data();
  // Item 1 is "evil", as the menu check above established. The values in "before" are those the
  // rejected entries must leave standing.
  Q_EMIT panel_->game_formats()->activated(1);
  for (const char* key : {"seed", "selected_characters", "singleplayer", "bogus_key"})
    EXPECT_TRUE(log.contains(std::string("invalid setting: ") + key)) << key;
  const engine::Dictionary after = panel_->get_data();
  EXPECT_EQ(keys_of(after), table_keys());
  for (const auto& [key, value] : after) {
    const std::string k = key.as_string();
    // 99999999999999 is of the right kind and merely too large, so it is brought down to 99999 and
    // not dropped like the wrong kinds.
    if (k == "game_length")
      EXPECT_EQ(value, engine::Variant(99999));  // held to the control's range
    else if (k == "char_distance")
      EXPECT_EQ(value, engine::Variant(350));
    else if (k == "global_damage_modifier")
      EXPECT_EQ(value, engine::Variant("1.5"));
    else
      EXPECT_EQ(value, before.get(key)) << k;  // wrong kinds and unknown modes change nothing
  }
}

TEST_F(GameSettingsPanelTest, ADamagedFormatIsKeptBesideAsBadAndSaidOnce) {
  const std::string damaged = "{\"format_name\": \"default\", \"stage_";
  write_file("default.gameformat", damaged);
  write_file("mine.gameformat", "[1]");
  // Takes the first backup name in advance, so the damaged file has to go to ".bad.1" and the
  // earlier backup keeps its text.
  write_file("mine.gameformat.bad", "an earlier one");
  engine::LogCapture log;
  restart();
  EXPECT_EQ(engine::read_file(formats_dir() / "default.gameformat.bad"), damaged);
  // The damaged file was moved aside, and a readable default was then written under the old name
  // in the same start.
  EXPECT_EQ(read_format("default.gameformat").get("format_name"), engine::Variant("default"));
  EXPECT_EQ(engine::read_file(formats_dir() / "mine.gameformat.bad.1"), "[1]");
  EXPECT_EQ(engine::read_file(formats_dir() / "mine.gameformat.bad"), "an earlier one");
  EXPECT_FALSE(std::filesystem::exists(formats_dir() / "mine.gameformat"));
  for (const char* file : {"default.gameformat", "mine.gameformat"}) {
    int said = 0;
    for (const engine::LogLine& line : log.lines())
      said += line.message.find(std::string("skipped ") + file) != std::string::npos;
    EXPECT_EQ(said, 1) << file;
  }
  EXPECT_TRUE(log.contains("kept it as default.gameformat.bad"));
  EXPECT_EQ(menu_items(), (QStringList{"default"}));
}

TEST_F(GameSettingsPanelTest, OldChessTimerFlagSelectsItsMode) {
  panel_->init(false);
  // Settings may carry a chess_timer flag instead of a mode: true selects "chess", and false goes
  // back to "default". The turn clock's label changes its unit with the mode, from seconds to
  // minutes.
  panel_->load_settings(engine::Dictionary{{"chess_timer", true}});
  EXPECT_EQ(panel_->get_data().get("timer_mode"), engine::Variant("chess"));
  EXPECT_EQ(panel_->findChild<QLabel*>("TurnLengthLabel")->text(), "Turn Clock (min)");
  panel_->load_settings(engine::Dictionary{{"chess_timer", false}});
  EXPECT_EQ(panel_->get_data().get("timer_mode"), engine::Variant("default"));
  EXPECT_EQ(panel_->findChild<QLabel*>("TurnLengthLabel")->text(), "Turn Clock (sec)");
}

TEST_F(GameSettingsPanelTest, TimerModeShowsItsRows) {
  struct Case {
    const char* mode;
    bool turn_length, min_length, increment;
  };
  for (const Case c : {Case{"default", true, false, false}, Case{"none", false, false, false},
                       Case{"chess", true, true, false}, Case{"increment", false, false, true}}) {
    SCOPED_TRACE(c.mode);
    panel_->load_settings(engine::Dictionary{{"timer_mode", c.mode}});
    // Asks for the row's own hidden flag. isVisible() would be false for every row here, because
    // the panel itself is not on screen.
    const auto shown = [&](const char* row) { return !panel_->findChild<QWidget*>(row)->isHidden(); };
    EXPECT_EQ(shown("TurnLengthContainer"), c.turn_length);
    EXPECT_EQ(shown("TurnMinLengthContainer"), c.min_length);
    for (const char* row :
         {"IncrementStartingContainer", "IncrementPerTurnContainer", "IncrementMaxTimeContainer"})
      EXPECT_EQ(shown(row), c.increment) << row;
  }
  EXPECT_TRUE(panel_->findChild<QWidget*>("AsymmetricalContainer")->isHidden());
  panel_->findChild<QAbstractButton*>("AsymmetricalHealthMeter")->click();
  EXPECT_FALSE(panel_->findChild<QWidget*>("AsymmetricalContainer")->isHidden());
}

TEST_F(GameSettingsPanelTest, ValueLabelsFollowTheirSliders) {
  // Sliders count in hundredths, so 70 reads 0.7 and 625 reads 6.25. The label drops the trailing
  // zero, unlike the text in the panel's output. The health slider further down is a plain
  // percentage.
  slider("ParryComboScalingMeter")->setValue(70);
  EXPECT_EQ(panel_->findChild<QLabel*>("ParryComboScalingValueLabel")->text(), "0.7");
  slider("MaxDIScalingMeter")->setValue(625);
  EXPECT_EQ(panel_->findChild<QLabel*>("MaxDIScalingMeterValueLabel")->text(), "6.25");
  panel_->load_settings(engine::Dictionary{{"p2_starting_health", 57}});
  EXPECT_EQ(panel_->findChild<QLabel*>("P2HealthValueLabel")->text(), "57%");
}

TEST_F(GameSettingsPanelTest, OpeningSetsTheModesValues) {
  // Pressed before either opening, so the test can tell that init(true) keeps the player's choice
  // and that init(false) overrides it in the output only.
  panel_->findChild<QAbstractButton*>("P2Dummy")->setChecked(true);
  panel_->init(true);
  engine::Dictionary data = panel_->get_data();
  EXPECT_EQ(data.get("timer_mode"), engine::Variant("none"));
  EXPECT_EQ(data.get("sadness_enabled"), engine::Variant(false));
  EXPECT_EQ(data.get("p2_dummy"), engine::Variant(true));
  EXPECT_TRUE(panel_->findChild<QWidget*>("TimerModeContainer")->isHidden());
  EXPECT_FALSE(panel_->findChild<QWidget*>("P2DummyContainer")->isHidden());

  panel_->init(false);
  data = panel_->get_data();
  EXPECT_EQ(data.get("timer_mode"), engine::Variant("default"));
  EXPECT_EQ(data.get("sadness_enabled"), engine::Variant(true));
  // The hidden dummy toggle still shows pressed, but multiplayer has no dummy.
  EXPECT_EQ(data.get("p2_dummy"), engine::Variant(false));
  EXPECT_FALSE(panel_->findChild<QWidget*>("TimerModeContainer")->isHidden());
  EXPECT_TRUE(panel_->findChild<QWidget*>("P2DummyContainer")->isHidden());
}

TEST_F(GameSettingsPanelTest, TheOnlineHostPublishesEachChangeAndTheGuestNeverSeesThePanel) {
  std::vector<engine::Dictionary> published;
  QObject::connect(panel_.get(), &Panel::publish_match_settings,
                   [&](const engine::Dictionary& settings) { published.push_back(settings); });
  // The second flag separates the guest, false here, from the host. A guest's panel stays hidden,
  // and even a changed control publishes nothing.
  panel_->init(false, Panel::Online{true, false, true});
  EXPECT_TRUE(panel_->isHidden());
  spin("StageWidth")->setValue(900);
  EXPECT_EQ(published.size(), 0u);

  panel_->init(false, Panel::Online{true, true, true});
  EXPECT_FALSE(panel_->isHidden());
  // Opening as host publishes once by itself. That one is cleared so the next count covers the
  // edit alone.
  ASSERT_EQ(published.size(), 1u);
  published.clear();
  spin("StageWidth")->setValue(800);
  ASSERT_EQ(published.size(), 1u);
  const engine::Dictionary sent = published.front();
  EXPECT_EQ(sent.get("stage_width"), engine::Variant(800));
  EXPECT_EQ(sent.get("charloader_enabled"), engine::Variant(true));
  // Every setting in the table goes out with each change, not just the edited one; the one extra
  // key is charloader_enabled.
  EXPECT_EQ(sent.size(), Panel::SETTING_COUNT + 1);
}

TEST_F(GameSettingsPanelTest, TheGuestTakesTheHostsSettings) {
  std::vector<bool> charloader;
  QObject::connect(panel_.get(), &Panel::charloader_enabled_received,
                   [&](bool on) { charloader.push_back(on); });
  // A payload that is not a dictionary is ignored, and the controls keep their starting values.
  panel_->_on_relay_match_settings_received(engine::Variant(7));
  EXPECT_EQ(panel_->get_data(), panel_->scene_defaults);
  engine::Dictionary host = panel_->get_data();
  host.set("stage_width", 2000);
  host.set("timer_mode", "chess");
  host.set("charloader_enabled", true);
  engine::LogCapture log;
  panel_->_on_relay_match_settings_received(engine::Variant(host));
  // charloader_enabled is not in the settings table, yet it must not be reported as an invalid
  // setting; it is handed on through the signal instead.
  EXPECT_FALSE(log.contains("invalid setting"));
  EXPECT_EQ(charloader, std::vector<bool>{true});
  EXPECT_EQ(panel_->get_data().get("stage_width"), engine::Variant(2000));
  // Kept for the next opening, which re-applies it.
  spin("StageWidth")->setValue(1500);
  // Opening offline-style would set the mode to "default", so getting "chess" and 2000 back shows
  // the host's settings are applied after the opening's own values and over the local 1500.
  panel_->init(false, Panel::Online{true, false, false});
  EXPECT_EQ(panel_->get_data().get("stage_width"), engine::Variant(2000));
  EXPECT_EQ(panel_->get_data().get("timer_mode"), engine::Variant("chess"));
}

}  // namespace
}  // namespace app

/*
 * Checks how key codes, the bindings of actions and the "hotkeys" section of playerdata.json fit
 * together. A code is a Qt key with modifier bits added by OR, and 0 means that no key is bound.
 * Hotkeys reads and stores its section through a Global, and the fixture can drop both and build
 * them again over the same folder to see what was really stored. Defaults are set first and stored
 * codes laid over them, so a stored value that is refused leaves the default in force. A rebind or
 * a clear is in the file as soon as the call returns, with no frame end needed.
 */
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/core/Global.h"
#include "app/core/Hotkeys.h"
#include "engine/Files.h"
#include "engine/Json.h"

namespace app {
namespace {

// Bits to be combined with a Qt key by OR; without a key they name no binding.
constexpr int CTRL = Hotkeys::MOD_CTRL;
constexpr int SHIFT = Hotkeys::MOD_SHIFT;

// Members are destroyed in reverse order, so Hotkeys goes before the Global it was built on, and
// the folder goes last.
class HotkeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    start();
  }

  std::filesystem::path path() const { return std::filesystem::path(dir_.path().toStdString()); }

  // A fresh run of the program on the same user folder.
  void start() {
    // Hotkeys is built on a reference to the Global, so it has to go first and be made last.
    hotkeys_.reset();
    global_.reset();
    // Constructed but not started, so this fixture gets no default file; a missing file stays
    // missing until something is saved.
    global_ = std::make_unique<Global>(path());
    hotkeys_ = std::make_unique<Hotkeys>(*global_);
  }

  // A missing or unreadable file gives an empty dictionary, so has() answers false for any key.
  engine::Dictionary file() const {
    const auto text = engine::read_file(path() / "playerdata.json");
    if (!text) return {};
    auto parsed = engine::parse_json(*text);
    return parsed && parsed->is_dictionary() ? parsed->as_dictionary() : engine::Dictionary{};
  }

  void write_file(const engine::Dictionary& data) {
    ASSERT_TRUE(engine::write_file_atomic(path() / "playerdata.json", engine::to_json_text(data, 2)));
  }

  // Restarts over a file whose "hotkeys" section is the given value.
  void start_with_section(const engine::Variant& section) {
    // Starts from complete default data, so that the section under test is the one unusual part of
    // the file.
    engine::Dictionary data = Global::get_default_player_data();
    data.set("hotkeys", section);
    write_file(data);
    start();
  }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<Hotkeys> hotkeys_;
};

// Pins the code and the shown name of the bindings that a new user gets.
TEST_F(HotkeysTest, DefaultKeysAndTheirNames) {
  struct Case {
    QString action;
    int code;
    const char* name;
  };
  // Code 0 with an empty name covers three different cases: an action without a default key, a
  // disabled one and an unknown one.
  const Case cases[] = {
      {Hotkeys::TOGGLE_FULLSCREEN, Qt::Key_F11, "F11"},
      {Hotkeys::TOGGLE_HUD, Qt::Key_F1, "F1"},
      {Hotkeys::OPEN_CHAT, Qt::Key_Return, "Enter"},
      {Hotkeys::SEND_CHAT, Qt::Key_Return, "Enter"},
      {Hotkeys::ZOOM_IN, Qt::Key_Equal, "="},
      {Hotkeys::ZOOM_OUT, Qt::Key_Minus, "-"},
      {Hotkeys::UNDO, Qt::Key_Z | CTRL, "Ctrl+Z"},
      {Hotkeys::SAVE_REPLAY, Qt::Key_S | CTRL, "Ctrl+S"},
      {Hotkeys::NUDGE_LEFT, Qt::Key_Left, "Left"},
      {Hotkeys::LOCK_IN, Qt::Key_Space, "Space"},
      {Hotkeys::FRAME_ADVANCE, Qt::Key_F, "F"},
      {Hotkeys::PAUSE, Qt::Key_Escape, "Esc"},
      {Hotkeys::TOGGLE_FLIP, 0, ""},
      // Disabled while the snap toggle is off: not even registered.
      {Hotkeys::XY_SNAP_OVERRIDE, 0, ""},
      {"no_such_action", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action.toStdString());
    EXPECT_EQ(hotkeys_->get_bound_scancode(c.action), c.code);
    EXPECT_EQ(hotkeys_->get_display_name(c.action).toStdString(), c.name);
  }
  // Tells apart what code 0 cannot: the first action exists without a key, the second is not
  // registered at all.
  EXPECT_TRUE(hotkeys_->has_action(Hotkeys::TOGGLE_FLIP));
  EXPECT_FALSE(hotkeys_->has_action(Hotkeys::XY_SNAP_OVERRIDE));
  // Equals the number of enabled rebindable actions, so enabling, adding or removing one changes
  // this figure here and in the tests below.
  EXPECT_EQ(hotkeys_->defaults().size(), 38u);
  EXPECT_EQ(hotkeys_->defaults().at(Hotkeys::UNDO), Qt::Key_Z | CTRL);
  // Every rebindable action and every action the game handles exists in the input map.
  for (const auto& [action, label] : Hotkeys::REBINDABLE) {
    // An action must be registered exactly when it is enabled, so the check fails in either
    // direction.
    EXPECT_EQ(hotkeys_->has_action(action), Hotkeys::is_action_enabled(action)) << action.toStdString();
  }
  for (const QString& action : {Hotkeys::PAUSE, Hotkeys::FOCUS_NEXT, Hotkeys::ACCEPT,
                                Hotkeys::OPEN_DEBUG_PANEL, Hotkeys::SWAP_MOBILE_UI}) {
    EXPECT_NE(hotkeys_->get_bound_scancode(action), 0) << action.toStdString();
  }
}

TEST(HotkeysKeyCodes, DisplayNamesPutModifiersFirstAndShortenEscape) {
  // The modifiers come out in the fixed order Ctrl, Shift, Alt. The Shift key itself has a name,
  // but the bare modifier bit does not, since it holds no key.
  const struct {
    int code;
    const char* name;
  } cases[] = {
      {Qt::Key_Shift, "Shift"},
      {Qt::Key_Control, "Ctrl"},
      {Qt::Key_Alt, "Alt"},
      {Qt::Key_Z | SHIFT, "Shift+Z"},
      {Qt::Key_F5 | CTRL | SHIFT | Hotkeys::MOD_ALT, "Ctrl+Shift+Alt+F5"},
      {Qt::Key_Escape | CTRL, "Ctrl+Esc"},
      {Qt::Key_Return, "Enter"},
      {0, ""},
      {SHIFT, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Hotkeys::key_code_display_name(c.code).toStdString(), c.name) << c.code;
  }
}

// Modifiers must match exactly: an extra Shift stops a plain binding from answering, just as a
// missing Ctrl stops a combined one.
TEST_F(HotkeysTest, KeyEventsMatchTheirActionsWithExactModifiers) {
  const QKeyEvent ctrl_z(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  const QKeyEvent plain_z(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier);
  const QKeyEvent shift_left(QEvent::KeyPress, Qt::Key_Left, Qt::ShiftModifier);
  const QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  EXPECT_EQ(Hotkeys::key_code_of(&ctrl_z), Qt::Key_Z | CTRL);
  EXPECT_TRUE(hotkeys_->is_action(&ctrl_z, Hotkeys::UNDO));
  EXPECT_FALSE(hotkeys_->is_action(&plain_z, Hotkeys::UNDO));
  EXPECT_TRUE(hotkeys_->is_action(&left, Hotkeys::NUDGE_LEFT));
  EXPECT_FALSE(hotkeys_->is_action(&shift_left, Hotkeys::NUDGE_LEFT));
  // A modifier key carries its own modifier on press; a binding of the bare key still matches.
  ASSERT_TRUE(hotkeys_->rebind(Hotkeys::TOGGLE_HUD, Qt::Key_Shift));
  // Qt reports Shift as held in the press of Shift itself, so the event's code is the key plus the
  // modifier and would not equal the stored bare key if simply compared.
  const QKeyEvent shift_press(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_TRUE(hotkeys_->is_action(&shift_press, Hotkeys::TOGGLE_HUD));
  // Return is shared by open and send chat; both answer.
  const QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QStringList expected{Hotkeys::OPEN_CHAT, Hotkeys::SEND_CHAT, Hotkeys::ACCEPT};
  // The result comes back sorted by action name, so the expected list is sorted the same way.
  expected.sort();
  EXPECT_EQ(hotkeys_->actions_for(&enter), expected);
}

TEST_F(HotkeysTest, RebindAndClearAreStoredAndSurviveARestart) {
  QSignalSpy changed(hotkeys_.get(), &Hotkeys::binding_changed);
  // Building Hotkeys stores nothing; the section appears with the first change.
  EXPECT_FALSE(file().has("hotkeys"));

  ASSERT_TRUE(hotkeys_->rebind(Hotkeys::LOCK_IN, Qt::Key_Z | SHIFT));
  // Clearing reports a change just as a rebind does, hence the count of 2.
  hotkeys_->clear_binding(Hotkeys::UNDO);
  ASSERT_EQ(changed.count(), 2);
  EXPECT_EQ(changed.at(0).at(0).toString(), Hotkeys::LOCK_IN);

  // One entry per enabled rebindable action, in list order; 0 for none.
  const engine::Dictionary section = file().get("hotkeys").as_dictionary();
  ASSERT_EQ(section.size(), 38u);
  // Moves on only for enabled actions, so a disabled one in the middle of the list does not shift
  // the comparison.
  std::size_t i = 0;
  for (const auto& [action, label] : Hotkeys::REBINDABLE) {
    if (!Hotkeys::is_action_enabled(action)) continue;
    EXPECT_EQ(section.entries()[i++].first, engine::Variant(action.toStdString()));
  }
  // The file uses the text of the action, which can differ from the constant: LOCK_IN is stored as
  // "submit_action".
  EXPECT_EQ(section.get("submit_action"), engine::Variant(Qt::Key_Z | SHIFT));
  EXPECT_EQ(section.get("undo_action"), engine::Variant(0));
  // An action that was never touched is stored too, with its current key.
  EXPECT_EQ(section.get("toggle_fullscreen"), engine::Variant(static_cast<int>(Qt::Key_F11)));
  EXPECT_FALSE(section.has("xy_snap_override"));

  start();
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::LOCK_IN), Qt::Key_Z | SHIFT);
  EXPECT_EQ(hotkeys_->get_display_name(Hotkeys::LOCK_IN), "Shift+Z");
  // The game-pad button of the action is untouched by the key rebind.
  EXPECT_TRUE(
      hotkeys_->action_events(Hotkeys::LOCK_IN).contains(InputBinding{InputBinding::Kind::JoypadButton, 0}));
  // A stored 0 keeps the action unbound although it has a default.
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::UNDO), 0);
  EXPECT_EQ(hotkeys_->get_display_name(Hotkeys::UNDO), "");
  // Defaults are taken before the stored bindings.
  EXPECT_EQ(hotkeys_->defaults().at(Hotkeys::LOCK_IN), Qt::Key_Space);
}

// A refused rebind must have no effect at all: the old key stays, no signal is sent and nothing is
// saved.
TEST_F(HotkeysTest, EscapeCannotBeBoundAway) {
  QSignalSpy changed(hotkeys_.get(), &Hotkeys::binding_changed);
  QSignalSpy saved(global_.get(), &Global::player_data_saved);
  // The cast gives the three elements one common type, which the compiler needs to form the list.
  for (int code : {int(Qt::Key_Escape), Qt::Key_Escape | CTRL, Qt::Key_Escape | SHIFT | Hotkeys::MOD_ALT}) {
    EXPECT_TRUE(Hotkeys::is_protected_key(code));
    EXPECT_FALSE(hotkeys_->rebind(Hotkeys::TOGGLE_HUD, code));
  }
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), Qt::Key_F1);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(saved.count(), 0);
  EXPECT_FALSE(Hotkeys::is_protected_key(Qt::Key_F1));

  // Nor through a hand-edited file.
  engine::Dictionary section;
  section.set("toggle_hud", static_cast<int>(Qt::Key_Escape));
  section.set("open_chat", Qt::Key_Escape | CTRL);
  // Replaces both objects, so the two spies above watch nothing from here on.
  start_with_section(section);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), Qt::Key_F1);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::OPEN_CHAT), Qt::Key_Return);
}

TEST_F(HotkeysTest, CodesThatNameNoKeyAreRefused) {
  QSignalSpy changed(hotkeys_.get(), &Hotkeys::binding_changed);
  // In turn: no key, modifiers alone, a negative number, and a key with a bit that is no modifier.
  // Passing 0 is not a way to unbind; clear_binding() does that.
  for (int code : {0, SHIFT | CTRL, -1, 0x40000000 | Qt::Key_A}) {
    EXPECT_FALSE(hotkeys_->rebind(Hotkeys::TOGGLE_HUD, code)) << code;
  }
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), Qt::Key_F1);
  // The old event is still the single one, so nothing was added or removed before the refusal.
  EXPECT_EQ(hotkeys_->action_events(Hotkeys::TOGGLE_HUD).size(), 1);
  EXPECT_EQ(changed.count(), 0);
}

// Taking a key for one action does not remove it from the other, and an event then reports both.
TEST_F(HotkeysTest, TwoActionsMayShareAKey) {
  ASSERT_TRUE(hotkeys_->rebind(Hotkeys::TOGGLE_FLIP, Qt::Key_F1));
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), Qt::Key_F1);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_FLIP), Qt::Key_F1);
  const QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  EXPECT_EQ(hotkeys_->actions_for(&f1), (QStringList{Hotkeys::TOGGLE_FLIP, Hotkeys::TOGGLE_HUD}));
}

TEST_F(HotkeysTest, ResetRestoresTheDefaultsAndSavesOnce) {
  ASSERT_TRUE(hotkeys_->rebind(Hotkeys::TOGGLE_FULLSCREEN, Qt::Key_F5));
  ASSERT_TRUE(hotkeys_->rebind(Hotkeys::TOGGLE_FLIP, Qt::Key_X));
  hotkeys_->clear_binding(Hotkeys::UNDO);
  // This action starts with two events. The count is checked here so that the single one after the
  // reset is known to be a change.
  ASSERT_EQ(hotkeys_->action_events(Hotkeys::FRAME_ADVANCE).size(), 2);

  QSignalSpy changed(hotkeys_.get(), &Hotkeys::binding_changed);
  QSignalSpy saved(global_.get(), &Global::player_data_saved);
  hotkeys_->reset_to_defaults();
  // One signal for each enabled rebindable action, whether its key changed or not, but a single
  // save for all of them together.
  EXPECT_EQ(changed.count(), 38);
  EXPECT_EQ(saved.count(), 1);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_FULLSCREEN), Qt::Key_F11);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_FLIP), 0);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::UNDO), Qt::Key_Z | CTRL);
  // Two keys from the input settings become the first one.
  EXPECT_EQ(hotkeys_->action_events(Hotkeys::FRAME_ADVANCE),
            (QList<InputBinding>{{InputBinding::Kind::Key, Qt::Key_F}}));
  for (const auto& [action, code] : hotkeys_->defaults()) {
    EXPECT_EQ(file().get("hotkeys").as_dictionary().get(action.toStdString()), engine::Variant(code));
  }
}

// A section that is no object, a null included, is dropped whole and each default stays in force.
TEST_F(HotkeysTest, MalformedSectionIsIgnoredAsAWhole) {
  const engine::Variant sections[] = {engine::Array{engine::Variant(1), engine::Variant(2)},
                                      engine::Variant("F5"), engine::Variant(42), engine::Variant()};
  for (const engine::Variant& section : sections) {
    SCOPED_TRACE(section.to_display_string());
    start_with_section(section);
    for (const auto& [action, code] : hotkeys_->defaults()) {
      EXPECT_EQ(hotkeys_->get_bound_scancode(action), code) << action.toStdString();
    }
    // The loop compares against the defaults themselves and would also pass if they were damaged
    // or empty, so one of them is checked against a fixed key.
    EXPECT_EQ(hotkeys_->defaults().at(Hotkeys::TOGGLE_FULLSCREEN), Qt::Key_F11);
  }
}

// Unlike a malformed section, one bad entry costs just itself: the two good entries of the same
// section must still apply.
TEST_F(HotkeysTest, BadStoredEntriesAreIgnoredOneByOne) {
  engine::Dictionary section;
  section.set("toggle_fullscreen", "F5");                        // text
  section.set("toggle_hud", 1.5);                                // fraction
  section.set("open_chat", -3);                                  // negative
  section.set("zoom_out", 0x40000000);                           // bits beyond the modifiers
  section.set("undo_action", SHIFT);                             // modifiers without a key
  section.set("zoom_in", static_cast<int>(Qt::Key_A));           // fine
  section.set("save_replay", static_cast<double>(Qt::Key_B));    // a whole real is a whole number
  section.set("xy_snap_override", static_cast<int>(Qt::Key_C));  // disabled action
  section.set("not_an_action", static_cast<int>(Qt::Key_D));
  start_with_section(section);

  // The five refused codes each leave the action's default key, not an unbound action.
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_FULLSCREEN), Qt::Key_F11);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::TOGGLE_HUD), Qt::Key_F1);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::OPEN_CHAT), Qt::Key_Return);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::ZOOM_OUT), Qt::Key_Minus);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::UNDO), Qt::Key_Z | CTRL);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::ZOOM_IN), Qt::Key_A);
  EXPECT_EQ(hotkeys_->get_bound_scancode(Hotkeys::SAVE_REPLAY), Qt::Key_B);
  // A valid stored code neither enables a disabled action nor creates an unknown one.
  EXPECT_FALSE(hotkeys_->has_action(Hotkeys::XY_SNAP_OVERRIDE));
  EXPECT_FALSE(hotkeys_->has_action("not_an_action"));
  // Loading writes nothing back.
  EXPECT_EQ(file().get("hotkeys").as_dictionary().get("toggle_fullscreen"), engine::Variant("F5"));
}

}  // namespace
}  // namespace app

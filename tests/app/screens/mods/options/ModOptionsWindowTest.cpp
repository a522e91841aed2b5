// The mod options window in the game's own window at both sizes, worked with a real pointer: a mod's
// page with every kind of option, values saved on leaving the page and read back by the mod at the
// next start, a page whose builder fails left out while the others work.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/ScaledWindowFixture.h"
#include "app/kit/Theme.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/mods/options/ModOptionsWindow.h"
#include "app/shell/MainScene.h"
#include "app/shell/ModListEntry.h"
#include "app/widgets/DropDown.h"
#include "engine/BetterRng.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/ResourceTree.h"
#include "mods/LuaSandbox.h"
#include "mods/ModLoader.h"
#include "mods/options/ModOptions.h"

namespace app::test {
namespace {

constexpr const char* MOD = R"(
local page = ModOptions.generate_menu("test_mod", "Test Mod")
ModOptions.add_menu(page, function(p)
  p:add_label("intro", "Options of the test mod", "left")
  p:add_bool("fast", "Fast", false)
  p:add_number_spinbox("count", "Count", 5)
  p:add_string_single("title", "Title", "hello")
  p:add_dropdown_menu("mode", "Mode", 0):add_item("Calm"):add_separator():add_item("Wild")
  p:add_category("extra", "Extra")
  p:add_number_slider("extra/speed", "Speed", 30, {min_value = 20, max_value = 80, step = 10})
  p:add_category("extra/deep", "Deeper")
  p:add_bool("extra/deep/loud", "Loud", true)
end)
ModOptions.add_menu(ModOptions.generate_menu("broken", "Broken"), function(p) error("no") end)
ModOptions.add_menu(ModOptions.generate_menu("other", "Other"), function(p) p:add_bool("b", "B") end)
)";

class ModOptionsWindowTest : public ScaledWindowFixture {
 protected:
  void SetUp() override {
    ScaledWindowFixture::SetUp();
    // The game's look, as the game applies it to the whole program.
    ASSERT_TRUE(Theme::apply(*main_));
    start_mod();
  }
  void TearDown() override {
    window_ = nullptr;
    delete main_->findChild<ModOptionsWindow*>("ModOptionsWindow");
    stop_mod();
    ScaledWindowFixture::TearDown();
  }
  std::filesystem::path user() const { return std::filesystem::path(dir_.path().toStdString()) / "user"; }
  // One start of the mods: the library over the user folder and the mod's state run.
  void start_mod() {
    library_ = std::make_unique<mods::options::ModOptions>(user());
    library_->resources = tree_;
    mods::options::set_current(library_.get());
    box_ = std::make_unique<mods::LuaSandbox>("test_mod", rng_);
    library_->bind(*box_);
    auto ran = box_->run("mod", source_);
    ASSERT_TRUE(ran) << ran.error();
    library_->ready();
  }
  void stop_mod() {
    if (library_ && box_) library_->unbind(*box_);
    box_.reset();
    mods::options::set_current(nullptr);
    library_.reset();
  }
  std::string setting_of(const std::string& expr) { return *box_->run("q", "return tostring(" + expr + ")"); }
  std::string setting(const std::string& path) {
    return *box_->run("q", "return tostring(ModOptions.get_setting('test_mod', '" + path + "'))");
  }
  template <typename T>
  T* control(const char* option, const char* name) {
    QWidget* page = window_->page_view("test_mod");
    QWidget* panel = page ? page->findChild<QWidget*>(option) : nullptr;
    T* found = panel ? panel->findChild<T*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << option << "/" << name;
    return found;
  }
  // Into view, then a press at a point of the control.
  void click(QWidget* widget, QPointF local = {-1, -1}) {
    ASSERT_NE(widget, nullptr);
    if (auto* view = window_->page_view("test_mod"); view && view->isAncestorOf(widget))
      view->ensureWidgetVisible(widget, 0, 0);
    QCoreApplication::processEvents();
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    if (local.x() < 0) local = QPointF(widget->width() / 2.0, widget->height() / 2.0);
    mouse_->click_at(widget, local);
  }
  engine::Dictionary file() const {
    auto text = engine::read_file(user() / "modoptions" / "test_mod.json");
    if (!text) return {};
    auto parsed = engine::parse_json(*text);
    return parsed && parsed->is_dictionary() ? parsed->as_dictionary() : engine::Dictionary{};
  }

  engine::BetterRng rng_{3};
  std::unique_ptr<mods::options::ModOptions> library_;
  std::unique_ptr<mods::LuaSandbox> box_;
  ModOptionsWindow* window_ = nullptr;
  const char* source_ = MOD;
  const engine::ResourceTree* tree_ = nullptr;
};

TEST_P(ModOptionsWindowTest, EveryKindEditedWithThePointerIsSavedOnLeavingAndReadBackAtTheNextStart) {
  window_ = open_mod_options(main_);
  ASSERT_NE(window_, nullptr);
  ASSERT_TRUE(window_->isVisible());
  // The failed builder's page is left out; the others have their tabs, and the first page is open.
  EXPECT_EQ(window_->page_view("broken"), nullptr);
  auto* tab = window_->findChild<MOTabBtn*>("test_modTab");
  EXPECT_TRUE(window_->page_view("test_mod")->isVisible());
  EXPECT_TRUE(tab->isChecked());
  EXPECT_FALSE(window_->page_view("other")->isVisible());
  ASSERT_NO_FATAL_FAILURE(click(tab));
  EXPECT_TRUE(tab->isChecked());
  EXPECT_TRUE(window_->page_view("test_mod")->isVisible());
  frames(2);
  screenshot("mod-options");

  EXPECT_EQ(control<QLabel>("intro", "Label")->text(), "Options of the test mod");
  auto* fast = control<QCheckBox>("fast", "CheckButton");
  ASSERT_NO_FATAL_FAILURE(click(fast, QPointF(6, fast->height() / 2.0)));
  EXPECT_TRUE(fast->isChecked());
  EXPECT_EQ(setting("fast"), "true");

  // The number field's up arrow: one step.
  auto* count = control<QDoubleSpinBox>("count", "SpinBox");
  ASSERT_NO_FATAL_FAILURE(click(count, QPointF(count->width() - 4, 3)));
  EXPECT_EQ(setting("count"), "6");

  auto* title = control<QLineEdit>("title", "LineEdit");
  ASSERT_NO_FATAL_FAILURE(click(title));
  title->selectAll();
  QTest::keyClicks(title, "bye");
  EXPECT_EQ(setting("title"), "bye");

  // The drop-down: the separator takes a place, so "Wild" is 2.
  auto* mode = control<DropDown>("mode", "OptionButton");
  EXPECT_EQ(mode->count(), 3);
  EXPECT_EQ(mode->currentText(), "Calm");
  ASSERT_NO_FATAL_FAILURE(click(mode));
  QAbstractItemView* items = mode->view();
  ASSERT_TRUE(items->isVisible());
  const QRect wild = items->visualRect(mode->model()->index(2, 0));
  mouse_->click_at(items->viewport(), QPointF(wild.center()));
  EXPECT_FALSE(items->isVisible());
  EXPECT_EQ(setting("mode"), "2");

  // The slider's far end: its maximum, shown in its number field too.
  auto* speed = control<QSlider>("speed", "HSlider");
  ASSERT_NO_FATAL_FAILURE(click(speed, QPointF(speed->width() - 2, speed->height() / 2.0)));
  EXPECT_GT(speed->value(), 0);
  const std::string moved = setting("extra/speed");
  EXPECT_NE(moved, "30");
  EXPECT_EQ(std::to_string(static_cast<int>(control<QDoubleSpinBox>("speed", "SpinBox")->value())), moved);

  // Collapsing a category hides its options and changes nothing.
  auto* deep = control<QCheckBox>("deep", "CategoryButton");
  auto* loud = control<QCheckBox>("loud", "CheckButton");
  ASSERT_NO_FATAL_FAILURE(click(deep, QPointF(6, deep->height() / 2.0)));
  EXPECT_FALSE(loud->isVisible());
  EXPECT_EQ(setting("extra/deep/loud"), "true");
  screenshot("mod-options-edited");

  // Nothing written until the page is left; leaving writes it.
  EXPECT_EQ(file().get("fast"), engine::Variant(false));
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<MOTabBtn*>("otherTab")));
  engine::Dictionary saved = file();
  EXPECT_EQ(saved.get("fast"), engine::Variant(true));
  EXPECT_EQ(saved.get("count"), engine::Variant(6));
  EXPECT_EQ(saved.get("title"), engine::Variant("bye"));
  EXPECT_EQ(saved.get("mode"), engine::Variant(2));
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<QPushButton*>("CloseButton")));
  EXPECT_FALSE(window_->isVisible());

  // The next start: the mod reads back what the player left, and the window shows it.
  delete window_;
  window_ = nullptr;
  stop_mod();
  start_mod();
  for (const auto& [path, shown] : std::vector<std::pair<std::string, std::string>>{
           {"fast", "true"}, {"count", "6"}, {"title", "bye"}, {"mode", "2"}, {"extra/speed", moved},
           {"extra/deep/loud", "true"}})
    EXPECT_EQ(setting(path), shown) << path;
  window_ = open_mod_options(main_);
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<MOTabBtn*>("test_modTab")));
  EXPECT_TRUE(control<QCheckBox>("fast", "CheckButton")->isChecked());
  EXPECT_EQ(control<QLineEdit>("title", "LineEdit")->text(), "bye");
  EXPECT_EQ(control<DropDown>("mode", "OptionButton")->currentIndex(), 2);
}

TEST_P(ModOptionsWindowTest, ClosingWritesOnlyPagesWithChanges) {
  window_ = open_mod_options(main_);
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<MOTabBtn*>("test_modTab")));
  const auto other = user() / "modoptions" / "other.json";
  const auto before = std::filesystem::last_write_time(other);
  std::filesystem::remove(other);
  auto* fast = control<QCheckBox>("fast", "CheckButton");
  ASSERT_NO_FATAL_FAILURE(click(fast, QPointF(6, fast->height() / 2.0)));
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<QPushButton*>("CloseButton")));
  EXPECT_EQ(file().get("fast"), engine::Variant(true));
  EXPECT_FALSE(std::filesystem::exists(other)) << "a page without changes was written";
  (void)before;
  // Shown again, the page last shown opens again, never an empty window.
  window_ = open_mod_options(main_);
  EXPECT_TRUE(window_->page_view("test_mod")->isVisible());
  EXPECT_TRUE(window_->findChild<MOTabBtn*>("test_modTab")->isChecked());
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<MOTabBtn*>("otherTab")));
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<QPushButton*>("CloseButton")));
  window_ = open_mod_options(main_);
  EXPECT_TRUE(window_->page_view("other")->isVisible());
  EXPECT_FALSE(window_->page_view("test_mod")->isVisible());
}

TEST_P(ModOptionsWindowTest, QuittingFromTheMainMenuSavesTheChangesLeftOpen) {
  window_ = open_mod_options(main_);
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<MOTabBtn*>("test_modTab")));
  auto* fast = control<QCheckBox>("fast", "CheckButton");
  ASSERT_NO_FATAL_FAILURE(click(fast, QPointF(6, fast->height() / 2.0)));
  EXPECT_EQ(file().get("fast"), engine::Variant(false));
  // The window covers the menu's buttons at this screen size; put out of the way (no drag can take it
  // that far inside the screen), it stays open while "quit" is pressed.
  QPushButton* quit = main_->menus()->main_menu()->quit_program_button();
  window_->move(window_->x(), main_->height());
  QCoreApplication::processEvents();
  ASSERT_NO_FATAL_FAILURE(click(quit));
  EXPECT_EQ(file().get("fast"), engine::Variant(true));
}

TEST_P(ModOptionsWindowTest, TheMainMenusModOptionsButtonOpensTheWindowOnlyWhileModsRun) {
  QPushButton* button = main_->menus()->main_menu()->mod_options_button();
  ASSERT_NE(button, nullptr);
  mods::ModLoaderConfig config;
  config.user_dir = user();
  config.mods_dir = user() / "mods";
  mods::ModLoader off(config);
  attach_mod_list(*main_, *global_, off);
  EXPECT_FALSE(button->isVisible()) << "mods are off this launch";
  mods::ModLoader running(config);
  running.active = true;
  attach_mod_list(*main_, *global_, running);
  ASSERT_TRUE(button->isVisible());
  mouse_->click_at(button, QPointF(button->width() / 2.0, button->height() / 2.0));
  window_ = main_->findChild<ModOptionsWindow*>("ModOptionsWindow");
  ASSERT_NE(window_, nullptr);
  EXPECT_TRUE(window_->isVisible());
}

TEST_P(ModOptionsWindowTest, WithNoOptionsTheWindowSaysSo) {
  // A mod that adds no page.
  stop_mod();
  source_ = "local nothing = 1";
  start_mod();
  QPushButton* button = main_->menus()->main_menu()->mod_options_button();
  mods::ModLoaderConfig config;
  config.user_dir = user();
  config.mods_dir = user() / "mods";
  mods::ModLoader running(config);
  running.active = true;
  attach_mod_list(*main_, *global_, running);
  ASSERT_TRUE(button->isVisible());
  mouse_->click_at(button, QPointF(button->width() / 2.0, button->height() / 2.0));
  window_ = main_->findChild<ModOptionsWindow*>("ModOptionsWindow");
  ASSERT_NE(window_, nullptr);
  ASSERT_TRUE(window_->isVisible());
  EXPECT_TRUE(window_->empty_note()->isVisible()) << "an empty window says nothing";
  EXPECT_EQ(window_->empty_note()->text(), ModOptionsWindow::NO_OPTIONS_TEXT);
  screenshot("mod-options-empty");
}

// The rest of the library from a mod: a label's colour, an exponential slider, a drop-down with an
// icon item, and the window emptied by clear_menu from the mod's own opened handler.
constexpr const char* MORE_MOD = R"(
local page = ModOptions.generate_menu("test_mod", "More")
ModOptions.add_menu(page, function(p)
  p:add_label("warn", "Careful now", "left", "#ff8000")
  p:add_number_slider("zoom", "Zoom", 10, {min_value = 1, max_value = 10000, exp_edit = true})
  p:add_dropdown_menu("skin", "Skin", 0):add_item("Plain"):add_icon_item("res://icons/red.png", "Red")
end)
ModOptions._test_mod_opened = function(p)
  opened = (opened or 0) + 1
  if clear_on_open then
    clear_on_open = false
    ModOptions.menu.clear_menu()
  end
end
)";

TEST_P(ModOptionsWindowTest, ColoursIconsAnExponentialSliderAndClearMenuFromAMod) {
  stop_mod();
  const std::filesystem::path data = std::filesystem::path(dir_.path().toStdString()) / "res";
  std::filesystem::create_directories(data / "icons");
  QImage red(12, 12, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(QString::fromStdString((data / "icons" / "red.png").string()), "PNG"));
  engine::ResourceTree tree(data);
  tree_ = &tree;
  source_ = MORE_MOD;
  start_mod();
  window_ = open_mod_options(main_);
  ASSERT_NE(window_, nullptr);
  ASSERT_TRUE(window_->page_view("test_mod")->isVisible()) << "the first page opens";
  EXPECT_EQ(setting_of("opened"), "1");

  auto* warn = control<QLabel>("warn", "Label");
  warn->ensurePolished();
  EXPECT_EQ(warn->palette().color(QPalette::WindowText), QColor(255, 128, 0));
  EXPECT_TRUE(warn->alignment() & Qt::AlignLeft);

  auto* skin = control<DropDown>("skin", "OptionButton");
  ASSERT_EQ(skin->count(), 2);
  EXPECT_TRUE(skin->itemIcon(0).isNull());
  ASSERT_FALSE(skin->itemIcon(1).isNull());
  EXPECT_EQ(skin->itemIcon(1).pixmap(12, 12).toImage().pixelColor(6, 6), QColor(Qt::red));
  EXPECT_EQ(skin->itemText(1), "Red");

  // The slider's middle is the geometric middle of 1 and 10000, not 5000: dragged there by its handle.
  auto* zoom = control<QSlider>("zoom", "HSlider");
  auto* zoom_number = control<QDoubleSpinBox>("zoom", "SpinBox");
  EXPECT_EQ(zoom_number->value(), 10);
  EXPECT_NEAR(zoom->value(), zoom->maximum() / 4, 2) << "10 sits a quarter along";
  window_->page_view("test_mod")->ensureWidgetVisible(zoom, 0, 0);
  QCoreApplication::processEvents();
  QStyleOptionSlider option;
  option.initFrom(zoom);
  option.orientation = Qt::Horizontal;
  option.minimum = zoom->minimum();
  option.maximum = zoom->maximum();
  option.sliderPosition = zoom->sliderPosition();
  option.sliderValue = zoom->value();
  const QRect handle = zoom->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, zoom);
  // Where the handle is drawn along the groove, from the style's handle length.
  const int span = zoom->width() - handle.width();
  const QPointF grip(QStyle::sliderPositionFromValue(zoom->minimum(), zoom->maximum(), zoom->value(), span) +
                         handle.width() / 2.0,
                     zoom->height() / 2.0);
  mouse_->move_to(zoom, grip);
  mouse_->press();
  ASSERT_TRUE(zoom->isSliderDown()) << "the press missed the handle";
  mouse_->move_along(ViewMouse::on_screen(zoom, QPointF(zoom->width() / 2.0, grip.y())), 8);
  mouse_->release();
  const int zoomed = std::stoi(setting_of("ModOptions.get_setting('test_mod', 'zoom')"));
  EXPECT_GE(zoomed, 80);
  EXPECT_LE(zoomed, 125);
  EXPECT_EQ(static_cast<int>(zoom_number->value()), zoomed);
  screenshot("mod-options-more");

  // The mod empties the window from its opened handler, inside the tab's own press: no page and no
  // tab is left, and the player's change was saved first.
  ASSERT_TRUE(box_->run("flag", "clear_on_open = true"));
  ASSERT_NO_FATAL_FAILURE(click(window_->findChild<MOTabBtn*>("test_modTab")));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window_->findChild<MOTabBtn*>("test_modTab"), nullptr);
  EXPECT_EQ(window_->page_view("test_mod"), nullptr);
  EXPECT_TRUE(window_->empty_note()->isVisible()) << "the emptied window says nothing";
  EXPECT_EQ(file().get("zoom"), engine::Variant(static_cast<std::int64_t>(zoomed)));
  EXPECT_EQ(setting_of("ModOptions.get_setting('test_mod', 'zoom')"), "nil");
  // A page the mod adds next opens at once in the window left empty.
  ASSERT_TRUE(box_->run("refill", R"(
    ModOptions.add_menu(ModOptions.generate_menu("fresh", "Fresh"), function(p) p:add_bool("b", "B", true) end)
  )"));
  ASSERT_NE(window_->page_view("fresh"), nullptr);
  EXPECT_TRUE(window_->page_view("fresh")->isVisible());
  EXPECT_TRUE(window_->findChild<MOTabBtn*>("freshTab")->isChecked());
  EXPECT_FALSE(window_->empty_note()->isVisible());
  frames(2);
  screenshot("mod-options-refilled");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModOptionsWindowTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

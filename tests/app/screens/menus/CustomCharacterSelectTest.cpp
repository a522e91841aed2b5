// The character select's custom fighters in the game's own window at both sizes, worked with a real
// pointer: the example fighter registered by its mod gets a button with its placeholder portrait and
// colours before it is loaded; a press loads it through the queue and selects it; presses while it
// loads do nothing; a fighter whose load fails shows the error and nothing is chosen; the labels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/BaseFighterCache.h"
#include "app/ScaledWindowFixture.h"
#include "app/charload/CharLoadQt.h"
#include "app/hud/HudLayer.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterDisplay.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/menus/custom/CustomLabels.h"
#include "app/screens/replays/ReplayWindow.h"
#include "app/view/FrameOverwrites.h"
#include "mods/chars/ExampleFighterFixture.h"
#include "mods/chars/SceneFacts.h"
#include "mods/chars/import/CharImportStep.h"
#include "net/MemoryLink.h"
#include "net/Network.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

const std::string BROKEN_NAME = "Broken Bot";

// A real PNG past the placeholder's side cap (it compresses to a few kilobytes).
std::string large_png() {
  QImage image(3000, 600, QImage::Format_ARGB32);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

class CustomCharacterSelectTest : public ScaledWindowFixture {
 protected:
  void before_main_window() override {
    ASSERT_TRUE(cache_base_fighter(*global_));
    world_ = std::make_unique<chars_test::CharWorld>(user_dir());
    chars_test::Files files = mods::chars::example_fighter_files();
    if (huge_portrait_) files["ExampleFighter/sprites/portrait.png"] = large_png();
    // A second fighter of the same mod whose scene is not there.
    ASSERT_NO_FATAL_FAILURE(chars_test::write_package(fs::path(dir_.path().toStdString()) / "mods/ray.zip", files));
    ASSERT_NO_FATAL_FAILURE(world_->add_package(fs::path(dir_.path().toStdString()) / "mods/ray.zip"));
    ASSERT_NO_FATAL_FAILURE(world_->scan_and_register());
    // The screen's registry publishes into the game's character list.
    mods::chars::CustomCharactersConfig config;
    config.tree = &world_->tree;
    config.scenes = &world_->scenes;
    config.characters = &global_->characters().registry();
    config.classes = &chars_test::sim_registry();
    if (with_import_) {
      // The game's own import: the mod folder converted into a cache pack in the user folder.
      mods::chars::ImportConfig import;
      import.user_dir = user_dir();
      import.image_to_png = qt_image_to_png();
      import.texture_decoder = qt_texture_decoder();
      import.validate_scene = [](const engine::ResourceTree& tree, const std::string& scene, const std::string& folder) {
        return mods::chars::_validateScene(tree, scene, folder);
      };
      config.import = mods::chars::make_import_step(std::move(import));
    }
    world_->registry = std::make_unique<mods::chars::CustomCharacters>(std::move(config));
    world_->registry->set_scan_results(world_->results);
    world_->register_example();
    world_->registry->addCustomChar(BROKEN_NAME, "res://ExampleFighter/NoSuchScene", "Broken Robot Mk II");
    global_->custom_characters = world_->registry.get();
    global_->resource_tree = &world_->tree;
    global_->scene_loader = &world_->scenes;
  }

  void TearDown() override {
    if (world_ && world_->registry) world_->registry->join_loader();
    ScaledWindowFixture::TearDown();
    if (global_) global_->custom_characters = nullptr;
    world_.reset();
    // A loaded fighter's frames stay for the run in the game; here they would draw in later tests.
    FrameOverwrites::instance().clear();
  }

  fs::path user_dir() const { return fs::path(dir_.path().toStdString()) / "user"; }
  // The packs of a user folder's subfolder by name, with their sizes and times.
  std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> packs(const char* folder) const {
    std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(user_dir() / folder, error))
      found[entry.path().filename().string()] = {entry.file_size(), entry.last_write_time()};
    return found;
  }
  // The window again over the same folders: a fresh scan, registry and screen, as a second start.
  void restart() {
    world_->registry->join_loader();
    stop_game();
    ASSERT_NO_FATAL_FAILURE(start_game());
  }
  // Picks the example fighter for P1 and waits for its load.
  void pick_ray() {
    ASSERT_NO_FATAL_FAILURE(open_select());
    ASSERT_NO_FATAL_FAILURE(click(custom("Dr Ray")));
    ASSERT_TRUE(settle());
    ASSERT_EQ(select()->selected_characters().get(engine::Variant(1)).as_dictionary().get("name"),
              engine::Variant(world_->registry->charIds.front()))
        << (chars().errorMessage().empty() ? std::string() : chars().errorMessage().begin()->second);
  }

  MenuLayer* menus() const { return main_->menus(); }
  CharacterSelect* select() const { return menus()->character_select(); }
  mods::chars::CustomCharacters& chars() const { return *world_->registry; }

  // A frame of the window, the screen's own step with it.
  void frame() {
    frames(1);
    menus()->process_frame();
  }
  // Frames until the loader has settled (its finish steps run by the screen's frames).
  bool settle() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < give_up) {
      frame();
      if (chars().loads_settled()) {
        frame();
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  void open_select() {
    ASSERT_TRUE(menus()->main_menu()->isVisible());
    QWidget* single = menus()->main_menu()->singleplayer_button();
    mouse_->click_at(single, QPointF(single->width() / 2.0, single->height() / 2.0));
    ASSERT_TRUE(select()->isVisible());
    frame();
  }

  CharacterButton* custom(const std::string& name) const {
    for (CharacterButton* b : select()->buttons())
      if (select()->is_custom_button(b) && mods::chars::getCharName(b->objectName().toStdString()) == name) return b;
    return nullptr;
  }
  CharacterButton* builtin() const {
    for (CharacterButton* b : select()->buttons())
      if (!select()->is_custom_button(b)) return b;
    return nullptr;
  }
  // Brings the button into the scrolled view and points at it.
  void hover(CharacterButton* button) {
    ASSERT_NE(button, nullptr);
    select()->findChild<QScrollArea*>("ScrollContainer")->ensureWidgetVisible(button, 0, 0);
    QCoreApplication::processEvents();
    mouse_->move_to(button, QPointF(button->width() / 2.0, button->height() / 2.0));
  }
  void click(QWidget* button) {
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
    if (auto* b = qobject_cast<CharacterButton*>(button)) {
      ASSERT_NO_FATAL_FAILURE(hover(b));
    }
    mouse_->click_at(button, QPointF(button->width() / 2.0, button->height() / 2.0));
  }
  QString shown_name(int side) const { return select()->display(side)->character_label()->text(); }

  std::unique_ptr<chars_test::CharWorld> world_;
  bool with_import_ = false;
  bool huge_portrait_ = false;
};

class CustomCharacterHugePortraitTest : public CustomCharacterSelectTest {
 protected:
  void SetUp() override {
    huge_portrait_ = true;
    CustomCharacterSelectTest::SetUp();
  }
};

TEST_P(CustomCharacterHugePortraitTest, APlaceholderPastTheSizeCapIsNotDecodedAndTheBasePoseStands) {
  ASSERT_NO_FATAL_FAILURE(open_select());
  CharacterButton* ray = custom("Dr Ray");
  ASSERT_NE(ray, nullptr);
  // The scene's text names it; only the screen's decode refuses it.
  EXPECT_EQ(chars().placeholder(ray->objectName().toStdString()).portrait_path,
            "res://ExampleFighter/sprites/portrait.png");
  const CharacterDisplayData data = select()->get_display_data(ray);
  EXPECT_FALSE(data.portrait.is_null());
  EXPECT_NE(data.portrait.poses(), nullptr) << "the base fighter's pose, not the image";
}

INSTANTIATE_TEST_SUITE_P(Sizes, CustomCharacterHugePortraitTest, ::testing::Values(QSize(640, 360)), window_size_name);

class CustomCharacterCacheTest : public CustomCharacterSelectTest {
 protected:
  void SetUp() override {
    with_import_ = true;
    CustomCharacterSelectTest::SetUp();
  }
};

TEST_P(CustomCharacterCacheTest, ASecondStartUsesTheCacheAndWritesNoNewPack) {
  ASSERT_NO_FATAL_FAILURE(pick_ray());
  const auto first = packs("char_cache");
  ASSERT_EQ(first.size(), 1u) << "the first load made the mod's cache pack";
  const auto fresh = packs("mod_temp_packs");
  ASSERT_NO_FATAL_FAILURE(restart());
  EXPECT_EQ(world_->results.charPackages.size(), 1u) << "the scan found the pack";
  ASSERT_NO_FATAL_FAILURE(pick_ray());
  EXPECT_EQ(packs("char_cache"), first) << "the pack was mounted, not written again";
  EXPECT_EQ(packs("mod_temp_packs"), fresh) << "no fresh pack was made";
  // And the fighter is drawn from it: its frames are in the frame table.
  EXPECT_NE(FrameOverwrites::instance().frame(world_->registry->charIds.front(), "Wait", 0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CustomCharacterCacheTest, ::testing::Values(QSize(640, 360)), window_size_name);

TEST_P(CustomCharacterSelectTest, TheRegisteredFighterHasAButtonWithItsPlaceholderBeforeLoading) {
  ASSERT_NO_FATAL_FAILURE(open_select());
  CharacterButton* ray = custom("Dr Ray");
  ASSERT_NE(ray, nullptr);
  // Named by its id, showing the button text it was given (at most 10 characters), not yet loaded.
  EXPECT_EQ(ray->objectName().toStdString(), world_->registry->charIds.front());
  EXPECT_EQ(ray->text(), "Dr. Ray");
  EXPECT_EQ(ray->character_scene(), nullptr);
  EXPECT_EQ(custom(BROKEN_NAME)->text(), "Broken Rob");
  EXPECT_EQ(select()->customCharNumber(), 2);
  EXPECT_FALSE(ray->icon().isNull());

  ASSERT_NO_FATAL_FAILURE(hover(ray));
  frame();
  EXPECT_EQ(shown_name(1), "Dr Ray");
  const CharacterDisplayData data = select()->get_display_data(ray);
  EXPECT_FALSE(data.portrait.is_null());
  EXPECT_EQ(data.portrait.poses(), nullptr) << "the placeholder image stands for the fighter";
  EXPECT_TRUE(data.use_extra_color_1);
  EXPECT_EQ(data.extra_color_1, QColor("#3fa7ff"));
  EXPECT_FALSE(data.use_extra_color_2);
  EXPECT_TRUE(chars().loadedChars.empty());
  EXPECT_FALSE(global_->has_character(ray->objectName().toStdString()));

  // A second frame makes no second set of buttons.
  frame();
  EXPECT_EQ(select()->customCharNumber(), 2);
}

TEST_P(CustomCharacterSelectTest, APressLoadsTheFighterThroughTheQueueAndSelectsIt) {
  ASSERT_NO_FATAL_FAILURE(open_select());
  CharacterButton* ray = custom("Dr Ray");
  const std::string id = ray->objectName().toStdString();
  ASSERT_NO_FATAL_FAILURE(click(ray));
  EXPECT_FALSE(chars().loads_settled()) << "the press queued a load";
  EXPECT_TRUE(select()->selected_characters().get(engine::Variant(1)).is_nil()) << "chosen only once loaded";
  EXPECT_TRUE(select()->loading_label()->isVisible());

  ASSERT_TRUE(settle());
  EXPECT_EQ(select()->selected_characters().get(engine::Variant(1)).as_dictionary().get("name"), engine::Variant(id));
  EXPECT_EQ(select()->current_player(), 2);
  EXPECT_NE(ray->character_scene(), nullptr);
  EXPECT_EQ(ray->character_scene()->root().get_name(), id);
  EXPECT_TRUE(global_->has_character(id));
  EXPECT_TRUE(select()->quit_button()->isEnabled());
  EXPECT_EQ(select()->loading_label()->loading_text(), "Dr Ray Loaded");
  EXPECT_FALSE(select()->import_warning_label()->isVisible());

  // P2 picks it too: loaded already, so it is chosen at once; the start opens.
  ASSERT_NO_FATAL_FAILURE(click(ray));
  frame();
  EXPECT_EQ(select()->selected_characters().get(engine::Variant(2)).as_dictionary().get("name"), engine::Variant(id));
  EXPECT_TRUE(select()->go_button()->isEnabled());

  // The loading label fades out in about two and a half seconds.
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_FALSE(select()->loading_label()->isVisible());
  EXPECT_DOUBLE_EQ(select()->loading_label()->visible_ratio(), 0.0);
}

TEST_P(CustomCharacterSelectTest, TheHudNamesTheFighterAsItsButtonDoes) {
  ASSERT_NO_FATAL_FAILURE(pick_ray());
  CharacterButton* ray = custom("Dr Ray");
  ASSERT_NO_FATAL_FAILURE(click(ray));
  frame();
  QPushButton* go = select()->go_button();
  ASSERT_TRUE(go->isEnabled());
  mouse_->click_at(go, QPointF(go->width() / 2.0, go->height() / 2.0));
  main_->scene()->end_frame();
  ASSERT_NE(main_->scene()->game(), nullptr) << main_->scene()->error_label()->text().toStdString();
  frames(2);
  // Its id drops the dot; the name it was registered under keeps it.
  for (std::int64_t side = 1; side <= 2; ++side)
    EXPECT_EQ(main_->scene()->hud()->side(side).username.text, ray->text()) << "side " << side;
  // Under a virtual display, STILLFRAME_HOLD_MS keeps the match up for a screenshot.
  if (const int ms = qEnvironmentVariableIntValue("STILLFRAME_HOLD_MS"); ms > 0) wait_frames_ms(ms);
}

TEST_P(CustomCharacterSelectTest, PressesWhileALoadRunsAreIgnored) {
  ASSERT_NO_FATAL_FAILURE(open_select());
  CharacterButton* ray = custom("Dr Ray");
  ASSERT_NO_FATAL_FAILURE(click(ray));
  ASSERT_FALSE(chars().loads_settled());
  // Another fighter pressed meanwhile: nothing chosen, nothing queued, the button springs back.
  ASSERT_NO_FATAL_FAILURE(click(builtin()));
  EXPECT_TRUE(select()->selected_characters().get(engine::Variant(1)).is_nil());
  EXPECT_FALSE(builtin()->isDown());
  EXPECT_EQ(select()->current_player(), 1);
  ASSERT_TRUE(settle());
  // Only the fighter pressed first was chosen.
  EXPECT_EQ(select()->selected_characters().get(engine::Variant(1)).as_dictionary().get("name"),
            engine::Variant(ray->objectName().toStdString()));
  EXPECT_TRUE(select()->selected_characters().get(engine::Variant(2)).is_nil());
}

TEST_P(CustomCharacterSelectTest, APressOnAPageArrowPausesPressesForTwentyFrames) {
  ASSERT_NO_FATAL_FAILURE(open_select());
  // The band at the screen's right edge.
  mouse_->click_at(select(), QPointF(632, 260));
  EXPECT_DOUBLE_EQ(select()->btt_disableTimer(), 20.0);
  ASSERT_NO_FATAL_FAILURE(click(builtin()));
  EXPECT_TRUE(select()->selected_characters().get(engine::Variant(1)).is_nil());
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_DOUBLE_EQ(select()->btt_disableTimer(), 0.0);
  ASSERT_NO_FATAL_FAILURE(click(builtin()));
  EXPECT_FALSE(select()->selected_characters().get(engine::Variant(1)).is_nil());
  // Outside the band nothing pauses.
  mouse_->click_at(select(), QPointF(632, 300));
  EXPECT_DOUBLE_EQ(select()->btt_disableTimer(), 0.0);
}

TEST_P(CustomCharacterSelectTest, AFailedLoadShowsItsErrorAndNothingStarts) {
  ASSERT_NO_FATAL_FAILURE(open_select());
  CharacterButton* broken = custom(BROKEN_NAME);
  ASSERT_NO_FATAL_FAILURE(click(broken));
  ASSERT_TRUE(settle());
  const std::string id = broken->objectName().toStdString();
  const auto errors = chars().errorMessage();
  ASSERT_EQ(errors.count(id), 1u);
  // The error stands in the panel in place of the name; nothing was chosen and the start stays shut.
  EXPECT_EQ(shown_name(1).toStdString(), errors.at(id));
  EXPECT_EQ(errors.at(id).rfind("ERROR - ", 0), 0u) << errors.at(id);
  EXPECT_TRUE(select()->selected_characters().get(engine::Variant(1)).is_nil());
  EXPECT_EQ(select()->current_player(), 1);
  EXPECT_FALSE(select()->go_button()->isEnabled());
  EXPECT_EQ(broken->character_scene(), nullptr);
  EXPECT_FALSE(global_->has_character(id));
  // The warning label names the fighter by its button.
  QLabel* warning = select()->import_warning_label();
  EXPECT_TRUE(warning->isVisible());
  EXPECT_NE(warning->text().indexOf("Broken Rob"), -1) << warning->text().toStdString();
  EXPECT_EQ(warning->objectName(), "ImportWarning");
  EXPECT_EQ(warning->pos(), QPoint(4, 332));
  EXPECT_GE(warning->width(), 632);
  // The fighter stays registered and another fighter can still be chosen.
  ASSERT_NO_FATAL_FAILURE(click(custom("Dr Ray")));
  ASSERT_TRUE(settle());
  EXPECT_FALSE(select()->selected_characters().get(engine::Variant(1)).is_nil());
}

TEST_P(CustomCharacterSelectTest, CustomButtonsShowOnlyWhereCustomFightersAreAllowed) {
  bool allowed = false;
  select()->custom_chars_allowed = [&] { return allowed; };
  select()->is_character_available = [](const std::string& name) { return !mods::chars::isCustomChar(name) || name.find(BROKEN_NAME) == std::string::npos; };
  ASSERT_NO_FATAL_FAILURE(open_select());
  frame();
  EXPECT_TRUE(custom("Dr Ray")->isHidden());
  allowed = true;
  // A fresh opening shows them again; one that is not available stays off.
  select()->init(true);
  frame();
  frame();
  EXPECT_FALSE(custom("Dr Ray")->isHidden());
  EXPECT_TRUE(custom("Dr Ray")->isEnabled());
  EXPECT_FALSE(custom(BROKEN_NAME)->isEnabled());
}

// Online the select asks the window's own session, joined to a second one over the memory link: a
// custom fighter whose package the other machine lacks stays shown but cannot be pressed; one that
// both machines hold can.
TEST_P(CustomCharacterSelectTest, OnlineAFighterThePeerLacksIsDisabled) {
  struct Case {
    const char* what;
    bool peer_holds;
  };
  for (const Case& c : {Case{"the peer holds the package", true}, Case{"the peer lacks the package", false}}) {
    SCOPED_TRACE(c.what);
    if (!c.peer_holds) {
      ASSERT_NO_FATAL_FAILURE(restart());
    }
    const std::string id = chars().charIds.front();
    ASSERT_TRUE(mods::chars::isCustomChar(id));
    const std::string md5 = id.substr(2, 32);
    const auto record = [](const std::string& package) {
      return engine::Dictionary{{"version", "1.11.1"},          {"normal_mods", engine::Array{}},
                                {"hash_to_folder", engine::Dictionary{}}, {"char_mods", engine::Array{package}},
                                {"char_folders", engine::Array{}},       {"charloader_enabled", true}};
    };
    const std::shared_ptr<net::Network> session = global_->online_session;
    ASSERT_NE(session, nullptr);
    session->version = record(md5);
    net::Network peer;
    peer.version = record(c.peer_holds ? md5 : std::string(32, 'b'));
    auto [own_link, peer_link] = net::MemoryLink::make_pair();
    session->open_link(std::move(own_link), "Ana");
    peer.open_link(std::move(peer_link), "Bo");
    const auto pump = [&] {
      for (int i = 0; i < 4; ++i) {
        session->update(0);
        peer.update(0);
      }
    };
    pump();
    session->assign_players();
    pump();
    ASSERT_EQ(session->players.size(), 2u);
    ASSERT_TRUE(session->multiplayer_active);

    menus()->hide_main_menu(true);
    select()->init(false);
    ASSERT_TRUE(select()->isVisible());
    frame();
    frame();
    CharacterButton* ray = custom("Dr Ray");
    ASSERT_NE(ray, nullptr);
    EXPECT_FALSE(ray->isHidden());
    EXPECT_EQ(ray->isEnabled(), c.peer_holds);
    EXPECT_TRUE(builtin()->isEnabled());
    if (!c.peer_holds) {
      // A press on it picks nothing and loads nothing.
      ASSERT_NO_FATAL_FAILURE(click(ray));
      frame();
      EXPECT_TRUE(select()->selected_characters().get(engine::Variant(session->player_id)).is_nil());
      EXPECT_TRUE(chars().loadedChars.empty());
    }
    session->stop_multiplayer();
    pump();
  }
}

// The opponent picks the custom fighter this machine holds but has not loaded this run: the window's
// session loads it once the match is locked in, tells the host it is ready, and the host's start
// starts the match here.
TEST_P(CustomCharacterSelectTest, OnlineAnOpponentsUnloadedFighterIsLoadedAndTheMatchStarts) {
  std::string id;
  for (const std::string& each : chars().charIds)
    if (mods::chars::getCharName(each) == "Dr Ray") id = each;
  ASSERT_TRUE(mods::chars::isCustomChar(id));
  ASSERT_TRUE(chars().loadedChars.empty());
  const std::string md5 = id.substr(2, 32);
  const std::string folder = chars().name_to_folder.at(id);
  const engine::Dictionary record{{"version", "1.11.1"},          {"normal_mods", engine::Array{}},
                                  {"hash_to_folder", engine::Dictionary{}}, {"char_mods", engine::Array{md5}},
                                  {"char_folders", engine::Array{}},       {"charloader_enabled", true}};
  const std::shared_ptr<net::Network> session = global_->online_session;
  ASSERT_NE(session, nullptr);
  session->version = record;
  // The host machine holds the same package and has its fighter loaded.
  net::Network host;
  host.version = record;
  host.char_loader.folder_of = [id, folder](const std::string& name) -> std::optional<std::string> {
    if (name == id) return folder;
    return std::nullopt;
  };
  host.char_loader.hash_has_folder = [md5, folder](const std::string& hash, const std::string& f) {
    return hash == md5 && f == folder;
  };
  host.load_match_characters = [](const engine::Dictionary&) { return std::vector<std::string>{}; };
  std::vector<std::string> host_heard, refusals;
  host.start_activated.connect([&] { host_heard.push_back("activated"); });
  host.match_refused.connect([&](const std::string& why) { host_heard.push_back(why); });
  session->match_refused.connect([&](const std::string& why) { refusals.push_back(why); });
  auto [host_link, own_link] = net::MemoryLink::make_pair();
  host.open_link(std::move(host_link), "Hana");
  session->open_link(std::move(own_link), "Gil");
  const auto pump = [&] {
    for (int i = 0; i < 4; ++i) {
      host.update(0);
      session->update(0);
    }
  };
  pump();
  host.assign_players();
  pump();
  ASSERT_TRUE(session->multiplayer_active);
  ASSERT_FALSE(session->is_host());

  menus()->hide_main_menu(true);
  host.begin_game();
  pump();
  for (int i = 0; i < 3 && !select()->isVisible(); ++i) frame();
  ASSERT_TRUE(select()->isVisible());
  frame();
  ASSERT_NO_FATAL_FAILURE(click(builtin()));
  frame();
  pump();
  const engine::Variant own_pick = select()->selected_characters().get(engine::Variant(session->player_id));
  ASSERT_TRUE(own_pick.is_dictionary());
  host.select_character(engine::Dictionary{{"name", id}});
  pump();
  frame();

  const engine::Dictionary data{
      {"selected_characters", engine::Dictionary{{host.player_id, engine::Dictionary{{"name", id}}},
                                                 {session->player_id, own_pick}}},
      {"singleplayer", false},
      {"seed", std::int64_t{7}},
      {"stage_width", std::int64_t{1100}},
      {"game_length", std::int64_t{600}}};
  host.rpc_("send_match_data", {data});
  pump();
  frame();
  EXPECT_TRUE(refusals.empty()) << refusals.front();
  EXPECT_NE(std::find(chars().loadedChars.begin(), chars().loadedChars.end(), id), chars().loadedChars.end());
  pump();
  EXPECT_EQ(host_heard, std::vector<std::string>{"activated"});

  host.ready_locked_in_match(data);
  host.press_start();
  pump();
  // The session's own timer runs the buffered start.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!global_->current_game() && std::chrono::steady_clock::now() < give_up) {
    frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(select()->isVisible());
  EXPECT_FALSE(main_->scene()->error_label()->isVisible()) << main_->scene()->error_label()->text().toStdString();
  ASSERT_NE(global_->current_game(), nullptr);
  session->stop_multiplayer();
  pump();
}

// A replay of the custom fighter opened from the browser before the fighter was loaded this run: it
// is loaded first, and the replay plays.
TEST_P(CustomCharacterSelectTest, AReplayFromTheBrowserLoadsItsCustomFighterAndPlays) {
  const std::string id = chars().charIds.front();
  ASSERT_EQ(mods::chars::getCharName(id), "Dr Ray");
  ASSERT_TRUE(chars().loadedChars.empty());
  const engine::Dictionary data{
      {"selected_characters", engine::Dictionary{{std::int64_t{1}, engine::Dictionary{{"name", id}}},
                                                 {std::int64_t{2}, engine::Dictionary{{"name", "res://characters/BaseChar"}}}}},
      {"singleplayer", true},
      {"seed", std::int64_t{5}},
      {"stage_width", std::int64_t{1100}},
      {"game_length", std::int64_t{600}}};
  menus()->hide_main_menu(true);
  Q_EMIT main_->replay_browser()->loaded_replay(data);
  main_->scene()->end_frame();
  EXPECT_NE(std::find(chars().loadedChars.begin(), chars().loadedChars.end(), id), chars().loadedChars.end());
  EXPECT_FALSE(main_->scene()->error_label()->isVisible()) << main_->scene()->error_label()->text().toStdString();
  EXPECT_NE(main_->scene()->game(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CustomCharacterSelectTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

namespace app {
namespace {

TEST(LoadingLabel, FadesInStaysAndFadesOut) {
  QWidget parent;
  LoadingLabel label(&parent);
  EXPECT_EQ(label.objectName(), "Loaded");
  EXPECT_EQ(label.pos(), QPoint(4, 345));
  EXPECT_EQ(label.loading_text(), "Character Loaded");
  EXPECT_DOUBLE_EQ(label.visible_ratio(), 0.0);
  label.loadingLabel_start();
  EXPECT_DOUBLE_EQ(label.visible_ratio(), 1.0);
  EXPECT_EQ(label.text(), "Character Loaded");
  // Kept whole until the fade starts.
  for (int i = 0; i < 300; ++i) label.advance(1.0 / 60.0);
  EXPECT_DOUBLE_EQ(label.visible_ratio(), 1.0);
  label.loadingLabel_vanish();
  double seconds = 0.0;
  while (label.retracting() && seconds < 10.0) {
    label.advance(1.0 / 60.0);
    seconds += 1.0 / 60.0;
    if (seconds > 1.0 && seconds < 2.0) {
      EXPECT_DOUBLE_EQ(label.visible_ratio(), 1.0);
    }
  }
  EXPECT_NEAR(seconds, 2.5, 0.1);
  EXPECT_DOUBLE_EQ(label.visible_ratio(), 0.0);
  EXPECT_TRUE(label.text().isEmpty());
  // A hidden label grows in over about a third of a second first.
  label.loadingLabel_vanish();
  for (int i = 0; i < 10; ++i) label.advance(1.0 / 60.0);
  EXPECT_NEAR(label.visible_ratio(), 0.5, 0.01);
  // About half of the characters show.
  EXPECT_TRUE(QString("Character Loaded").startsWith(label.text()));
  EXPECT_NEAR(label.text().size(), 8, 1);
  label.loadingLabel_stop();
  EXPECT_DOUBLE_EQ(label.visible_ratio(), 0.0);
  EXPECT_FALSE(label.retracting());
}

}  // namespace
}  // namespace app

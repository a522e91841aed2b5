// The main window joins a relay room that a headless stillframe-sim peer created from its match file,
// picks its own fighter in its character select and plays the match to its end: the window's side
// plays what its player picked, and both reach the same end.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>

#include "RelayWindowFixture.h"
#include "app/HeadlessPeer.h"
#include "app/screens/lobby/relay/RelayLobby.h"
#include "app/screens/match/OnlineMatch.h"
#include "app/screens/match/UILayer.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/screens/panel/ActionPanel.h"
#include "engine/Files.h"
#include "sim/match/FrameDriver.h"
#include "sim/match/Game.h"
#include "tools/MatchCommandTestSupport.h"

namespace app::test {
namespace {

// The window picks the base fighter by its scene path. The match file names another fighter on both
// sides, so a host that sent its file's fighters would not send the window's pick; the headless peer
// plays that fighter as a copy of the base fighter (its scene folder stands over the game's), as this
// window does (every name is the base fighter here).
constexpr const char* FILE_FIGHTER = "Ninja";
constexpr const char* FILE_FIGHTER_SCENE = "characters/stickman/Stickman.json";

class RelayHeadlessHostTest : public RelayWindowFixture {
 protected:
  relay::RelayConfig relay_config() const override {
    relay::RelayConfig config;
    config.rate_per_second = 1e6;
    config.rate_burst = 1e6;
    return config;
  }
};

std::string end_hash(const std::string& lines) {
  std::smatch found;
  return std::regex_search(lines, found, std::regex("\\{\"end\":true,[^\n]*\"hash\":\"([0-9a-f]+)\"\\}"))
             ? found[1].str()
             : std::string();
}

TEST_F(RelayHeadlessHostTest, TheWindowsPickPlaysAgainstAHeadlessHostToTheEnd) {
  global_->characters().registry().add(BASE_FIGHTER, BASE_FIGHTER);
  ASSERT_TRUE(cache_base_fighter(*global_));
  const tools::test::ScratchFolder folder("relay-headless-host");
  const std::filesystem::path copy = folder.path() / "scenes" / FILE_FIGHTER_SCENE;
  std::filesystem::create_directories(copy.parent_path());
  const std::string base = engine::read_file(STILLFRAME_SOURCE_DIR "/data/characters/BaseChar.json").value_or("");
  ASSERT_FALSE(base.empty());
  folder.write(std::filesystem::relative(copy, folder.path()).string(), base);
  std::string match_text = tools::test::base_match_json(300, 140, 4);
  for (std::size_t at; (at = match_text.find(BASE_FIGHTER)) != std::string::npos;)
    match_text.replace(at, std::string(BASE_FIGHTER).size(), FILE_FIGHTER);
  const std::string match = folder.write("match.json", match_text);
  HeadlessPeer host(folder, "--scenes '" + (folder.path() / "scenes").string() + "' peer --relay " +
                                url_.toStdString() + " --create " + match + " --random 4");
  const std::string code = host.wait_for("^\\{\"room\":\"([A-Z]+)\"\\}");
  ASSERT_NE(code, "(none)") << host.err();

  window_->menus()->main_menu()->multiplayer_button()->click();
  RelayLobby* lobby = window_->relay_lobby();
  ASSERT_TRUE(pump([&] { return lobby->host_button()->isEnabled(); }));
  lobby->name_edit()->setText("Amy");
  QTest::keyClicks(lobby->room_code_edit(), QString::fromStdString(code));
  ASSERT_TRUE(lobby->join_button()->isEnabled());
  QTest::mouseClick(lobby->join_button(), Qt::LeftButton);
  // The window readies in the room, as the peer does; the peer then opens the select on both.
  CharacterSelect* select = window_->menus()->character_select();
  ASSERT_TRUE(pump([&] { return select->isVisible(); }, nullptr, 20000)) << host.err();
  CharacterButton* pick_button = nullptr;
  for (CharacterButton* button : select->buttons())
    if (select->get_character_data(button).get("name") == engine::Variant(BASE_FIGHTER)) pick_button = button;
  ASSERT_NE(pick_button, nullptr);
  ASSERT_TRUE(pump([&] { return pick_button->isEnabled(); }));
  QTest::mouseClick(pick_button, Qt::LeftButton);

  // The peer's start starts the window's match; the window's player locks in every turn.
  MainScene* scene = window_->scene();
  net::Network& session = window_->online()->network();
  ASSERT_TRUE(pump([&] { return scene->game() && scene->ui_layer()->online(); }, nullptr, 20000))
      << host.err() << " refusal: " << select->refusal_label()->text().toStdString();
  const engine::Dictionary chars = scene->match_data().get("selected_characters").as_dictionary();
  EXPECT_EQ(chars.get(session.player_id).as_dictionary().get("name"), engine::Variant(BASE_FIGHTER));
  EXPECT_EQ(chars.get(net::Network::opponent_player_id(session.player_id)).as_dictionary().get("name"),
            engine::Variant(FILE_FIGHTER));
  std::string hash;
  ASSERT_TRUE(pump(
      [&] {
        sim::Game* game = scene->game();
        if (!game) return false;
        if (game->game_finished) {
          char text[16];
          std::snprintf(text, sizeof text, "%08x", sim::match_state_hash(*game));
          hash = text;
          return true;
        }
        ActionPanel* own = scene->action_panel(session.player_id);
        if (scene->ui_layer()->actionable && own->active() && own->select_button()->isEnabled())
          QTest::mouseClick(own->select_button(), Qt::LeftButton);
        return false;
      },
      nullptr, 60000))
      << "tick " << (scene->game() ? scene->game()->current_tick : -1) << "; " << host.err();
  const std::string lines = host.finish();
  EXPECT_EQ(end_hash(lines), hash) << lines << host.err();
}

}  // namespace
}  // namespace app::test

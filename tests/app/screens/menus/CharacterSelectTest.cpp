// The character select's single-player path: P1 chooses, then P2, then one start gives one match.
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "CharacterSelectFixture.h"
#include "app/chat/ChatWindow.h"
#include "app/screens/menus/CharacterButton.h"
#include "app/screens/menus/CharacterDisplay.h"
#include "app/screens/menus/CharacterSelect.h"
#include "app/screens/menus/SelectionArt.h"
#include "app/view/FrameOverwrites.h"
#include "engine/MemoryMount.h"
#include "engine/ResourceTree.h"
#include "net/Network.h"

namespace app::test {
namespace {

class CharacterSelectTest : public CharacterSelectFixture {
 protected:
  static std::string name_of(const engine::Dictionary& characters, int side) {
    const engine::Variant record = characters.get(engine::Variant(side));
    return record.is_dictionary() ? record.as_dictionary().get("name").as_string() : std::string("(none)");
  }
};

TEST_F(CharacterSelectTest, ListsTheCachedCharactersInRegistryOrder) {
  select_->init(true);
  std::vector<std::string> names;
  for (CharacterButton* b : select_->buttons()) names.push_back(b->text().toStdString());
  EXPECT_EQ(names, (std::vector<std::string>{"Ninja", "Cowboy", "Wizard", "Robot", "Mutant"}));
  EXPECT_TRUE(select_->isVisible());
  // The first character shows on P1's panel at once, with its portrait, by its registry name (every
  // scene here is the base fighter, whose root is named otherwise).
  EXPECT_FALSE(select_->display(1)->character_portrait()->portrait().is_null());
  EXPECT_EQ(select_->display(1)->character_label()->text(), "Ninja");
  select_->buttons()[3]->click();
  EXPECT_EQ(select_->display(1)->character_label()->text(), "Robot");
}

TEST_F(CharacterSelectTest, BothSidesChooseThenOneStartGivesOneMatch) {
  select_->init(true);
  EXPECT_EQ(select_->selecting_label()->text(), CharacterSelect::P1_PROMPT);
  EXPECT_FALSE(select_->go_button()->isEnabled());

  button("Wizard")->click();
  EXPECT_EQ(select_->selecting_label()->text(), CharacterSelect::P2_PROMPT);
  EXPECT_EQ(select_->current_player(), 2);
  EXPECT_FALSE(select_->go_button()->isEnabled());
  for (CharacterButton* b : select_->buttons()) EXPECT_TRUE(b->isEnabled());

  button("Robot")->click();
  for (CharacterButton* b : select_->buttons()) EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
  ASSERT_TRUE(select_->go_button()->isEnabled());

  select_->go_button()->click();
  select_->go_button()->click();
  select_->go();
  ASSERT_EQ(ready_.size(), 1u);
  EXPECT_FALSE(select_->isVisible());
  const engine::Dictionary& data = ready_.front();
  EXPECT_EQ(data.get("singleplayer"), engine::Variant(true));
  const engine::Variant characters = data.get("selected_characters");
  ASSERT_TRUE(characters.is_dictionary());
  EXPECT_EQ(name_of(characters.as_dictionary(), 1), "Wizard");
  EXPECT_EQ(name_of(characters.as_dictionary(), 2), "Robot");
  const engine::Variant seed = data.get("seed");
  ASSERT_TRUE(seed.is_int());
  EXPECT_GE(seed.as_int(), 0);
  EXPECT_LE(seed.as_int(), std::int64_t{0xffffffff});
  EXPECT_TRUE(data.get("selected_styles").is_dictionary());
}

TEST_F(CharacterSelectTest, SettingsJoinTheMatchDataWithoutReplacingItsOwnKeys) {
  engine::Dictionary settings;
  settings.set("seed", "not a seed");
  settings.set("singleplayer", false);
  settings.set("stage_width", 900);
  // Not a match setting: the panel's table decides what joins.
  settings.set("replay", true);
  select_->settings_data = [settings] { return settings; };
  select_->init(true);
  button("Ninja")->click();
  button("Ninja")->click();
  select_->go();
  ASSERT_EQ(ready_.size(), 1u);
  EXPECT_TRUE(ready_.front().get("seed").is_int());
  EXPECT_EQ(ready_.front().get("singleplayer"), engine::Variant(true));
  EXPECT_EQ(ready_.front().get("stage_width"), engine::Variant(900));
  EXPECT_FALSE(ready_.front().has("replay"));
}

TEST_F(CharacterSelectTest, ReopeningStartsOverWithP1) {
  select_->init(true);
  button("Ninja")->click();
  button("Cowboy")->click();
  select_->init(true);
  EXPECT_EQ(select_->current_player(), 1);
  EXPECT_EQ(select_->selecting_label()->text(), CharacterSelect::P1_PROMPT);
  EXPECT_TRUE(select_->selected_characters().get(engine::Variant(1)).is_nil());
  EXPECT_EQ(select_->buttons().size(), 5u);
  for (CharacterButton* b : select_->buttons()) EXPECT_TRUE(b->isEnabled());
  EXPECT_FALSE(select_->go_button()->isEnabled());
  EXPECT_EQ(select_->selection_art()->animation(1), "RESET");
}

TEST_F(CharacterSelectTest, AChoiceRevealsTheSideArtWithThePortrait) {
  select_->init(true);
  button("Mutant")->click();
  EXPECT_EQ(select_->selection_art()->animation(1), "reveal");
  EXPECT_EQ(select_->selection_art()->loading_animation(1), "load_done");
  EXPECT_FALSE(select_->selection_art()->portrait(1).is_null());
  EXPECT_TRUE(select_->selection_art()->portrait(2).is_null());
}

TEST_F(CharacterSelectTest, AFightersOverwrittenPortraitShowsOnTheSideArtAndTheDisplay) {
  QImage red(8, 8, QImage::Format_ARGB32);
  red.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  red.save(&buffer, "PNG");
  auto mount = std::make_shared<engine::MemoryMount>();
  mount->add("M/Overwrites/Robot/wait/0.png", bytes.toStdString());
  engine::ResourceTree tree;
  tree.mount(mount);
  FrameOverwrites::instance().apply(mods::collect_overwrites(tree, {{"M", engine::Variant(0), "m"}}), tree);
  const auto shows_red = [](const Portrait& portrait) {
    const QImage image = portrait.render(QSize(40, 40), false, PortraitMaterial{});
    return image.pixelColor(20, 30) == QColor(Qt::red);
  };
  select_->init(true);
  EXPECT_FALSE(shows_red(select_->display(1)->character_portrait()->portrait())) << "the ninja keeps its figure";
  button("Robot")->click();
  EXPECT_TRUE(shows_red(select_->selection_art()->portrait(1)));
  EXPECT_TRUE(shows_red(select_->display(1)->character_portrait()->portrait()));
  FrameOverwrites::instance().clear();
}

TEST_F(CharacterSelectTest, QuitReloadsOnlyWhileOpen) {
  int reloads = 0;
  QObject::connect(global_.get(), &Global::reload_requested, [&] { ++reloads; });
  select_->quit();
  EXPECT_EQ(reloads, 0);
  select_->init(true);
  select_->quit_button()->click();
  EXPECT_EQ(reloads, 1);
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

// The online select of a host on side 2 (its session played by the two hooks): what a pick from the
// session may change, and the one match data sent once both sides are in.
class OnlineSelectHostTest : public CharacterSelectTest {
 protected:
  void SetUp() override {
    CharacterSelectTest::SetUp();
    CharacterSelect::Online online;
    online.player_id = 2;
    online.host = true;
    online.select_character = [this](const engine::Variant& character, const engine::Variant& style) {
      picks_.push_back(character);
      select_->_on_network_character_selected(2, character, style);
    };
    online.send_match_data = [this](const engine::Dictionary& data) { sent_.push_back(data); };
    online.press_start = [this] { ++presses_; };
    online.start_match = [this](const engine::Dictionary& data) { started_.push_back(data); };
    select_->init_online(std::move(online));
  }
  std::vector<engine::Variant> picks_;
  std::vector<engine::Dictionary> sent_, started_;
  int presses_ = 0;
};

TEST_F(OnlineSelectHostTest, TakesOnlyWellFormedPicksAndSendsTheMatchOnceBothAreIn) {
  EXPECT_EQ(select_->current_player(), 2);
  EXPECT_EQ(select_->selecting_label()->text(), CharacterSelect::ONLINE_PROMPT);
  EXPECT_FALSE(select_->go_button()->isVisible());
  struct Bad {
    std::int64_t side;
    engine::Variant character;
  };
  const Bad bad[] = {
      {0, engine::Dictionary{{"name", "Robot"}}},
      {3, engine::Dictionary{{"name", "Robot"}}},
      {1, engine::Variant("Robot")},
      {1, engine::Dictionary{{"name", 7}}},
      {1, engine::Dictionary{{"title", "Robot"}}},
  };
  for (const Bad& b : bad) select_->_on_network_character_selected(b.side, b.character, {});
  EXPECT_TRUE(select_->selected_characters().get(1).is_nil());

  // The opponent's pick first: shown on its side, nothing sent yet, the host still free to choose.
  select_->_on_network_character_selected(1, engine::Dictionary{{"name", "Robot"}},
                                          engine::Variant("not a style"));
  EXPECT_EQ(name_of(select_->selected_characters(), 1), "Robot");
  EXPECT_TRUE(select_->selected_styles().get(1).is_nil());
  EXPECT_EQ(select_->display(1)->character_label()->text(), "Robot");
  EXPECT_TRUE(sent_.empty());
  EXPECT_TRUE(select_->settings_slot()->isVisible());
  for (CharacterButton* b : select_->buttons()) EXPECT_TRUE(b->isEnabled());

  button("Wizard")->click();
  ASSERT_EQ(picks_.size(), 1u);
  EXPECT_EQ(picks_.front().as_dictionary().get("name"), engine::Variant("Wizard"));
  for (CharacterButton* b : select_->buttons()) EXPECT_FALSE(b->isEnabled());
  EXPECT_FALSE(select_->settings_slot()->isVisible());
  ASSERT_EQ(sent_.size(), 1u);
  const engine::Dictionary& data = sent_.front();
  EXPECT_EQ(name_of(data.get("selected_characters").as_dictionary(), 1), "Robot");
  EXPECT_EQ(name_of(data.get("selected_characters").as_dictionary(), 2), "Wizard");
  EXPECT_TRUE(data.get("seed").is_int());
  // A repeated pick changes the record but sends nothing more; the start button never starts online.
  select_->_on_network_character_selected(1, engine::Dictionary{{"name", "Ninja"}}, {});
  select_->go();
  EXPECT_EQ(sent_.size(), 1u);
  EXPECT_TRUE(ready_.empty());
  // Locked in: the start button shows, closed until the guest is ready; its press tells the guest and
  // starts the locked-in match here, once.
  select_->_on_network_match_locked_in(data, true);
  EXPECT_TRUE(select_->go_button()->isVisible());
  EXPECT_FALSE(select_->go_button()->isEnabled());
  select_->go();
  EXPECT_TRUE(started_.empty());
  select_->_on_start_activated();
  ASSERT_TRUE(select_->go_button()->isEnabled());
  select_->go_button()->click();
  select_->go();
  EXPECT_EQ(presses_, 1);
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_.front().get("seed"), data.get("seed"));
  EXPECT_TRUE(ready_.empty());
  EXPECT_FALSE(select_->isVisible());
}

}  // namespace
}  // namespace app::test

namespace app::test {
namespace {

// The chat window the match uses, made beside the screen (under its parent) after it, as the online
// match does; the screen's chat button toggles it online only.
class CharacterSelectChatTest : public CharacterSelectTest {
 protected:
  void SetUp() override {
    CharacterSelectTest::SetUp();
    chat_ = new ChatWindow(network_, &screen_);
  }
  void TearDown() override { delete chat_; }

  net::Network network_;
  ChatWindow* chat_ = nullptr;
};

TEST_F(CharacterSelectChatTest, OnlineThePressTogglesTheMatchChatAboveTheScreen) {
  select_->init_online({});
  ASSERT_TRUE(select_->chat_button()->isVisible());
  EXPECT_EQ(select_->chat_button()->text(), "Chat");
  EXPECT_EQ(select_->findChild<QPushButton*>("ChatButton"), select_->chat_button());
  EXPECT_FALSE(chat_->isVisible());

  select_->chat_button()->click();
  ASSERT_TRUE(chat_->isVisible());
  // Drawn above the screen, which was raised as it opened.
  EXPECT_GT(screen_.children().indexOf(chat_), screen_.children().indexOf(select_));
  EXPECT_EQ(screen_.findChildren<ChatWindow*>().size(), 1);
  select_->chat_button()->click();
  EXPECT_FALSE(chat_->isVisible());
  EXPECT_FALSE(chat_->input()->hasFocus());

  // reset() hides an open chat with the screen.
  select_->chat_button()->click();
  ASSERT_TRUE(chat_->isVisible());
  select_->reset();
  EXPECT_FALSE(chat_->isVisible());
  EXPECT_FALSE(select_->isVisible());
}

TEST_F(CharacterSelectChatTest, SinglePlayerHidesTheButtonAndTheChat) {
  // Open from an online select first, so both were shown.
  select_->init_online({});
  select_->chat_button()->click();
  ASSERT_TRUE(chat_->isVisible());

  select_->init(true);
  EXPECT_FALSE(select_->chat_button()->isVisible());
  EXPECT_FALSE(chat_->isVisible());
  // Nothing opens it here, even a press that bypasses the hidden button.
  select_->_on_chat_button_pressed();
  EXPECT_FALSE(chat_->isVisible());
}

}  // namespace
}  // namespace app::test

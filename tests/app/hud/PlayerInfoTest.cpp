// The fighters' info panels over a real match: side and position, the fighter's own part built from its
// declaration, the panel freeing itself once its fighter is gone, the portraits and their recolouring,
// the show-style toggles, and the extra-information labels.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/core/Global.h"
#include "app/hud/HudLayer.h"
#include "app/hud/HudVelocityLabel.h"
#include "app/hud/PlayerInfo.h"
#include "app/hud/PlayerInfoContent.h"
#include "app/hud/PlayerInfoRegistry.h"
#include "app/view/MatchFixture.h"

namespace app {
namespace {

// The tests bind a HudLayer to a match world with init, advance it by physics_tick, and read the
// outcome from its panels, labels and per-side state. Fighter fields and options are written
// directly, so a test has to tick, init again or call a setter before it expects the HUD to
// follow. This key joins two halves of one lookup: SetUp registers a factory under it, and a test
// writes it into a fighter's player_info_scene.
constexpr const char* STORES = "res://characters/test/StoresInfo";

// A fighter's own part that records what the panel tells it.
class RecordingContent : public PlayerInfoContent {
 public:
  void set_fighter(const sim::Fighter& fighter, std::int64_t player_id) override {
    // Only the address is kept, for an identity check against the match's own fighter.
    seen_fighter = &fighter;
    seen_player_id = player_id;
  }
  void frame(const sim::Fighter& fighter) override {
    ++frames;
    last_feints = fighter.feints;
  }
  const sim::Fighter* seen_fighter = nullptr;
  std::int64_t seen_player_id = 0;
  int frames = 0;
  // Starts at -1 so that a part which never had a frame differs from one that saw a fighter with
  // zero feints.
  std::int64_t last_feints = -1;
};

QImage render(QWidget& widget) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised pixels, so the alpha checks need this fill first.
  image.fill(Qt::transparent);
  // DrawChildren alone leaves out the window background, so a pixel nobody paints keeps alpha 0.
  widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// One uniform colour survives any scaling, so the pixel at a portrait's centre can be compared
// exactly.
QPixmap solid(QColor color) {
  QPixmap pixmap(64, 64);
  pixmap.fill(color);
  return pixmap;
}

class PlayerInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    global_ = std::make_unique<Global>(std::filesystem::path(dir_.path().toStdString()));
    world_ = std::make_unique<test::MatchWorld>();
    // The registry belongs to the fixture, so the factory has to be in it before init builds the
    // panels. The factory returns a bare new object; the declaration test checks that the panel
    // becomes its parent.
    registry_.add(STORES, [] { return new RecordingContent; });
    hud_ = std::make_unique<HudLayer>(*global_, nullptr, &registry_);
    hud_->resize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  }
  sim::Game& game() { return world_->game(); }
  sim::Fighter& fighter(std::int64_t side) { return *game().get_player(side); }
  // Ticks the HUD alone, so fighter and game fields stay as the test wrote them.
  void ticks(int n) {
    for (int i = 0; i < n; ++i) hud_->physics_tick();
  }

  QTemporaryDir dir_;
  std::unique_ptr<Global> global_;
  std::unique_ptr<test::MatchWorld> world_;
  PlayerInfoRegistry registry_;
  // Declared last and therefore destroyed first, while the options, world and registry it was
  // given still exist.
  std::unique_ptr<HudLayer> hud_;
};

TEST_F(PlayerInfoTest, EachSidesPanelTakesItsSideFromItsFighterAndMirrorsForSideTwo) {
  hud_->init(&game());
  for (std::int64_t side : {1, 2}) {
    SCOPED_TRACE(side);
    PlayerInfo* panel = hud_->info_panel(side);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->fighter(), &fighter(side));
    EXPECT_EQ(panel->player_id(), side);
    EXPECT_FALSE(panel->under_healthbar());
    EXPECT_EQ(panel->geometry(), HudLayer::info_panel_rect(side));
    // The portrait stands at the outer end: the left for side 1, the right for side 2.
    const QRect portrait = panel->portrait_rect();
    EXPECT_EQ(portrait.size(), QSize(PlayerInfo::PORTRAIT_SIZE, PlayerInfo::PORTRAIT_SIZE));
    // QRect's right() is the last column inside the rectangle, hence the -1: in a panel 200 wide,
    // a portrait flush with the right edge has right() 199, and 200 - 1 - 199 is 0.
    EXPECT_EQ(side == 1 ? portrait.left() : panel->width() - 1 - portrait.right(), 0);
    EXPECT_FALSE(panel->content_rect().intersects(portrait));
  }
  // The panels' places in the HUD mirror each other.
  const QRect p1 = HudLayer::info_panel_rect(1);
  const QRect p2 = HudLayer::info_panel_rect(2);
  EXPECT_EQ(p1.left(), Global::RESOLUTION_WIDTH - 1 - p2.right());
  EXPECT_EQ(p1.top(), p2.top());
}

TEST_F(PlayerInfoTest, APanelRecordsEachPositionTheBottomBarReports) {
  hud_->init(&game());
  PlayerInfo* panel = hud_->info_panel(2);
  // Going back to true after false shows that the flag follows each report and does not latch.
  for (bool under : {true, false, true}) {
    panel->on_position_changed(under);
    EXPECT_EQ(panel->under_healthbar(), under);
  }
}

TEST_F(PlayerInfoTest, TheFightersDeclarationPicksItsOwnPartAndTheFramesDriveIt) {
  struct Case {
    const char* name;
    std::string declaration;
    bool built;
  };
  const Case cases[] = {
      {"declared and registered", STORES, true},
      {"no declaration", "", false},
      {"declared, nobody registered it", "res://characters/test/Unknown", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fighter(2).player_info_scene = c.declaration;
    // Each case calls init again on the same game, after the declaration is written, because the
    // part is chosen when the panels are built.
    hud_->init(&game());
    EXPECT_EQ(hud_->info_panel(1)->content(), nullptr);
    auto* content = dynamic_cast<RecordingContent*>(hud_->info_panel(2)->content());
    ASSERT_EQ(content != nullptr, c.built);
    // For the two cases that build nothing, null is the expected result and there is no part left
    // to check.
    if (!content) continue;
    EXPECT_EQ(content->parentWidget(), hud_->info_panel(2));
    EXPECT_EQ(content->geometry(), hud_->info_panel(2)->content_rect());
    EXPECT_EQ(content->seen_fighter, &fighter(2));
    EXPECT_EQ(content->seen_player_id, 2);
    // Frames are counted from here, so any that ran during init do not matter; three ticks must
    // then add exactly three.
    const int before = content->frames;
    fighter(2).feints = 1;
    ticks(3);
    EXPECT_EQ(content->frames, before + 3);
    EXPECT_EQ(content->last_feints, 1);
  }
}

TEST_F(PlayerInfoTest, APanelWhoseFighterIsFreedFreesItselfAtItsNextFrame) {
  hud_->init(&game());
  // QPointer turns null when its object is deleted, which lets the test watch the panel without
  // owning it.
  QPointer<PlayerInfo> panel = hud_->info_panel(1);
  ASSERT_TRUE(panel);
  ticks(1);
  // No event loop runs here, so deferred deletions are delivered by hand. This first flush is the
  // control: with a live fighter, a tick must not have scheduled one.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(panel);
  // The main scene unbinds the HUD, then frees the match.
  hud_->unbind();
  world_.reset();
  EXPECT_EQ(panel->fighter(), nullptr);
  // The panel reports false but still exists at this point; it goes when the deferred deletion is
  // delivered below.
  EXPECT_FALSE(panel->frame());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(panel);
  EXPECT_EQ(hud_->info_panel(1), nullptr);
  // The other side's goes at the HUD's next tick, bound or not.
  QPointer<PlayerInfo> other = hud_->info_panel(2);
  ASSERT_TRUE(other);
  ticks(1);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(other);
}

TEST_F(PlayerInfoTest, ANewMatchBringsNewPanelsAndAnnouncesThem) {
  std::vector<std::pair<PlayerInfo*, PlayerInfo*>> announced;
  QObject::connect(hud_.get(), &HudLayer::info_panels_changed,
                   [&](PlayerInfo* p1, PlayerInfo* p2) { announced.emplace_back(p1, p2); });
  hud_->init(&game());
  QPointer<PlayerInfo> first = hud_->info_panel(1);
  hud_->init(&game());
  // No deferred deletions are flushed before this check, so the second init has to delete the old
  // panels at once.
  EXPECT_FALSE(first);
  ASSERT_EQ(announced.size(), 2u);
  EXPECT_EQ(announced.back().first, hud_->info_panel(1));
  EXPECT_EQ(announced.back().second, hud_->info_panel(2));
}

TEST_F(PlayerInfoTest, ThePortraitIsStyledOnlyWithTheTogglePressedAStyleAndCustomColours) {
  struct Call {
    const sim::Fighter* fighter;
    std::int64_t side;
    bool styled;
  };
  std::vector<Call> calls;
  // Set before init, since binding already asks for portraits.
  hud_->set_portrait_provider([&](const sim::Fighter& f, std::int64_t side, bool styled) {
    calls.push_back({&f, side, styled});
    return solid(side == 1 ? QColor(200, 10, 10) : QColor(10, 10, 200));
  });
  struct Case {
    bool pressed;
    bool style;
    bool custom_colors;
    bool styled;
  };
  // Only the first row meets all three conditions; the next three each drop one, and the last
  // drops all.
  const Case cases[] = {
      {true, true, true, true},   {false, true, true, false},   {true, false, true, false},
      {true, true, false, false}, {false, false, false, false},
  };
  hud_->init(&game());
  // Binding asks for both sides' portraits, with the toggles pressed and no style yet.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].fighter, &fighter(1));
  EXPECT_EQ(calls[0].side, 1);
  EXPECT_EQ(calls[1].side, 2);
  EXPECT_FALSE(calls[1].styled);
  EXPECT_TRUE(hud_->side(2).show_style);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.pressed << c.style << c.custom_colors);
    calls.clear();
    // An empty Variant stands for no style. The dictionary counts as one even though its only
    // entry is false.
    fighter(2).applied_style =
        c.style ? engine::Variant(engine::Dictionary{{"show_aura", false}}) : engine::Variant();
    global_->enable_custom_colors = c.custom_colors;
    hud_->set_show_style(2, c.pressed);
    // Exactly one request is expected even if the toggle keeps its value, as in the first case,
    // where it is already pressed after init.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].side, 2);
    EXPECT_EQ(calls[0].styled, c.styled);
    EXPECT_EQ(hud_->side(2).portrait_styled, c.styled);
  }
  // Without a match nothing is asked.
  calls.clear();
  hud_->unbind();
  hud_->refresh_portrait_style(1);
  EXPECT_TRUE(calls.empty());
}

TEST_F(PlayerInfoTest, EachPanelDrawsItsPortraitInItsFrame) {
  hud_->set_portrait_provider([](const sim::Fighter&, std::int64_t side, bool) {
    return solid(side == 1 ? QColor(200, 10, 10) : QColor(10, 10, 200));
  });
  hud_->init(&game());
  for (std::int64_t side : {1, 2}) {
    SCOPED_TRACE(side);
    PlayerInfo* panel = hud_->info_panel(side);
    const QImage image = render(*panel);
    const QPoint centre = panel->portrait_rect().center();
    EXPECT_EQ(QColor(image.pixel(centre)), side == 1 ? QColor(200, 10, 10) : QColor(10, 10, 200));
    // Beside the portrait, toward the middle, the panel draws nothing of its own.
    EXPECT_EQ(qAlpha(image.pixel(panel->content_rect().center())), 0);
  }
  // A null portrait leaves the frame empty.
  hud_->info_panel(1)->set_portrait(QPixmap());
  const QImage empty = render(*hud_->info_panel(1));
  // Checks only that the old portrait's colour is gone, not what the frame shows in its place.
  EXPECT_NE(QColor(empty.pixel(hud_->info_panel(1)->portrait_rect().center())), QColor(200, 10, 10));
}

TEST_F(PlayerInfoTest, TheShowStyleTogglesAreOfferedOnlyWhileATurnIsOpenAndTheFighterHasAStyle) {
  hud_->init(&game());
  struct Case {
    bool paused;
    bool style;
    bool visible;
  };
  for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false},
                        Case{false, false, false}}) {
    SCOPED_TRACE(::testing::Message() << c.paused << c.style);
    game().game_paused = c.paused;
    // An empty dictionary is still a style here: its presence decides, not its contents.
    fighter(1).applied_style = c.style ? engine::Variant(engine::Dictionary{}) : engine::Variant();
    ticks(1);
    EXPECT_EQ(hud_->side(1).show_style_visible, c.visible);
    // Side 2 never gets a style, so its toggle stays away even while side 1's is offered.
    EXPECT_FALSE(hud_->side(2).show_style_visible);
  }
}

TEST_F(PlayerInfoTest, TheExtraInfoLabelsFollowTheOptionWithinOneTick) {
  // Fetched before init and used until after unbind, so the label has to outlive the binding,
  // unlike the info panels.
  HudVelocityLabel* label = hud_->extra_info_label(2);
  // Before a fighter is set the option changes nothing.
  global_->show_extra_info = true;
  label->refresh();
  EXPECT_TRUE(label->isHidden());
  global_->show_extra_info = false;
  hud_->init(&game());
  // The option is switched both ways and ends on, which the text check and the last expectation
  // rely on.
  for (bool on : {false, true, false, true}) {
    SCOPED_TRACE(on);
    global_->show_extra_info = on;
    ticks(1);
    for (std::int64_t side : {1, 2}) {
      // isHidden reads the label's own flag; isVisible would be false throughout, because the HUD
      // itself is never shown.
      EXPECT_EQ(hud_->extra_info_label(side)->isHidden(), !on);
      EXPECT_EQ(hud_->extra_info_label(side)->fighter(), &fighter(side));
    }
  }
  EXPECT_EQ(label->objectName(), "ExtraInfoLabel2");
  EXPECT_FALSE(label->text().isEmpty());
  // Once the fighter is gone the label is left as it was.
  hud_->unbind();
  world_.reset();
  // With a fighter bound, turning the option off would hide the label; without one, refresh must
  // leave it showing.
  global_->show_extra_info = false;
  label->refresh();
  EXPECT_FALSE(label->isHidden());
}

}  // namespace
}  // namespace app

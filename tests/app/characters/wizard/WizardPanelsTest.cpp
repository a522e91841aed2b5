// The wizard's turn options, his geyser's count and his own drawing in a local wizard match on the
// main scene, played through the action panels as a player would.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <algorithm>
#include <cstdint>
#include <numbers>
#include <string>

#include "app/PanelMatchFixture.h"
#include "app/characters/wizard/WizardArt.h"
#include "app/characters/wizard/WizardPlayerInfo.h"
#include "app/hud/PlayerInfoRegistry.h"
#include "app/screens/panel/ActionPanel.h"
#include "app/screens/panel/CountOption.h"
#include "app/screens/panel/MoveButton.h"
#include "app/screens/panel/MoveDataPanel.h"
#include "app/screens/panel/PlayerExtra.h"
#include "app/widgets/DataWidget.h"
#include "characters/wizard/Orb.h"
#include "characters/wizard/OrbLightning.h"
#include "characters/wizard/OrbMoves.h"
#include "characters/wizard/Wizard.h"
#include "sim/match/Game.h"

namespace app {
namespace {

using characters::wizard::Orb;
using characters::wizard::OrbLightning;
using characters::wizard::Wizard;

class WizardPanelsTest : public test::PanelMatchFixture {
 protected:
  void SetUp() override {
    // Both registrations come before open_match, so the registries already hold the wizard's
    // entries when the match is opened with him.
    WizardPlayerInfo::register_in(PlayerInfoRegistry::instance());
    WizardArt::register_in(CharacterArtRegistry::instance());
    ASSERT_NO_FATAL_FAILURE(open_match("res://characters/wizard/Wizard"));
  }
  Wizard& wizard(int side) const { return fighter<Wizard>(side); }
  // Gives null when the extra has no widget of that name or the widget holds no check box.
  // findChild searches the whole subtree, so the box may sit at any depth.
  static QCheckBox* box(const PlayerExtra* extra, const char* name) {
    const DataWidget* w = extra->widget(name);
    return w ? w->findChild<QCheckBox*>() : nullptr;
  }
  Orb& summon_orb(int side) {
    wizard(side).spawn_orb();
    return *wizard(side).orb();
  }
};

TEST_F(WizardPanelsTest, TheTogglesOpenAsTheWizardHoldsThem) {
  struct Case {
    bool hovering, fast_falling, detonating, locked;
  };
  const Case cases[] = {{false, false, false, false}, {true, false, false, true}, {false, true, true, false}};
  Orb& orb = summon_orb(1);
  for (const Case& c : cases) {
    // The loop takes each case by reference, so the pointer difference is the row's index; a copy
    // would break it.
    SCOPED_TRACE(static_cast<int>(&c - cases));
    Wizard& w = wizard(1);
    w.hovering = c.hovering;
    w.fast_falling = c.fast_falling;
    w.detonating_bombs = c.detonating;
    // One orb serves all rows and its lock carries over, so lock or unlock is called only on a
    // change: row 1 locks it, row 2 unlocks it again.
    if (c.locked != orb.locked) c.locked ? orb.lock() : orb.unlock();
    // The options open after the fields are set, since the test is about the state the boxes take
    // on opening.
    extra(1)->show_options();
    EXPECT_EQ(box(extra(1), "hover")->isChecked(), c.hovering);
    EXPECT_EQ(box(extra(1), "fast_fall")->isChecked(), c.fast_falling);
    EXPECT_EQ(box(extra(1), "detonate")->isChecked(), c.detonating);
    EXPECT_EQ(box(extra(1), "lock_orb")->isChecked(), c.locked);
  }
}

TEST_F(WizardPanelsTest, ChoosingOneAirModeReleasesTheOther) {
  PlayerExtra* options = extra(1);
  options->show_options();
  QCheckBox* hover = box(options, "hover");
  QCheckBox* fast_fall = box(options, "fast_fall");
  ASSERT_NE(hover, nullptr);
  ASSERT_NE(fast_fall, nullptr);
  // The spy starts after show_options, so nothing sent while opening is counted. The three presses
  // it sees before the count are fast fall, hover and fast fall again; the last release comes
  // after the count.
  QSignalSpy changed(options, &PlayerExtra::data_changed);
  fast_fall->setChecked(true);
  hover->setChecked(true);
  EXPECT_TRUE(hover->isChecked());
  EXPECT_FALSE(fast_fall->isChecked()) << "hover released the fast fall";
  // Hover is offered on the ground with the gauge above 250: the record carries it alone.
  EXPECT_EQ(options->get_extra().get("hover"), engine::Variant(true));
  EXPECT_EQ(options->get_extra().get("fast_fall"), engine::Variant(false));
  fast_fall->setChecked(true);
  EXPECT_FALSE(hover->isChecked()) << "fast fall released the hover";
  // Each press announced one change; the released toggle announced none of its own.
  EXPECT_EQ(changed.count(), 3);
  // Releasing a toggle leaves the other as it is.
  fast_fall->setChecked(false);
  EXPECT_FALSE(hover->isChecked());
}

TEST_F(WizardPanelsTest, TheGeyserCountOffersOneToTheChargesHeld) {
  MoveButton* geyser = panel(1)->button("Geyser");
  ASSERT_NE(geyser, nullptr);
  for (const std::int64_t held : {1, 2, 3}) {
    SCOPED_TRACE(held);
    wizard(1).geyser_charge = held;
    // The charges are set before the button is selected, and the data panel is fetched again in
    // each round after that.
    panel(1)->select(geyser);
    MoveDataPanel* data = geyser->data_node();
    ASSERT_NE(data, nullptr);
    auto* count = qobject_cast<CountOption*>(data->widget("Charge"));
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->slider()->minimum(), 1);
    EXPECT_EQ(count->slider()->maximum(), held);
    // With one charge the slider runs from 1 to 1 and leaves no choice, so it is hidden, yet the
    // move's data still carries a count of 1. isHidden reads the widget's own flag and does not
    // depend on its parents being on screen.
    EXPECT_EQ(count->isHidden(), held < 2);
    // The slider cannot reach past the charges held.
    count->set_value(3);
    EXPECT_EQ(data->get_data().as_dictionary().get("Charge").as_dictionary().get("count"),
              engine::Variant(held));
    EXPECT_FALSE(data->widget("Direction")->isHidden());
  }
}

// Whether any pixel of the image in the world rectangle (origin at the image's centre) is drawn.
bool drawn(const QImage& image, double left, double top, double right, double bottom) {
  // The rectangle must lie within the image, as nothing here clips it. In a 400 x 400 image the
  // centre is 200, so -200 to 200 covers exactly pixels 0 to 399.
  const double cx = image.width() / 2.0;
  const double cy = image.height() / 2.0;
  // The right and bottom edges are excluded: -12 to 12 reads pixels 188 to 211.
  for (int y = static_cast<int>(cy + top); y < static_cast<int>(cy + bottom); ++y)
    for (int x = static_cast<int>(cx + left); x < static_cast<int>(cx + right); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

QImage blank() {
  QImage image(400, 400, QImage::Format_ARGB32);
  // A new QImage has undefined pixels, so without the fill drawn() could find leftovers.
  image.fill(Qt::transparent);
  return image;
}

TEST_F(WizardPanelsTest, ABoltIsCutToItsHeightAboveTheFloor) {
  const WizardArt art;
  struct Case {
    std::int64_t spawn_y;
    bool shown;
  };
  // At or below the floor nothing shows; 60 px up shows 60 px of bolt; 180 px up the whole 134.
  const Case cases[] = {{0, false}, {20, false}, {-60, true}, {-180, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spawn_y);
    auto* bolt = dynamic_cast<OrbLightning*>(
        wizard(1).spawn_object(std::string(Orb::LIGHTNING_SCENE), 0, c.spawn_y, false, {}, false));
    ASSERT_NE(bolt, nullptr);
    // Puts the bolt at x 0 and spawn_y wherever spawn_object placed it, because the checks below
    // measure from the world's origin.
    bolt->set_pos(std::int64_t{0}, c.spawn_y);
    QImage image = blank();
    {
      // The inner block ends the painter before the image is read.
      QPainter p(&image);
      p.translate(image.width() / 2.0, image.height() / 2.0);
      // True is expected in all four cases, even where nothing becomes visible, so the pixels have
      // to be checked separately.
      ASSERT_TRUE(art.draw_object(p, *bolt));
    }
    const double y = static_cast<double>(c.spawn_y);
    // Spawned at -60 the bolt is 60 high and ends at 0, the floor; at -180 it is 134 high and ends
    // at -46, above the floor.
    const double height = std::min(-y, 134.0);
    EXPECT_EQ(drawn(image, -40, -200, 40, 200), c.shown);
    if (!c.shown) continue;
    // Nothing above the spawn point; the bolt itself runs down to the floor.
    EXPECT_FALSE(drawn(image, -40, -200, 40, y - 1));
    EXPECT_TRUE(drawn(image, -12, y, 12, y + 8)) << "the bolt starts at the spawn point";
    EXPECT_TRUE(drawn(image, -12, y + height - 4, 12, y + height)) << "and reaches its lower end";
    bolt->disable();
  }
}

TEST_F(WizardPanelsTest, TheTetherLineShowsWhileItPullsToALiveOrb) {
  const WizardArt art;
  Wizard& w = wizard(1);
  // Moves the wizard's hurtbox centre to pixel (200, 200) and calls only draw_behind, so his body
  // is not in the picture. The image is made anew on each call and shows the state of that moment.
  const auto draw = [&] {
    QImage image = blank();
    QPainter p(&image);
    const engine::Vector2 c = w.get_hurtbox_center_float();
    p.translate(image.width() / 2.0 - c.x, image.height() / 2.0 - c.y);
    art.draw_behind(p, w);
    // The painter would otherwise still be active on the image while it is being returned.
    p.end();
    return image;
  };
  EXPECT_FALSE(drawn(draw(), -200, -200, 200, 200)) << "no orb, no tether";
  Orb& orb = summon_orb(1);
  EXPECT_FALSE(drawn(draw(), -200, -200, 200, 200)) << "an orb without a tether";
  w.tether_ticks = Wizard::TETHER_TICKS;
  const QImage line = draw();
  // The first dot sits on the wizard's centre, in the tether's blue.
  EXPECT_TRUE(drawn(line, -3, -3, 3, 3));
  // Takes the first drawn pixel in the 8 x 8 block around the centre. If there is none it returns
  // 0, whose blue is not above its red, so the check below fails.
  const QRgb px = [&] {
    for (int y = 196; y < 204; ++y)
      for (int x = 196; x < 204; ++x)
        if (qAlpha(line.pixel(x, y)) > 0) return line.pixel(x, y);
    return QRgb{0};
  }();
  EXPECT_GT(qBlue(px), qRed(px));
  // The test leaves tether_ticks alone from here on; what it changes is the orb.
  orb.disable();
  EXPECT_FALSE(WizardArt::tether_shown(w));
  EXPECT_FALSE(drawn(draw(), -200, -200, 200, 200)) << "the orb is gone";
}

TEST_F(WizardPanelsTest, ALiftoffTurnsTheFigureAlongItsLaunchFromFrame6) {
  const WizardArt art;
  MoveButton* liftoff = panel(1)->button("Liftoff");
  ASSERT_NE(liftoff, nullptr);
  panel(1)->select(liftoff);
  ASSERT_EQ(panel(1)->current_button(), liftoff);
  // Choosing the move alone does not turn the figure; the turn belongs to the running state.
  EXPECT_EQ(art.body_turn(wizard(1)), 0.0);
  QTest::mouseClick(panel(2)->select_button(), Qt::LeftButton);
  QTest::mouseClick(panel(1)->select_button(), Qt::LeftButton);
  // Looks up the current state on each call, as it changes while the match runs, and gives null in
  // any other state. The waits below therefore test it before reading current_tick.
  const auto in_liftoff = [&] {
    return dynamic_cast<const characters::wizard::Liftoff*>(wizard(1).current_state());
  };
  ASSERT_TRUE(run_until([&] { return in_liftoff() != nullptr; }, 200));
  ASSERT_TRUE(run_until([&] { return in_liftoff() && in_liftoff()->current_tick >= 5; }, 200));
  EXPECT_EQ(art.body_turn(wizard(1)), 0.0) << "not before the launch";
  ASSERT_TRUE(run_until([&] { return in_liftoff() && in_liftoff()->current_tick >= 6; }, 200));
  // The default launch goes up and towards the opponent at 45 degrees: the head leads that way.
  const double expected = wizard(1).get_facing_int() > 0 ? std::numbers::pi / 4 : -std::numbers::pi / 4;
  EXPECT_NEAR(art.body_turn(wizard(1)), expected, 0.02);
}

}  // namespace
}  // namespace app

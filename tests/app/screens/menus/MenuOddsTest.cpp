// Button sounds, the background circles and the help label.
#include <QCoreApplication>

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "app/UiFixture.h"
#include "app/audio/SoundPlayer.h"
#include "app/screens/menus/BgCircle.h"
#include "app/screens/menus/ButtonSoundPlayer.h"
#include "app/screens/menus/HelpText.h"
#include "sim/match/Game.h"

namespace app::test {
namespace {

// Covers three small menu widgets without opening a window. Hovering is simulated by sending enter
// events straight to a widget, which runs its handlers before the call returns, so counters and
// label text can be checked on the next line. The circle tests mostly sample pure functions of
// time, while one uses the global object to start and end a match.
void hover(QWidget* widget) {
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(widget, &enter);
}

TEST(ButtonSoundPlayerTest, EachDirectButtonIsWiredOnceHoweverOftenItsContainerIsAdded) {
  QWidget container;
  auto* direct = new QPushButton("a", &container);
  auto* box = new QWidget(&container);
  auto* nested = new QPushButton("b", box);
  ButtonSoundPlayer sounds;
  sounds.add_container(&container);
  // Adding the container again must not connect its buttons twice, or one hover would count as
  // two. The null container after it must be ignored.
  sounds.add_container(&container);
  sounds.add_container(nullptr);
  hover(direct);
  EXPECT_EQ(sounds.hovers_played(), 1);
  direct->click();
  EXPECT_EQ(sounds.selects_played(), 1);
  // This button sits one level down, inside a plain widget, so its hover and click must leave both
  // counters at 1.
  hover(nested);
  nested->click();
  EXPECT_EQ(sounds.hovers_played(), 1);
  EXPECT_EQ(sounds.selects_played(), 1);
  EXPECT_FALSE(sounds.is_connected(nested));
  EXPECT_DOUBLE_EQ(sounds.hover()->volume_db, -20.0);
  EXPECT_DOUBLE_EQ(sounds.select()->volume_db, -8.0);
}

TEST(ButtonSoundPlayerTest, WithoutClickSoundOnlyHoversPlay) {
  QWidget container;
  auto* button = new QPushButton("a", &container);
  ButtonSoundPlayer sounds;
  sounds.click_sound = false;
  sounds.add_container(&container);
  hover(button);
  button->click();
  EXPECT_EQ(sounds.hovers_played(), 1);
  EXPECT_EQ(sounds.selects_played(), 0);
}

TEST(BgCircleTest, TheRadiiBreatheWithinTheirBounds) {
  for (double t = 0.0; t < 20.0; t += 0.37) {
    const auto r = BgCircle::radii(t);
    // The bounds are 70 plus or minus 5 for the first circle and 300 plus or minus 8 for the
    // second; the third follows the second at a fixed distance of 50.
    EXPECT_GE(r[0], 65.0);
    EXPECT_LE(r[0], 75.0);
    EXPECT_GE(r[1], 292.0);
    EXPECT_LE(r[1], 308.0);
    EXPECT_DOUBLE_EQ(r[2] - r[1], 50.0);
  }
  // A quarter period in, the first wave is at its top.
  EXPECT_NEAR(BgCircle::radii(BgCircle::SPEED / 4.0)[0], 75.0, 1e-9);
}

TEST(BgCircleTest, RepaintsOnlyWhenADrawnRadiusMoves) {
  // Ten seconds of frames at 60 a second: the drawn circles change in at most a quarter of them.
  int changes = 0;
  std::array<double, 3> last = BgCircle::drawn_radii(0.0);
  for (int frame = 1; frame <= 600; ++frame) {
    const std::array<double, 3> now = BgCircle::drawn_radii(frame / 60.0);
    for (std::size_t i = 0; i < now.size(); ++i) {
      // A drawn radius may differ from the exact one by at most half a step, as rounding to the
      // nearest step gives; the tiny extra absorbs floating-point error.
      EXPECT_NEAR(now[i], BgCircle::radii(frame / 60.0)[i], BgCircle::DRAW_STEP / 2.0 + 1e-9);
      // One step at a time: the breathing stays smooth.
      EXPECT_LE(std::abs(now[i] - last[i]), BgCircle::DRAW_STEP + 1e-9);
    }
    if (now != last) ++changes;
    last = now;
  }
  EXPECT_GT(changes, 0);
  // 600 frames were sampled and a quarter of them is 150. The check for more than zero rules out
  // circles that never move.
  EXPECT_LE(changes, 150);
}

class BgCircleMatchTest : public UiFixture {};

TEST_F(BgCircleMatchTest, CirclesVanishWhileAMatchExists) {
  BgCircle circles(*global_);
  EXPECT_TRUE(circles.drawing());
  sim::Game game("Game");
  global_->set_current_game(&game);
  EXPECT_FALSE(circles.drawing());
  // Clearing comes before the game goes out of scope, so the global object is not left pointing at
  // a destroyed local.
  global_->clear_current_game(&game);
  EXPECT_TRUE(circles.drawing());
}

TEST(HelpTextTest, ShowsItsTextOnlyWhileHovered) {
  HelpText help("hover to read");
  EXPECT_TRUE(help.text().isEmpty());
  hover(&help);
  EXPECT_EQ(help.text(), "hover to read");
  // Leaving has to empty the label again, not just stop it from changing.
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(&help, &leave);
  EXPECT_TRUE(help.text().isEmpty());
  EXPECT_EQ(HelpText::rect_color(), QColor(100, 210, 107, 0x44));
}

}  // namespace
}  // namespace app::test

// The border viewport's fit, the side art's colour rules and the select screen's art animations.
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "app/UiFixture.h"
#include "app/audio/VariableSound.h"
#include "app/screens/menus/BorderManager.h"
#include "app/screens/menus/FullArtManager.h"
#include "app/screens/menus/SelectionArt.h"

namespace app::test {
namespace {

// The viewport keeps a 640x360 minimum and grows along one axis only. The window is divided by the
// smaller of width/640 and height/360, so 1280x1024 is divided by 2 and gives 640x512. In a taller
// window the art stays 360 high and is centred, here at (512 - 360) / 2 = 76. In a wider one it
// widens with the viewport.
TEST(BorderFitTest, TheViewportFollowsTheWindowsShape) {
  const struct {
    QSizeF window;
    QSizeF viewport;
    QRectF art;
  } cases[] = {
      {{1920, 1080}, {640, 360}, {0, 0, 640, 360}},
      {{2560, 1080}, {2560.0 / 1080.0 * 360.0, 360}, {0, 0, 2560.0 / 1080.0 * 360.0, 360}},
      {{1280, 1024}, {640, 512}, {0, 76, 640, 360}},
      {{640, 360}, {640, 360}, {0, 0, 640, 360}},
      {{1000, 1000}, {640, 640}, {0, 140, 640, 360}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.window.width()) + "x" + std::to_string(c.window.height()));
    const BorderManager::Fit fit = BorderManager::fit(c.window);
    EXPECT_NEAR(fit.viewport.width(), c.viewport.width(), 1e-9);
    EXPECT_NEAR(fit.viewport.height(), c.viewport.height(), 1e-9);
    EXPECT_NEAR(fit.art.x(), c.art.x(), 1e-9);
    EXPECT_NEAR(fit.art.y(), c.art.y(), 1e-9);
    EXPECT_NEAR(fit.art.width(), c.art.width(), 1e-9);
    EXPECT_NEAR(fit.art.height(), c.art.height(), 1e-9);
  }
  // The same wide case against a plain number, so the expected value does not rest only on the
  // expression used in the table.
  EXPECT_NEAR(BorderManager::fit({2560, 1080}).viewport.width(), 853.33, 0.01);
}

TEST(FullArtManagerTest, NoParamsAndNoStyleGiveTheDefaults) {
  FullArtManager art;
  art.set_style_params(1, engine::Variant());
  art.apply_style(1, engine::Variant());
  // A reference taken after both calls, so the checks below read the state they left behind.
  const PortraitMaterial& m = art.material(1);
  EXPECT_EQ(m.color, FullArtManager::p1_color());
  // Pins the default to fixed numbers as well; the line before would still pass if the accessor
  // and the material changed together.
  EXPECT_EQ(m.color, QColor(0xac, 0xa2, 0xff));
  // Neither call named side 2, so this is the colour the manager starts with.
  EXPECT_EQ(art.material(2).color, QColor(0xff, 0x7a, 0x81));
  EXPECT_EQ(m.extra_color_1, QColor(Qt::white));
  EXPECT_EQ(m.extra_color_2, QColor(Qt::white));
  EXPECT_FALSE(m.use_extra_color_1);
  EXPECT_FALSE(m.use_extra_color_2);
  EXPECT_EQ(m.extra_replace_color_1, QColor(Qt::magenta));
  EXPECT_EQ(m.extra_replace_color_2, QColor(Qt::magenta));
  EXPECT_EQ(m.outline_color, QColor(Qt::black));
  EXPECT_FALSE(m.use_outline);
}

// The order of calls matters here: the style comes first and the params second, so the params must
// not put the side's colour back to its default.
TEST(FullArtManagerTest, LaterCharacterColoursKeepTheStyleAndFillWhatItLeavesOpen) {
  FullArtManager art;
  engine::Dictionary style;
  style.set("character_color", engine::Color{0, 1, 0, 1});
  style.set("extra_color_1", engine::Variant());  // null: the side's default, as if absent
  art.apply_style(1, style);
  engine::Dictionary params;
  params.set("use_extra_color_1", true);
  params.set("extra_color_1", engine::Color{0, 0, 1, 1});
  art.set_style_params(1, params);
  // The params carry no character colour, so the style's green stays.
  EXPECT_EQ(art.material(1).color, QColor(Qt::green));
  EXPECT_TRUE(art.material(1).use_extra_color_1);
  // One entry in the params feeds two fields: the colour to be replaced and, because the style
  // left it null, the colour drawn in its place.
  EXPECT_EQ(art.material(1).extra_replace_color_1, QColor(Qt::blue));
  EXPECT_EQ(art.material(1).extra_color_1, QColor(Qt::blue));

  // The blue entry is still in the dictionary. The custom default wins over it for the drawn
  // colour, so blue turns to red.
  params.set("use_custom_default_extra", true);
  params.set("custom_default_extra_1", engine::Color{1, 0, 0, 1});
  art.set_style_params(1, params);
  EXPECT_EQ(art.material(1).extra_color_1, QColor(Qt::red));
  EXPECT_EQ(art.material(1).color, QColor(Qt::green));
}

TEST(FullArtManagerTest, OtherSidesChangeNothing) {
  FullArtManager art;
  // Copies, not references: a reference would be compared with itself at the end and would hide a
  // change.
  const PortraitMaterial before1 = art.material(1);
  const PortraitMaterial before2 = art.material(2);
  engine::Dictionary style;
  style.set("character_color", engine::Color{0, 1, 0, 1});
  // The values just outside the valid sides 1 and 2, and a negative one. The green style differs
  // from both defaults, so a call landing on a real side would show.
  for (int side : {0, 3, -1}) {
    art.apply_style(side, style);
    art.set_style_params(side, style);
    QImage bg(4, 4, QImage::Format_ARGB32);
    art.set_background(side, bg);
  }
  EXPECT_EQ(art.material(1), before1);
  EXPECT_EQ(art.material(2), before2);
  // No default background was set, so a null image means that nothing was stored for side 1.
  EXPECT_TRUE(art.shown_background(1).isNull());
}

// The two images differ in size, so the width alone tells which one is shown; their pixels are
// left unfilled and are not read.
TEST(FullArtManagerTest, ANullBackgroundShowsTheDefaultOne) {
  FullArtManager art;
  art.default_background = QImage(8, 8, QImage::Format_ARGB32);
  art.set_background(2, QImage(4, 4, QImage::Format_ARGB32));
  EXPECT_EQ(art.shown_background(2).width(), 4);
  art.set_background(2, QImage());
  EXPECT_EQ(art.shown_background(2).width(), 8);
}

class BorderArtTest : public UiFixture {};

TEST_F(BorderArtTest, DrawsOnceUntilItChangesAndNeverUnderTheGamesPicture) {
  // A 1920x720 window: the viewport is 960x360 and the game's 640x360 picture stands in its middle.
  BorderManager border(*global_);
  border.fit_to_window(QSizeF(1920, 720));
  border.set_border_color(1, Qt::red);
  border.set_border_color(2, Qt::blue);
  BorderArt* art = border.art();
  QImage frame(1920, 720, QImage::Format_ARGB32_Premultiplied);
  // Draws one frame as the window would show it: 720 / 360 = 2 pixels for each viewport unit. The
  // black fill comes first each time, so a pixel that is still black was not painted in this
  // frame. DrawChildren alone leaves out the widget's own window background, which could otherwise
  // cover that black.
  const auto draw = [&] {
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.scale(2.0, 2.0);
    border.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
  };
  draw();
  const int builds = art->cache_builds();
  EXPECT_EQ(builds, 1);
  for (int i = 0; i < 5; ++i) draw();
  EXPECT_EQ(art->cache_builds(), builds);
  // The bars show each side's art at the window's own resolution; the picture's place stays as it was.
  EXPECT_EQ(frame.pixelColor(4, 4), QColor(Qt::red));
  EXPECT_EQ(frame.pixelColor(1915, 715), QColor(Qt::blue));
  EXPECT_EQ(frame.pixelColor(960, 360), QColor(Qt::black));
  // The picture starts at (960 - 640) / 2 = 160 units, which is pixel 320. Pixel 321 is just
  // inside it and 318 just outside, so art that is slightly too wide or too narrow fails here.
  EXPECT_EQ(frame.pixelColor(321, 2), QColor(Qt::black));
  EXPECT_EQ(frame.pixelColor(318, 2), QColor(Qt::red));

  // A change costs one rebuild at the next draw, and the switch to character art below costs one
  // more.
  border.set_border_color(1, Qt::green);
  draw();
  EXPECT_EQ(art->cache_builds(), builds + 1);
  EXPECT_EQ(frame.pixelColor(4, 4), QColor(Qt::green));
  border.show_character_art();
  draw();
  EXPECT_EQ(art->cache_builds(), builds + 2);
}

class SelectionArtTest : public UiFixture {};

// The border and the art are linked only through the shared global_, yet the art's calls change
// the border's panel colours.
TEST_F(SelectionArtTest, TheOptionOffStopsTheRevealButNotThePuttingBack) {
  BorderManager border(*global_);
  SelectionArt art(*global_);
  global_->show_selection_art = false;
  border.set_border_color(1, Qt::red);
  art.animate_reveal(1);
  art.animate_load_started(1);
  EXPECT_EQ(art.animation(1), "RESET");
  EXPECT_EQ(art.loading_animation(1), "RESET");
  EXPECT_EQ(border.art()->panel_color(1), QColor(Qt::red));
  art.animate_unreveal(1);
  // Putting back still works with the option off, so a panel does not keep its colour when the
  // option is switched off in between.
  EXPECT_EQ(border.art()->panel_color(1), BorderManager::menu_color());

  global_->show_selection_art = true;
  art.animate_reveal(1);
  EXPECT_EQ(art.animation(1), "reveal");
  EXPECT_EQ(border.art()->panel_color(1), BorderManager::dark_color());
  // Every side other than 1 is the right-hand side.
  art.animate_reveal(7);
  EXPECT_EQ(art.animation(2), "reveal");
}

// The timers and sounds are addressed by side and then by slot, counting from 1. An entry that is
// no dictionary uses up no slot, so the first dictionary lands in slot 1 although it is second in
// the list.
TEST_F(SelectionArtTest, AtMostTwoSelectSoundsASideAndOnlyFromDictionaries) {
  SelectionArt art(*global_);
  engine::Dictionary first;
  first.set("sfx", "hit_light");
  first.set("delay", 0.5);
  first.set("volume_db", -4.0);
  first.set("base_pitch", 1.5);
  engine::Dictionary second;
  second.set("sfx", "whiff");
  engine::Dictionary third;
  third.set("sfx", "block");
  const engine::Array entries{engine::Variant("not a sound"), first, second, third};
  art.set_sfx_data(2, entries);
  EXPECT_TRUE(art.sfx_timer(2, 1)->isActive());
  // The delay is given in seconds and the timer runs in milliseconds: 0.5 becomes 500.
  EXPECT_EQ(art.sfx_timer(2, 1)->interval(), 500);
  // The sound plays ten decibels below the entry's own volume: -4 gives -14. The second entry
  // names no volume and ends at -20.
  EXPECT_DOUBLE_EQ(art.sfx(2, 1)->volume_db, -14.0);
  EXPECT_DOUBLE_EQ(art.sfx(2, 1)->base_pitch(), 1.5);
  EXPECT_EQ(art.sfx(2, 1)->stream.path(), "hit_light");
  EXPECT_TRUE(art.sfx_timer(2, 2)->isActive());
  EXPECT_DOUBLE_EQ(art.sfx(2, 2)->volume_db, -20.0);
  // The third dictionary must not push the second out of the last slot.
  EXPECT_EQ(art.sfx(2, 2)->stream.path(), "whiff");
  EXPECT_FALSE(art.sfx_timer(1, 1)->isActive());

  art.set_sfx_data(3, entries);
  EXPECT_FALSE(art.sfx_timer(1, 1)->isActive());
  // Sounds still waiting on their delay are cancelled for both slots.
  art.reset();
  EXPECT_FALSE(art.sfx_timer(2, 1)->isActive());
  EXPECT_FALSE(art.sfx_timer(2, 2)->isActive());
}

}  // namespace
}  // namespace app::test

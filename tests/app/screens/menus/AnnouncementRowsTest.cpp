// The main menu's announcements in the game's own window at both sizes: a row without a banner picture
// shows its title on the banner, so it is no blank box before it is hovered; a row with a picture
// shows the picture alone.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QToolButton>

#include <cstdlib>
#include <fstream>

#include "app/ScaledWindowFixture.h"
#include "app/screens/menus/CommunityEvents.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "engine/MsgPack.h"

namespace app::test {
namespace {

using engine::Variant;

engine::Bytes banner_png() {
  QImage image(CommunityEvents::BANNER_WIDTH, CommunityEvents::BANNER_HEIGHT, QImage::Format_RGB32);
  image.fill(QColor("#2a6f97"));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return engine::Bytes(bytes.begin(), bytes.end());
}

constexpr const char* PICTURE = "https://example.org/kestro/banner.png";

class AnnouncementRowsTest : public ScaledWindowFixture {
 protected:
  // The cache a former run left: no feed is fetched, the cached list is what shows.
  void before_main_window() override {
    const engine::Dictionary with_picture{{Variant("id"), Variant(1)},
                                          {Variant("title"), Variant("Season two")},
                                          {Variant("image"), Variant(PICTURE)}};
    const engine::Dictionary plain{{Variant("id"), Variant(2)},
                                   {Variant("title"), Variant("Tournament on [b]Friday[/b] at the club")},
                                   {Variant("description"), Variant("Bring a friend")}};
    const engine::Dictionary text_only{{Variant("id"), Variant(3)}, {Variant("description"), Variant("Patch notes")}};
    const engine::Dictionary banners{
        {Variant(CommunityEvents::banner_key("1", PICTURE)), Variant(banner_png())}};
    const engine::Bytes cache = engine::encode_msgpack(Variant(engine::Dictionary{
        {Variant("feed"), Variant(engine::Array{Variant(with_picture), Variant(plain), Variant(text_only)})},
        {Variant("banners"), Variant(banners)}}));
    std::ofstream(global_->data_dir() / CommunityEvents::CACHE_FILE, std::ios::binary)
        .write(reinterpret_cast<const char*>(cache.data()), static_cast<std::streamsize>(cache.size()));
  }
};

TEST_P(AnnouncementRowsTest, ARowWithoutABannerShowsItsTitleOnIt) {
  CommunityEvents* events = main_->menus()->main_menu()->community_events();
  ASSERT_NE(events, nullptr);
  ASSERT_TRUE(run_until([&] { return events->row_count() == 3; }, 50));
  frames(2);
  QToolButton* pictured = events->row_button("1");
  QToolButton* plain = events->row_button("2");
  QToolButton* text_only = events->row_button("3");
  ASSERT_TRUE(pictured && plain && text_only);
  ASSERT_TRUE(plain->isVisible());
  EXPECT_FALSE(pictured->icon().isNull());
  EXPECT_TRUE(plain->icon().isNull());
  // Cut to the banner, without the markup's brackets.
  EXPECT_TRUE(plain->text().startsWith("Tournament on")) << plain->text().toStdString();
  EXPECT_FALSE(plain->text().contains('[')) << plain->text().toStdString();
  EXPECT_LE(plain->fontMetrics().horizontalAdvance(plain->text()), plain->width());
  EXPECT_EQ(text_only->text(), "Patch notes");
  // Unhovered, the row is more than a blank box: the title is drawn on the banner.
  const QImage drawn = plain->grab().toImage();
  int light = 0;
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) light += qGray(drawn.pixel(x, y)) > 150;
  EXPECT_GT(light, 20) << "no text on the banner";
  screenshot("announcements");
}

INSTANTIATE_TEST_SUITE_P(BothSizes, AnnouncementRowsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

// The cards' pictures in the game's own window at both sizes, against the stand-in serving a logo for
// every mod: a page shown again (back from the next page) shows the pictures it had at once, from the
// browser's memory, without a second download.
#include "app/screens/browser/BrowserFixture.h"
#include "app/screens/browser/detail/ModIODetail.h"
#include "app/screens/browser/images/ImageFixtures.h"
#include "app/screens/browser/images/ThumbnailLoader.h"

namespace app::test {
namespace {

QString logo_path(int id) { return QString("/logos/%1.png").arg(id); }

class ModIOBrowserPicturesTest : public BrowserFixture {
 protected:
  void SetUp() override {
    BrowserFixture::SetUp();
    if (HasFatalFailure()) return;
    // The sixty mods again, each with its logo.
    QJsonObject data = fixtures();
    QJsonArray mods = data.value("mods").toArray();
    for (qsizetype i = 0; i < mods.size(); ++i) {
      QJsonObject mod = mods[i].toObject();
      const int id = mod.value("id").toInt();
      mod["logo"] = QJsonObject{{"thumb_320x180", "https://thumbs.trovix-media.net" + logo_path(id)}};
      mods[i] = mod;
      standin_.set_override(logo_path(id), repository::RepositoryStandIn::Override(200, png_of(320, 180, Qt::green)));
    }
    data["mods"] = mods;
    const fs::path folder = root() / "standin-logos";
    fs::create_directories(folder);
    std::ofstream(folder / "fixtures.json") << QJsonDocument(data).toJson().toStdString();
    ASSERT_TRUE(standin_.use_data_dir(folder));
  }

  static bool every_picture_shown(const ModIOTabView* v) {
    for (const ModIOBrowserRow* card : v->rows)
      if (card->thumbnail()->texture().is_null()) return false;
    return !v->rows.isEmpty();
  }
};

TEST_P(ModIOBrowserPicturesTest, APageShownAgainShowsItsPicturesAtOnceWithoutDownloadingThemAgain) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  ModIOTabView* mods = view(ModIOBrowser::TAB_MODS);
  ASSERT_TRUE(wait_loaded(mods));
  ASSERT_EQ(mods->rows.size(), ModIOBrowser::PAGE_SIZE);
  ASSERT_TRUE(QTest::qWaitFor([&] { return every_picture_shown(mods); }, 20000));
  EXPECT_EQ(mods->rows.value("1001")->thumbnail()->texture().image().pixelColor(2, 2), QColor(Qt::green));

  ASSERT_NO_FATAL_FAILURE(click(mods->next_btn));
  ASSERT_TRUE(wait_loaded(mods));
  ASSERT_TRUE(mods->rows.contains("1049"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return every_picture_shown(mods); }, 20000));

  // Downloads so far (none when an earlier run of the window left the pictures in the disk cache).
  QList<int> downloads;
  for (int id : {1001, 1024, 1048}) downloads << standin_.requests(logo_path(id));
  ASSERT_NO_FATAL_FAILURE(click(mods->prev_btn));
  ASSERT_TRUE(wait_loaded(mods));
  ASSERT_EQ(mods->rows.size(), ModIOBrowser::PAGE_SIZE);
  ASSERT_TRUE(mods->rows.contains("1001"));
  // The loader held every picture of this page: each card has it as soon as it is made.
  EXPECT_TRUE(every_picture_shown(mods));
  QTest::qWait(50);
  EXPECT_TRUE(every_picture_shown(mods)) << "a card made after its picture came never shows it";
  EXPECT_EQ(browser()->thumbnails()->decoding(), 0);
  const int ids[] = {1001, 1024, 1048};
  for (int i = 0; i < 3; ++i) {
    EXPECT_LE(downloads[i], 1) << ids[i];
    EXPECT_EQ(standin_.requests(logo_path(ids[i])), downloads[i]) << ids[i];
  }
}

// A page shows at most MAX_PICTURES pictures, and the pictures kept over all pages are bounded; the
// page's own stay.
TEST_P(ModIOBrowserPicturesTest, ThePagesPicturesAreBounded) {
  ASSERT_NO_FATAL_FAILURE(open_browser(modio_.get()));
  QJsonArray images;
  for (int i = 0; i < 200; ++i)
    images.append(QJsonObject{{"original", QString("https://thumbs.trovix-media.net/p/%1.png").arg(i)}});
  browser()->_open_detail(QJsonObject{{"id", 991}, {"name", "Many"}, {"media", QJsonObject{{"images", images}}}});
  ModIODetail* page = browser()->detail();
  ASSERT_EQ(page->image_urls().size(), ModIODetail::MAX_PICTURES);
  // Pictures of other pages, then the page's own: the others go first.
  ModIOTexture big;
  big.frames = {QImage(1280, 720, QImage::Format_ARGB32)};
  for (int i = 0; i < 40; ++i) page->set_image(QString("https://thumbs.trovix-media.net/old/%1.png").arg(i), big);
  for (const QString& url : page->image_urls()) page->set_image(url, big);
  EXPECT_LE(page->image_bytes(), ModIODetail::IMAGE_CACHE_BYTES);
  for (const QString& url : page->image_urls()) EXPECT_TRUE(page->has_image(url)) << url.toStdString();
  EXPECT_FALSE(page->has_image("https://thumbs.trovix-media.net/old/0.png"));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ModIOBrowserPicturesTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test

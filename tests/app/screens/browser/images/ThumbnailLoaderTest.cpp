#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>

#include "app/screens/browser/images/ImageFixtures.h"
#include "app/screens/browser/images/ThumbnailLoader.h"
#include "repository/ModIO.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"
#include "repository/StandInTransport.h"

namespace app {
namespace {

using repository::RepositoryStandIn;

class ThumbnailLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(repository::serve_standin(standin_, settings_));
    repository::ModIOConfig config;
    config.game_id = 1;
    config.api_key = "key";
    modio_ = std::make_unique<repository::ModIO>(config, settings_);
    ASSERT_TRUE(dir_.isValid());
    make_loader();
  }

  void make_loader() {
    loader_ = std::make_unique<ThumbnailLoader>();
    loader_->set_modio(modio_.get());
    loader_->set_cache_dir(cache());
  }

  std::filesystem::path cache() const { return std::filesystem::path(dir_.path().toStdString()) / "modio_cache"; }

  static QString media(const QString& path) { return "https://thumbs.trovix-media.net" + path; }

  void serve(const QString& path, const QByteArray& body) { standin_.set_override(path, RepositoryStandIn::Override(200, body)); }

  bool wait_for(const std::function<bool()>& done, int ms = 5000) { return repository::wait_until(done, ms); }

  // Runs events until the loader is idle and every decode has been delivered.
  void settle() {
    EXPECT_TRUE(wait_for([&] { return !loader_->is_busy() && loader_->queued() == 0 && loader_->decoding() == 0; }));
  }

  RepositoryStandIn standin_;
  repository::RepositorySettings settings_;
  std::unique_ptr<repository::ModIO> modio_;
  QTemporaryDir dir_;
  std::unique_ptr<ThumbnailLoader> loader_;
};

TEST_F(ThumbnailLoaderTest, MissDownloadsCachesAndHitNeedsNoDownload) {
  const QByteArray png = test::png_of(400, 100);
  serve("/logos/7.png", png);
  QSignalSpy ready(loader_.get(), &ThumbnailLoader::thumbnail_ready);
  // Two cards of one item asking at once: one download, one picture for both.
  loader_->request_thumbnail("7", media("/logos/7.png"));
  loader_->request_thumbnail("7", media("/logos/7.png"));
  ASSERT_TRUE(wait_for([&] { return ready.count() == 1; }));
  settle();
  EXPECT_EQ(ready.count(), 1);
  EXPECT_EQ(standin_.requests("/logos/7.png"), 1);
  EXPECT_EQ(ready[0][0].toString(), "7");
  EXPECT_EQ(loader_->texture("7").image().size(), QSize(190, 47));
  QFile cached(QString::fromStdString((cache() / "thumb_7.img").string()));
  ASSERT_TRUE(cached.open(QIODevice::ReadOnly));
  EXPECT_EQ(cached.readAll(), png);  // the bytes as they came, not re-encoded

  // A later session: the file serves, the service is not asked.
  make_loader();
  QSignalSpy again(loader_.get(), &ThumbnailLoader::thumbnail_ready);
  loader_->request_thumbnail("7", media("/logos/7.png"));
  ASSERT_TRUE(wait_for([&] { return again.count() == 1; }));
  EXPECT_EQ(standin_.requests("/logos/7.png"), 1);
}

TEST_F(ThumbnailLoaderTest, RefusedAndFailedPicturesLeaveNothingAndTheQueueGoesOn) {
  serve("/logos/2.png", test::png_of(20, 20));
  standin_.set_override("/logos/3.png", RepositoryStandIn::Override(200, test::png_of(4, 4), {},
                                                                   repository::MAX_IMAGE_BYTES));
  standin_.set_override("/logos/4.png", RepositoryStandIn::Override(404, "gone"));
  serve("/logos/5.png", "not a picture");
  standin_.set_override("/logos/6.png",
                        RepositoryStandIn::Override(302, {}, "https://elsewhere.example/logos/6.png"));
  // Over the cap without a declared length: stopped as the bytes arrive.
  standin_.set_override("/logos/8.png", RepositoryStandIn::Override(200, test::png_of(4, 4), {},
                                                                   repository::MAX_IMAGE_BYTES, false, true));
  // A redirect within the image hosts is followed.
  standin_.set_override("/logos/10.png",
                        RepositoryStandIn::Override(302, {}, "https://cdn.trovix-media.net/logos/10b.png"));
  serve("/logos/10b.png", test::png_of(30, 30));
  QSignalSpy ready(loader_.get(), &ThumbnailLoader::thumbnail_ready);
  loader_->request_thumbnail("1", "https://elsewhere.example/logos/1.png");
  loader_->request_thumbnail("8", media("/logos/8.png"));
  loader_->request_thumbnail("10", media("/logos/10.png"));
  loader_->request_thumbnail("3", media("/logos/3.png"));
  loader_->request_thumbnail("4", media("/logos/4.png"));
  loader_->request_thumbnail("5", media("/logos/5.png"));
  loader_->request_thumbnail("6", media("/logos/6.png"));
  loader_->request_thumbnail("2", media("/logos/2.png"));
  ASSERT_TRUE(wait_for([&] { return ready.count() == 2; }));
  settle();
  ASSERT_EQ(ready.count(), 2);
  // Loads run side by side: they land in any order.
  EXPECT_EQ((QSet<QString>{ready[0][0].toString(), ready[1][0].toString()}), (QSet<QString>{"10", "2"}));
  EXPECT_EQ(standin_.requests("/logos/1.png"), 0);
  for (const char* id : {"1", "3", "4", "6", "8"}) {
    SCOPED_TRACE(id);
    EXPECT_FALSE(std::filesystem::exists(cache() / (std::string("thumb_") + id + ".img")));
    EXPECT_TRUE(loader_->texture(id).is_null());
  }
  // Undecodable bytes were cached as they came; the next ask fetches them again.
  EXPECT_EQ(standin_.requests("/logos/5.png"), 1);
  loader_->request_thumbnail("5", media("/logos/5.png"));
  settle();
  EXPECT_EQ(standin_.requests("/logos/5.png"), 2);
  EXPECT_EQ(ready.count(), 2);
}

TEST_F(ThumbnailLoaderTest, AReplacedLoadNeverShows) {
  serve("/gallery/old.png", test::png_of(300, 200, Qt::red));
  serve("/gallery/new.png", test::png_of(200, 300, Qt::blue));
  QSignalSpy loaded(loader_.get(), &ThumbnailLoader::image_loaded);
  const int first = loader_->load("detail_logo", media("/gallery/old.png"), 1280);
  const int second = loader_->load("detail_logo", media("/gallery/new.png"), 1280);
  EXPECT_NE(first, second);
  ASSERT_TRUE(wait_for([&] { return loaded.count() == 1; }));
  settle();
  ASSERT_EQ(loaded.count(), 1);
  EXPECT_EQ(loaded[0][1].toInt(), second);
  EXPECT_EQ(loaded[0][2].value<ModIOTexture>().image().size(), QSize(200, 300));

  // A thumbnail forgotten while its cached file decodes (its list was replaced) does not show, and
  // nothing is downloaded for it.
  std::filesystem::create_directories(cache());
  QFile file(QString::fromStdString((cache() / "thumb_9.img").string()));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(test::png_of(20, 20));
  file.close();
  serve("/logos/9.png", test::png_of(20, 20));
  QSignalSpy ready(loader_.get(), &ThumbnailLoader::thumbnail_ready);
  loader_->request_thumbnail("9", media("/logos/9.png"));
  EXPECT_EQ(loader_->decoding(), 1);
  loader_->forget("9");
  settle();
  EXPECT_EQ(ready.count(), 0);
  EXPECT_TRUE(loader_->texture("9").is_null());
  EXPECT_EQ(standin_.requests("/logos/9.png"), 0);
  // Asked again, it shows.
  loader_->request_thumbnail("9", media("/logos/9.png"));
  ASSERT_TRUE(wait_for([&] { return ready.count() == 1; }));
}

// A dripping host (a byte now and then) holds no other logo up: loads run a few at a time, and one that
// brings too little in a window is ended long before the read time-out.
TEST_F(ThumbnailLoaderTest, ADrippingLogoHoldsUpNoOtherAndIsEnded) {
  settings_.read_timeout_ms = 120000;
  settings_.image_stall_window_ms = 2000;
  settings_.image_stall_bytes = 256;
  repository::ModIOConfig config;
  config.game_id = 1;
  config.api_key = "key";
  modio_ = std::make_unique<repository::ModIO>(config, settings_);
  make_loader();
  const QByteArray png = test::png_of(40, 40);
  serve("/logos/good.png", png);
  standin_.set_override("/logos/drip.png", RepositoryStandIn::dripping(png, 200));
  QSignalSpy ready(loader_.get(), &ThumbnailLoader::thumbnail_ready);
  loader_->request_thumbnail("1", media("/logos/drip.png"));
  for (const char* id : {"2", "3", "4"}) loader_->request_thumbnail(id, media("/logos/good.png"));
  ASSERT_TRUE(wait_for([&] { return ready.count() == 3; }));
  EXPECT_EQ(loader_->running(), 1) << "the dripping one is still under way";

  // Every slot dripping: the logos behind them come once the stalled ones are ended.
  make_loader();
  QSignalSpy later(loader_.get(), &ThumbnailLoader::thumbnail_ready);
  for (int i = 10; i < 10 + ThumbnailLoader::MAX_PARALLEL_LOADS; ++i)
    loader_->request_thumbnail(QString::number(i), media("/logos/drip.png"));
  loader_->request_thumbnail("20", media("/logos/good.png"));
  ASSERT_TRUE(wait_for([&] { return later.count() == 1; }, 15000));
  EXPECT_EQ(later[0][0].toString(), "20");
  settle();
  EXPECT_EQ(later.count(), 1);
}

// The memory copies of the thumbnails are bounded; the least recently asked for go first.
TEST_F(ThumbnailLoaderTest, TheTextureCacheIsBoundedByBytes) {
  // Animated logos of many frames: a few fill the bound.
  const QByteArray gif = test::gif_of(190, 190, test::gif_frames(64, QRect(0, 0, 190, 190), 10));
  // Counted, not kept: a spy would hold every texture.
  int got = 0;
  QObject::connect(loader_.get(), &ThumbnailLoader::thumbnail_ready, [&got] { ++got; });
  const int count = 12;
  for (int i = 0; i < count; ++i) {
    serve(QString("/logos/a%1.gif").arg(i), gif);
    loader_->request_thumbnail(QString::number(100 + i), media(QString("/logos/a%1.gif").arg(i)));
  }
  ASSERT_TRUE(wait_for([&] { return got == count; }, 30000));
  settle();
  EXPECT_GT(ThumbnailLoader::TEXTURE_CACHE_BYTES, 0);
  EXPECT_LE(loader_->texture_bytes(), ThumbnailLoader::TEXTURE_CACHE_BYTES);
  int kept = 0;
  for (int i = 0; i < count; ++i) kept += loader_->texture(QString::number(100 + i)).is_null() ? 0 : 1;
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, count) << loader_->texture_bytes();
  // One asked for again is the most recent: a new arrival drops another.
  QString again;
  for (int i = 0; i < count && again.isEmpty(); ++i)
    if (!loader_->texture(QString::number(100 + i)).is_null()) again = QString::number(100 + i);
  loader_->request_thumbnail(again, media("/logos/a0.gif"));
  serve("/logos/late.gif", gif);
  loader_->request_thumbnail("999", media("/logos/late.gif"));
  ASSERT_TRUE(wait_for([&] { return got == count + 2; }, 30000));
  settle();
  EXPECT_FALSE(loader_->texture(again).is_null());
  EXPECT_FALSE(loader_->texture("999").is_null());
  EXPECT_LE(loader_->texture_bytes(), ThumbnailLoader::TEXTURE_CACHE_BYTES);
}

}  // namespace
}  // namespace app

// The main menu's announcements against a stand-in HTTPS server whose certificate the test makes and
// trusts: fetched once per run, shown with banners, shown from the cache with the server down, and
// hostile feeds that show nothing harmful and reach no other address.
#include <QBuffer>
#include <QCheckBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QImage>
#include <QLabel>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/UiFixture.h"
#include "app/screens/menus/CommunityEvents.h"
#include "app/screens/menus/MainMenu.h"
#include "engine/MsgPack.h"
#include "repository/SelfSignedCertificate.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

using TestCertificate = repository::SelfSignedCertificate;

// A self-signed certificate for 127.0.0.1, made fresh for the run.
const TestCertificate& certificate() {
  // The lambda runs once, at the first call, so the run has one key pair and the certificate joins
  // the trusted list once. Later calls return the same object, which is why each StandIn can
  // present it without being trusted anew.
  static const TestCertificate made = [] {
    TestCertificate c = repository::make_self_signed_certificate("127.0.0.1", {"IP:127.0.0.1"});
    // The game trusts the stand-in's certificate as it would a public one.
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // defaultConfiguration() returns a copy, so adding the certificate has no effect until the
    // copy is set back as the default. Only connections made after that pick it up, so this has to
    // happen before the first request.
    config.addCaCertificate(c.certificate);
    QSslConfiguration::setDefaultConfiguration(config);
    return c;
  }();
  return made;
}

// Makes a one-colour image of the banner size and encodes it in memory: the buffer writes straight
// into the returned array. A test that serves this gives the game something it can really decode.
QByteArray png(QColor colour) {
  QImage image(CommunityEvents::BANNER_WIDTH, CommunityEvents::BANNER_HEIGHT, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Serves the feed and files by path over HTTPS on 127.0.0.1, counting requests per path.
class StandIn {
 public:
  StandIn() {
    // A QUrl argument takes the whole rest of the path, slashes included, but without the leading
    // one. A request for /banners/a.png arrives as "banners/a.png", and the slash is put back so
    // that it matches the keys given to serve().
    server_.route("/<arg>", [this](const QUrl& rest) {
      const QString path = "/" + rest.path();
      // Counted before the lookup, so a request for a path that is not served, answered with 404,
      // shows in count() and total() too. The checks that nothing else was asked for rest on this.
      ++requests[path.toStdString()];
      const auto found = files.find(path.toStdString());
      if (found == files.end()) return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
      return QHttpServerResponse(found->second.first, found->second.second);
    });
    server_.sslSetup(certificate().certificate, certificate().key);
    port_ = server_.listen(QHostAddress::LocalHost, 0);
  }
  quint16 port() const { return port_; }
  std::string url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(port_) + path;
  }
  // The body comes first in the call but the type comes first in the stored pair, the order the
  // response takes them in. Serving a path again replaces what it answers from the next request
  // on.
  void serve(const std::string& path, QByteArray body, QByteArray type = "application/json") {
    files[path] = {type, std::move(body)};
  }
  // Looks up with find, not operator[], so asking about a path that was never requested adds no
  // entry to the map that the tests walk.
  int count(const std::string& path) const {
    const auto found = requests.find(path);
    return found == requests.end() ? 0 : found->second;
  }
  int total() const {
    int sum = 0;
    for (const auto& [path, n] : requests) sum += n;
    return sum;
  }

  // By path: the content type, then the body. Tests read the body back as .second to compare it
  // with what was cached.
  std::map<std::string, std::pair<QByteArray, QByteArray>> files;
  std::map<std::string, int> requests;

 private:
  // Declared after the maps, so it is destroyed before them: the route's handler uses both through
  // this. The captured pointer also means that a StandIn must stay where it was built.
  QHttpServer server_;
  quint16 port_ = 0;
};

constexpr const char* FEED_PATH = "/kestro/announcements.json";

// Runs the real main menu against one StandIn per test. The feed address, the request timeout and
// the fetch flag outlive a menu, so SetUp and TearDown set them for each test, and new_run()
// followed by open_menu() plays the part of starting the game again. Server and menu share the
// test's thread, so requests move on only while events are processed.
class CommunityEventsTest : public UiFixture {
 protected:
  // The order counts: the feed address contains the port, so the server has to be listening before
  // the address is set, and the flag is cleared last so that the first menu opened will fetch.
  void SetUp() override {
    UiFixture::SetUp();
    certificate();
    server_ = std::make_unique<StandIn>();
    ASSERT_NE(server_->port(), 0);
    ASSERT_TRUE(CommunityEvents::set_feed_url(QUrl(QString::fromStdString(server_->url(FEED_PATH)))));
    new_run();
  }
  // The menu goes first, while the server and the fixture's objects still exist. The address and
  // the timeout are static and would carry over into the next test if they were not put back.
  void TearDown() override {
    delete menu_;
    CommunityEvents::set_feed_url(QUrl());
    CommunityEvents::set_request_timeout_ms(CommunityEvents::REQUEST_TIMEOUT_MS);
    new_run();
  }

  // The fetch flag lives as long as the program; a test's "next start" clears it.
  static void new_run() {
    // Setting a dynamic property to an invalid QVariant removes it, so the application is left as
    // if no fetch had been made.
    QCoreApplication::instance()->setProperty(CommunityEvents::FETCH_FLAG, QVariant());
  }

  void serve_feed(const std::string& json) { server_->serve(FEED_PATH, QByteArray::fromStdString(json)); }

  // The main menu as the game opens it, with the feed's requests finished.
  CommunityEvents* open_menu() {
    // The previous menu is destroyed here, and with it its events control, labels and buttons.
    // Pointers from an earlier open_menu() are dead afterwards, so tests that reopen the menu take
    // the returned control again.
    delete menu_;
    menu_ = new MainMenu(*global_, nullptr, &screen_);
    menu_->show();
    CommunityEvents* events = menu_->community_events();
    QCoreApplication::processEvents();  // the control starts on the next turn of the loop
    settle(events);
    return events;
  }

  // Waits by running the event loop, which drives both the game's requests and the server's
  // answers; a plain sleep would stall both. The final assertion leaves only this helper, so a
  // caller goes on after a timeout, with the failure recorded.
  void settle(CommunityEvents* events, int limit_ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    QCoreApplication::processEvents();
    while (events->requests_in_flight() > 0 && clock.elapsed() < limit_ms)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(events->requests_in_flight(), 0);
  }

  fs::path user() const { return fs::path(dir_.path().toStdString()); }

  // Held by pointer so that a test can take the server down midway by resetting it; serve_feed()
  // must not be called after that.
  std::unique_ptr<StandIn> server_;
  MainMenu* menu_ = nullptr;
};

// One entry has a numeric id, a banner and a link, the other a text id and neither of these. Rows
// are looked up by the id's text, so the number 3 is found as "3".
TEST_F(CommunityEventsTest, FetchedOncePerRunShownWithBannersAndCached) {
  server_->serve("/banners/a.png", png(Qt::red), "image/png");
  serve_feed(R"([{"id": 3, "title": "Spring cup", "description": "Sign up now", "image": ")" +
             server_->url("/banners/a.png") + R"(", "url": "https://example.org/cup"},
                {"id": "b", "title": "Patch notes"}])");
  std::vector<QUrl> opened;
  CommunityEvents* events = open_menu();
  // The opener belongs to this one control, so it is set after the menu is opened and before the
  // clicks; the menu opened later in the test has a new control without it.
  events->set_url_opener([&opened](const QUrl& url) {
    opened.push_back(url);
    return true;
  });

  EXPECT_EQ(server_->count(FEED_PATH), 1);
  EXPECT_EQ(server_->count("/banners/a.png"), 1);
  ASSERT_EQ(events->row_count(), 2);
  EXPECT_TRUE(events->top_label()->isVisibleTo(menu_));
  EXPECT_TRUE(menu_->announcement_container()->isVisible());
  ASSERT_NE(events->row_button("3"), nullptr);
  EXPECT_FALSE(events->row_button("3")->icon().isNull());
  EXPECT_TRUE(events->row_button("b")->icon().isNull());
  EXPECT_TRUE(fs::exists(user() / CommunityEvents::CACHE_FILE));
  EXPECT_TRUE(events->cached_banners().has(
      engine::Variant(CommunityEvents::banner_key("3", server_->url("/banners/a.png")))));

  // A click on a banner with a link opens it; one without does nothing.
  Mouse mouse;
  QToolButton* banner = events->row_button("3");
  mouse.press(banner, QPointF(10, 10));
  mouse.release(banner, QPointF(10, 10));
  mouse.press(events->row_button("b"), QPointF(10, 10));
  mouse.release(events->row_button("b"), QPointF(10, 10));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], QUrl("https://example.org/cup"));

  // A second visit in the same run shows the cache at once and asks for nothing.
  events = open_menu();
  // Still the one feed request and one banner request of the first visit: the fetch flag was not
  // cleared, and the banner's bytes came from the cache.
  EXPECT_EQ(server_->total(), 2);
  ASSERT_EQ(events->row_count(), 2);
  EXPECT_FALSE(events->row_button("3")->icon().isNull());
}

TEST_F(CommunityEventsTest, ShownFromTheCacheWithTheServerDown) {
  const std::string image = server_->url("/banners/a.png");
  server_->serve("/banners/a.png", png(Qt::blue), "image/png");
  serve_feed(R"([{"id": 1, "title": "Cached", "image": ")" + image + R"("}])");
  open_menu();
  ASSERT_EQ(server_->total(), 2);

  // The fetch flag is cleared below, so the menu does try to fetch, but nothing listens on the
  // port any more. The request has to end in failure for settle() to pass, and the row and its
  // icon can only come from the file.
  server_.reset();  // the next start has no network
  new_run();
  CommunityEvents* events = open_menu();
  ASSERT_EQ(events->row_count(), 1);
  EXPECT_TRUE(events->top_label()->isVisibleTo(menu_));
  EXPECT_FALSE(events->row_button("1")->icon().isNull());
  EXPECT_TRUE(events->row_label("1")->text().contains("Cached"));
}

TEST_F(CommunityEventsTest, HoverUnfoldsTheTextAndLeavingFoldsIt) {
  serve_feed(R"([{"id": 1, "title": "Title", "description": "A description long enough to wrap"}])");
  CommunityEvents* events = open_menu();
  QLabel* label = events->row_label("1");
  ASSERT_NE(label, nullptr);
  // A maximum height of 0 is the folded state. The test reads this limit, not the visible size,
  // before and after the pointer crosses the row.
  EXPECT_EQ(label->maximumHeight(), 0);
  Mouse mouse;
  mouse.move(&screen_, QPointF(320, 10));
  mouse.move(events->row_button("1"), QPointF(20, 10));
  // Waits the full hover time and 100 ms more, so the height is read after the animation has ended
  // and not on its way.
  QTest::qWait(CommunityEvents::HOVER_TIME_MS + 100);
  const int unfolded = label->maximumHeight();
  EXPECT_GT(unfolded, 10);
  mouse.move(&screen_, QPointF(320, 10));
  QTest::qWait(CommunityEvents::HOVER_TIME_MS + 100);
  EXPECT_EQ(label->maximumHeight(), 0);
}

// A feed that is outside data: none of these may show markup, write a cache, or reach any address
// but the feed's own.
TEST_F(CommunityEventsTest, HostileFeedsShowNothingHarmful) {
  // Same host but another port, which makes it a different origin. Its counts are not cleared
  // between cases, so a single stray request would fail the check in that case and in those after
  // it.
  StandIn elsewhere;  // another origin: must never be contacted
  elsewhere.serve("/x.png", png(Qt::green), "image/png");
  server_->serve("/banners/garbage.png", QByteArray("not a png at all"), "image/png");
  // One byte over the cap, the smallest body that must be refused.
  server_->serve("/banners/huge.png", QByteArray(CommunityEvents::MAX_BANNER_BYTES + 1, 'x'), "image/png");
  const std::string own = "https://127.0.0.1:" + std::to_string(server_->port());

  // What a feed should leave behind. The loop looks up ids 1 to rows, so a case that expects rows
  // has to number its entries from 1 without gaps.
  struct Case {
    const char* name;
    std::string body;
    int rows;
    bool top_visible;
    bool cached;
  };
  // An array without usable entries still counts as a feed: no rows, but the top label shows and a
  // cache is written. The body past the cap is a valid empty array of MAX_FEED_BYTES + 2 bytes, so
  // only its size can rule it out. Order matters: the code after the loop reads the last case's
  // title from the open menu and serves cases[5] again.
  const std::vector<Case> cases = {
      {"an object, not an array", R"({"id": 1, "title": "x"})", 0, false, false},
      {"not JSON", "<html>oops</html>", 0, false, false},
      {"no ids", R"([{"title": "no id"}, 3, "text", null, [1]])", 0, true, true},
      {"a body past the cap", "[" + std::string(CommunityEvents::MAX_FEED_BYTES, ' ') + "]", 0, false, false},
      {"plain HTTP and foreign banners, bad links",
       R"([{"id": 1, "image": "http://127.0.0.1:)" + std::to_string(server_->port()) +
           R"j(/banners/garbage.png", "url": "javascript:alert(1)"},
           {"id": 2, "image": ")j" +
           elsewhere.url("/x.png") + R"(", "url": "http://example.org/"},
           {"id": 3, "image": "file:///etc/passwd", "url": "file:///etc/passwd"}])",
       3, true, true},
      {"banners that do not decode or are too big",
       R"([{"id": 1, "image": ")" + own + R"(/banners/garbage.png"},
           {"id": 2, "image": ")" +
           own + R"(/banners/huge.png"}])",
       2, true, true},
      {"markup in titles",
       R"([{"id": 1, "title": "<b>bold</b><img src='https://example.org/t.png'>[color=red]x[/color]",
                               "description": "<a href='https://example.org'>link</a>"}])",
       1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, a cache written by an earlier case would supply rows and make the file exist
    // for a feed that stored nothing.
    fs::remove(user() / CommunityEvents::CACHE_FILE);
    serve_feed(c.body);
    new_run();
    server_->requests.clear();
    std::vector<QUrl> opened;
    CommunityEvents* events = open_menu();
    events->set_url_opener([&opened](const QUrl& url) {
      opened.push_back(url);
      return true;
    });
    EXPECT_EQ(events->row_count(), c.rows);
    EXPECT_EQ(events->top_label()->isVisibleTo(menu_), c.top_visible);
    EXPECT_EQ(fs::exists(user() / CommunityEvents::CACHE_FILE), c.cached);
    for (int id = 1; id <= c.rows; ++id) {
      QToolButton* banner = events->row_button(std::to_string(id));
      ASSERT_NE(banner, nullptr);
      EXPECT_TRUE(banner->icon().isNull());
      banner->click();
      // The two spans are the label's own, since no feed in the table contains one. The exact
      // count shows that the label kept its own markup and gained none from the feed.
      EXPECT_EQ(events->row_label(std::to_string(id))->text().count("<span"), 2);
      EXPECT_FALSE(events->row_label(std::to_string(id))->text().contains("<b>"));
      EXPECT_FALSE(events->row_label(std::to_string(id))->text().contains("<img"));
      EXPECT_FALSE(events->row_label(std::to_string(id))->text().contains("<a "));
    }
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(elsewhere.total(), 0);
    // Only the feed and banners named over HTTPS at the feed's own origin were asked for.
    for (const auto& [path, n] : server_->requests)
      EXPECT_TRUE(path == FEED_PATH || path == "/banners/garbage.png" || path == "/banners/huge.png") << path;
  }

  // The tags' letters show as plain text, the brackets gone.
  QLabel* title = menu_->community_events()->row_label("1");
  EXPECT_TRUE(title->text().contains("&lt;b&gt;bold&lt;/b&gt;"));
  EXPECT_TRUE(title->text().contains("color=redx/color"));
  // A banner that does not decode is cached, as received; one past the cap is not.
  fs::remove(user() / CommunityEvents::CACHE_FILE);
  // Index 5 is the case with the undecodable and the oversized banner. A case inserted before it
  // would shift the index and serve another feed here.
  serve_feed(cases[5].body);
  new_run();
  CommunityEvents* events = open_menu();
  EXPECT_TRUE(events->cached_banners().has(
      engine::Variant(CommunityEvents::banner_key("1", own + "/banners/garbage.png"))));
  EXPECT_FALSE(events->cached_banners().has(
      engine::Variant(CommunityEvents::banner_key("2", own + "/banners/huge.png"))));
}

TEST_F(CommunityEventsTest, AServerThatNeverAnswersLeavesTheCachedList) {
  serve_feed(R"([{"id": 7, "title": "Kept"}])");
  open_menu();

  // Accepts connections and never says a word, not even the TLS handshake.
  QTcpServer silent;
  ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
  std::vector<QTcpSocket*> held;
  // The accepted sockets are kept open, so the client sees a connection that stays silent and not
  // one that closes. The size of the list also serves as the count of connection attempts.
  QObject::connect(&silent, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = silent.nextPendingConnection()) held.push_back(socket);
  });
  ASSERT_TRUE(CommunityEvents::set_feed_url(
      QUrl("https://127.0.0.1:" + QString::number(silent.serverPort()) + QString(FEED_PATH))));
  // Far below the 10 seconds settle() allows, so the request gives up by its own timeout and the
  // wait ends with none in flight.
  CommunityEvents::set_request_timeout_ms(300);
  new_run();
  CommunityEvents* events = open_menu();
  EXPECT_FALSE(held.empty());
  EXPECT_EQ(events->row_count(), 1);
  EXPECT_TRUE(events->row_label("7")->text().contains("Kept"));
  // A failed fetch is not tried again in this run.
  const std::size_t connections = held.size();
  events = open_menu();
  QTest::qWait(100);
  EXPECT_EQ(held.size(), connections);

  // A menu closed while its request still waits leaves quietly (a reload of the main scene).
  new_run();
  // Back to the normal timeout, so that the request is still waiting when the menu is deleted. The
  // menu is built by hand because open_menu() would wait for the request to finish.
  CommunityEvents::set_request_timeout_ms(CommunityEvents::REQUEST_TIMEOUT_MS);
  delete menu_;
  menu_ = new MainMenu(*global_, nullptr, &screen_);
  QCoreApplication::processEvents();
  EXPECT_EQ(menu_->community_events()->requests_in_flight(), 1);
  delete menu_;
  // Cleared because TearDown deletes menu_ again, which does nothing for a null pointer. The wait
  // after it gives anything left over from the dropped request a chance to arrive with the menu
  // gone.
  menu_ = nullptr;
  QTest::qWait(50);
}

TEST_F(CommunityEventsTest, TheOptionHidesThePanelAndStopsTheFetch) {
  serve_feed(R"([{"id": 1, "title": "Hidden"}])");
  // Stands in for the options window's check button, which stores the option when toggled.
  auto* option = new QCheckBox(&screen_);
  option->setObjectName("ShowCommunityEventsButton");
  // Slots run in the order they were connected. This one is connected before the menu exists, so a
  // slot added later finds the option already stored.
  QObject::connect(option, &QCheckBox::toggled, [this](bool on) { global_->show_community_events = on; });
  // Matches the box, which starts unchecked. Checking it below is therefore a real change and
  // emits toggled.
  global_->show_community_events = false;

  CommunityEvents* events = open_menu();
  QTest::qWait(100);
  EXPECT_FALSE(menu_->announcement_container()->isVisible());
  EXPECT_EQ(server_->total(), 0);

  option->setChecked(true);
  QCoreApplication::processEvents();
  // The menu is already open, so the test waits on the same control. The count of 1 shows that a
  // menu opened with the option off did not use up the run's fetch.
  settle(events);
  EXPECT_TRUE(menu_->announcement_container()->isVisible());
  EXPECT_EQ(server_->count(FEED_PATH), 1);
  EXPECT_EQ(events->row_count(), 1);

  option->setChecked(false);
  QCoreApplication::processEvents();
  EXPECT_FALSE(menu_->announcement_container()->isVisible());
}

TEST_F(CommunityEventsTest, TheCacheKeepsOnlyTheBannersOfTheCurrentFeed) {
  const std::string old_image = server_->url("/banners/old.png");
  const std::string new_image = server_->url("/banners/new.png");
  server_->serve("/banners/old.png", png(Qt::red), "image/png");
  server_->serve("/banners/new.png", png(Qt::yellow), "image/png");
  serve_feed(R"([{"id": 1, "image": ")" + old_image + R"("}])");
  open_menu();

  // The same announcement with a new banner: the old bytes go, the new ones come under their own key.
  serve_feed(R"([{"id": 1, "image": ")" + new_image + R"("}])");
  new_run();
  CommunityEvents* events = open_menu();
  EXPECT_EQ(server_->count("/banners/new.png"), 1);
  const engine::Dictionary& banners = events->cached_banners();
  EXPECT_EQ(banners.size(), 1u);
  EXPECT_TRUE(banners.has(engine::Variant(CommunityEvents::banner_key("1", new_image))));
  // The sizes match because the cache holds the body as it was served.
  EXPECT_EQ(server_->files["/banners/new.png"].second.size(),
            banners.find(engine::Variant(CommunityEvents::banner_key("1", new_image)))->as_bytes().size());
}

// The cached list asks for its banner while the feed that replaces it is on the way: whichever comes
// first, an answer is stored only under the key of the request that asked for it.
TEST_F(CommunityEventsTest, ABannerAnswerIsCachedUnderTheKeyOfItsOwnRequest) {
  const std::string old_image = server_->url("/banners/old.png");
  const std::string new_image = server_->url("/banners/new.png");
  server_->serve("/banners/old.png", png(Qt::red), "image/png");
  // The image twice over: a PNG reader stops at the end of the first, and the rest makes the body
  // differ from anything encoded afresh. The comparison at the end thus proves that the received
  // bytes were stored whole.
  server_->serve("/banners/new.png", png(Qt::yellow).repeated(2), "image/png");
  engine::Dictionary old_item{{engine::Variant("id"), engine::Variant(1)},
                              {engine::Variant("image"), engine::Variant(old_image)}};
  // The cache file is built by hand, a dictionary with the feed's array and a dictionary of
  // banners. The banners are left empty so that the cached entry has to ask for its old image.
  const engine::Bytes cache = engine::encode_msgpack(engine::Variant(
      engine::Dictionary{{engine::Variant("feed"), engine::Variant(engine::Array{engine::Variant(old_item)})},
                         {engine::Variant("banners"), engine::Variant(engine::Dictionary())}}));
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the menu reads it.
  std::ofstream(user() / CommunityEvents::CACHE_FILE, std::ios::binary)
      .write(reinterpret_cast<const char*>(cache.data()), static_cast<std::streamsize>(cache.size()));
  serve_feed(R"([{"id": 1, "image": ")" + new_image + R"("}])");

  CommunityEvents* events = open_menu();
  const engine::Dictionary& banners = events->cached_banners();
  ASSERT_EQ(banners.size(), 1u);
  const engine::Variant* stored = banners.find(engine::Variant(CommunityEvents::banner_key("1", new_image)));
  ASSERT_NE(stored, nullptr);
  const QByteArray expected = server_->files["/banners/new.png"].second;
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(stored->as_bytes().data()),
                       static_cast<int>(stored->as_bytes().size())),
            expected);
}

TEST_F(CommunityEventsTest, DamagedCacheFilesCountAsEmptyAndTheLegacyFolderGoes) {
  const std::vector<std::string> damaged = {
      "", "\xc1", std::string("\x92\x01\x02", 3),  // nothing, an unknown type, an array
      [] {
        // This one decodes well and has both keys, but each holds the wrong kind of value: text in
        // place of an array and a number in place of a dictionary.
        const engine::Bytes b = engine::encode_msgpack(
            engine::Variant(engine::Dictionary{{engine::Variant("feed"), engine::Variant("not an array")},
                                               {engine::Variant("banners"), engine::Variant(3)}}));
        return std::string(b.begin(), b.end());
      }()};
  CommunityEvents::set_feed_url(QUrl());  // nothing to fetch: only the cache speaks
  for (const std::string& bytes : damaged) {
    std::ofstream(user() / CommunityEvents::CACHE_FILE, std::ios::binary) << bytes;
    CommunityEvents* events = open_menu();
    EXPECT_EQ(events->row_count(), 0);
    EXPECT_FALSE(events->top_label()->isVisibleTo(menu_));
    EXPECT_TRUE(events->cached_feed().empty());
  }

  const fs::path legacy = user() / CommunityEvents::LEGACY_CACHE_DIR;
  fs::create_directories(legacy);
  std::ofstream(legacy / "banner.png") << "x";
  open_menu();
  EXPECT_FALSE(fs::exists(legacy));
  // The second round adds a file that is not a banner. The banner is still removed, but .keep
  // stays and so does the folder that holds it.
  fs::create_directories(legacy);
  std::ofstream(legacy / "banner.png") << "x";
  std::ofstream(legacy / ".keep") << "x";
  open_menu();
  EXPECT_FALSE(fs::exists(legacy / "banner.png"));
  EXPECT_TRUE(fs::exists(legacy / ".keep"));
  EXPECT_EQ(server_->total(), 0);
}

// Needs no window or server, as it calls only static functions. Besides other schemes, an https
// address is refused when it has no host or carries a user name and password.
TEST(CommunityEventsSettings, OnlyHttpsFeedAddressesAreTaken) {
  struct Case {
    const char* url;
    bool taken;
  };
  for (const Case& c : std::vector<Case>{{"https://example.org/kestro/announcements.json", true},
                                         {"https://127.0.0.1:8443/a.json", true},
                                         {"http://example.org/a.json", false},
                                         {"ftp://example.org/a.json", false},
                                         {"https:///a.json", false},
                                         {"https://user:pw@example.org/a.json", false},
                                         {"file:///tmp/a.json", false}}) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(CommunityEvents::is_acceptable_feed_url(QUrl(c.url, QUrl::StrictMode)), c.taken);
  }
  EXPECT_FALSE(CommunityEvents::set_feed_url(QUrl("http://example.org/a.json")));
  EXPECT_TRUE(CommunityEvents::feed_url().isEmpty());
  EXPECT_EQ(CommunityEvents::value_text(engine::Variant(3)), "3");
  // A whole number gives the same text whether it is held as an integer or a float, so an id of 3
  // or 3.0 names the same row.
  EXPECT_EQ(CommunityEvents::value_text(engine::Variant(3.0)), "3");
  EXPECT_EQ(CommunityEvents::value_text(engine::Variant(1.5)), "1.5");
  EXPECT_EQ(CommunityEvents::banner_key("3", "https://a/b.png"),
            CommunityEvents::banner_key("3", "https://a/b.png"));
  // The same id with another address gives another key, so a changed banner is not mistaken for
  // the one already cached.
  EXPECT_NE(CommunityEvents::banner_key("3", "https://a/b.png"),
            CommunityEvents::banner_key("3", "https://a/c.png"));
}

}  // namespace
}  // namespace app::test

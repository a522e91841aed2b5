// The newest comments of an item, read from its community page: the page parser, and the fetch from a
// stand-in page on loopback (one request per item, a cache, the size cap, failures not cached).
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>

#include "WorkshopFixture.h"

namespace workshop_testing {
namespace {

using repository::WorkshopAPI;

// Builds small community pages as HTML text and checks them on two levels: the static parser
// called directly on strings, and the client fetching the same markup over HTTP from a page server
// on loopback. In the fetch test the server counts its requests, and that count, read beside the
// loaded and failed signals, tells an answer from the network from one out of the cache. The page
// server has to listen before the client is started, since its port goes into the client's
// settings.
QString block(const QString& author_part, const QString& text, const QString& stamp = "1700000000") {
  return "<div class=\"commentthread_comment " + QString("responsive_body_text\">") + author_part +
         "<span data-timestamp=\"" + stamp + "\">x</span><div class=\"commentthread_comment_text\" id=\"c\">" + text +
         "</div></div>";
}
QString author(const QString& name) { return "<a class=\"commentthread_author_link\" href=\"#\"><bdi>" + name + "</bdi></a>"; }

TEST(WorkshopComments, PagesParseIntoCommentRecords) {
  struct Case {
    const char* name;
    QString page;
    QJsonArray expected;
  };
  const auto comment = [](const QString& who, qint64 when, const QString& text) {
    return QJsonObject{{"user", QJsonObject{{"display_name", who}}}, {"date_added", when}, {"content", text}};
  };
  // Blocks u0 to u19 go in and u0 to u14 are expected, so the limit keeps the first blocks in page
  // order.
  QString twenty = "<html>";
  for (int i = 0; i < 20; ++i) twenty += block(author(QString("u%1").arg(i)), QString("c%1").arg(i));
  QJsonArray fifteen;
  for (int i = 0; i < 15; ++i) fifteen.push_back(comment(QString("u%1").arg(i), 1700000000, QString("c%1").arg(i)));
  // Tags are dropped, entities decoded and a tab or non-breaking space becomes a plain blank. Runs
  // of blanks inside the text are kept: in "a > b" only the bracket goes, which leaves two blanks
  // between the letters.
  const std::vector<Case> cases = {
      {"markup and references", "<p>" + block(author(" Ann &amp; Bo "), "Nice <b>hat</b>&nbsp;&lt;3&gt; &quot;x&quot; &#39;y&#39;\t!"),
       QJsonArray{comment("Ann & Bo", 1700000000, "Nice hat <3> \"x\" 'y' !")}},
      {"no author link is anonymous", "x" + block("", "hello"), QJsonArray{comment("anonymous", 1700000000, "hello")}},
      {"an empty text is passed over and does not count", "x" + block(author("a"), " <br> ") + block(author("b"), "ok"),
       QJsonArray{comment("b", 1700000000, "ok")}},
      {"a time that is no number", "x" + block(author("a"), "t", "soon"), QJsonArray{comment("a", 0, "t")}},
      {"twenty blocks give the first fifteen", twenty, fifteen},
      {"no comment at all", "<html>nothing</html>", QJsonArray{}},
      {"a stray closing angle bracket", "x" + block(author("a"), "a > b"), QJsonArray{comment("a", 1700000000, "a  b")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WorkshopAPI::parse_comments(c.page), c.expected);
  }
}

// The page server lives on the test's own thread, so it answers only while wait_until runs the
// event loop, and the request counter needs no lock.
class WorkshopCommentsFetch : public WorkshopTest {
 protected:
  void serve_pages() {
    server_.route("/sharedfiles/filedetails/", [this](const QHttpServerRequest& request) {
      ++requests_;
      const QString id = request.query().queryItemValue("id");
      // A request that does not ask for the English page gets a 400, so a client that left the
      // language out would fail every load below.
      if (request.query().queryItemValue("l") != "english") return QHttpServerResponse(QHttpServerResponse::StatusCode::BadRequest);
      if (id == "1") return QHttpServerResponse("text/html", (block(author("ann"), "first") + block(author("bo"), "second")).toUtf8());
      // One byte over the cap here, exactly the cap for item 3. Neither body holds a comment
      // block, so a page that is read gives an empty list.
      if (id == "2") return QHttpServerResponse("text/html", QByteArray(WorkshopAPI::MAX_COMMENTS_BYTES + 1, 'x'));
      if (id == "3") return QHttpServerResponse("text/html", QByteArray(WorkshopAPI::MAX_COMMENTS_BYTES, 'x'));
      return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    });
    // The fatal assertion below leaves only this helper, and it needs a function that returns
    // void.
    port_ = server_.listen(QHostAddress::LocalHost, 0);
    ASSERT_GT(port_, 0);
  }
  // Has to be called after serve_pages: until then the port is still 0.
  repository::WorkshopSettings settings() const {
    repository::WorkshopSettings s;
    s.community_origin = QString("http://127.0.0.1:%1").arg(port_);
    return s;
  }
  QHttpServer server_;
  quint16 port_ = 0;
  int requests_ = 0;
};

// Items 1 to 4 each take another branch of the page handler: two comments, one byte over the cap,
// exactly the cap, and not found.
TEST_F(WorkshopCommentsFetch, OneRequestPerItemThenTheCacheAndTheSizeCap) {
  serve_pages();
  start("bob", settings());
  std::vector<std::pair<qint64, QJsonArray>> loaded;
  std::vector<std::pair<qint64, QString>> failed;
  QObject::connect(api_.get(), &WorkshopAPI::comments_loaded, [&](qint64 id, const QJsonArray& c) { loaded.emplace_back(id, c); });
  QObject::connect(api_.get(), &WorkshopAPI::comments_failed, [&](qint64 id, const QString& m) { failed.emplace_back(id, m); });

  api_->request_comments(1);
  api_->request_comments(1);  // in flight: its answer serves
  ASSERT_TRUE(wait_until([&] { return !loaded.empty(); }));
  EXPECT_EQ(requests_, 1);
  ASSERT_EQ(loaded[0].second.size(), 2);
  EXPECT_EQ(loaded[0].second[1].toObject()["content"].toString(), "second");
  api_->request_comments(1);
  // Nothing runs the event loop between the call and this check, so the signal must have come from
  // within the call. The count of 2 also shows that the first two requests shared a single loaded
  // signal.
  EXPECT_EQ(loaded.size(), 2u);  // from the cache, at once
  EXPECT_EQ(requests_, 1);

  api_->request_comments(2);
  ASSERT_TRUE(wait_until([&] { return !failed.empty(); }));
  EXPECT_EQ(failed[0].second, "The comments page was too large to read.");
  api_->request_comments(3);  // exactly the cap is read
  ASSERT_TRUE(wait_until([&] { return loaded.size() == 3; }));
  EXPECT_EQ(loaded[2].second.size(), 0);

  api_->request_comments(4);
  ASSERT_TRUE(wait_until([&] { return failed.size() == 2; }));
  EXPECT_EQ(failed[1].second, "Couldn't load comments (HTTP 404).");
  // Sampled after the first failure, so the check below counts only the repeated request.
  const int before = requests_;
  api_->request_comments(4);  // a failure is not cached
  ASSERT_TRUE(wait_until([&] { return failed.size() == 3; }));
  EXPECT_EQ(requests_, before + 1);
}

}  // namespace
}  // namespace workshop_testing

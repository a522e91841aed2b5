// The stand-in's state that players change: ratings counted per account into a mod's figures, and
// the mods and subscribed lists in the order "_sort" asks for.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include "engine/Files.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"

namespace repository {
namespace {

// Three mods whose figures all order differently, and two with none.
constexpr const char* kFixtures = R"({"game": {"name": "Stillframe"}, "mods": [
  {"id": 1, "name": "Beta", "date_live": 30,
   "stats": {"subscribers_total": 5, "downloads_total": 9, "ratings_positive": 1, "ratings_negative": 0}},
  {"id": 2, "name": "alpha", "date_live": 10,
   "stats": {"subscribers_total": 9, "downloads_total": 1, "ratings_positive": 10, "ratings_negative": 0}},
  {"id": 3, "name": "Gamma", "date_live": 20,
   "stats": {"subscribers_total": 7, "downloads_total": 5, "ratings_positive": 3, "ratings_negative": 1}},
  {"id": 4, "name": "delta"},
  {"id": 5, "name": "Epsilon"}]})";

class StandInStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // The file has to be in place before use_data_dir is given its folder.
    ASSERT_TRUE(engine::write_file_atomic(std::filesystem::path(dir_.path().toStdString()) / "fixtures.json",
                                          kFixtures));
    ASSERT_TRUE(standin_.use_data_dir(dir_.path().toStdString()));
    // Port 0 asks for any free port, so the real number is kept for the addresses built in call().
    const engine::Expected<int> port = standin_.listen(0);
    ASSERT_TRUE(port) << port.error();
    port_ = *port;
    standin_.add_token("tok-a");
    standin_.add_token("tok-a2");  // the same test user as tok-a
    standin_.add_token("tok-b", 2);
  }

  struct Reply {
    int status = 0;
    QJsonObject body;
  };
  // An empty token sends no Authorization header at all, which differs from sending an unknown
  // one. The status is 0 if no HTTP answer came, and the body is an empty object if the answer was
  // not a JSON object.
  Reply call(const QByteArray& method, const QString& path, const QString& token = {},
             const QByteArray& body = {}) {
    QNetworkRequest request(QUrl(QString("https://127.0.0.1:%1/v1/%2").arg(port_).arg(path)));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificate(standin_.certificate().certificate);
    request.setSslConfiguration(ssl);
    if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply* reply = network_.sendCustomRequest(request, method, body);
    EXPECT_TRUE(wait_until([reply] { return reply->isFinished(); }));
    // Only a failed handshake counts as an error here, because Qt also reports 4xx answers as
    // errors and the tests ask for those on purpose.
    EXPECT_NE(reply->error(), QNetworkReply::SslHandshakeFailedError) << reply->errorString().toStdString();
    const Reply out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                    QJsonDocument::fromJson(reply->readAll()).object()};
    delete reply;
    return out;
  }
  // Gives an empty object for a mod that has no figures.
  QJsonObject stats(int mod_id) {
    return call("GET", QString("games/7/mods/%1?api_key=k").arg(mod_id)).body.value("stats").toObject();
  }
  static QList<qint64> ids(const Reply& reply) {
    QList<qint64> out;
    for (const QJsonValue& m : reply.body.value("data").toArray())
      out << m.toObject().value("id").toInteger();
    return out;
  }

  QTemporaryDir dir_;
  RepositoryStandIn standin_;
  QNetworkAccessManager network_;
  int port_ = 0;
};

TEST_F(StandInStateTest, RatingsCountOncePerAccountIntoTheModsFigures) {
  // Mod 3 starts at 3 up, 1 down from the fixtures; the figures the client reads follow the counts.
  const struct {
    const char* token;
    QByteArray body;
    int status;
    qint64 up, down, percent;
  } steps[] = {
      {"", "rating=1", 0, 3, 1, 75},          // as loaded
      {"tok-a", "rating=1", 201, 4, 1, 80},   // counted
      {"tok-a", "rating=1", 201, 4, 1, 80},   // the same again counts once
      {"tok-a", "rating=-1", 201, 3, 2, 60},  // replaces the account's like
      {"tok-b", "rating=-1", 201, 3, 3, 50},  // another account adds its own
      {"tok-a2", "rating=1", 201, 4, 2, 67},  // another token of the first account replaces its dislike
      {"tok-a", "rating=0", 201, 3, 2, 60},   // takes it back
      {"tok-a", "rating=0", 201, 3, 2, 60},   // nothing left to take back
      {"tok-b", "rating=2", 422, 3, 2, 60},  {"tok-b", "rating=1&rating=-1", 422, 3, 2, 60},
      {"wrong", "rating=1", 401, 3, 2, 60},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::string(step.token) + " " + step.body.toStdString());
    // Status 0 marks the first step, which sends nothing and only checks the figures as loaded.
    if (step.status != 0) {
      EXPECT_EQ(call("POST", "games/7/mods/3/ratings", step.token, step.body).status, step.status);
    }
    // Read after refused ratings too, which shows that a 422 or 401 leaves the counts alone.
    const QJsonObject figures = stats(3);
    EXPECT_EQ(figures.value("ratings_positive").toInteger(), step.up);
    EXPECT_EQ(figures.value("ratings_negative").toInteger(), step.down);
    EXPECT_EQ(figures.value("ratings_total").toInteger(), step.up + step.down);
    // Rounded to the nearest whole number: 4 up of 6 is 66.7 percent and must give 67.
    EXPECT_EQ(figures.value("ratings_percentage_positive").toInteger(), step.percent);
    EXPECT_EQ(figures.value("subscribers_total").toInteger(), 7);  // other figures untouched
  }
  EXPECT_EQ(call("POST", "games/7/mods/99/ratings", "tok-a", "rating=1").status, 404);
  // The lists show the new figures too.
  const Reply listed = call("GET", "games/7/mods?api_key=k&_sort=name");
  // By name the order is alpha, Beta, delta, Epsilon, Gamma, so index 4 is mod 3, whose 3 up and 2
  // down make 5.
  EXPECT_EQ(
      listed.body.value("data").toArray()[4].toObject().value("stats").toObject().value("ratings_total"), 5);
}

TEST_F(StandInStateTest, AModWithoutFiguresGetsThemAtItsFirstRating) {
  // Mod 4 has no stats in the fixtures, and reading it must not make any up.
  EXPECT_FALSE(stats(4).contains("ratings_total"));
  ASSERT_EQ(call("POST", "games/7/mods/4/ratings", "tok-b", "rating=1").status, 201);
  const QJsonObject figures = stats(4);
  EXPECT_EQ(figures.value("ratings_positive").toInteger(), 1);
  EXPECT_EQ(figures.value("ratings_negative").toInteger(), 0);
  EXPECT_EQ(figures.value("ratings_total").toInteger(), 1);
  EXPECT_EQ(figures.value("ratings_percentage_positive").toInteger(), 100);
}

TEST_F(StandInStateTest, ListsFollowTheSortAskedFor) {
  // Subscribed out of order on purpose: with no sort the list is still expected as 1, 2, 3, so it
  // follows the fixtures and not the time of subscribing.
  for (const QString id : {"3", "1", "2"}) {
    ASSERT_EQ(call("POST", "games/7/mods/" + id + "/subscribe", "tok-a").status, 201);
  }
  // A leading minus sorts downwards. A missing figure ranks lowest, so mods 4 and 5 come last
  // downwards and first upwards, and equal mods keep the fixtures' order, 4 before 5 both ways.
  // The weighted rating is not the plain percentage: 3 of 4 ranks above 1 of 1.
  const struct {
    const char* sort;
    QList<qint64> order;
  } cases[] = {
      {"", {1, 2, 3, 4, 5}},  // the fixtures' order
      {"-subscribers_total", {2, 3, 1, 4, 5}},
      {"-downloads_total", {1, 3, 2, 4, 5}},
      {"-ratings_weighted_aggregate", {2, 3, 1, 4, 5}},  // 10 of 10, 3 of 4, 1 of 1
      {"-date_live", {1, 3, 2, 4, 5}},
      {"date_live", {4, 5, 2, 3, 1}},
      {"name", {2, 1, 4, 5, 3}},  // letters before case
      {"-no_such_field", {1, 2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sort);
    const QString sort = QString("_sort=") + c.sort;
    EXPECT_EQ(ids(call("GET", "games/7/mods?api_key=k&" + sort)), c.order);
    // The subscribed list must come in the same order with the other mods left out, so one table
    // serves both lists.
    QList<qint64> subscribed = c.order;
    subscribed.removeAll(4);  // not subscribed
    subscribed.removeAll(5);
    EXPECT_EQ(ids(call("GET", "me/subscribed?game_id=7&" + sort, "tok-a")), subscribed);
  }
  // Paging comes after sorting; another account's list is its own.
  EXPECT_EQ(ids(call("GET", "me/subscribed?_sort=-subscribers_total&offset=1&limit=1", "tok-a")),
            (QList<qint64>{3}));
  // Sorted, the list is 2, 3, 1. Skipping two leaves 1, and the offset has to work with the
  // underscore as well as without it.
  EXPECT_EQ(ids(call("GET", "me/subscribed?_sort=-subscribers_total&_offset=2", "tok-a")),
            (QList<qint64>{1}));
  EXPECT_TRUE(ids(call("GET", "me/subscribed?_sort=name", "tok-b")).isEmpty());
}

}  // namespace
}  // namespace repository

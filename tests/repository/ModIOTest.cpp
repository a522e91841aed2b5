// The repository client against the stand-in service, reached by mapping the service's host names to
// the stand-in's loopback port while the certificate is checked against those names.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>
#include <functional>
#include <memory>
#include <optional>

#include "engine/Log.h"
#include "repository/ModIO.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"
#include "repository/StandInTransport.h"

namespace repository {
namespace {

struct Answer {
  QJsonValue parsed;
  // No test expects -1, so an Answer that no callback ever filled cannot pass for code 0, which
  // refused paths and time-outs deliver.
  int code = -1;
  QVariantList binds;
  // The client's reason for refusing the answer, read in the callback.
  QString refusal;
};

class ModIOTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal assertion inside a helper only leaves that helper. The wrapper makes SetUp stop too,
    // so that no client is built on settings that were never filled.
    ASSERT_NO_FATAL_FAILURE(serve_standin(standin_, settings_));
    settings_.read_timeout_ms = 10000;
    standin_.add_token(kToken);
    make_client();
  }

  // Fills in only what the caller left at zero or empty, so a client without a game id or key
  // cannot be made through here. Calling it again replaces the fixture's client, and callbacks
  // made by into() then read the new one.
  void make_client(ModIOConfig config = {}) {
    if (config.game_id == 0) config.game_id = 7;
    // The space and the ampersand are deliberate: put into a query unencoded, "&2" would start a
    // second parameter. The query test expects key%201%262.
    if (config.api_key.isEmpty()) config.api_key = "key 1&2";
    client_ = std::make_unique<ModIO>(config, settings_);
  }

  // A callback that records into `out`.
  Callback into(std::optional<Answer>& out, QVariantList binds = {}) {
    // The callback belongs to target_, which lives as long as the fixture. It holds `out` by
    // reference, so the optional must still exist when the answer comes.
    return Callback{&target_,
                    [this, &out](const QJsonValue& p, int c, const QVariantList& b) {
                      // The reason has to be copied here, because refusal() is empty again once
                      // the answer has been delivered.
                      out = Answer{p, c, b, client_->refusal()};
                    },
                    std::move(binds)};
  }

  // Works for answers that come at once as well as for later ones, since the wait ends as soon as
  // `got` is filled. If nothing comes, the expectation records a failure and the caller gets an
  // Answer with code -1 instead of reading an empty optional.
  Answer run(const std::function<void(Callback)>& operation, QVariantList binds = {}) {
    std::optional<Answer> got;
    operation(into(got, std::move(binds)));
    EXPECT_TRUE(wait_until([&] { return got.has_value(); }));
    return got.value_or(Answer{});
  }

  // Has a distinctive middle part, so that the log test can also look for a piece of the token and
  // not just the whole of it.
  static constexpr const char* kToken = "tok-SECRET-4711";
  QObject target_;
  RepositorySettings settings_;
  RepositoryStandIn standin_;
  std::unique_ptr<ModIO> client_;
};

// Two filters are checked side by side: one for request addresses and a wider one for images. Each
// address the first accepts is accepted by the second too, while the media hosts pass only the
// second.
TEST(ModIOAddressTest, AddressCheckTable) {
  const ModIO client(ModIOConfig{7, "k", "", "steam", false});
  const QString long_tail(2049 - QString("https://trovix.io/").size(), 'a');
  // In the evil.test rows the '?' or '#' ends the host, so the service name after it is only query
  // or fragment; a check on how the text ends would be fooled. The scheme may be in capitals but
  // the host may not, and a port is refused even when it is the default 443. avatars.kestro.net
  // counts only as an exact host, so cdn.avatars.kestro.net fails.
  const struct {
    QString address;
    bool allowed;
    bool image;
  } cases[] = {
      {"https://trovix.io/g/stillframe", true, true},
      {"HTTPS://g-7.api.trovix.io/v1/games/7", true, true},
      {"https://g-7.api-test.trovix.io/v1", true, true},
      {"https://evil.test?.api.trovix.io/", false, false},
      {"https://evil.test#.trovix.io/", false, false},
      {"https://eviltrovix.io/", false, false},
      {"https://TROVIX.IO/", false, false},
      {"http://trovix.io/", false, false},
      {"https://trovix.io:8443/", false, false},
      {"https://trovix.io:443/", false, false},
      {"https://user@trovix.io/", false, false},
      {"https://user:pw@trovix.io/", false, false},
      {"https://trovix.io/a/../b", false, false},
      {"https://trovix.io/a/%2e%2e/b", false, false},
      {"https://trovix.io/a\tb", false, false},
      {"https://trovix.io/a\nb", false, false},
      {"https://trovix.io/" + long_tail, false, false},
      {"https://trovix.io/" + long_tail.left(long_tail.size() - 1), true, true},
      // 2048 characters, one of them two UTF-16 units.
      {"https://trovix.io/" + long_tail.left(long_tail.size() - 2) + QString::fromUcs4(U"\U0001F600"), true, true},
      {"", false, false},
      {"https://", false, false},
      {"https://img.trovix-media.net/a.png", false, true},
      {"https://x.kestro-usercontent.net/a.png", false, true},
      {"https://avatars.kestro.net/a.png", false, true},
      {"https://cdn.avatars.kestro.net/a.png", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(client.is_allowed_url(c.address), c.allowed) << c.address.toStdString();
    EXPECT_EQ(client.is_allowed_image_url(c.address), c.image) << c.address.toStdString();
  }
}

TEST(ModIOConfigTest, FilesMergeByKey) {
  // The second file wins key by key, not as a whole. Its game_id stands under [other] and does not
  // count, so 55 stays from the first file; its api_key replaces "a" and loses the spaces around
  // it.
  const ModIOConfig only_key = read_config(QByteArray("[modio]\ngame_id=55\napi_key=a\nweb_portal=\n"),
                                           QByteArray("[other]\ngame_id=9\n[modio]\napi_key =  b  \n"));
  EXPECT_EQ(only_key.game_id, 55);
  EXPECT_EQ(only_key.api_key, "b");
  // A key that is present but empty counts as set: the portal stays empty instead of falling back
  // to "steam".
  EXPECT_EQ(only_key.web_portal, "");
  // An absent file and a text without any section both contribute nothing, which leaves the
  // defaults.
  const ModIOConfig defaults = read_config(std::nullopt, QByteArray("not an ini file"));
  const RepositorySettings settings;
  EXPECT_EQ(defaults.game_id, settings.default_game_id);
  EXPECT_EQ(defaults.web_url, settings.default_web_url);
  EXPECT_EQ(defaults.web_portal, "steam");
  // A key of blanks is trimmed to nothing, and a client without a key does not count as
  // configured.
  EXPECT_FALSE(ModIO(read_config(std::nullopt, QByteArray("[modio]\napi_key=   \n"))).is_configured());
  const ModIO test_env(
      read_config(std::nullopt, QByteArray("[modio]\ngame_id=12\nuse_test_environment=true\n")));
  // The switch changes the host from api to api-test; the game id is still part of the host name.
  EXPECT_EQ(test_env.base_url(), "https://g-12.api-test.trovix.io/v1");
}

TEST_F(ModIOTest, EveryReadAnswersParsedCodeAndBinds) {
  const struct {
    // Serves as the failure label and also as the first bind, so each row sends a different list
    // through the callback.
    const char* name;
    std::function<void(ModIO&, Callback)> call;
    const char* key;  // a key the answer must have
  } reads[] = {
      {"game", [](ModIO& m, Callback c) { m.request_game(c); }, "name"},
      {"mods page",
       [](ModIO& m, Callback c) {
         m.request_mods_page({{"_limit", 2}}, c);
       },
       "data"},
      {"collections page", [](ModIO& m, Callback c) { m.request_collections_page({}, c); }, "data"},
      {"guides page", [](ModIO& m, Callback c) { m.request_guides_page({}, c); }, "data"},
      {"mod collections", [](ModIO& m, Callback c) { m.request_mod_collections(101, c); }, "data"},
      {"mod", [](ModIO& m, Callback c) { m.request_mod(102, c); }, "summary"},
      {"mod comments", [](ModIO& m, Callback c) { m.request_mod_comments(101, c); }, "data"},
      {"tag options", [](ModIO& m, Callback c) { m.request_tag_options(c); }, "data"},
      {"guide tags", [](ModIO& m, Callback c) { m.request_guide_tags(c); }, "data"},
      {"collection mods", [](ModIO& m, Callback c) { m.request_collection_mods(201, c); }, "data"},
      {"mod files", [](ModIO& m, Callback c) { m.request_mod_files(103, c); }, "data"},
      {"download url", [](ModIO& m, Callback c) { m.request_modfile_download_url(101, 1001, c); },
       "download"},
      {"subscribed", [](ModIO& m, Callback c) { m.request_subscribed(kToken, 0, 10, c); }, "data"},
      {"subscribed page", [](ModIO& m, Callback c) { m.request_subscribed_page(kToken, {}, c); }, "data"},
      {"my collections", [](ModIO& m, Callback c) { m.request_collections(kToken, c); }, "data"},
  };
  for (const auto& read : reads) {
    // The binds travel with the callback and must come back unchanged and in order, next to the
    // answer.
    const Answer a = run([&](Callback c) { read.call(*client_, c); }, {QString(read.name), 3});
    EXPECT_EQ(a.code, 200) << read.name;
    EXPECT_TRUE(a.parsed.toObject().contains(read.key)) << read.name;
    EXPECT_EQ(a.binds, (QVariantList{QString(read.name), 3})) << read.name;
  }
  // Same query as the "mods page" row, so the answer may come from the cache; the checks below
  // hold either way. The page has two entries while result_total counts all three mods.
  const Answer page = run([&](Callback c) { client_->request_mods_page({{"_limit", 2}}, c); });
  EXPECT_EQ(page.parsed["data"].toArray().size(), 2);
  EXPECT_EQ(page.parsed["result_total"].toInt(), 3);
  const Answer missing = run([&](Callback c) { client_->request_mod(999, c); });
  EXPECT_EQ(missing.code, 404);
  // A failed read delivers its status but no value. Writes differ: the last check of the write
  // test finds the error body in the answer.
  EXPECT_TRUE(missing.parsed.isNull());
}

TEST_F(ModIOTest, QueryKeepsOrderDropsEmptyAndEncodes) {
  // The empty "b" is left out, but _offset stays because 0 is a value and not an empty text. The
  // key goes first and the rest keep their order; the space becomes %20 and é its two UTF-8 bytes,
  // C3 A9.
  run([&](Callback c) { client_->request_mods_page({{"b", ""}, {"_offset", 0}, {"q", "a b/é"}}, c); });
  // The fully encoded form is compared because QUrl's default form decodes some escapes and would
  // hide a wrong encoding.
  EXPECT_EQ(standin_.last_url().query(QUrl::FullyEncoded), "api_key=key%201%262&_offset=0&q=a%20b%2F%C3%A9");
  run([&](Callback c) { client_->request_subscribed_page(kToken, {{"_limit", 5}, {"game_id", 42}}, c); });
  // game_id moves ahead of _limit although it was passed after it, and the caller's 42 is used
  // instead of the client's own 7.
  EXPECT_EQ(standin_.last_url().query(QUrl::FullyEncoded), "api_key=key%201%262&game_id=42&_limit=5");
  EXPECT_EQ(standin_.last_headers().value("authorization"), QByteArray("Bearer ") + kToken);
  EXPECT_EQ(standin_.last_headers().value("origin"), "https://trovix.io");
}

TEST_F(ModIOTest, RefusedPathsAnswerAtOnceWithZero) {
  // One path for each reason to refuse: a leading slash, a step up, a whole address, blanks only,
  // and a step up with an encoded slash.
  for (const QString path :
       {"/games/7", "games/7/../8", "https://evil.test/x", "   ", "games/7/mods/..%2f"}) {
    std::optional<Answer> got;
    client_->get_json(path, {}, into(got));
    // There is no wait in between, so this also proves that the callback ran before get_json
    // returned.
    ASSERT_TRUE(got.has_value()) << path.toStdString();
    EXPECT_TRUE(got->parsed.isNull());
    EXPECT_EQ(got->code, 0);
  }
  // An early answer alone would not show that nothing was sent; the counter does.
  EXPECT_EQ(client_->requests_sent(), 0);
}

TEST_F(ModIOTest, CacheServesForFiveSecondsAndSharesRunningReads) {
  std::int64_t now = 1000;
  // Time moves only when the test changes `now`, so a slow machine cannot age an answer. The
  // answer is stored at 1000: at 5999 it is 4999 ms old and still served, at 6000 it is 5000 ms
  // old and fetched again.
  client_->set_clock([&now] { return now; });
  // Two reads before the answer: one request, both answered in calling order with the same value.
  QList<int> order;
  QList<QJsonValue> values;
  auto record = [&](int who) {
    return Callback{&target_, [&, who](const QJsonValue& p, int, const QVariantList&) {
                      order.append(who);
                      values.append(p);
                    }};
  };
  client_->request_mod(101, record(1));
  // Nothing has let the event loop run since the first call, so the first read is still under way
  // and this one joins it.
  client_->request_mod(101, record(2));
  ASSERT_TRUE(wait_until([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (QList<int>{1, 2}));
  EXPECT_EQ(values[0], values[1]);
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/101"), 1);

  now += 4999;
  std::optional<Answer> cached;
  client_->request_mod(101, into(cached));
  ASSERT_TRUE(cached.has_value()) << "a young answer comes before the call returns";
  EXPECT_EQ(cached->code, 200);
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/101"), 1);

  now += 1;
  std::optional<Answer> fresh;
  client_->request_mod(101, into(fresh));
  // At exactly five seconds the answer no longer counts as young. Being still empty here shows
  // that the call went to the network.
  EXPECT_FALSE(fresh.has_value());
  ASSERT_TRUE(wait_until([&] { return fresh.has_value(); }));
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/101"), 2);

  // Failures are not cached; token reads are neither cached nor shared.
  standin_.set_override("/v1/games/7/tags", {500, "{}"});
  // The clock stands still for both calls, so a cached failure would have been young enough to
  // serve the second one and the count would stay at 1.
  run([&](Callback c) { client_->request_tag_options(c); });
  run([&](Callback c) { client_->request_tag_options(c); });
  EXPECT_EQ(standin_.requests("/v1/games/7/tags"), 2);
  run([&](Callback c) { client_->request_collections(kToken, c); });
  run([&](Callback c) { client_->request_collections(kToken, c); });
  EXPECT_EQ(standin_.requests("/v1/me/collections"), 2);
}

TEST_F(ModIOTest, GoneTargetGetsNoCall) {
  bool called = false;
  auto target = std::make_unique<QObject>();
  client_->request_mod(
      102, Callback{target.get(), [&](const QJsonValue&, int, const QVariantList&) { called = true; }});
  // The target goes before the event loop has run, so the answer finds its receiver gone.
  target.reset();
  std::optional<Answer> after;
  // This read gives the test a moment to wait for: callers are answered in calling order, so once
  // it is done the first callback's turn has passed.
  client_->request_mod(102, into(after));
  ASSERT_TRUE(wait_until([&] { return after.has_value(); }));
  EXPECT_FALSE(called);
}

TEST_F(ModIOTest, WritesCarryTheTokenAndAnswerTheirStatus) {
  std::optional<Answer> signed_out;
  client_->set_subscription("", 101, true, into(signed_out));
  ASSERT_TRUE(signed_out.has_value());
  EXPECT_EQ(signed_out->code, 401);
  // For an empty token the client makes up the 401 itself, without asking the service.
  EXPECT_EQ(client_->requests_sent(), 0);
  std::optional<Answer> read_signed_out;
  client_->request_subscribed("", 0, 10, into(read_signed_out));
  ASSERT_TRUE(read_signed_out.has_value());
  EXPECT_EQ(read_signed_out->code, 401);

  // A token that is merely wrong is not empty, so here the 401 is the service's own answer.
  EXPECT_EQ(run([&](Callback c) { client_->set_subscription("wrong", 101, true, c); }).code, 401);
  const Answer subscribed = run([&](Callback c) { client_->set_subscription(kToken, 101, true, c); });
  EXPECT_EQ(subscribed.code, 201);
  EXPECT_EQ(subscribed.parsed["id"].toInt(), 101);
  EXPECT_EQ(standin_.last_headers().value("authorization"), QByteArray("Bearer ") + kToken);
  EXPECT_EQ(standin_.last_headers().value("content-type"), "application/x-www-form-urlencoded");
  const Answer mine = run([&](Callback c) { client_->request_subscribed(kToken, 0, 10, c); });
  ASSERT_EQ(mine.parsed["data"].toArray().size(), 1);
  const Answer unsubscribed = run([&](Callback c) { client_->set_subscription(kToken, 101, false, c); });
  EXPECT_EQ(unsubscribed.code, 204);
  // A 204 has no body, so null goes with success here; callers have to look at the code to tell it
  // from a failure.
  EXPECT_TRUE(unsubscribed.parsed.isNull());

  EXPECT_EQ(run([&](Callback c) { client_->set_mod_rating(kToken, 102, -3, c); }).code, 201);
  const Answer made = run([&](Callback c) { client_->create_collection(kToken, "My set", {101, 103}, c); });
  ASSERT_EQ(made.code, 201);
  EXPECT_EQ(made.parsed["name"].toString(), "My set");
  EXPECT_EQ(made.parsed["visible"].toString(), "0");
  EXPECT_EQ(made.parsed["mods"].toArray(), (QJsonArray{101, 103}));
  const std::int64_t id = made.parsed["id"].toInteger();
  const Answer added = run([&](Callback c) { client_->add_collection_mod(kToken, id, {102}, c); });
  EXPECT_EQ(added.parsed["mods"].toArray(), (QJsonArray{101, 103, 102}));
  // Two ids in one call: from 101, 103, 102 only 103 is left.
  EXPECT_EQ(run([&](Callback c) { client_->remove_collection_mod(kToken, id, {101, 102}, c); }).code, 204);
  // Token reads are not cached, so this list already shows the removal, however soon it is asked
  // for.
  const Answer left = run([&](Callback c) { client_->request_collections(kToken, c); });
  bool found = false;
  for (const QJsonValue& c : left.parsed["data"].toArray()) {
    if (c["id"].toInteger() == id) {
      found = true;
      EXPECT_EQ(c["mods"].toArray(), (QJsonArray{103}));
    }
  }
  // Without this flag a list that lacks the collection would pass, as the loop would check
  // nothing.
  EXPECT_TRUE(found);
  EXPECT_EQ(run([&](Callback c) { client_->delete_collection(kToken, id, c); }).code, 204);
  EXPECT_EQ(run([&](Callback c) { client_->delete_guide(kToken, 301, c); }).code, 204);
  EXPECT_EQ(run([&](Callback c) { client_->delete_mod(kToken, 103, c); }).code, 204);
  // An error body reaches the caller with its status.
  const Answer gone = run([&](Callback c) { client_->delete_mod(kToken, 103, c); });
  EXPECT_EQ(gone.code, 404);
  EXPECT_EQ(gone.parsed["error"]["code"].toInt(), 404);
}

TEST_F(ModIOTest, HostileAnswersGiveFailureCodesAndTheirReasons) {
  const QByteArray game = "/v1/games/7";
  // The brackets match, so depth is what sets this body apart from plain broken text; a parser
  // that recursed without a limit could run out of stack on it.
  const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
  const struct {
    const char* name;
    RepositoryStandIn::Override answer;
    bool with_token;
    int code;
    // A body that is refused keeps its status 200, so only this text tells why the value is null.
    // An unfollowed redirect has its own 302 and a time-out 0, both with an empty reason.
    const char* refusal;
  } cases[] = {
      {"array, not an object", {200, "[1,2,3]"}, false, 200, ANSWER_NOT_VALID},
      {"not JSON", {200, "<html>"}, false, 200, ANSWER_NOT_VALID},
      {"nested 200,000 deep", {200, deep}, false, 200, ANSWER_NOT_VALID},
      {"huge body", {200, "{\"a\":\"", {}, MAX_JSON_BYTES + 10}, false, 200, ANSWER_TOO_LARGE},
      // Endless: only a cap checked while bytes arrive answers 200 here rather than timing out with 0.
      {"endless body without a length",
       {200, "{\"a\":\"", {}, MAX_JSON_BYTES + 10, true, true},
       false,
       200,
       ANSWER_TOO_LARGE},
      {"huge body on a token read",
       {200, "{\"a\":\"", {}, MAX_JSON_BYTES + 10, false, true},
       true,
       200,
       ANSWER_TOO_LARGE},
      {"array on a token read", {200, "[]"}, true, 200, ANSWER_NOT_VALID},
      {"redirect to another host", {302, "", "https://evil.test/v1/games/7"}, false, 302, ""},
      {"redirect to http", {302, "", "http://g-7.api.trovix.io/v1/games/7"}, false, 302, ""},
      {"redirect with a port", {302, "", "https://g-7.api.trovix.io:8443/v1/games/7"}, false, 302, ""},
      {"redirect loop", {302, "", game}, false, 302, ""},
      {"token redirect to another allowed host", {302, "", "https://trovix.io/v1/games/7"}, true, 302, ""},
      {"stalling server", {200, "{\"a\":", {}, 0, true}, false, 0, ""},
  };
  for (const auto& c : cases) {
    // Only the stalling case waits for the time-out, so only it gets a short one.
    settings_.read_timeout_ms = c.answer.stall && c.answer.pad_bytes == 0 ? 1500 : 10000;
    // The client is built after the time-out is set. The endless row also stalls but has padding,
    // so it keeps 10000 ms and has to be ended by the size cap.
    make_client();
    // Each case meets only its own answer: an earlier case's override on a redirect target would end a
    // followed redirect with the very status the case expects.
    standin_.clear_overrides();
    standin_.set_override(c.with_token ? "/v1/me/subscribed" : QString(game), c.answer);
    // Counts add up over the rows, so the token rows compare with the number from before their own
    // request.
    const int game_reads = standin_.requests(QString(game));
    const Answer a = run([&](Callback cb) {
      if (c.with_token)
        client_->request_subscribed_page(kToken, {}, cb);
      else
        client_->request_game(cb);
    });
    EXPECT_TRUE(a.parsed.isNull()) << c.name;
    EXPECT_EQ(a.code, c.code) << c.name;
    EXPECT_EQ(a.refusal, c.refusal) << c.name;
    EXPECT_TRUE(client_->refusal().isEmpty()) << c.name << ": kept past its answer";
    // A token read's redirect elsewhere is not followed: the other host gets no request, so no token.
    if (c.with_token) {
      EXPECT_EQ(standin_.requests(QString(game)), game_reads) << c.name;
      EXPECT_TRUE(standin_.last_headers().contains("authorization")) << c.name;
      EXPECT_EQ(standin_.last_url().path(), "/v1/me/subscribed") << c.name;
    }
  }
  // The loop stopped after the cap: the first request and five hops.
  EXPECT_GE(standin_.requests(QString(game)), 6);
}

// The read cache keeps at most JSON_CACHE_BYTES of answers and drops the least recently used first.
TEST_F(ModIOTest, TheReadCacheIsBoundedAndDropsTheLeastRecentlyUsed) {
  // Each answer is a quarter of the bound: four fit, a fifth pushes one out.
  const QByteArray filler(JSON_CACHE_BYTES / 4 - 64, 'x');
  // The wrapping adds 8 bytes to a filler 64 short of a quarter, so each body is 56 bytes under a
  // quarter. Four stay within the bound and five do not.
  for (int i = 1; i <= 5; ++i)
    standin_.set_override(QString("/v1/games/7/mods/%1").arg(i), {200, "{\"f\":\"" + filler + "\"}"});
  const auto read = [&](int id) { return run([&](Callback cb) { client_->request_mod(id, cb); }); };
  for (int i = 1; i <= 4; ++i) ASSERT_TRUE(read(i).parsed.isObject());
  // The first is used again, so the second is the least recent when the fifth comes.
  const int before = client_->requests_sent();
  ASSERT_TRUE(read(1).parsed.isObject());
  EXPECT_EQ(client_->requests_sent(), before) << "served from the cache";
  // Oldest first, the order is 1, 2, 3, 4 after filling and 2, 3, 4, 1 after the hit; storing 5
  // drops 2 and leaves 3, 4, 1, 5.
  ASSERT_TRUE(read(5).parsed.isObject());
  EXPECT_LE(client_->cached_bytes(), JSON_CACHE_BYTES);
  EXPECT_EQ(client_->cached_reads(), 4);
  const int sent = client_->requests_sent();
  ASSERT_TRUE(read(1).parsed.isObject());
  EXPECT_EQ(client_->requests_sent(), sent) << "the recently used stays";
  ASSERT_TRUE(read(2).parsed.isObject());
  EXPECT_EQ(client_->requests_sent(), sent + 1) << "the least recently used went";
}

// A collection made in-game carries the generated logo, drawn once into the cache folder; a logo
// already there is sent as it is.
TEST_F(ModIOTest, ACollectionCarriesTheGeneratedLogo) {
  // A new, empty folder, so the first collection has to draw the logo.
  QTemporaryDir cache;
  ASSERT_TRUE(cache.isValid());
  client_->set_cache_dir(cache.path().toStdString());
  const Answer made = run([&](Callback cb) { client_->create_collection(kToken, "Night pack", {101}, cb); });
  EXPECT_EQ(made.code, 201);
  const QList<StandInFormPart> form = standin_.last_form();
  ASSERT_FALSE(form.isEmpty());
  EXPECT_EQ(form.back().name, "logo");
  const QByteArray png = form.back().bytes;
  // The PNG signature takes 8 bytes and the IHDR chunk 25, which makes 33. Width and height stand
  // at bytes 16 to 23, so the checks below need at least this much.
  ASSERT_GT(png.size(), 33);
  EXPECT_TRUE(png.startsWith("\x89PNG\r\n\x1a\n"));
  // IHDR: 1280 x 720, 8 bits, RGBA.
  EXPECT_EQ(png.mid(16, 8), QByteArray::fromHex("00000500000002d0"));
  EXPECT_EQ(png.mid(24, 2), QByteArray::fromHex("0806"));
  QFile saved(cache.filePath("collection_logo.png"));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), png);
  saved.close();

  ASSERT_TRUE(saved.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // Keeps the 33 bytes of signature and header and adds a mark that drawing would not produce, so
  // a redrawn logo could not match.
  saved.write(png.left(33) + "kept");
  // QFile buffers its writes; closing puts the bytes on disk before the client reads them.
  saved.close();
  run([&](Callback cb) { client_->create_collection(kToken, "Day pack", {101}, cb); });
  EXPECT_EQ(standin_.last_form().back().bytes, png.left(33) + "kept");
}

TEST_F(ModIOTest, RedirectsInsideTheServiceAreFollowed) {
  standin_.set_override("/v1/old/game", {301, "", "/v1/games/7?api_key=k"});
  std::optional<Answer> got;
  // The path is given without /v1, which the client's base address adds. The redirect's Location
  // has no host and is resolved against the address that answered.
  client_->get_json("old/game", {}, into(got));
  ASSERT_TRUE(wait_until([&] { return got.has_value(); }));
  EXPECT_EQ(got->code, 200);
  EXPECT_EQ(got->parsed["id"].toInt(), 7);
  // Token reads follow only on the same host, still with the token.
  standin_.set_override("/v1/me/collections", {307, "", "https://g-7.api.trovix.io/v1/me/subscribed"});
  const Answer same_host = run([&](Callback c) { client_->request_collections(kToken, c); });
  EXPECT_EQ(same_host.code, 200);
  EXPECT_EQ(standin_.last_url().path(), "/v1/me/subscribed");
}

TEST_F(ModIOTest, TokenIsNeverLogged) {
  engine::LogCapture capture;
  // Three ways to fail with a token at hand follow: a redirect that is not followed, a time-out,
  // and a write for a mod that does not exist.
  standin_.set_override("/v1/me/collections", {302, "", "https://evil.test/steal"});
  run([&](Callback c) { client_->request_collections(kToken, c); });
  standin_.set_override("/v1/me/subscribed", {200, "{", {}, 0, true});
  settings_.read_timeout_ms = 1500;
  make_client();
  run([&](Callback c) { client_->request_subscribed(kToken, 0, 5, c); });
  run([&](Callback c) { client_->set_subscription(kToken, 999, true, c); });
  // With no lines at all, the loop below would pass without checking anything.
  EXPECT_FALSE(capture.lines().empty());
  for (const engine::LogLine& line : capture.lines()) EXPECT_EQ(line.text().find(kToken), std::string::npos);
  // Catches a token that was logged cut or split, which the search for the whole text would miss.
  EXPECT_FALSE(capture.contains("SECRET"));
}

}  // namespace
}  // namespace repository

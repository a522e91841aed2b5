/*
 * Answers HTTPS requests on the loopback address from JSON fixtures held in memory, in the place
 * of the real service. A request is recorded first, then offered in turn to the overrides, the
 * hostile list answers, the files and pictures, the sign-in and upload routes and last to the
 * general route(). The fixtures in data_ are the shared state: reads filter, sort and page copies
 * of them, while ratings, collection edits and deletions write the changed array back for later
 * requests to see. The constructor leaves a usable set of fixtures; use_data_dir can replace them,
 * and listen opens the port.
 */
#include "repository/RepositoryStandIn.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <cmath>

#include "engine/Files.h"
#include "engine/Log.h"
#include "repository/ModIO.h"

namespace repository {

namespace {

// The code goes into the body alone; callers give the same number again as the HTTP status, and
// the two have to be kept alike.
QJsonObject error_body(int code, const QString& message) {
  return QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}};
}

// The object is taken by value, so dropping keys here leaves the fixture it came from whole.
QJsonObject without(QJsonObject object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) object.remove(key);
  return object;
}

// Paging by "_offset"/"_limit" or "offset"/"limit".
QString paging_value(const QUrlQuery& query, const QString& key) {
  // The underscored form wins when a query carries both.
  return query.hasQueryItem("_" + key) ? query.queryItemValue("_" + key) : query.queryItemValue(key);
}

// Cuts one page out of the full list. With 250 records, offset 200 and limit 500, the limit
// becomes 100 and records 200 to 249 are returned: result_count 50, result_total 250. An offset
// past the end gives empty data with the total still right.
QJsonObject page(const QJsonArray& all, const QUrlQuery& query) {
  const int offset = std::max(0, paging_value(query, "offset").toInt());
  const int limit_given = paging_value(query, "limit").toInt();
  // A missing, unreadable, zero or negative limit all end up as the full 100.
  const int limit = limit_given > 0 ? std::min(limit_given, 100) : 100;
  QJsonArray data;
  for (int i = offset; i < all.size() && data.size() < limit; ++i) data.append(all[i]);
  return QJsonObject{{"data", data},
                     {"result_count", data.size()},
                     {"result_offset", offset},
                     {"result_limit", limit},
                     {"result_total", all.size()}};
}

// "_sort" as the service reads it: a field of the record, else of its stats; "-" first sorts
// descending. Ties keep the fixtures' order.
QJsonArray sorted(const QJsonArray& all, const QUrlQuery& query) {
  QString key = query.queryItemValue("_sort", QUrl::FullyDecoded);
  if (key.isEmpty()) return all;
  const bool descending = key.startsWith('-');
  if (descending) key.remove(0, 1);
  // A field of the record itself hides one of the same name in its stats. Found in neither, it is
  // an undefined value, which compares as 0 or as empty text.
  const auto field = [&key](const QJsonValue& record) {
    const QJsonObject object = record.toObject();
    return object.contains(key) ? object.value(key) : object.value("stats").toObject().value(key);
  };
  QList<QJsonValue> list(all.begin(), all.end());
  std::stable_sort(list.begin(), list.end(), [&](const QJsonValue& a, const QJsonValue& b) {
    const QJsonValue x = field(a), y = field(b);
    // One string is enough to compare as text; a number on the other side then reads as empty text
    // and sorts before it when ascending.
    const double order = x.isString() || y.isString()
                             ? QString::compare(x.toString(), y.toString(), Qt::CaseInsensitive)
                             : x.toDouble() - y.toDouble();
    // Both directions compare strictly, so equal records are never "before" each other. The sort
    // requires that, and it is what keeps ties in order when descending too; reversing an
    // ascending result would flip them.
    return descending ? order > 0 : order < 0;
  });
  QJsonArray out;
  for (const QJsonValue& v : list) out.append(v);
  return out;
}

// The figures clients show of a mod's ratings, from its up and down counts; the weighted aggregate
// (what "top rated" sorts by) is the lower bound of the share of up votes, so few votes weigh less.
void count_rating_figures(QJsonObject& stats) {
  // Negative counts are taken as 0, which keeps the share of up votes within 0 to 1 and the square
  // root below real.
  const qint64 up = std::max<qint64>(0, stats.value("ratings_positive").toInteger());
  const qint64 down = std::max<qint64>(0, stats.value("ratings_negative").toInteger());
  const qint64 total = up + down;
  double aggregate = 0.0;
  if (total > 0) {
    const double n = static_cast<double>(total), p = static_cast<double>(up) / n, z = 1.96;
    // The Wilson score's lower bound at the 95 % level. A single up vote gives 1 / (1 + 3.84),
    // about 0.21, while a hundred up votes with none down give about 0.96. Without votes this is
    // skipped, as n would be a zero divisor, and the aggregate stays 0.
    aggregate = (p + z * z / (2 * n) - z * std::sqrt((p * (1 - p) + z * z / (4 * n)) / n)) / (1 + z * z / n);
  }
  stats.insert("ratings_positive", up);
  stats.insert("ratings_negative", down);
  stats.insert("ratings_total", total);
  // Rounded to the nearest whole percent: 2 up and 1 down give 67.
  stats.insert("ratings_percentage_positive",
               total > 0 ? static_cast<qint64>(
                               std::llround(static_cast<double>(up) * 100.0 / static_cast<double>(total)))
                         : 0);
  stats.insert("ratings_weighted_aggregate", aggregate);
}

// Fixtures may give only a mod's up and down counts; the other figures follow from them.
void fill_rating_figures(QJsonObject& data) {
  QJsonArray mods = data.value("mods").toArray();
  for (qsizetype i = 0; i < mods.size(); ++i) {
    QJsonObject mod = mods[i].toObject();
    QJsonObject stats = mod.value("stats").toObject();
    // A record with its own total is kept as given, and one with neither count gets no figures at
    // all.
    if (stats.contains("ratings_total") ||
        (!stats.contains("ratings_positive") && !stats.contains("ratings_negative")))
      continue;
    count_rating_figures(stats);
    // QJsonObject and QJsonArray hold values, not references, so a changed inner object has to be
    // put back at each level up to data.
    mod.insert("stats", stats);
    mods[i] = mod;
  }
  data.insert("mods", mods);
}

}  // namespace

StandInCertificate make_standin_certificate(const RepositorySettings& settings) {
  // Wildcards cover one label, so each level the API hosts sit at is named.
  QStringList names{"IP:127.0.0.1"};
  for (const QString& domain : {settings.web_domain, settings.api_domain, settings.media_domain}) {
    names << "DNS:" + domain << "DNS:*." + domain;
  }
  for (const QString& host_template : {settings.api_host_template, settings.test_api_host_template}) {
    // The game id sits in the first label, so any id will do to fill the template: section() cuts
    // that label off again and a wildcard takes its place. "g-1.api-test" and its parent domain
    // thus become "*.api-test" and the same parent.
    const QString sample = host_template.arg(1);
    names << "DNS:*." + sample.section('.', 1);
  }
  // With the default settings the API domain's wildcard arises twice, from the domain list and
  // from the host template.
  names.removeDuplicates();
  return make_self_signed_certificate("Trovix stand-in", names);
}

// The starting data, in the same shape fixtures.json has to have. Collections refer to mods by
// numeric id, so 101 and 102 in collection 201 must match mods above it. The mods carry no stats;
// the first rating of one creates them.
QJsonObject builtin_fixtures() {
  auto mod = [](int id, const char* name, const char* summary, const char* tag, int file_id,
                QJsonArray comments) {
    // One picture address serves as the original and as each thumbnail size.
    const QString logo = standin_picture_url(QString("mod-%1").arg(id));
    return QJsonObject{
        {"id", id},
        {"name", name},
        {"summary", summary},
        {"tags", QJsonArray{QJsonObject{{"name", tag}}}},
        {"logo",
         QJsonObject{
             {"original", logo}, {"thumb_320x180", logo}, {"thumb_640x360", logo}, {"thumb_1280x720", logo}}},
        {"files",
         QJsonArray{QJsonObject{{"id", file_id},
                                {"mod_id", id},
                                {"filename", QString("%1.zip").arg(name).toLower().replace(' ', '-')},
                                {"date_added", 1700000000 + file_id}}}},
        {"comments", comments}};
  };
  auto comment = [](int id, const char* user, int date, const char* content) {
    return QJsonObject{{"id", id},
                       {"user", QJsonObject{{"username", user}}},
                       {"date_added", 1700000000 + date},
                       {"content", content}};
  };
  return QJsonObject{
      {"game", QJsonObject{{"name", "Stillframe"}, {"name_id", "stillframe"}}},
      {"mods", QJsonArray{mod(101, "Night Stage", "A stage after dark", "Stage", 1001,
                              QJsonArray{comment(1010, "ada", 900, "Nice work"),
                                         comment(1011, "bo", 500, "The lamps flicker just right.")}),
                          mod(102, "Retro Palette", "Old colours for every fighter", "Palette", 1002,
                              QJsonArray{comment(1020, "cy", 800, "Nice work")}),
                          mod(103, "Quiet Menus", "Softer menu sounds", "Sound", 1003,
                              QJsonArray{comment(1030, "dee", 700, "Nice work")})}},
      {"tags", QJsonArray{QJsonObject{{"name", "Type"}, {"tags", QJsonArray{"Stage", "Palette", "Sound"}}}}},
      {"guides", QJsonArray{QJsonObject{{"id", 301}, {"name", "Making a stage"}}}},
      {"guide_tags", QJsonArray{QJsonObject{{"name", "Topic"}, {"tags", QJsonArray{"Stages"}}}}},
      {"collections",
       QJsonArray{QJsonObject{{"id", 201},
                              {"name", "Starter set"},
                              {"summary", "A stage and a palette to begin with"},
                              {"logo", QJsonObject{{"thumb_320x180", standin_picture_url("collection-201")},
                                                   {"original", standin_picture_url("collection-201")}}},
                              {"mods", QJsonArray{101, 102}}}}},
  };
}

struct RepositoryStandIn::Impl : QAbstractHttpServer {
  // Set by the RepositoryStandIn constructor; the handlers use it without a null check, so it must
  // be in place before the first request.
  RepositoryStandIn* owner = nullptr;
  QHash<QByteArray, QByteArray> last_headers;
  QUrl last_url;
  QHash<QString, QSet<std::int64_t>> subscriptions;       // per token
  QHash<std::int64_t, QHash<std::int64_t, int>> ratings;  // mod -> account -> +1 or -1

  // Returns true on each path, because the answer is written to the socket here, now or after a
  // delay. Recording and counting come before any answer is chosen, so overridden and hostile
  // answers are counted as well.
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    last_headers.clear();
    // Header names do not depend on case in HTTP, so they are stored in lower case and must be
    // looked up that way.
    for (const auto& [name, value] : request.headers()) last_headers.insert(name.toLower(), value);
    const QString path = request.url().path();
    last_url = request.url();
    ++owner->requests_[path];
    // Overrides go by path alone, whatever the method or query, and come before the routes, so an
    // overridden request changes no fixture.
    if (const auto found = owner->overrides_.constFind(path); found != owner->overrides_.constEnd()) {
      write_override(*found, socket);
      return true;
    }
    if (const std::optional<Override> hostile = owner->hostile_list_answer(path)) {
      write_override(*hostile, socket);
      return true;
    }
    if (owner->serve_file(path, socket) || owner->serve_picture(path, socket)) return true;
    // An empty result means "not mine" and passes the request on: first to the uploads, then to
    // route(). The uploads get an empty token when the request has no known one.
    auto signin = owner->route_auth(request, path);
    if (!signin) signin = owner->route_uploads(request, path, bearer(request));
    auto [status, body] = signin ? *signin : route(request, path);
    // An empty object stands for no body at all, as the 204 answers need, rather than for "{}".
    QByteArray bytes = body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    const QUrlQuery query(request.url());
    // The first delay matching both path and decoded query value applies. The route has run by
    // now, so only the answer waits; a change the request made is already visible to others.
    for (const Delay& delay : owner->delays_) {
      if (delay.path != path || query.queryItemValue(delay.item, QUrl::FullyDecoded) != delay.value) continue;
      // The socket is the timer's context object: if it is destroyed during the wait, the callback
      // is dropped instead of writing to a dead pointer.
      QTimer::singleShot(delay.ms, socket, [socket, code = status, bytes] { reply(socket, code, bytes); });
      return true;
    }
    reply(socket, status, bytes);
    return true;
  }

  void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { reply(socket, 404, {}); }

  // `extra` must consist of whole header lines, each ending in CRLF, because the blank line that
  // closes the head follows it directly.
  static void reply(QTcpSocket* socket, int status, const QByteArray& body, const QByteArray& extra = {}) {
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(status) + " Answer\r\nContent-Type: application/json\r\n";
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n" + extra + "\r\n";
    socket->write(head + body);
  }

  static void write_override(const Override& answer, QTcpSocket* socket) {
    QByteArray extra;
    if (!answer.location.isEmpty()) extra += "Location: " + answer.location + "\r\n";
    // A stalling answer promises 1024 bytes that are not sent, so the client keeps waiting. A body
    // of 10 bytes with 100 of padding declares 1134 and sends 110.
    const std::int64_t length = answer.body.size() + answer.pad_bytes + (answer.stall ? 1024 : 0);
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\nContent-Type: application/json\r\n";
    // Without a length, closing the connection is what marks the end of the body.
    head += answer.hide_length ? QByteArray("Connection: close\r\n")
                               : "Content-Length: " + QByteArray::number(length) + "\r\n";
    if (answer.drip_ms > 0) {
      socket->write(head + extra + "\r\n");
      // As a child of the socket the timer ends with it. Each tick sends one byte, and the
      // position is shared through a pointer because the lambda's own copies are const.
      auto* drip = new QTimer(socket);
      auto sent = std::make_shared<qsizetype>(0);
      QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, sent, body = answer.body] {
        if (*sent >= body.size()) {
          drip->stop();
          return;
        }
        socket->write(body.mid((*sent)++, 1));
      });
      drip->start(answer.drip_ms);
      return;
    }
    socket->write(head + extra + "\r\n" + answer.body);
    // Padding is spaces in pieces of at most 64 KiB, so 100000 bytes go out as 65536 and then
    // 34464.
    for (std::int64_t left = answer.pad_bytes; left > 0; left -= 65536) {
      socket->write(QByteArray(static_cast<int>(std::min<std::int64_t>(left, 65536)), ' '));
    }
    // disconnectFromHost still sends what is waiting in the buffer before it closes. A stalling
    // answer stays open, or the client would take the close for the end.
    if (answer.hide_length && !answer.stall) socket->disconnectFromHost();
  }

  // Gives the token only if it is among the known ones. A missing header, another scheme and an
  // unknown token look the same to callers, which answer 401 where they need a token.
  std::optional<QString> bearer(const QHttpServerRequest& request) const {
    const QByteArray auth = request.value("Authorization");
    if (!auth.startsWith("Bearer ")) return std::nullopt;
    const QString token = QString::fromUtf8(auth.mid(7));
    if (!owner->tokens_.contains(token)) return std::nullopt;
    return token;
  }

  // Returns a copy of the first record with this id; changing it does not change data_, so writers
  // such as rate() walk the array themselves.
  std::optional<QJsonObject> find(const char* key, std::int64_t id) const {
    for (const QJsonValue& v : owner->data_.value(key).toArray()) {
      if (v.toObject().value("id").toInteger() == id) return v.toObject();
    }
    return std::nullopt;
  }

  // Keeps the order of the ids and skips those without a mod, so a collection may go on naming a
  // mod that has been deleted.
  QJsonArray mods_of(const QJsonArray& ids) const {
    QJsonArray out;
    for (const QJsonValue& id : ids) {
      if (const auto m = find("mods", id.toInteger())) out.append(without(*m, {"files", "comments"}));
    }
    return out;
  }

  // One rating per account and mod: a new one replaces the account's last, 0 takes it back.
  void rate(std::int64_t mod_id, std::int64_t account, int rating) {
    QJsonArray mods = owner->data_.value("mods").toArray();
    for (qsizetype i = 0; i < mods.size(); ++i) {
      QJsonObject mod = mods[i].toObject();
      if (mod.value("id").toInteger() != mod_id) continue;
      QHash<std::int64_t, int>& given = ratings[mod_id];
      const int before = given.value(account, 0);
      QJsonObject stats = mod.value("stats").toObject();
      const auto add = [&stats](int vote, qint64 step) {
        if (vote == 0) return;
        const char* key = vote > 0 ? "ratings_positive" : "ratings_negative";
        stats.insert(key, stats.value(key).toInteger() + step);
      };
      // The old vote is taken off before the new one is counted. Going from +1 to -1 lowers the
      // positive count and raises the negative one; repeating a vote cancels out, and a vote of 0
      // touches neither.
      add(before, -1);
      add(rating, 1);
      // Zero is stored as absence, which is also how the lookup above reads an account that has
      // not voted.
      if (rating == 0) {
        given.remove(account);
      } else {
        given.insert(account, rating);
      }
      // Total, percentage and aggregate depend on the two counts, so they are worked out anew
      // after both steps.
      count_rating_figures(stats);
      mod.insert("stats", stats);
      mods[i] = mod;
      owner->data_.insert("mods", mods);
      return;
    }
  }

  // Picks the answer by path segments and method. Paths under "me" need a token, reads under
  // "games" an api_key, and the other methods there a token. Whatever matches no branch ends in a
  // 404.
  std::pair<int, QJsonObject> route(const QHttpServerRequest& request, const QString& path) {
    if (!path.startsWith("/v1/")) return {404, error_body(404, "Not found")};
    // "/v1/games/7/mods/101" becomes games, 7, mods, 101, so four segments mean one record and
    // five or six something below it.
    const QStringList s = path.mid(4).split('/');
    const QUrlQuery query(request.url());
    const auto method = request.method();
    const bool get = method == QHttpServerRequest::Method::Get;
    // A missing segment gives -1, and one that is not a number gives 0.
    auto num = [&s](int i) { return i < s.size() ? s[i].toLongLong() : -1; };
    if (s.value(0) == "me") {
      const std::optional<QString> token = bearer(request);
      if (!token) return {401, error_body(401, "Sign in first")};
      if (s.value(1) == "subscribed" && get) {
        const QSet<std::int64_t> mine = subscriptions.value(*token);
        QJsonArray ids;
        // Walking the fixtures rather than the set gives a steady order, which a hash set would
        // not, and leaves out subscribed mods that no longer exist.
        for (const QJsonValue& m : owner->data_.value("mods").toArray()) {
          if (mine.contains(m.toObject().value("id").toInteger())) ids.append(m.toObject().value("id"));
        }
        // Sorting comes before paging, so that pages are cut from one order across the whole list.
        return {200, page(sorted(mods_of(ids), query), query)};
      }
      // The empty query makes page() ignore any paging asked for and start at the first record;
      // the tag, file and comment lists do the same.
      if (s.value(1) == "collections" && get)
        return {200, page(owner->data_.value("collections").toArray(), {})};
      return {404, error_body(404, "Not found")};
    }
    if (s.value(0) != "games" || s.size() < 2) return {404, error_body(404, "Not found")};
    if (get) {
      // The key has to be present, but its value is not compared with anything.
      if (query.queryItemValue("api_key").isEmpty()) return {401, error_body(401, "No api_key")};
      if (s.size() == 2) {
        QJsonObject game = owner->data_.value("game").toObject();
        // The game takes its id from the path, so one fixture answers for whichever game id the
        // client uses.
        game.insert("id", num(1));
        return {200, game};
      }
      const QString what = s.value(2);
      if (s.size() == 3 && what == "mods") {
        // A search matches names, a tag the mod's tag names.
        const QString words = query.queryItemValue("_q", QUrl::FullyDecoded);
        const QString tag = query.queryItemValue("tags", QUrl::FullyDecoded);
        QJsonArray all;
        for (const QJsonValue& m : owner->data_.value("mods").toArray()) {
          const QJsonObject mod = m.toObject();
          if (!words.isEmpty() && !mod.value("name").toString().contains(words, Qt::CaseInsensitive))
            continue;
          // Starts out true when no tag was asked for; otherwise one tag name must match exactly,
          // case included, unlike the search words.
          bool tagged = tag.isEmpty();
          for (const QJsonValue& t : mod.value("tags").toArray())
            tagged |= t.toObject().value("name").toString() == tag;
          if (!tagged) continue;
          all.append(without(mod, {"files", "comments"}));
        }
        return {200, page(sorted(all, query), query)};
      }
      if (s.size() == 3 && what == "collections")
        return {200, page(owner->data_.value("collections").toArray(), query)};
      if (s.size() == 3 && what == "guides")
        return {200, page(owner->data_.value("guides").toArray(), query)};
      if (s.size() == 3 && what == "tags") return {200, page(owner->data_.value("tags").toArray(), {})};
      if (s.size() == 4 && what == "guides" && s[3] == "tags")
        return {200, page(owner->data_.value("guide_tags").toArray(), {})};
      if (what == "collections" && s.size() == 5 && s[4] == "mods") {
        const auto c = find("collections", num(3));
        if (!c) return {404, error_body(404, "No such collection")};
        return {200, page(mods_of(c->value("mods").toArray()), query)};
      }
      if (what == "mods" && s.size() >= 4) {
        const auto m = find("mods", num(3));
        if (!m) return {404, error_body(404, "No such mod")};
        if (s.size() == 4) return {200, without(*m, {"files", "comments"})};
        if (s.size() == 5 && s[4] == "files") return {200, page(m->value("files").toArray(), {})};
        if (s.size() == 5 && s[4] == "comments") return {200, page(m->value("comments").toArray(), {})};
        if (s.size() == 5 && s[4] == "collections") {
          QJsonArray holding;
          for (const QJsonValue& c : owner->data_.value("collections").toArray()) {
            // Compared as JSON values, so ids in a collection must be numbers; one written as text
            // would not match.
            if (c.toObject().value("mods").toArray().contains(QJsonValue(num(3)))) holding.append(c);
          }
          return {200, page(holding, {})};
        }
        if (s.size() == 6 && s[4] == "files") {
          for (const QJsonValue& f : m->value("files").toArray()) {
            // Searched within this mod's files, so a file id of another mod gives a 404.
            if (f.toObject().value("id").toInteger() == num(5)) return {200, f.toObject()};
          }
          return {404, error_body(404, "No such file")};
        }
      }
      return {404, error_body(404, "Not found")};
    }
    // GET requests have all returned by now; from here on a token is needed.
    const std::optional<QString> token = bearer(request);
    if (!token) return {401, error_body(401, "Sign in first")};
    const bool post = method == QHttpServerRequest::Method::Post;
    const bool del = method == QHttpServerRequest::Method::Delete;
    const QString what = s.value(2);
    if (what == "mods" && s.size() == 5 && s[4] == "subscribe") {
      const auto m = find("mods", num(3));
      if (!m) return {404, error_body(404, "No such mod")};
      if (post) {
        // A set, so subscribing twice or removing what is not there changes nothing and still
        // answers as a success. Methods other than POST and DELETE fall through to the last 404.
        subscriptions[*token].insert(num(3));
        return {201, without(*m, {"files", "comments"})};
      }
      if (del) {
        subscriptions[*token].remove(num(3));
        return {204, {}};
      }
    }
    if (what == "mods" && s.size() == 5 && s[4] == "ratings" && post) {
      if (!find("mods", num(3))) return {404, error_body(404, "No such mod")};
      const QByteArray body = request.body();
      // The whole body is compared, so a further form field is refused; past this check the last
      // case below can only be 0.
      if (body != "rating=1" && body != "rating=-1" && body != "rating=0")
        return {422, error_body(422, "Bad rating")};
      rate(num(3), owner->account_of(*token), body == "rating=1" ? 1 : body == "rating=-1" ? -1 : 0);
      return {201, QJsonObject{{"code", 201}, {"message", "Rated"}}};
    }
    if (what == "collections" && s.size() >= 4) {
      QJsonArray all = owner->data_.value("collections").toArray();
      for (int i = 0; i < all.size(); ++i) {
        QJsonObject c = all[i].toObject();
        if (c.value("id").toInteger() != num(3)) continue;
        if (s.size() == 4 && del) {
          all.removeAt(i);
          owner->data_.insert("collections", all);
          return {204, {}};
        }
        QJsonArray mods = c.value("mods").toArray();
        const QString text = QString::fromUtf8(request.body());
        if (s.size() == 4 && post) {
          // Picks the ids out of a multipart form: a part named mod_ids[], the blank line straight
          // after its name, then digits.
          const QRegularExpression field("name=\"mod_ids\\[\\]\"\\r\\n\\r\\n([0-9]+)\\r\\n");
          for (auto it = field.globalMatch(text); it.hasNext();)
            mods.append(it.next().captured(1).toLongLong());
        } else if (s.size() == 5 && s[4] == "mods" && del) {
          for (const QString& part : text.split('&')) {
            // Here the body is URL-encoded pairs; what follows "=" is read as the id and the
            // field's name is not looked at.
            const qint64 id = QUrl::fromPercentEncoding(part.section('=', 1).toUtf8()).toLongLong();
            // Runs backwards because removeAt shifts later entries down, and removes each
            // occurrence of the id.
            for (int j = mods.size() - 1; j >= 0; --j) {
              if (mods[j].toInteger() == id) mods.removeAt(j);
            }
          }
        } else {
          // The collection exists but the request fits neither form; leaving the loop leads to the
          // same 404 as an unknown id.
          break;
        }
        c.insert("mods", mods);
        all[i] = c;
        owner->data_.insert("collections", all);
        // Adding mods answers 201 with the changed collection, removing them 204 without a body.
        return {s.size() == 4 ? 201 : 204, s.size() == 4 ? c : QJsonObject()};
      }
      return {404, error_body(404, "No such collection")};
    }
    // Pairs a path segment with the fixture key it deletes from. Ids of a deleted mod stay in the
    // collections, where mods_of passes over them.
    for (const auto& [segment, key] : {std::pair{"mods", "mods"}, std::pair{"guides", "guides"}}) {
      if (what == segment && s.size() == 4 && del) {
        QJsonArray all = owner->data_.value(key).toArray();
        for (int i = 0; i < all.size(); ++i) {
          if (all[i].toObject().value("id").toInteger() == num(3)) {
            all.removeAt(i);
            owner->data_.insert(key, all);
            return {204, {}};
          }
        }
        return {404, error_body(404, "Not found")};
      }
    }
    return {404, error_body(404, "Not found")};
  }
};

// The certificate is made from settings_, and members are initialised in the order the class
// declares them, so settings_ has to stay declared before certificate_.
RepositoryStandIn::RepositoryStandIn(RepositorySettings settings)
    : settings_(std::move(settings)),
      certificate_(make_standin_certificate(settings_)),
      data_(builtin_fixtures()),
      impl_(std::make_unique<Impl>()) {
  fill_rating_figures(data_);
  impl_->owner = this;
  impl_->sslSetup(certificate_.certificate, certificate_.key);
  prepare_files(std::nullopt);
}

// Defaulted here, where Impl is a complete type, as deleting it through impl_ requires.
RepositoryStandIn::~RepositoryStandIn() = default;

engine::Expected<void> RepositoryStandIn::use_data_dir(const std::filesystem::path& dir) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  // A file that cannot be read is no error: the current fixtures stay. One that is read but is not
  // a JSON object fails before data_ is touched.
  if (const auto text = engine::read_file(dir / "fixtures.json", 16u << 20)) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*text), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
      return engine::fail(std::string("fixtures.json is not a JSON object: ") +
                          error.errorString().toStdString());
    }
    // Replaces the fixtures as a whole, without merging; a list the file leaves out reads as
    // empty.
    data_ = document.object();
    fill_rating_figures(data_);
  }
  prepare_files(dir);
  // Written as PEM, the form in which --repository-ca can load it as an extra root.
  return engine::write_file_atomic(dir / "cert.pem", certificate_.certificate.toPem().toStdString());
}

engine::Expected<int> RepositoryStandIn::listen(int port) {
  // Port 0 lets the system choose a free one, so callers must use the returned port, not the one
  // they passed.
  const quint16 taken = impl_->listen(QHostAddress::LocalHost, static_cast<quint16>(port));
  if (taken == 0) return engine::fail("cannot listen on 127.0.0.1:" + std::to_string(port));
  return static_cast<int>(taken);
}

QHash<QByteArray, QByteArray> RepositoryStandIn::last_headers() const { return impl_->last_headers; }

}  // namespace repository

namespace repository {
QUrl RepositoryStandIn::last_url() const { return impl_->last_url; }
}  // namespace repository

namespace repository {

// Maps an option's text to its case; an unknown name gives an empty result instead of
// HostileList::None, so the caller can tell a typing error.
std::optional<RepositoryStandIn::HostileList> RepositoryStandIn::hostile_list_named(const std::string& name) {
  if (name == "too-large") return HostileList::TooLarge;
  if (name == "deep") return HostileList::Deep;
  if (name == "array") return HostileList::Array;
  if (name == "negative-total") return HostileList::NegativeTotal;
  if (name == "repeated-page") return HostileList::RepeatedPage;
  if (name == "huge-numbers") return HostileList::HugeNumbers;
  return std::nullopt;
}

std::optional<RepositoryStandIn::Override> RepositoryStandIn::hostile_list_answer(const QString& path) const {
  // Covers the mod list of any game and the subscribed list; paths below them, such as a single
  // mod, are answered normally.
  static const QRegularExpression lists("^/v1/(games/\\d+/mods|me/subscribed)$");
  if (hostile_lists_ == HostileList::None || !lists.match(path).hasMatch()) return std::nullopt;
  const auto mods = [](int count) {
    QJsonArray data;
    for (int i = 1; i <= count; ++i)
      data.append(QJsonObject{{"id", 9000 + i}, {"name", QString("Hostile %1").arg(i)}, {"summary", "x"}});
    return data;
  };
  const auto json = [](const QJsonObject& body) { return QJsonDocument(body).toJson(QJsonDocument::Compact); };
  switch (hostile_lists_) {
    case HostileList::TooLarge:
      // The padding alone is larger than MAX_JSON_BYTES, and the string it continues is never
      // closed.
      return Override(200, "{\"data\":[],\"padding\":\"", {}, MAX_JSON_BYTES + 1024);
    case HostileList::Deep:
      // The brackets balance; it is the nesting, 200000 levels deep, that a parser has to
      // withstand.
      return Override(200, QByteArray(200000, '[') + QByteArray(200000, ']'));
    case HostileList::Array:
      return Override(200, "[{\"data\":[]}]");
    case HostileList::NegativeTotal:
      return Override(200, json({{"data", mods(2)}, {"result_count", 2}, {"result_total", -5}}));
    case HostileList::RepeatedPage:
      // The same 100 ids come back whatever offset is asked for, while the total promises a
      // thousand million, so a client that pages until it reaches the total finds nothing new.
      return Override(200, json({{"data", mods(100)}, {"result_count", 100}, {"result_total", 1000000000}}));
    case HostileList::HugeNumbers: {
      // Numbers no 64-bit integer holds, where ids, figures and the totals go.
      const QJsonObject figures{{"id", 9001},
                                {"name", "Huge figures"},
                                {"summary", "x"},
                                {"date_updated", 1e300},
                                {"stats", QJsonObject{{"downloads_total", 1e300},
                                                      {"ratings_total", 1e300},
                                                      {"ratings_positive", -1e300},
                                                      {"ratings_percentage_positive", "NaN"}}},
                                {"modfile", QJsonObject{{"id", 1e300}, {"filesize", -1e300}}}};
      const QJsonArray data{QJsonObject{{"id", 1e300}, {"name", "Huge id"}, {"summary", "x"}},
                            QJsonObject{{"id", -1e300}, {"name", "Negative huge id"}, {"summary", "x"}}, figures};
      // The first two records have unusable ids, while the third keeps a normal one so that its
      // figures get read.
      return Override(200, json({{"data", data}, {"result_count", -1e300}, {"result_total", 1e300}}));
    }
    case HostileList::None:
      break;
  }
  return std::nullopt;
}

}  // namespace repository

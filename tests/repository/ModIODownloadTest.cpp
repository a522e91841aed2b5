// Downloads of mod files against the stand-in: the queue, its admission, hostile servers, and the
// whole path from the newest file to the install at the next start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "mods/repository/InstallStore.h"
#include "repository/ModIO.h"
#include "repository/ModIOFetch.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"
#include "repository/StandInTransport.h"

namespace repository {
namespace {

namespace fs = std::filesystem;
using mods::repository::InstallStore;
using Hostile = RepositoryStandIn::HostileDownload;

// Holds a copy of what a callback was given, so a test can check it after the callback has
// returned. The tests expect payload to be the destination path on success and a message on
// failure. A default Result counts as failed, with an empty payload.
struct Result {
  bool ok = false;
  QString payload;
  QVariantList binds;
};

QByteArray read_all(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below a folder, by path relative to it.
QStringList files_below(const QString& folder) {
  // The folder must exist, because recursive_directory_iterator throws on a missing path.
  QStringList found;
  for (const auto& entry : fs::recursive_directory_iterator(folder.toStdString())) {
    // Folders are not listed, so an empty folder left behind goes unnoticed here. Tests that care
    // about one check it with QDir.
    if (entry.is_regular_file())
      found.append(QString::fromStdString(fs::relative(entry.path(), folder.toStdString()).string()));
  }
  // The iterator's order is unspecified. Sorting lets callers compare with a fixed list, which
  // must itself be written in sorted order.
  found.sort();
  return found;
}

class ModIODownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    // Both folders exist before make_client() hands them to the client.
    QDir().mkpath(user());
    QDir().mkpath(mods());
    // A fatal assertion inside a helper only leaves that helper, so the macro is needed to stop
    // SetUp as well. The call comes before make_client() because the client is built from
    // settings_, and before the two timeouts so that their values stand.
    ASSERT_NO_FATAL_FAILURE(serve_standin(standin_, settings_));
    settings_.read_timeout_ms = 10000;
    settings_.download_timeout_ms = 10000;
    make_client();
  }

  // The new client is constructed before the assignment destroys the old one, but it gets its
  // folders only after the old one is gone. Folders are set each time because a new client has not
  // been told them.
  void make_client() {
    client_ = std::make_unique<ModIO>(ModIOConfig{7, "key", "", "steam", false}, settings_);
    client_->set_download_folders(user().toStdString(), mods().toStdString());
  }

  // The user folder and the mods folder lie in separate branches of the temporary folder, so a
  // path inside one is never inside the other.
  QString user() const { return dir_.filePath("user"); }
  QString mods() const { return dir_.filePath("game/mods"); }
  static QString url_of(std::int64_t file_id) {
    return QString("https://api.trovix.io/v1/files/%1/download").arg(file_id);
  }

  // The answer is written through a reference, so out must live until the callback can no longer
  // run. An out that stays empty means no answer came, which the cancel test relies on. The binds
  // travel with the callback and come back as its third argument.
  DownloadCallback into(std::optional<Result>& out, QVariantList binds = {}) {
    return DownloadCallback{&target_,
                            [&out](bool ok, const QString& payload, const QVariantList& b) {
                              out = Result{ok, payload, b};
                            },
                            std::move(binds)};
  }

  // Starts one download and waits for its answer. A total of 0 means the size is not known. On a
  // timeout the expectation fails and a failed Result is returned, so the caller's remaining
  // checks still run.
  Result download(const QString& url, const QString& dest, std::int64_t total = 0) {
    std::optional<Result> got;
    client_->download(url, dest, into(got), total);
    EXPECT_TRUE(wait_until([&] { return got.has_value(); })) << dest.toStdString();
    return got.value_or(Result{});
  }

  // Takes the whole route: find the mod's newest file, download it to the inbox and record it as
  // pending. The name in meta ends up in the file name: mod 101 with "Night Stage" gives
  // modio_101_night-stage.zip.
  Result fetch(std::int64_t mod_id, const QJsonObject& meta = {{"name", "Night Stage"}}) {
    std::optional<Result> got;
    fetch_newest_file(*client_, mod_id, meta, into(got));
    EXPECT_TRUE(wait_until([&] { return got.has_value(); }));
    return got.value_or(Result{});
  }

  // Runs only the search for the newest file and its link, without downloading anything.
  ModFileLookup lookup(std::int64_t mod_id) {
    std::optional<ModFileLookup> got;
    find_newest_file(
        *client_, mod_id,
        LookupCallback{&target_, [&got](const ModFileLookup& f, const QVariantList&) { got = f; }});
    EXPECT_TRUE(wait_until([&] { return got.has_value(); }));
    return got.value_or(ModFileLookup{});
  }

  QTemporaryDir dir_;
  QObject target_;
  RepositorySettings settings_;
  RepositoryStandIn standin_;
  std::unique_ptr<ModIO> client_;
};

TEST_F(ModIODownloadTest, AdmissionRefusesAtOnceAndQueuesTheRest) {
  const QString in_user = user() + "/a.zip";
  const QString good = url_of(1001);
  const std::int64_t cap = MAX_DOWNLOAD_BYTES;
  // Each row is one call to download(). The path rows cover both sides of a rule: "//./" inside
  // the mods folder and a backslash inside the user folder are accepted once normalised, while a
  // sibling whose name merely starts with the mods folder's name is refused.
  const struct {
    const char* name;
    QString url;
    QString dest;
    std::int64_t total;
    const char* refusal;  // nullptr: queued
  } cases[] = {
      {"exactly 4 GiB", good, in_user, cap, nullptr},
      {"4 GiB and one byte", good, in_user, cap + 1, DOWNLOAD_TOO_LARGE},
      {"untrusted wins over too large", "https://evil.test/a.zip", in_user, cap + 1, DOWNLOAD_UNTRUSTED},
      {"plain http", "http://api.trovix.io/v1/files/1001/download", in_user, 0, DOWNLOAD_UNTRUSTED},
      {"another host", "https://files.trovix-media.net/files/1001", in_user, 0, DOWNLOAD_UNTRUSTED},
      {"no address", "", in_user, 0, DOWNLOAD_UNTRUSTED},
      {"empty destination", good, "", 0, DOWNLOAD_UNTRUSTED},
      {"file name beginning with a dot", good, user() + "/modio_inbox/.hidden.zip", 0, DOWNLOAD_UNTRUSTED},
      {"two dots before the extension", good, user() + "/modio_inbox/mod..zip", 0, DOWNLOAD_UNTRUSTED},
      {"a parent step", good, user() + "/modio_inbox/../../x.zip", 0, DOWNLOAD_UNTRUSTED},
      {"backslashes leading outside", good, "\\tmp\\evil\\x.zip", 0, DOWNLOAD_UNTRUSTED},
      {"backslash parent step", good, user() + "\\..\\x.zip", 0, DOWNLOAD_UNTRUSTED},
      {"the mods folder with no file name", good, mods() + "/", 0, DOWNLOAD_UNTRUSTED},
      {"the mods folder itself", good, mods(), 0, DOWNLOAD_UNTRUSTED},
      {"a folder beside the mods folder", good, mods() + "-other/x.zip", 0, DOWNLOAD_UNTRUSTED},
      {"a relative path", good, "modio_inbox/x.zip", 0, DOWNLOAD_UNTRUSTED},
      {"into the mods folder", good, mods() + "//./x.zip", 0, nullptr},
      {"backslashes inside the user folder", good, user() + "\\x.zip", 0, nullptr},
  };
  for (const auto& c : cases) {
    std::optional<Result> got;
    // The row's name goes along as a bind, so the check below also shows that a refusal returns
    // the caller's own binds.
    client_->download(c.url, c.dest, into(got, {QString(c.name)}), c.total);
    if (c.refusal) {
      ASSERT_TRUE(got.has_value()) << c.name << ": a refusal comes before the call returns";
      EXPECT_FALSE(got->ok) << c.name;
      EXPECT_EQ(got->payload, c.refusal) << c.name;
      EXPECT_EQ(got->binds, QVariantList{QString(c.name)}) << c.name;
      // -1 means no job is running, so a refused call must not have taken the slot.
      EXPECT_EQ(client_->get_downloaded_bytes(), -1) << c.name;
    } else {
      EXPECT_FALSE(got.has_value()) << c.name;
      // The queue is idle at this point, so an accepted job starts at once and the count is 0 or
      // more even before any byte arrives.
      EXPECT_GE(client_->get_downloaded_bytes(), 0) << c.name;
      // Frees the slot for the next row. Without it a later refusal would see this job's byte
      // count instead of -1, and a later accepted row would wait behind it.
      EXPECT_TRUE(client_->cancel_download()) << c.name;
    }
  }
  // A mods folder that normalises to nothing accepts nothing.
  client_->set_download_folders(user().toStdString(), "/");
  // With "/" as the mods folder, a plain prefix test would accept every absolute path. The
  // destination "/x.zip" shows that it is refused instead.
  std::optional<Result> root;
  client_->download(good, "/x.zip", into(root));
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(root->payload, DOWNLOAD_UNTRUSTED);
  EXPECT_TRUE(wait_until([&] { return true; }, 200));
  EXPECT_EQ(standin_.requests("/v1/files/1001/download"), 0) << "nothing refused or cancelled was fetched";
}

TEST_F(ModIODownloadTest, QueueRunsOneAtATimeAndAnswersBeforeTheNext) {
  // The idle state: no byte count, and nothing for cancel_download() to end.
  EXPECT_EQ(client_->get_downloaded_bytes(), -1);
  EXPECT_FALSE(client_->cancel_download());
  QStringList order;
  QList<std::int64_t> bytes_while_answering;
  // Declared apart from its value because the lambda calls job again to make the callback for "d".
  std::function<DownloadCallback(QString)> job;
  job = [&](QString label) {
    // The label is captured by value since the parameter is gone when the answer comes. The other
    // captures are locals of the test, which waits for all four answers before it goes on.
    return DownloadCallback{&target_, [&, label](bool ok, const QString& payload, const QVariantList&) {
                              EXPECT_TRUE(ok) << payload.toStdString();
                              order.append(label);
                              // The slot is free while the caller hears: the next job has not begun.
                              bytes_while_answering.append(client_->get_downloaded_bytes());
                              // One queued from inside an answer waits behind those already queued.
                              if (label == "a") client_->download(url_of(1003), user() + "/d.zip", job("d"));
                            }};
  };
  client_->download(url_of(1001), user() + "/a.zip", job("a"));
  client_->download(url_of(1002), user() + "/b.zip", job("b"));
  client_->download(url_of(1003), user() + "/c.zip", job("c"));
  ASSERT_TRUE(wait_until([&] { return order.size() == 4; }));
  // "d" is requested while "a" is being answered, when "b" and "c" are already waiting, so it
  // comes last.
  EXPECT_EQ(order, (QStringList{"a", "b", "c", "d"}));
  EXPECT_EQ(bytes_while_answering, (QList<std::int64_t>{-1, -1, -1, -1}));
  EXPECT_EQ(read_all(user() + "/a.zip"), standin_.file_bytes(1001));
  EXPECT_EQ(read_all(user() + "/b.zip"), standin_.file_bytes(1002));
  EXPECT_EQ(read_all(user() + "/d.zip"), standin_.file_bytes(1003));
  EXPECT_EQ(files_below(user()), (QStringList{"a.zip", "b.zip", "c.zip", "d.zip"})) << "no part file is left";
  // These are the headers of the last request, the one for "d".
  EXPECT_FALSE(standin_.last_headers().contains("authorization"));
}

TEST_F(ModIODownloadTest, DeclaredSizeIsAMinimumUnderTheCap) {
  const std::int64_t real = standin_.file_bytes(1001).size();
  // Keeps real - 10 above 0, since a declared size of 0 would mean unknown and the third row would
  // test something else.
  ASSERT_GT(real, 10);
  // Only a body shorter than declared fails. For a file of 100 bytes, declaring 90 passes and
  // declaring 110 ends in DOWNLOAD_INCOMPLETE.
  const struct {
    const char* name;
    std::int64_t declared;
    bool ok;
  } cases[] = {
      {"unknown size", 0, true},
      {"exact size", real, true},
      {"longer than declared", real - 10, true},
      {"10 bytes shorter than declared", real + 10, false},
  };
  for (const auto& c : cases) {
    const QString dest = user() + "/sized.zip";
    const Result r = download(url_of(1001), dest, c.declared);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.payload, c.ok ? dest : QString(DOWNLOAD_INCOMPLETE)) << c.name;
    EXPECT_EQ(QFile::exists(dest), c.ok) << c.name;
    EXPECT_FALSE(QFile::exists(dest + ".part")) << c.name;
    // Clears the destination for the next row. The last row expects no file there, and one left by
    // the row before would break that check.
    QFile::remove(dest);
  }
}

TEST_F(ModIODownloadTest, CancelEndsTheRunningJobSilentlyAndStartsTheNext) {
  standin_.set_hostile_download(1002, Hostile::Stall);
  // The destination already holds a file, so the test can tell whether a cancelled download
  // touched it. The inner block closes the file, which writes its content out before the download
  // starts.
  const QString old_file = user() + "/stalled.zip";
  {
    QFile f(old_file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("an earlier download");
  }
  std::optional<Result> stalled, next;
  client_->download(url_of(1002), old_file, into(stalled));
  client_->download(url_of(1001), user() + "/next.zip", into(next));
  // The stalled body arrives in part, and the part file holds it.
  ASSERT_TRUE(wait_until([&] { return client_->get_downloaded_bytes() > 0; }));
  // Bytes are collected in a part file beside the destination, which is why the earlier file can
  // survive a cancel.
  EXPECT_TRUE(QFile::exists(old_file + ".part"));
  EXPECT_TRUE(client_->cancel_download());
  // Checked with no wait in between: the part file must be gone by the time cancel_download()
  // returns.
  EXPECT_FALSE(QFile::exists(old_file + ".part"));
  EXPECT_EQ(read_all(old_file), "an earlier download") << "a cancelled download keeps what was there";
  ASSERT_TRUE(wait_until([&] { return next.has_value(); }));
  EXPECT_TRUE(next->ok);
  EXPECT_FALSE(stalled.has_value()) << "the cancelled caller gets no answer";
  // The second job has been answered and nothing is queued behind it, so there is nothing left to
  // cancel.
  EXPECT_FALSE(client_->cancel_download());
}

TEST_F(ModIODownloadTest, AJobThatCannotStartEndsAndTheNextRuns) {
  std::optional<Result> first, second;
  client_->download(url_of(1001), user() + "/no-such-folder/a.zip", into(first));
  client_->download(url_of(1002), user() + "/b.zip", into(second));
  ASSERT_TRUE(first.has_value()) << "the queue was idle, so the job began and ended inside the call";
  EXPECT_FALSE(first->ok);
  // The message carries the file error code, here the one for a file that cannot be opened.
  EXPECT_EQ(first->payload, QString(DOWNLOAD_NOT_STARTED).arg(static_cast<int>(QFileDevice::OpenError)));
  ASSERT_TRUE(wait_until([&] { return second.has_value(); }));
  EXPECT_TRUE(second->ok);
  // A download does not create a missing parent folder; the caller must have made it.
  EXPECT_FALSE(QDir(user() + "/no-such-folder").exists());
}

TEST_F(ModIODownloadTest, GoneTargetGetsNoAnswerAndTheQueueGoesOn) {
  bool called = false;
  auto gone = std::make_unique<QObject>();
  client_->download(
      url_of(1001), user() + "/a.zip",
      DownloadCallback{gone.get(), [&](bool, const QString&, const QVariantList&) { called = true; }});
  // The target dies before the test waits for anything, so the job finishes with nobody to answer.
  gone.reset();
  // This job is queued behind the first, so its answer proves the first one has ended. Only then
  // does an unset called show that its callback was skipped.
  const Result after = download(url_of(1002), user() + "/b.zip");
  EXPECT_TRUE(after.ok);
  EXPECT_FALSE(called);
}

TEST_F(ModIODownloadTest, HostileDownloadsFailAndLeaveNothing) {
  // Lowers the cap to 1 MiB, so the endless body reaches it quickly. The clients made in the loop
  // are built with this value.
  settings_.download_cap_bytes = 1 << 20;
  const QString api = "/v1/files/1001/download";
  // Rows with a canned API answer come last: it stays in place for the rows after it.
  const struct {
    const char* name;
    std::optional<Hostile> mode;
    std::optional<RepositoryStandIn::Override> answer;  // on the API address
    QString message;
    int api_requests;
  } cases[] = {
      {"short body", Hostile::Short, {}, DOWNLOAD_INCOMPLETE, 1},
      {"declared longer than the cap", Hostile::Oversized, {}, DOWNLOAD_INCOMPLETE, 1},
      {"endless body", Hostile::Endless, {}, DOWNLOAD_INCOMPLETE, 1},
      {"wrong MD5", Hostile::WrongMd5, {}, DOWNLOAD_CHECKSUM_MISMATCH, 1},
      {"redirect to another host", Hostile::RedirectOtherHost, {}, DOWNLOAD_UNTRUSTED, 1},
      {"redirect to http", Hostile::RedirectHttp, {}, DOWNLOAD_UNTRUSTED, 1},
      {"stalling server", Hostile::Stall, {}, QString(DOWNLOAD_NETWORK_ERROR).arg(4), 1},
      {"redirect with a port",
       {},
       RepositoryStandIn::Override{302, "", "https://files.trovix-media.net:8443/files/1001"},
       DOWNLOAD_UNTRUSTED,
       1},
      {"server error",
       {},
       RepositoryStandIn::Override{503, "busy"},
       QString(DOWNLOAD_HTTP_ERROR).arg(503),
       1},
      // The first request and five hops, then the sixth redirect is refused.
      {"redirect loop",
       {},
       RepositoryStandIn::Override{302, "", api.toUtf8()},
       QString(DOWNLOAD_NETWORK_ERROR).arg(10),
       6},
  };
  for (const auto& c : cases) {
    // Only the stall waits, for its silence to end it (the whole-transfer deadline is far off); an
    // endless body must end at the cap long before either.
    settings_.download_timeout_ms = 60000;
    // Set in every pass, so the rows after the stall get the long limit back.
    settings_.download_idle_timeout_ms = c.mode == Hostile::Stall ? 1500 : 10000;
    make_client();
    // A mode stays until it is changed, so rows without one set it to None explicitly.
    standin_.set_hostile_download(1001, c.mode.value_or(Hostile::None));
    if (c.answer) standin_.set_override(api, *c.answer);
    const int before = standin_.requests(api);
    const Result r = fetch(101);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_EQ(r.payload, c.message) << c.name;
    EXPECT_EQ(standin_.requests(api) - before, c.api_requests) << c.name;
    // Covers the whole user folder, so a part file or a finished file in the inbox would both show
    // up.
    EXPECT_EQ(files_below(user()), QStringList{}) << c.name << ": a failed download leaves no file";
    EXPECT_TRUE(InstallStore(user().toStdString(), mods().toStdString()).modio_pending().empty()) << c.name;
  }
}

TEST_F(ModIODownloadTest, NewestFileAndItsLinkAreFound) {
  using Outcome = ModFileLookup::Outcome;
  const QString list = "/v1/games/7/mods/101/files";
  // Without link the entry has no "download" member at all, which sends the search on to the
  // file's own record.
  auto file = [](int id, int date, bool link) {
    QJsonObject f{{"id", id}, {"date_added", date}, {"filename", "f.zip"}};
    if (link)
      f.insert("download",
               QJsonObject{{"binary_url", QString("https://api.trovix.io/v1/files/%1/download").arg(id)}});
    return f;
  };
  // Takes any JSON value, so a row can also serve "data" of the wrong kind.
  auto listing = [](const QJsonValue& data) {
    return RepositoryStandIn::Override{200, QJsonDocument(QJsonObject{{"data", data}}).toJson()};
  };
  // A code of 200 can go with a failure: a list without "data" is unreadable although the request
  // succeeded. In the second row the dates are 10, 30 and 20, so file 1003 wins from the middle of
  // the list, and the entry that is not an object is skipped.
  const struct {
    const char* name;
    std::optional<RepositoryStandIn::Override> files;
    std::optional<RepositoryStandIn::Override> record;  // the file record of 1001
    Outcome outcome;
    int file_id;
    int code;
  } cases[] = {
      {"the stand-in's own list", {}, {}, Outcome::Found, 1001, 200},
      {"newest by date, not by order",
       listing(QJsonArray{file(1002, 10, true), "not a file", file(1003, 30, true), file(1001, 20, true)}),
       {},
       Outcome::Found,
       1003,
       200},
      {"no link in the list: the file's own record",
       listing(QJsonArray{file(1002, 10, true), file(1001, 20, false)}),
       {},
       Outcome::Found,
       1001,
       200},
      {"the file list fails", RepositoryStandIn::Override{500, "{}"}, {}, Outcome::FilesUnreadable, 0, 500},
      {"no data in the list",
       RepositoryStandIn::Override{200, "{\"result_total\": 0}"},
       {},
       Outcome::FilesUnreadable,
       0,
       200},
      {"an empty list", listing(QJsonArray{}), {}, Outcome::NoFile, 0, 200},
      {"data not a list", listing(QJsonObject{}), {}, Outcome::NoFile, 0, 200},
      {"the record fails", listing(QJsonArray{file(1001, 20, false)}), RepositoryStandIn::Override{404, "{}"},
       Outcome::LinkUnreadable, 1001, 404},
      {"the record has an empty link", listing(QJsonArray{file(1001, 20, false)}),
       RepositoryStandIn::Override{200, "{\"id\": 1001, \"download\": {\"binary_url\": \"\"}}"},
       Outcome::NoLink, 1001, 200},
  };
  for (const auto& c : cases) {
    // A fresh client each time: the file list would otherwise come from the five-second cache.
    make_client();
    // Set in every pass, because an override stays in place. A row without its own list gets a
    // single entry, file 1001 with a link.
    standin_.set_override(
        list, c.files.value_or(RepositoryStandIn::Override{
                  200, QJsonDocument(QJsonObject{{"data", QJsonArray{file(1001, 1, true)}}}).toJson()}));
    if (c.record) standin_.set_override(list + "/1001", *c.record);
    const ModFileLookup found = lookup(101);
    EXPECT_EQ(found.outcome, c.outcome) << c.name;
    // Expects 0 when no file was chosen. When only the link fails, the chosen file is still
    // reported, so 1001 is expected there.
    EXPECT_EQ(found.file.value("id").toInt(), c.file_id) << c.name;
    EXPECT_EQ(found.code, c.code) << c.name;
    EXPECT_EQ(found.url.isEmpty(), c.outcome != Outcome::Found) << c.name;
    EXPECT_EQ(lookup_failure_text(found).isEmpty(), c.outcome == Outcome::Found) << c.name;
  }
  // The record is requested only when the newest entry has no link, which is the case in three
  // rows. The other rows must not cost an extra request.
  EXPECT_EQ(standin_.requests("/v1/games/7/mods/101/files/1001"), 3);
}

TEST_F(ModIODownloadTest, WholePathLandsInTheInboxAndIsInstalledAtTheNextStart) {
  const Result r =
      fetch(101, {{"name", "Night Stage"}, {"profile_url", "https://trovix.io/m/night"}, {"user_id", 12}});
  ASSERT_TRUE(r.ok) << r.payload.toStdString();
  // Each mod has its own folder in the inbox, named by its id.
  const QString inbox = user() + "/modio_inbox/101/modio_101_night-stage.zip";
  EXPECT_EQ(r.payload, inbox);
  EXPECT_EQ(read_all(inbox), standin_.file_bytes(1001));
  // The same store is asked before and after the install, so its answers must follow what
  // apply_pending_installs() changes on disk.
  const InstallStore store(user().toStdString(), mods().toStdString());
  const nlohmann::json pending = store.modio_pending().value("101", nlohmann::json::object());
  EXPECT_EQ(pending.value("file_id", 0), 1001);
  EXPECT_EQ(pending.value("name", ""), "Night Stage");
  EXPECT_EQ(pending.value("user_id", 0), 12);
  EXPECT_TRUE(QDir(mods()).isEmpty()) << "nothing is put in place while the game runs";

  // Does the work of the next start: it moves the pending file into the mods folder, records it as
  // installed and clears the pending entry and the mod's inbox folder.
  mods::repository::apply_pending_installs(user().toStdString(), mods().toStdString());
  const QString installed = mods() + "/modio_101_night-stage.zip";
  EXPECT_EQ(read_all(installed), standin_.file_bytes(1001));
  EXPECT_EQ(store.get_installed("101").value("path", ""), installed.toStdString());
  EXPECT_EQ(store.get_installed("101").value("file_id", 0), 1001);
  EXPECT_TRUE(store.modio_pending().empty());
  EXPECT_FALSE(QDir(user() + "/modio_inbox/101").exists());
}

TEST_F(ModIODownloadTest, AWaitingFileIsReplacedOnlyByOneThatMatchesItsMD5) {
  ASSERT_TRUE(fetch(101).ok);
  const QString inbox = user() + "/modio_inbox/101/modio_101_night-stage.zip";
  // The pending entry as the first fetch left it. A failed second fetch must leave it equal, or it
  // would no longer describe the file that is waiting.
  const nlohmann::json before = InstallStore(user().toStdString(), mods().toStdString()).modio_pending();
  for (const Hostile mode : {Hostile::WrongMd5, Hostile::Short}) {
    standin_.set_hostile_download(1001, mode);
    make_client();
    EXPECT_FALSE(fetch(101).ok);
    EXPECT_EQ(read_all(inbox), standin_.file_bytes(1001)) << "the earlier download stays whole";
    EXPECT_EQ(InstallStore(user().toStdString(), mods().toStdString()).modio_pending(), before);
    // The exact list shows that the failed attempt left no second file beside the waiting one.
    EXPECT_EQ(files_below(user() + "/modio_inbox"), QStringList{"101/modio_101_night-stage.zip"});
  }
  // The last hostile mode would otherwise still apply to the fetch that has to succeed.
  standin_.set_hostile_download(1001, Hostile::None);
  make_client();
  const Result again = fetch(101);
  EXPECT_TRUE(again.ok) << again.payload.toStdString();
  EXPECT_EQ(again.payload, inbox);
  EXPECT_EQ(files_below(user() + "/modio_inbox"), QStringList{"101/modio_101_night-stage.zip"});
}

// A part file a killed run left in an inbox goes when the next run sets its folders; the whole files
// and anything outside the inboxes stay.
TEST_F(ModIODownloadTest, APartFileLeftByAKilledRunIsRemovedAtTheNextStart) {
  // Opening a QFile for writing does not create folders, so the inbox folder is made first.
  QDir().mkpath(user() + "/modio_inbox/101");
  for (const char* name : {"modio_inbox/101/modio_101_a.zip.part", "modio_inbox/101/modio_101_a.zip",
                           "modio_inbox/101/modio_101_b.zip.new.part", "elsewhere.part"}) {
    QFile file(user() + "/" + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
  }
  // SetUp already made a client, but the files did not exist then. This one finds them when its
  // folders are set.
  make_client();
  // Both endings go from the inbox, ".zip.part" and ".zip.new.part". "elsewhere.part" has the
  // ending but lies outside the inbox, so it stays.
  EXPECT_EQ(files_below(user()), (QStringList{"elsewhere.part", "modio_inbox/101/modio_101_a.zip"}));
}

// A file record need not carry an MD5: the size is checked always, the MD5 when the record has one.
TEST_F(ModIODownloadTest, AFileRecordWithoutAnMd5IsCheckedByItsSize) {
  const qint64 size = standin_.file_bytes(1001).size();
  // Keeps size - 1 above 0, so the second row still declares a real size.
  ASSERT_GT(size, 1);
  // The size in a record must match exactly, unlike the total given to download(), which is a
  // minimum. For a file of 100 bytes, 99 and 101 both fail here, although a declared total of 99
  // would pass there.
  const struct {
    const char* name;
    qint64 filesize;
    bool ok;
  } cases[] = {
      {"its size", size, true},
      {"a size too small", size - 1, false},
      {"a size too large", size + 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QJsonObject record{{"id", 1001},
                             {"date_added", 1},
                             {"filename", "night-stage.zip"},
                             {"filesize", c.filesize},
                             {"download", QJsonObject{{"binary_url", url_of(1001)}}}};
    // Replaces the list of the row before. The record carries its link, so no second lookup is
    // needed.
    standin_.set_override("/v1/games/7/mods/101/files",
                          {200, QJsonDocument(QJsonObject{{"data", QJsonArray{record}}}).toJson()});
    make_client();
    const Result r = fetch(101);
    EXPECT_EQ(r.ok, c.ok) << r.payload.toStdString();
    const nlohmann::json pending = InstallStore(user().toStdString(), mods().toStdString()).modio_pending();
    EXPECT_EQ(pending.contains("101"), c.ok);
    if (c.ok) {
      EXPECT_EQ(read_all(r.payload), standin_.file_bytes(1001));
      // The start's check compares against the bytes' own MD5.
      EXPECT_EQ(pending["101"]["md5"], InstallStore::file_md5(r.payload.toStdString()));
      // Drops the entry and its file, since the next rows expect no pending entry and an empty
      // inbox.
      InstallStore(user().toStdString(), mods().toStdString()).modio_discard("101");
    } else {
      EXPECT_EQ(files_below(user() + "/modio_inbox"), QStringList{});
    }
  }
}

}  // namespace
}  // namespace repository

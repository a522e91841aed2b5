/*
 * Runs the health checker without a network or a store client, by giving it fakes that answer from
 * tables the test fills in. HealthTest owns the fakes and a temporary user and mods folder; a test
 * sets its state first, then calls checker(), then check(). The answers arrive inside the request
 * call, so a whole scan ends before check() returns, unless a download is held back. The requests
 * are logged in the fakes and the fixture, and each emission is kept twice, as the live records
 * and as text.
 */
#pragma once
// Prepared states for the health checker: a user folder with its install store, a repository that
// answers from tables, a store with fixed item states and a Workshop client whose pages are set.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "TempRootTest.h"
#include "files/FileManager.h"
#include "mods/repository/InstallStore.h"
#include "repository/health/HealthChecker.h"

namespace health_test {

namespace fs = std::filesystem;
using nlohmann::json;
using repository::health::DownloadAnswer;
using repository::health::JsonAnswer;

// A string literal is parsed as JSON text here; through the other overload it would become a JSON
// string value. Both return an object, and text that is not an object gives an empty one.
inline QJsonValue qjson(const char* text) { return QJsonDocument::fromJson(text).object(); }
inline QJsonValue qjson(const json& value) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(value.dump())).object();
}

// Left at its defaults, this is a null value with code 200: the request went through but brought
// nothing.
struct Answer {
  QJsonValue parsed;
  int code = 200;
};

class FakeRepository : public repository::health::RepositoryAccess {
 public:
  bool configured = true;
  bool logged_in = true;
  // The fixtures use 7 for records that belong to the signed-in user; tests set 0 for a user that
  // is not known.
  std::int64_t user = 7;
  // Subscription pages by offset; a missing offset answers (null, 0).
  std::map<std::int64_t, Answer> pages;
  // Each request is noted before it is answered, so failed pages count as well.
  std::vector<std::int64_t> page_offsets;
  Answer files{qjson("{}"), 200};
  Answer link{qjson("{}"), 200};
  int unsubscribe_code = 204;
  std::vector<std::int64_t> unsubscribed;
  // What the download writes; empty fail message: ok.
  std::string download_content = "zip bytes";
  QString download_failure;
  std::vector<std::string> downloads;  // "url -> dest"
  // Held answers (for answers that come later); empty: answer at once.
  bool hold_downloads = false;
  // Each entry is the end of one download. It reads download_failure and download_content when it
  // runs, not when it was requested, and it must not outlive this object.
  std::vector<std::function<void()>> held;

  bool is_configured() const override { return configured; }
  bool is_logged_in() const override { return logged_in; }
  std::int64_t user_id() const override { return user; }
  // The page size argument is ignored: a page holds whatever the test put at that offset, even if
  // that is more or less than was asked for.
  void request_subscribed(std::int64_t offset, std::int64_t, JsonAnswer answer) override {
    page_offsets.push_back(offset);
    const auto it = pages.find(offset);
    if (it == pages.end()) {
      answer(QJsonValue(), 0);
    } else {
      answer(it->second.parsed, it->second.code);
    }
  }
  void request_mod_files(std::int64_t, JsonAnswer answer) override { answer(files.parsed, files.code); }
  void request_modfile_download_url(std::int64_t, std::int64_t, JsonAnswer answer) override {
    answer(link.parsed, link.code);
  }
  void download(const QString& url, const fs::path& dest, std::int64_t, DownloadAnswer answer) override {
    downloads.push_back(url.toStdString() + " -> " + dest.string());
    auto finish = [this, dest, answer] {
      if (!download_failure.isEmpty()) {
        answer(false, download_failure);
        return;
      }
      // The stream is a temporary that closes at the end of this statement, so the file is
      // complete on disk before the answer below lets the checker read it. The folder has to exist
      // already, since opening a file does not create it.
      std::ofstream(dest, std::ios::binary) << download_content;
      answer(true, {});
    };
    if (hold_downloads) {
      held.push_back(finish);
    } else {
      finish();
    }
  }
  void set_subscription(std::int64_t mod_id, bool subscribed, JsonAnswer answer) override {
    // Only the requests to unsubscribe are noted, including those that are then answered with an
    // error code.
    if (!subscribed) unsubscribed.push_back(mod_id);
    answer(QJsonValue(), unsubscribe_code);
  }
};

// An id without an entry has state 0 and an empty folder path, so a test sets only what differs
// from that.
class FakeStore : public repository::health::StoreItems {
 public:
  std::vector<std::string> subscribed;
  std::map<std::string, std::int64_t> states;
  std::vector<std::string> subscribed_items() override { return subscribed; }
  std::int64_t item_state(const std::string& item_id) override {
    const auto it = states.find(item_id);
    return it == states.end() ? 0 : it->second;
  }
  std::map<std::string, std::string> folders;
  std::string install_folder(const std::string& item_id) override {
    const auto it = folders.find(item_id);
    return it == folders.end() ? std::string() : it->second;
  }
};

// The Workshop client: answers each page request at once from `pages` (by offset), or fails.
class FakeWorkshop : public repository::health::WorkshopClient {
 public:
  // Kept outside the client because the checker owns the client, while the tests read the log from
  // the fixture.
  struct Log {
    std::vector<std::int64_t> offsets;
    std::vector<std::pair<std::string, engine::Dictionary>> installs;
    std::vector<std::string> uninstalls;
    int refreshes = 0;
  };
  // Pages, total and failure text are copies made when the client is created. The log and the
  // checker are references and have to outlive it.
  FakeWorkshop(repository::health::HealthChecker& checker, Log& log,
               std::map<std::int64_t, engine::Array> pages, std::int64_t total, std::string failure)
      : checker_(checker), log_(log), pages_(std::move(pages)), total_(total), failure_(std::move(failure)) {}

  void refresh_subscriptions() override { ++log_.refreshes; }
  // Calls back into the checker before returning, so the checker must be ready for the answer when
  // it sends the request.
  void request_subscribed_page(std::int64_t offset, std::int64_t token) override {
    log_.offsets.push_back(offset);
    if (!failure_.empty()) {
      checker_.on_browse_failed(token, failure_);
      return;
    }
    // Another view's page first: the checker must not take it for its own.
    checker_.on_browse_loaded(token + 1, engine::Array{engine::Variant(engine::Dictionary{{"id", "555"}})},
                              1);
    // An offset without a page gets an empty one from operator[], together with the unchanged
    // total.
    checker_.on_browse_loaded(token, pages_[offset], total_);
  }
  void install(const std::string& id, const engine::Dictionary& meta) override {
    log_.installs.emplace_back(id, meta);
  }
  void uninstall(const std::string& id) override { log_.uninstalls.push_back(id); }

 private:
  repository::health::HealthChecker& checker_;
  Log& log_;
  std::map<std::int64_t, engine::Array> pages_;
  std::int64_t total_;
  std::string failure_;
};

// Members are open: the tables' preparations set them.
class HealthTest : public test_support::TempRootTest {
 public:
  HealthTest() : TempRootTest("stillframe-health-test-") {}
  void SetUp() override {
    TempRootTest::SetUp();
    fs::create_directories(user());
    fs::create_directories(mods());
    // Made after both folders exist.
    files_ = std::make_unique<files::FileManager>(user(), mods());
  }
  // The cases' set-up functions write the folder's files from outside.
  using TempRootTest::read;
  using TempRootTest::write;
  fs::path user() const { return root_ / "user"; }
  fs::path mods() const { return root_ / "mods"; }
  // Each call gives a new InstallStore over the same folders. It holds a plain pointer to files_,
  // which therefore has to outlive it.
  mods::repository::InstallStore store() {
    return mods::repository::InstallStore(user(), mods(), files_.get());
  }

  void write_json(const char* name, const json& value) { write(user() / name, value.dump()); }
  // Text that does not parse gives a discarded value instead of an exception. contains() is false
  // on such a value, so tests can ask for an id in a file without valid content.
  json read_json(const char* name) { return json::parse(read(user() / name), nullptr, false); }

  // An installed repository mod whose file exists.
  void install_modio(const std::string& id, std::int64_t file_id, std::int64_t user_id, bool file = true) {
    const fs::path path = mods() / ("modio_" + id + ".zip");
    if (file) write(path, "zip");
    // Reads the records back and adds one, so several calls build up a single file. With file set
    // to false the path is recorded but nothing exists there.
    json db = read_json("modio_installed.json");
    if (!db.is_object()) db = json::object();
    db[id] = {{"file_id", file_id}, {"path", path.string()}, {"user_id", user_id}};
    write_json("modio_installed.json", db);
  }
  void pend_modio(const std::string& id, std::int64_t user_id) {
    json db = read_json("modio_pending.json");
    if (!db.is_object()) db = json::object();
    // Only the record is written; a test that needs the downloaded file in the inbox writes that
    // itself.
    db[id] = {{"file_id", 1}, {"filename", "m.zip"}, {"md5", "0"}, {"user_id", user_id}};
    write_json("modio_pending.json", db);
  }

  // Makes the checker; with_workshop false: no store client.
  repository::health::HealthChecker& checker(bool with_workshop = true, bool with_repository = true) {
    // Reads the fixture's fields when it is called, so they must hold the test's values by then.
    auto factory =
        [this](repository::health::HealthChecker& c) -> std::unique_ptr<repository::health::WorkshopClient> {
      return std::make_unique<FakeWorkshop>(c, workshop_log_, workshop_pages_, workshop_total_,
                                            workshop_failure_);
    };
    checker_ = std::make_unique<repository::health::HealthChecker>(
        store(), with_repository ? &repository_ : nullptr, with_workshop ? &store_ : nullptr,
        with_workshop ? repository::health::HealthChecker::WorkshopFactory(factory) : nullptr);
    // Connected before the checker is handed out, so nothing emitted from check() onwards is
    // missed.
    checker_->issues_changed.connect([this](const engine::Dictionary& issues) {
      emissions_.push_back(issues);
      // The records are live: what they said at the emission is kept as text.
      said_.push_back(summary(issues));
    });
    return *checker_;
  }

  // "key state status" of each visible issue, in order.
  static std::vector<std::string> summary(const engine::Dictionary& issues) {
    std::vector<std::string> out;
    for (const auto& [key, issue] : issues) {
      const engine::Dictionary& d = issue.as_dictionary();
      out.push_back(key.as_string() + " " + d.get("state").as_string() + " " + d.get("status").as_string());
    }
    return out;
  }
  std::vector<std::string> last() const {
    // Describes the last emission's records as they are now. For the text at the time of the
    // emission, use said_.
    return emissions_.empty() ? std::vector<std::string>{} : summary(emissions_.back());
  }
  // Looks in the checker's full list, so it finds dismissed issues too. checker() must have been
  // called before.
  engine::Dictionary issue(const std::string& key) { return checker_->issues().get(key).as_dictionary(); }

  // The order of these members matters: they are destroyed from the last to the first, so checker_
  // goes before the file manager, the fakes and the log it points to.
  std::unique_ptr<files::FileManager> files_;
  FakeRepository repository_;
  FakeStore store_;
  FakeWorkshop::Log workshop_log_;
  std::map<std::int64_t, engine::Array> workshop_pages_;
  std::int64_t workshop_total_ = 0;
  std::string workshop_failure_;
  std::unique_ptr<repository::health::HealthChecker> checker_;
  std::vector<engine::Dictionary> emissions_;
  std::vector<std::vector<std::string>> said_;
};

// The id is converted to a number, and one that is not numeric throws. Malformed entries are
// therefore written as plain JSON in the tests.
inline json mod(const std::string& id, std::int64_t file_id, const char* name = "A mod") {
  return {{"id", std::stoll(id)},
          {"name", name},
          {"submitted_by", {{"display_name", "hana"}}},
          {"profile_url", "https://trovix.test/m/" + id},
          {"modfile", {{"id", file_id}}}};
}
// The total is separate from the list so that a test can make the two disagree.
inline Answer page(const std::vector<json>& mods, std::int64_t total) {
  return {qjson(json{{"data", json(mods)}, {"result_total", total}}), 200};
}

}  // namespace health_test

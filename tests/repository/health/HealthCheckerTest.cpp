// The subscription health checker against prepared states: each kind of issue on each side, the
// removal of unsubscribed installs in its safe form, one side failing, and the work on an issue.
#include <functional>

#include "engine/Json.h"
#include "engine/Log.h"
#include "repository/health/HealthFakes.h"

namespace {

using namespace health_test;
using engine::Array;
using engine::Dictionary;
using engine::Variant;
using repository::health::HealthChecker;
using repository::health::MODIO_PAGE_SIZE;
using repository::health::STEAM_PAGE_SIZE;

// The logo has only the "original" size, so a preview address taken from such an item is that one.
// Tests that need a thumbnail, a numeric id or a missing author build their item by hand.
Variant steam_item(const char* id, const char* name, std::int64_t updated) {
  return Dictionary{{"id", id},
                    {"name", name},
                    {"workshop_author", "gil"},
                    {"workshop_time_updated", updated},
                    {"logo", Dictionary{{"original", "https://img.test/o.png"}}}};
}

// A case gets the fixture as an argument because the table is built before any test object exists.
// The expected lines are compared whole and in order, so an issue too many fails just like one too
// few.
struct IssueCase {
  const char* name;
  std::function<void(HealthTest&)> prepare;
  std::vector<std::string> expected;
};

class HealthIssueTable : public HealthTest, public ::testing::WithParamInterface<IssueCase> {};

// The cases that switch logged_in off silence the repository side, so their expected lists hold
// only what the store side finds.
const IssueCase ISSUE_CASES[] = {
    {"StoreStateBits",
     [](HealthTest& t) {
       auto& p = t;
       // Item 9 is given no state, and FakeStore answers 0 for it. The expected lines come in text
       // order of their keys, which is why steam:9 stands after steam:13.
       p.store_.subscribed = {"9", "10", "11", "12", "13"};
       // The expected lines show how the bits combine. 1 alone is subscribed but not downloaded,
       // and 1 | 4 = 5 gives no issue. Adding 8 makes 13, which asks for an update even though the
       // other two bits are set. 4 without 1 counts as not subscribed.
       p.store_.states = {{"10", 1}, {"11", 1 | 8 | 4}, {"12", 1 | 4}, {"13", 4}};
       p.repository_.logged_in = false;
     },
     {"steam:10 missing Not downloaded", "steam:11 update Steam needs to update it",
      "steam:13 missing Not subscribed", "steam:9 missing Not subscribed"}},
    {"InstallStoreEntries",
     [](HealthTest& t) {
       auto& p = t;
       const auto kept = p.mods() / "kept.zip";
       p.write(kept, "zip");
       // Entry 20 is pending, so its missing file is no issue yet. In 21 one missing file of two
       // is enough. 24 comes from the store and is reported as not subscribed, not as missing
       // files. The last two are malformed: in 25 a number stands where a path belongs and counts
       // as a missing file, and 26 is no object at all, yet still gives an issue instead of
       // stopping the check.
       p.write_json(
           "workshop_installed.json",
           {{"20", {{"state", "pending"}, {"source", "local"}, {"mods", json::array({"/nowhere.zip"})}}},
            {"21", {{"state", "installed"}, {"source", "local"}, {"mods", {kept.string(), "/gone.zip"}}}},
            {"22",
             {{"state", "installed"},
              {"source", "local"},
              {"styles", json::array({kept.string()})},
              {"time_updated", 100}}},
            {"23",
             {{"state", "installed"},
              {"source", "local"},
              {"mods", json::array({kept.string()})},
              {"time_updated", 300}}},
            {"24", {{"state", "installed"}, {"source", "steam"}, {"mods", json::array({"/gone.zip"})}}},
            {"25", {{"state", "installed"}, {"source", "local"}, {"mods", json::array({42})}}},
            {"26", "not an entry"}});
       // Both items were updated at 200. The copy of 22 dates from 100 and is outdated, while the
       // copy of 23 dates from 300 and gives no issue.
       p.workshop_pages_[0] = Array{steam_item("22", "Turbo", 200), steam_item("23", "Grapple", 200)};
       p.workshop_total_ = 2;
       p.store_.subscribed = {"22", "23"};
       // State 5 gives no issue of its own, so the update reported for 22 can only come from
       // comparing the times.
       p.store_.states = {{"22", 5}, {"23", 5}};
       p.repository_.logged_in = false;
     },
     {"steam:21 missing The installed files are missing", "steam:22 update An update is available",
      "steam:24 missing Not subscribed", "steam:25 missing The installed files are missing",
      "steam:26 missing Not subscribed"}},
    {"RepositorySubscriptions",
     [](HealthTest& t) {
       auto& p = t;
       // 102 is recorded without its file. 103 has file 5 installed while the subscription names
       // file 6, so it needs an update; 104 has 6 on both sides and stays quiet. 105 is pending
       // with file 1 and is reported as waiting for a restart, although the subscription already
       // names 6.
       p.install_modio("102", 5, 7, false);
       p.install_modio("103", 5, 7);
       p.install_modio("104", 6, 7);
       p.pend_modio("105", 7);
       // The last three entries have no id, an id that is not a number, and no object form. They
       // are skipped without ending the scan or giving an issue. The total of 8 counts them too.
       p.repository_.pages[0] =
           page({mod("101", 5), mod("102", 5), mod("103", 6), mod("104", 6), mod("105", 6),
                 json{{"name", "no id"}}, json{{"id", "../x"}}, "not a mod"},
                8);
     },
     {"modio:101 missing Not downloaded", "modio:102 missing The installed file is missing",
      "modio:103 update An update is available",
      "modio:105 pending Downloaded. Restart the game to install it."}},
    {"StoreCopyGone",
     [](HealthTest& t) {
       auto& p = t;
       // State 5 alone gives no issue, so the folders decide. The folder of 30 does not exist, the
       // one of 31 does, and for 32 FakeStore returns an empty path, which is not reported as
       // missing.
       p.store_.subscribed = {"30", "31", "32"};
       p.store_.states = {{"30", 5}, {"31", 5}, {"32", 5}};
       p.store_.folders = {{"30", (p.mods() / "gone").string()}, {"31", p.mods().string()}};
       p.write_json("workshop_installed.json", {{"30", {{"state", "installed"}, {"source", "steam"}}}});
       p.repository_.logged_in = false;
     },
     {"steam:30 missing The installed files are missing"}},
    {"BothSidesTogether",
     [](HealthTest& t) {
       auto& p = t;
       // The same id on both sides stays two issues because the key carries the source. The store
       // side's issue is listed first.
       p.store_.subscribed = {"7"};
       p.repository_.pages[0] = page({mod("7", 1)}, 1);
     },
     {"steam:7 missing Not subscribed", "modio:7 missing Not downloaded"}},
};

TEST_P(HealthIssueTable, FindsEachKindOfIssue) {
  const IssueCase& c = GetParam();
  // The preparation has to come before checker(): FakeWorkshop copies its pages, total and failure
  // text when it is created, so later changes to the fixture would not reach it.
  c.prepare(*this);
  checker().check();
  EXPECT_EQ(last(), c.expected);
  // The fakes answer inside the request itself, so both sides have ended by the time check()
  // returns and no event loop is needed.
  EXPECT_FALSE(checker_->scanning());
}

INSTANTIATE_TEST_SUITE_P(States, HealthIssueTable, ::testing::ValuesIn(ISSUE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, RecordsCarryTheirFieldsAndFallbacks) {
  store_.subscribed = {"30", "31"};
  // The id is a number here and the author is left out. The record must still be keyed by "30" as
  // text and fall back to "Steam user". With both logo sizes present the thumbnail wins over the
  // original.
  workshop_pages_[0] =
      Array{Variant(Dictionary{{"id", 30},
                               {"name", "Turbo"},
                               {"workshop_time_updated", 50},
                               {"logo", Dictionary{{"thumb_320x180", "https://img.test/t.png"},
                                                   {"original", "https://img.test/o.png"}}}})};
  workshop_total_ = 1;
  repository_.pages[0] = page({json{{"id", 40}}, mod("41", 1, "Grapple")}, 2);
  checker().check();

  // Comparing the JSON text covers the whole record at once, so a field that is added or dropped
  // fails here as well.
  EXPECT_EQ(engine::to_json_text(issue("steam:30")),
            (engine::to_json_text(Dictionary{{"key", "steam:30"},
                                             {"source", "steam"},
                                             {"source_label", "Steam Workshop"},
                                             {"id", "30"},
                                             {"title", "Turbo"},
                                             {"author", "Steam user"},
                                             {"state", "missing"},
                                             {"status", "Not subscribed"},
                                             {"busy", false},
                                             {"resolved", false},
                                             {"meta", Dictionary{{"title", "Turbo"},
                                                                 {"author", "Steam user"},
                                                                 {"preview_url", "https://img.test/t.png"},
                                                                 {"time_updated", 50}}}})));
  // Item 31 is in the store's list but on no page. Its title is made from the id, and its meta has
  // an empty preview and no time_updated at all.
  const Dictionary unnamed = issue("steam:31");
  EXPECT_EQ(unnamed.get("title").as_string(), "Workshop item 31");
  EXPECT_EQ(unnamed.get("meta").as_dictionary(),
            (Dictionary{{"title", "Workshop item 31"}, {"author", "Steam user"}, {"preview_url", ""}}));
  // This entry has nothing but an id, so the name, the author and the profile address are all
  // fallbacks. The fallback name goes into the meta as well as the title.
  const Dictionary bare = issue("modio:40");
  EXPECT_EQ(bare.get("title").as_string(), "Trovix mod 40");
  EXPECT_EQ(bare.get("author").as_string(), "Trovix user");
  EXPECT_EQ(bare.get("source_label").as_string(), "Trovix");
  EXPECT_EQ(bare.get("meta").as_dictionary(), (Dictionary{{"name", "Trovix mod 40"}, {"profile_url", ""}}));
  EXPECT_EQ(issue("modio:41").get("author").as_string(), "hana");
  EXPECT_EQ(issue("modio:41").get("meta").as_dictionary(),
            (Dictionary{{"name", "Grapple"}, {"profile_url", "https://trovix.test/m/41"}}));
}

// The emitted records are the live ones: the window reads later changes through them.
TEST_F(HealthTest, EmissionsHandOutTheLiveRecords) {
  store_.subscribed = {"30"};
  checker().check();
  // Taken before the update on purpose: the later status shows up in this older copy only because
  // both share their storage.
  const Dictionary first = emissions_.back().get("steam:30").as_dictionary();
  checker_->update_issue("steam:30");
  EXPECT_TRUE(first.same_storage(issue("steam:30")));
  EXPECT_EQ(first.get("status").as_string(), "Starting download...");
}

TEST_F(HealthTest, AnIdOnSeveralPagesIsRecordedOnce) {
  // Id 5 appears twice in the store's list and once more in the install store. Id 8 appears twice
  // on one page and again on the next, under another name.
  store_.subscribed = {"5", "5"};
  write_json("workshop_installed.json", {{"5", {{"source", "steam"}}}});
  repository_.pages[0] = page({mod("8", 1), mod("8", 1)}, 3);
  repository_.pages[100] = page({mod("8", 1, "again")}, 3);
  checker().check();
  EXPECT_EQ(last(),
            (std::vector<std::string>{"steam:5 missing Not subscribed", "modio:8 missing Not downloaded"}));
  // The first record wins; the name "again" from the second page does not replace it.
  EXPECT_EQ(issue("modio:8").get("title").as_string(), "A mod");
}

TEST_F(HealthTest, WorkshopPagesAreReadUntilTheTotal) {
  Array first, second;
  for (int i = 0; i < 50; ++i) first.push_back(steam_item(std::to_string(100 + i).c_str(), "x", 1));
  second.push_back(steam_item("200", "Last", 1));
  workshop_pages_[0] = first;
  workshop_pages_[50] = second;
  // 50 items on the first page and one on the second make 51, so the scan must ask at offsets 0
  // and 50 and then stop.
  workshop_total_ = 51;
  // Received but not subscribed any more: still judged by its state bits.
  checker().check();
  EXPECT_EQ(workshop_log_.offsets, (std::vector<std::int64_t>{0, 50}));
  EXPECT_EQ(workshop_log_.refreshes, 1);
  // Page items only give issues through the store's list or the install store.
  EXPECT_TRUE(last().empty());
}

// A hostile total (far more than the service sends) ends each side's scan at the first empty or
// repeated page, or at the page cap, and the log says which; nothing is removed on a cut-short scan.
TEST_F(HealthTest, HostilePagingEndsEachScanAndSaysWhy) {
  constexpr std::int64_t huge = 1000000000;
  // The page counts are requests sent, including the one whose answer ended the scan. That is why
  // a repeated or empty second page gives 2.
  struct Case {
    const char* what;
    std::function<void(HealthTest&)> prepare;
    std::size_t repository_pages;
    std::size_t workshop_pages;
    const char* logged;
  };
  // Both sides get full pages, 100 mods and 50 items, so nothing but the repetition can end the
  // scan. Ten copies are prepared, but the second one must already be the last one read.
  const auto same_page = [](HealthTest& t) {
    std::vector<json> mods;
    Array items;
    for (int i = 0; i < 100; ++i) mods.push_back(mod(std::to_string(1 + i), 1));
    for (int i = 0; i < 50; ++i) items.push_back(steam_item(std::to_string(1 + i).c_str(), "x", 1));
    for (std::int64_t page_index = 0; page_index < 10; ++page_index) {
      t.repository_.pages[page_index * MODIO_PAGE_SIZE] = page(mods, huge);
      t.workshop_pages_[page_index * STEAM_PAGE_SIZE] = items;
    }
  };
  // Ten pages more than the cap are prepared, so the scan ends at the cap and not because the
  // prepared pages run out.
  const auto new_item_each_page = [](HealthTest& t) {
    for (std::int64_t i = 0; i < repository::health::MAX_SCAN_PAGES + 10; ++i) {
      t.repository_.pages[i * MODIO_PAGE_SIZE] = page({mod(std::to_string(1 + i), 1)}, huge);
      t.workshop_pages_[i * STEAM_PAGE_SIZE] = Array{steam_item(std::to_string(1 + i).c_str(), "x", 1)};
    }
  };
  // The repository needs its empty page set explicitly, because a missing offset answers with null
  // and code 0, which is a failure and not an empty page. The Workshop fake turns an unset offset
  // into an empty page by itself.
  const auto empty_after_one = [](HealthTest& t) {
    t.repository_.pages[0] = page({mod("1", 1)}, huge);
    t.repository_.pages[MODIO_PAGE_SIZE] = page({}, huge);
    t.workshop_pages_[0] = Array{steam_item("1", "x", 1)};
  };
  const Case cases[] = {
      {"the same page again", same_page, 2, 2, "a page of items already read"},
      {"an empty page", empty_after_one, 2, 2, "an empty page"},
      {"a new item on every page", new_item_each_page, repository::health::MAX_SCAN_PAGES,
       repository::health::MAX_SCAN_PAGES, "the most pages a scan reads"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture, so tables and request logs are emptied here. Otherwise the
    // counts below would include the requests of the case before.
    repository_.pages.clear();
    repository_.page_offsets.clear();
    workshop_pages_.clear();
    workshop_log_ = {};
    workshop_total_ = huge;
    // An install of the player's that the pages never list stays.
    install_modio("999", 1, 7);
    c.prepare(*this);
    engine::LogCapture log;
    // checker() builds the new checker before the assignment destroys the old one. The reset makes
    // sure that two never exist at once over the same files and fakes.
    checker_.reset();
    checker().check();
    EXPECT_FALSE(checker_->scanning());
    EXPECT_EQ(repository_.page_offsets.size(), c.repository_pages);
    EXPECT_EQ(workshop_log_.offsets.size(), c.workshop_pages);
    EXPECT_TRUE(log.contains(std::string("Trovix subscription check stopped after ") +
                             std::to_string(c.repository_pages) + " page(s): " + c.logged))
        << c.logged;
    EXPECT_TRUE(log.contains(std::string("Workshop subscription check stopped after ") +
                             std::to_string(c.workshop_pages) + " page(s): " + c.logged))
        << c.logged;
    // 999 is recorded for user 7, the signed-in user, so a complete scan without it in the list
    // would have removed it.
    EXPECT_TRUE(read_json("modio_installed.json").contains("999"));
  }
}

TEST_F(HealthTest, WithoutTheStoreTheRepositorySideIsCheckedAlone) {
  repository_.pages[0] = page({mod("1", 1)}, 1);
  checker(/*with_workshop=*/false).check();
  EXPECT_EQ(last(), (std::vector<std::string>{"modio:1 missing Not downloaded"}));
  // One emission for the Workshop side's end at once, one for the repository's.
  EXPECT_EQ(emissions_.size(), 2u);
  // The Workshop side ends before the repository has answered, so the first emission has nothing
  // to show yet.
  EXPECT_TRUE(emissions_.front().empty());
}

TEST_F(HealthTest, ASecondCheckOnlyEmitsTheVisibleIssues) {
  store_.subscribed = {"1", "2"};
  repository_.pages[0] = page({mod("3", 1)}, 1);
  checker().check();
  // Dismissing hides steam:1 from what is emitted. The second check must respect that and not
  // bring the issue back.
  checker_->dismiss_keys({"steam:1"});
  emissions_.clear();
  checker_->check();
  // The request logs are not cleared between the two checks, so a count of one for both means that
  // the second check sent no request.
  EXPECT_EQ(repository_.page_offsets.size(), 1u);
  EXPECT_EQ(workshop_log_.offsets.size(), 1u);
  ASSERT_EQ(emissions_.size(), 1u);
  EXPECT_EQ(last(),
            (std::vector<std::string>{"steam:2 missing Not subscribed", "modio:3 missing Not downloaded"}));
}

TEST_F(HealthTest, ADismissedKeyStaysOutOfEveryLaterEmission) {
  store_.subscribed = {"1"};
  checker().check();
  checker_->dismiss_keys({"steam:1"});
  emissions_.clear();
  checker_->update_issue("steam:1");
  checker_->on_install_progress("1", 10, 20);
  // Without this check the loop below would pass on an empty list and prove nothing.
  ASSERT_FALSE(emissions_.empty());
  for (const Dictionary& e : emissions_) EXPECT_TRUE(e.empty());
  // The record of a dismissed issue still exists in issues() and keeps following its events; only
  // the emissions leave it out.
  EXPECT_EQ(issue("steam:1").get("status").as_string(), "10 B / 20 B");
}

// --- one side failing

TEST_F(HealthTest, AWorkshopFailureStillReportsTheStoreListAndTheRepository) {
  engine::LogCapture log;
  // With a failure text set, FakeWorkshop answers each page request with on_browse_failed. The
  // subscribed ids come from FakeStore instead, so item 4 can still be judged, without a name from
  // any page.
  workshop_failure_ = "timed out";
  store_.subscribed = {"4"};
  repository_.pages[0] = page({mod("1", 1)}, 1);
  checker().check();
  EXPECT_TRUE(log.contains("Workshop subscription check failed: timed out"));
  EXPECT_EQ(last(),
            (std::vector<std::string>{"steam:4 missing Not subscribed", "modio:1 missing Not downloaded"}));
}

TEST_F(HealthTest, ARepositoryFailureStillReportsTheWorkshopAndRemovesNothing) {
  install_modio("9", 1, 7);
  store_.subscribed = {"4"};
  // The answer is null with code 500. Mod 9 belongs to the signed-in user and is in no list, but a
  // failed scan says nothing about what is subscribed, so the record must stay.
  repository_.pages[0] = {QJsonValue(), 500};
  checker().check();
  EXPECT_EQ(last(), (std::vector<std::string>{"steam:4 missing Not subscribed"}));
  EXPECT_TRUE(read_json("modio_installed.json").contains("9"));
}

// --- removal of unsubscribed installs

struct ReconcileCase {
  const char* name;
  std::map<std::int64_t, Answer> pages;
  // The user the repository reports as signed in. 0 stands for unknown here, just as a record with
  // user 0 belongs to nobody.
  std::int64_t user;
  // The offsets expected to be requested, in order; they show where the scan stopped.
  std::vector<std::int64_t> offsets;
  std::vector<std::string> installed_after;  // of 1 (subscribed), 2 (mine), 3 (nobody's), 4 (other's)
  std::vector<std::string> pending_after;    // of 5 (mine), 6 (nobody's)
};

// The ids run from `from` to `from + count - 1`, so subscriptions(1000, 99) ends at 1098 and the
// next page can start at 1099 without an overlap.
std::vector<json> subscriptions(int from, int count) {
  std::vector<json> list;
  for (int i = 0; i < count; ++i) list.push_back(mod(std::to_string(from + i), 1));
  return list;
}

std::map<std::int64_t, Answer> paged(std::int64_t total, bool fail_second = false) {
  // Mod 1 is among them; the rest are ids from 1000.
  std::map<std::int64_t, Answer> out;
  // 99 mods and mod 1 in front make a full page of 100. With 100 on the second page and 50 on the
  // third, that is exactly the 250 the callers give as the total.
  std::vector<json> first = subscriptions(1000, 99);
  first.insert(first.begin(), mod("1", 1));
  out[0] = page(first, total);
  // A failing second page answers null with code 0. The third page is prepared all the same, so
  // the offsets {0, 100} prove that the scan ended at the failure and not for want of pages.
  out[100] = fail_second ? Answer{QJsonValue(), 0} : page(subscriptions(1099, 100), total);
  out[200] = page(subscriptions(1199, 50), total);
  return out;
}

// Records are removed only when a scan is complete and the user is known, as in the first two
// cases. Each other case breaks one condition: a failed page, an empty list, three entries against
// a total of 2, no total, user 0, or data that is no list. The empty list matters most: its total
// of 0 agrees with it, yet believing it would remove everything the user has installed.
const ReconcileCase RECONCILE_CASES[] = {
    {"CompleteScanRemovesOnlyTheSignedInUsersRecords",
     {{0, page({mod("1", 1)}, 1)}},
     7,
     {0},
     {"1", "3", "4"},
     {"6"}},
    {"ThreePagesThenRemoval", paged(250), 7, {0, 100, 200}, {"1", "3", "4"}, {"6"}},
    {"AFailedPageRemovesNothing", paged(250, true), 7, {0, 100}, {"1", "2", "3", "4"}, {"5", "6"}},
    {"AnEmptyAnswerRemovesNothing", {{0, page({}, 0)}}, 7, {0}, {"1", "2", "3", "4"}, {"5", "6"}},
    {"ALowTotalRemovesNothing",
     {{0, page({mod("1", 1), mod("1001", 1), mod("1002", 1)}, 2)}},
     7,
     {0},
     {"1", "2", "3", "4"},
     {"5", "6"}},
    {"NoTotalRemovesNothing",
     {{0, {qjson(json{{"data", json::array({mod("1", 1)})}}), 200}}},
     7,
     {0},
     {"1", "2", "3", "4"},
     {"5", "6"}},
    {"AnUnknownUserRemovesNothing", {{0, page({mod("1", 1)}, 1)}}, 0, {0}, {"1", "2", "3", "4"}, {"5", "6"}},
    {"ANonListAnswerRemovesNothing",
     {{0, {qjson(json{{"data", "x"}, {"result_total", 0}}), 200}}},
     7,
     {0},
     {"1", "2", "3", "4"},
     {"5", "6"}},
};

class ReconcileTable : public HealthTest, public ::testing::WithParamInterface<ReconcileCase> {};

TEST_P(ReconcileTable, RemovesUnsubscribedInstallsOnlyInItsSafeForm) {
  const ReconcileCase& c = GetParam();
  // Only mod 1 is ever subscribed. Of the rest, just 2 and 5 belong to user 7; 3 and 6 carry user
  // 0 and 4 carries user 9, so those three must survive even a complete scan.
  install_modio("1", 1, 7);
  install_modio("2", 1, 7);
  install_modio("3", 1, 0);
  install_modio("4", 1, 9);
  pend_modio("5", 7);
  pend_modio("6", 0);
  // The inbox file of the pending mod 5, which has to go together with its record.
  write(user() / "modio_inbox" / "5" / "m.zip", "zip");
  repository_.pages = c.pages;
  repository_.user = c.user;
  engine::LogCapture log;
  checker().check();

  EXPECT_EQ(repository_.page_offsets, c.offsets);
  std::vector<std::string> installed, pending;
  const json installed_db = read_json("modio_installed.json");
  const json pending_db = read_json("modio_pending.json");
  // The JSON object iterates its keys in sorted order, so the ids can be compared directly with
  // the table's lists.
  for (const auto& [id, record] : installed_db.items()) installed.push_back(id);
  for (const auto& [id, record] : pending_db.items()) pending.push_back(id);
  EXPECT_EQ(installed, c.installed_after);
  EXPECT_EQ(pending, c.pending_after);
  // The lists were compared with the table above, so this flag is the expected outcome. The log
  // line, the inbox folder and the delete queue below must all agree with it.
  const bool removed = std::find(installed.begin(), installed.end(), "2") == installed.end();
  EXPECT_EQ(log.contains("Trovix: removing unsubscribed mod 2"), removed);
  EXPECT_FALSE(log.contains("removing unsubscribed mod 3"));
  EXPECT_FALSE(log.contains("removing unsubscribed mod 4"));
  EXPECT_EQ(fs::exists(user() / "modio_inbox" / "5"), !removed);
  // The file waits for the next start; it is queued, not deleted now.
  EXPECT_TRUE(fs::exists(mods() / "modio_2.zip"));
  // The file name must be in the delete queue exactly when the record was removed; queueing a file
  // whose record stays would lose an installed mod.
  EXPECT_EQ(read(files_->pending_delete_path()).find("modio_2.zip") != std::string::npos, removed);
}

INSTANTIATE_TEST_SUITE_P(Scans, ReconcileTable, ::testing::ValuesIn(RECONCILE_CASES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, SignedOutOrUnconfiguredTheRepositoryIsNotAsked) {
  // Each pass meets just one of the two conditions: signed in but unconfigured, then configured
  // but signed out. Either one missing must be enough to keep the request from being sent.
  for (const bool configured : {false, true}) {
    repository_.configured = configured;
    repository_.logged_in = !configured;
    checker().check();
    EXPECT_TRUE(repository_.page_offsets.empty());
  }
}

// --- updates

json file_entry(std::int64_t id, std::int64_t added, const std::string& content, const char* url) {
  // Only the size follows the content; the checksum is fixed to that of an empty file. A download
  // with any other bytes therefore fails the check.
  json file = {{"id", id},
               {"date_added", added},
               {"filename", "mod.zip"},
               {"filesize", content.size()},
               {"filehash", {{"md5", "d41d8cd98f00b204e9800998ecf8427e"}}}};  // an empty file's
  // Without a url the entry has no "download" part, and the checker has to ask for the link in a
  // request of its own.
  if (url) file["download"] = {{"binary_url", url}};
  return file;
}

TEST_F(HealthTest, ARepositoryUpdateFetchesTheNewestFileAndQueuesIt) {
  repository_.pages[0] = page({mod("12", 3)}, 1);
  repository_.download_content = "";  // the MD5 of an empty file, as the file records say
  // File 3 is newer, added at 200 against 100, but has no link, while the older file 2 does. The
  // checker must still choose 3 and ask for its link, so a download from "old" would mean that it
  // chose by the link.
  repository_.files = {
      qjson(json{{"data", {file_entry(2, 100, "", "https://dl.test/old"), file_entry(3, 200, "", nullptr)}}}),
      200};
  repository_.link = {qjson(json{{"download", {{"binary_url", "https://dl.test/new"}}}}), 200};
  checker().check();
  // Drops what the check itself said, so that the list below holds only the steps of the update.
  said_.clear();
  checker_->update_issue("modio:12");

  std::vector<std::string> statuses;
  // The texts come from said_ and not from emissions_, whose records are live and would all show
  // the final status by now. Mod 12 is the only issue, so it is the first entry each time.
  for (const auto& said : said_) statuses.push_back(said.at(0));
  EXPECT_EQ(statuses, (std::vector<std::string>{"modio:12 missing Not downloaded",
                                                "modio:12 missing Looking up the latest file...",
                                                "modio:12 missing Downloading in the background...",
                                                "modio:12 missing Downloaded. Queued for the next launch."}));
  ASSERT_EQ(repository_.downloads.size(), 1u);
  // The target name joins the id and the file's own name: "12" and "mod.zip" give
  // modio_12_mod.zip. The fake does not create folders, so the inbox folder has to exist before
  // the download is asked for.
  EXPECT_EQ(repository_.downloads[0],
            "https://dl.test/new -> " + (user() / "modio_inbox" / "12" / "modio_12_mod.zip").string());
  const Dictionary done = issue("modio:12");
  EXPECT_FALSE(done.get("busy").as_bool());
  EXPECT_TRUE(done.get("resolved").as_bool());
  // The pending record carries the real user.
  const json pending = read_json("modio_pending.json");
  EXPECT_EQ(pending["12"]["user_id"], 7);
  // The file id is the one from the file list, 3 for the newest entry.
  EXPECT_EQ(pending["12"]["file_id"], 3);
  EXPECT_EQ(done.get("meta").as_dictionary().get("user_id").as_int(), 7);

  // Resolved: a second update does nothing; unsubscribing is still allowed.
  emissions_.clear();
  checker_->update_issue("modio:12");
  EXPECT_TRUE(emissions_.empty());
  EXPECT_EQ(repository_.downloads.size(), 1u);
  // Unsubscribing from a resolved issue also takes back the queued install, so the next start does
  // not install a mod the user has just given up.
  checker_->unsubscribe_issue("modio:12");
  EXPECT_FALSE(checker_->issues().has("modio:12"));
  EXPECT_FALSE(read_json("modio_pending.json").contains("12"));
}

// One row sets the answers of the three steps: the file list, the link and the download. A field
// left as {} is null with code 200 for an answer, and a download that succeeds for the failure
// text.
struct UpdateFailure {
  const char* name;
  Answer files;
  Answer link;
  QString download_failure;
  std::string content;
  std::string status;
};

// The rows follow the order of the steps, and each one fails a step later than, or in another way
// than, the row before. The status names the HTTP code when the answer itself failed, but an empty
// link in an answer with code 200 gets a text without it.
const UpdateFailure UPDATE_FAILURES[] = {
    {"NoAnswer", {QJsonValue(), 0}, {}, {}, "", "Couldn't get the Trovix file list (HTTP 0)."},
    {"NoData", {qjson(json{{"error", 1}}), 404}, {}, {}, "", "Couldn't get the Trovix file list (HTTP 404)."},
    {"EmptyList",
     {qjson(json{{"data", json::array()}}), 200},
     {},
     {},
     "",
     "This Trovix mod has no downloadable file."},
    {"NotAList", {qjson(json{{"data", "x"}}), 200}, {}, {}, "", "This Trovix mod has no downloadable file."},
    {"NoLink",
     {qjson(json{{"data", json::array({file_entry(3, 1, "", nullptr)})}}), 200},
     {qjson(json{{"x", 1}}), 403},
     {},
     "",
     "Couldn't get the Trovix download link (HTTP 403)."},
    {"EmptyLink",
     {qjson(json{{"data", json::array({file_entry(3, 1, "", nullptr)})}}), 200},
     {qjson(json{{"download", {{"binary_url", ""}}}}), 200},
     {},
     "",
     "Couldn't get the Trovix download link."},
    {"DownloadFails",
     {qjson(json{{"data", json::array({file_entry(3, 1, "", "https://dl.test/f")})}}), 200},
     {},
     "Timed out.",
     "",
     "Download failed: Timed out."},
    {"WrongChecksum",
     {qjson(json{{"data", json::array({file_entry(3, 1, "", "https://dl.test/f")})}}), 200},
     {},
     {},
     "tampered",
     "Download failed: the file does not match the Trovix checksum."},
};

class UpdateFailureTable : public HealthTest, public ::testing::WithParamInterface<UpdateFailure> {};

TEST_P(UpdateFailureTable, EndsTheIssueWithItsTextAndLeavesItOpen) {
  const UpdateFailure& c = GetParam();
  repository_.pages[0] = page({mod("12", 3)}, 1);
  repository_.files = c.files;
  repository_.link = c.link;
  repository_.download_failure = c.download_failure;
  repository_.download_content = c.content;
  checker().check();
  checker_->update_issue("modio:12");
  const Dictionary ended = issue("modio:12");
  EXPECT_EQ(ended.get("status").as_string(), c.status);
  // Neither busy nor resolved: the issue stays visible with its error text and a further request
  // is accepted.
  EXPECT_FALSE(ended.get("busy").as_bool());
  EXPECT_FALSE(ended.get("resolved").as_bool());
  EXPECT_FALSE(read_json("modio_pending.json").contains("12"));
  // In the checksum row the fake has really written "tampered" to this path, so the checker has to
  // delete the file after the comparison. In the other rows nothing is written.
  EXPECT_FALSE(fs::exists(user() / "modio_inbox" / "12" / "modio_12_mod.zip"));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, UpdateFailureTable, ::testing::ValuesIn(UPDATE_FAILURES),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HealthTest, ABusyIssueIgnoresFurtherRequests) {
  repository_.pages[0] = page({mod("12", 3)}, 1);
  repository_.files = {qjson(json{{"data", json::array({file_entry(3, 1, "", "https://dl.test/f")})}}), 200};
  // The fake keeps the end of the download back, which leaves the issue busy until the test runs
  // the held call.
  repository_.hold_downloads = true;
  repository_.download_content = "";
  checker().check();
  checker_->update_issue("modio:12");
  EXPECT_TRUE(issue("modio:12").get("busy").as_bool());
  emissions_.clear();
  checker_->update_issue("modio:12");
  checker_->unsubscribe_issue("modio:12");
  EXPECT_TRUE(emissions_.empty());
  // The unsubscribe must be refused before any request goes out, or the running download would
  // queue a mod that is no longer subscribed.
  EXPECT_TRUE(repository_.unsubscribed.empty());
  EXPECT_EQ(repository_.downloads.size(), 1u);
  // The held download ends: queued once.
  repository_.held.front()();
  EXPECT_TRUE(issue("modio:12").get("resolved").as_bool());
  EXPECT_TRUE(read_json("modio_pending.json").contains("12"));
}

TEST_F(HealthTest, RepositoryUnsubscribe) {
  install_modio("12", 3, 7);
  // File 4 against the installed file 3 makes an update issue, which gives the test something to
  // unsubscribe from.
  repository_.pages[0] = page({mod("12", 4)}, 1);
  repository_.unsubscribe_code = 403;
  checker().check();
  checker_->unsubscribe_issue("modio:12");
  EXPECT_EQ(issue("modio:12").get("status").as_string(), "Couldn't unsubscribe (HTTP 403).");
  EXPECT_FALSE(issue("modio:12").get("busy").as_bool());
  // After a refused request the mod is still subscribed, so its record has to stay. The second
  // attempt is possible only because the failure ended the busy state.
  EXPECT_TRUE(read_json("modio_installed.json").contains("12"));

  repository_.unsubscribe_code = 204;
  checker_->unsubscribe_issue("modio:12");
  EXPECT_EQ(repository_.unsubscribed, (std::vector<std::int64_t>{12, 12}));
  EXPECT_FALSE(checker_->issues().has("modio:12"));
  EXPECT_FALSE(read_json("modio_installed.json").contains("12"));
  EXPECT_NE(read(files_->pending_delete_path()).find("modio_12.zip"), std::string::npos);
  checker_->unsubscribe_issue("modio:12");  // unknown now
  // The key has no issue any more, so the call does nothing and the count stays at the two earlier
  // requests.
  EXPECT_EQ(repository_.unsubscribed.size(), 2u);
}

TEST_F(HealthTest, WorkshopUpdateFollowsTheClientsEvents) {
  store_.subscribed = {"30", "31"};
  store_.states = {{"30", 1 | 8}, {"31", 1}};
  workshop_pages_[0] = Array{steam_item("30", "Turbo", 50)};
  workshop_total_ = 1;
  checker().check();
  checker_->update_issue("steam:30");
  // FakeWorkshop only notes the request and sends no events. The test sends them itself, which
  // lets it look at the status after each one.
  ASSERT_EQ(workshop_log_.installs.size(), 1u);
  EXPECT_EQ(workshop_log_.installs[0].first, "30");
  EXPECT_EQ(workshop_log_.installs[0].second.get("title").as_string(), "Turbo");
  EXPECT_EQ(workshop_log_.installs[0].second.get("preview_url").as_string(), "https://img.test/o.png");
  EXPECT_EQ(issue("steam:30").get("status").as_string(), "Starting download...");

  struct Step {
    std::function<void()> event;
    std::string status;
  };
  // Sizes are shown in the largest unit they reach: 1536 / 1024 = 1.5 KB, and 1048576 is 1.0 MB.
  // With a total of 0 there is nothing to compare against, so the general download text comes
  // back.
  const Step steps[] = {
      {[&] { checker_->on_install_started("30", "Turbo"); }, "Downloading in the background..."},
      {[&] { checker_->on_install_progress("30", 1536, 1048576); }, "1.5 KB / 1.0 MB"},
      {[&] { checker_->on_install_progress("30", 1536, 0); }, "Downloading in the background..."},
      {[&] { checker_->on_install_failed("30", "The download did not finish."); },
       "The download did not finish."},
  };
  for (const Step& step : steps) {
    emissions_.clear();
    step.event();
    EXPECT_EQ(emissions_.size(), 1u);
    EXPECT_EQ(issue("steam:30").get("status").as_string(), step.status);
  }
  // The failure event also ends the busy state; without that the update request below would be
  // ignored.
  EXPECT_FALSE(issue("steam:30").get("busy").as_bool());

  checker_->update_issue("steam:30");
  checker_->on_install_finished("30", Dictionary{});
  EXPECT_TRUE(issue("steam:30").get("resolved").as_bool());
  EXPECT_EQ(issue("steam:30").get("status").as_string(), "Downloaded. Restart the game to load it.");
  // Events for items without an issue change nothing.
  emissions_.clear();
  checker_->on_install_progress("99", 1, 2);
  checker_->on_removed("99");
  EXPECT_TRUE(emissions_.empty());

  // The fake never reports the removal through on_removed, so the issue has to vanish with the
  // request itself.
  checker_->unsubscribe_issue("steam:31");
  EXPECT_EQ(workshop_log_.uninstalls, (std::vector<std::string>{"31"}));
  EXPECT_FALSE(checker_->issues().has("steam:31"));
}

TEST_F(HealthTest, WithoutTheStoreNoWorkshopEntryIsJudged) {
  // With the store present, such a local entry with a missing file is an issue, as entry 21 in the
  // table above shows. Without it the same entry must be passed over.
  write_json("workshop_installed.json",
             {{"40", {{"source", "local"}, {"mods", json::array({"/gone.zip"})}}}});
  checker(/*with_workshop=*/false).check();
  EXPECT_TRUE(last().empty());
  EXPECT_TRUE(checker_->issues().empty());
}

TEST(HealthSizeText, FormatsBytes) {
  // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in
  // KB, and 1023.999 rounds up to "1024.0 KB". Negative counts are shown as zero. The last case is
  // 5767168 / 1048576 = 5.5.
  const std::pair<std::int64_t, const char*> cases[] = {{-5, "0 B"},
                                                        {0, "0 B"},
                                                        {1, "1 B"},
                                                        {1023, "1023 B"},
                                                        {1024, "1.0 KB"},
                                                        {1536, "1.5 KB"},
                                                        {1048575, "1024.0 KB"},
                                                        {1048576, "1.0 MB"},
                                                        {5 * 1048576 + 524288, "5.5 MB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(HealthChecker::size_text(bytes), text) << bytes;
}

}  // namespace

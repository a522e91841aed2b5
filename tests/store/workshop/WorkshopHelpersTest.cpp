// The item and install-info helpers: the published items' paging and the item creation and update flow.
#include <gtest/gtest.h>

#include "FakeStore.h"
#include "store/workshop/SteamWorkshop.h"
#include "store/workshop/UGCItem.h"

namespace workshop_testing {
namespace {

// Drives the published-items query and the item upload helper against a fake store whose methods
// are answered by lambdas looked up by name. Answers to asynchronous calls are events put on the
// fake's queue, and the helpers see them when run_callbacks delivers them, so a test queues, pumps
// and then reads the signals and recorded calls. In the paging test the fake queues the event
// itself from inside the send call, while the upload tests push it by hand.
TEST(SteamWorkshopPaging, AFullPageGoesOnAndAShortOneEnds) {
  // A first page of 50 rows counts as full, so a second page is asked for and its 49 rows end the
  // run with 99 read. A first page of 49 is already short and ends it at once.
  for (const auto& [first_page, pages, rows_read] :
       {std::tuple{50, 2, 50 + 49}, std::tuple{49, 1, 49}}) {
    FakeStore store;
    std::vector<Array> queries;
    store.fake->answers["getSteamID"] = [](const Array&) { return Variant(1001); };
    store.fake->answers["createQueryUserUGCRequest"] = [&](const Array& a) {
      queries.push_back(a);
      // The handle is the number of queries made so far, so the first page gets 1 and the second
      // gets 2; the send and result answers below tell the pages apart by it.
      return Variant(static_cast<std::int64_t>(queries.size()));
    };
    std::vector<bool> only_ids;
    store.fake->answers["setReturnOnlyIDs"] = [&](const Array& a) {
      only_ids.push_back(a[1].as_bool());
      return Variant();
    };
    // A plain copy for the lambda below, since lambdas cannot capture structured bindings before
    // C++20.
    const int first = first_page;
    store.fake->answers["sendQueryUGCRequest"] = [&](const Array& a) {
      const std::int64_t rows = a[0].as_int() == 1 ? first : 49;
      // The fourth value is 99 in both cases although the second case reads only 49 rows, so the
      // row count of the page is what decides whether to go on.
      store.fake->events.push_back({"ugc_query_completed", Array{a[0], 1, rows, 99, false}});
      return Variant(a[0]);
    };
    store.fake->answers["getQueryUGCResult"] = [](const Array& a) {
      // Gives each row its own id: the first page runs from 100 up to 149, the second from 200 to
      // 248, so no row can pass for a duplicate.
      return Variant(Dictionary{{"file_id", a[0].as_int() * 100 + a[1].as_int()}});
    };
    store.fake->answers["releaseQueryUGCRequest"] = [](const Array&) { return Variant(true); };
    store::SteamWorkshop workshop(*store.steam);
    std::vector<std::pair<std::int64_t, std::int64_t>> ended;
    workshop.query_request_success.connect([&](std::int64_t rows, std::int64_t page) { ended.emplace_back(rows, page); });
    workshop.get_published_items(1, true);
    store.steam->run_callbacks();
    // The second page's query is sent while the first answer is being handled, so its event is
    // queued late and gets its turn here. In the short case this pump has nothing to deliver.
    store.steam->run_callbacks();
    ASSERT_EQ(static_cast<int>(queries.size()), pages);
    // Owner, published list, items, newest created first, our application twice, the page.
    EXPECT_EQ(queries[0], (Array{1001, 0, 0, 0, store::WORKSHOP_APP_ID, store::WORKSHOP_APP_ID, 1}));
    EXPECT_EQ(static_cast<int>(workshop.published_items.size()), rows_read);
    // A single signal for the whole run, carrying the row count and number of the last page and
    // not the sum of rows.
    EXPECT_EQ(ended, (std::vector<std::pair<std::int64_t, std::int64_t>>{{49, pages}}));
    EXPECT_TRUE(only_ids[0]);
    if (pages == 2) {
      EXPECT_FALSE(only_ids[1]);  // the later pages ask for whole rows
    }
  }
}

// Writes the upload calls down as text in the order they arrive, so a test can compare a whole
// sequence at once. The lambdas hold this object's address, so it must stay where it was built.
struct UploadStore : FakeStore {
  std::vector<std::string> calls;
  UploadStore() {
    fake->answers["createItem"] = [this](const Array& a) {
      calls.push_back("create " + std::to_string(a[0].as_int()));
      // Only the call handle; the new item's id comes later, with the item_created event.
      return Variant(1);
    };
    fake->answers["startItemUpdate"] = [this](const Array& a) {
      calls.push_back("start " + std::to_string(a[1].as_int()));
      // The update handle is 900 plus the item id, so 555 gives 1455 and 42 gives 942, and the
      // title and submit entries show which item they belong to.
      return Variant(900 + a[1].as_int());
    };
    fake->answers["setItemTitle"] = [this](const Array& a) {
      calls.push_back("title " + std::to_string(a[0].as_int()) + " " + a[1].as_string());
      return Variant(true);
    };
    fake->answers["submitItemUpdate"] = [this](const Array& a) {
      calls.push_back("submit " + std::to_string(a[0].as_int()) + " " + a[1].as_string());
      return Variant();
    };
    fake->answers["activateGameOverlayToWebPage"] = [this](const Array& a) {
      calls.push_back("open " + a[0].as_string());
      return Variant();
    };
  }
};

TEST(UGCItemFlow, ANewItemIsCreatedThenUpdatedThroughASecondObject) {
  UploadStore store;
  // Without an id the object asks for a new item by itself: "create 7001" is recorded although the
  // test calls no create method.
  store::UGCItem creator(*store.steam, *store.kestro);
  std::vector<std::string> seen;
  creator.item_created.connect([&](std::int64_t id) { seen.push_back("created " + std::to_string(id)); });
  creator.item_updated.connect([&](const std::string& link) { seen.push_back("updated " + link); });
  store.fake->events.push_back({"item_created", Array{1, 555, true}});
  store.steam->run_callbacks();
  ASSERT_EQ(creator.get_id(), 555);
  // Given an id, the object goes straight to updating, which is why the recorded calls hold one
  // create only.
  store::UGCItem update(*store.steam, *store.kestro, creator.get_id());
  update.set_title("Hats");
  update.update("new style");
  // The event names no item, and both objects take it. The creator reports the link although the
  // other object sent the update, and each opens the item's page, hence the two equal entries that
  // close the recorded calls.
  store.fake->events.push_back({"item_updated", Array{1, false}});
  store.steam->run_callbacks();
  EXPECT_EQ(seen, (std::vector<std::string>{"created 555", "updated kestro://url/CommunityFilePage/555"}));
  EXPECT_EQ(store.calls, (std::vector<std::string>{
                             "create 7001",
                             // the legal agreement flag opens the agreement even on success
                             "open https://community.kestro.net/sharedfiles/workshoplegalagreement",
                             "start 555", "title 1455 Hats", "submit 1455 new style",
                             "open kestro://url/CommunityFilePage/555", "open kestro://url/CommunityFilePage/555"}));

  // Both objects have had their answer: a later upload's answer reaches neither.
  store.fake->events.push_back({"item_updated", Array{2, false}});
  // Result 2 would be reported as a failure by an object still waiting for an answer, so an empty
  // list shows that neither is listening.
  std::vector<std::string> failures;
  creator.item_update_failed.connect([&](const std::string& m) { failures.push_back(m); });
  update.item_update_failed.connect([&](const std::string& m) { failures.push_back(m); });
  store.steam->run_callbacks();
  EXPECT_TRUE(failures.empty());
}

TEST(UGCItemFlow, RefusalsAreReportedWithTheStoresCode) {
  UploadStore store;
  store::UGCItem creator(*store.steam, *store.kestro);
  std::string created_failure, update_failure;
  creator.item_creation_failed.connect([&](const std::string& m) { created_failure = m; });
  store.fake->events.push_back({"item_created", Array{16, 0, false}});
  store.steam->run_callbacks();
  EXPECT_EQ(created_failure, "Failed creating workshop item. Error: 16");
  // A refused creation leaves the id at 0, the value for having no item.
  EXPECT_EQ(creator.get_id(), 0);

  store::UGCItem existing(*store.steam, *store.kestro, 42);
  bool created = false;
  existing.item_created.connect([&](std::int64_t) { created = true; });
  existing.item_update_failed.connect([&](const std::string& m) { update_failure = m; });
  existing.update();
  store.fake->events.push_back({"item_updated", Array{8, false}});
  store.steam->run_callbacks();
  EXPECT_EQ(update_failure, "Failed updated workshop item. Error: 8");
  EXPECT_FALSE(created);
  // With no argument, update sends "Initial commit" as its change note; 942 is the handle for item
  // 42.
  EXPECT_EQ(store.calls.back(), "submit 942 Initial commit");
}

TEST(UGCItemFlow, TheStoresCodesAreSaidInWords) {
  // Known codes are followed by words in brackets; one without words, such as 16, stays a bare
  // number.
  const struct {
    std::int64_t code;
    const char* said;
  } cases[] = {{2, "2 (the store could not carry it out)"},
               {9, "9 (a file to upload is missing or cannot be read)"},
               {15, "15 (access denied: the item is not yours)"},
               {16, "16"}};
  // Each code goes through a refused creation and a refused update, because both messages end in
  // the same wording. A fresh store per code keeps the objects and events of one round out of the
  // next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    UploadStore store;
    store::UGCItem creator(*store.steam, *store.kestro);
    std::string created_failure;
    creator.item_creation_failed.connect([&](const std::string& m) { created_failure = m; });
    store.fake->events.push_back({"item_created", Array{c.code, 0, false}});
    store.steam->run_callbacks();
    EXPECT_EQ(created_failure, std::string("Failed creating workshop item. Error: ") + c.said);

    store::UGCItem existing(*store.steam, *store.kestro, 42);
    std::string update_failure;
    existing.item_update_failed.connect([&](const std::string& m) { update_failure = m; });
    existing.update();
    store.fake->events.push_back({"item_updated", Array{c.code, false}});
    store.steam->run_callbacks();
    EXPECT_EQ(update_failure, std::string("Failed updated workshop item. Error: ") + c.said);
  }
}

}  // namespace
}  // namespace workshop_testing

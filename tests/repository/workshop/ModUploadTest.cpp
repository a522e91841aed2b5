// The Workshop mod uploader against the stand-in store: a new item created and then updated with a change
// note, the saved fields read back, and folders that must not be sent.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "repository/workshop/ModUpload.h"
#include "store/workshop/WorkshopFixture.h"

namespace {

using namespace workshop_testing;
using repository::ModUploadData;

// The eight bytes that open a PNG file, then text that is no picture data. Uploads in these tests
// succeed with it, so the check on preview.png looks at the start of the file and does not decode
// the picture.
const std::string PNG_BYTES = std::string("\x89PNG\r\n\x1a\n", 8) + "rest of a picture";

// Parsing runs with exceptions off, so a missing or malformed item file gives a discarded value,
// and the failure shows up where the test uses that value.
nlohmann::json served_item(const fs::path& items, std::int64_t id) {
  std::ifstream in(items / std::to_string(id) / store::WORKSHOP_ITEM_FILE);
  return nlohmann::json::parse(in, nullptr, false);
}

// Binary mode keeps the bytes exact for the picture comparison. A file that cannot be opened reads
// as an empty string, so a comparison with expected text also fails when the file is missing.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a folder that is ready to upload: one zip and a preview. The store is not
// started here; each test calls start() itself, which lets it place items or extra files first.
class ModUploadTest : public WorkshopTest {
 protected:
  void SetUp() override {
    WorkshopTest::SetUp();
    dir_ = user_ / std::string(repository::MOD_UPLOAD_FOLDER);
    write_text(dir_ / "my_mod.zip", "zip one");
    write_text(dir_ / "preview.png", PNG_BYTES);
  }

  // Uploads and waits for the page link or the failure.
  std::string upload(repository::WorkshopModUploader& up, const ModUploadData& data, const std::string& note) {
    // The handlers below write into these locals by reference, so each call gets its own uploader:
    // the second upload in the first test goes through a new one. Both are connected before
    // upload() so that no early signal is missed.
    std::string link, why;
    up.item_updated.connect([&](const std::string& l) { link = l; });
    up.failed.connect([&](const std::string& w) { why = w; });
    engine::Expected<void> started = up.upload(data, note);
    EXPECT_TRUE(started) << (started ? "" : started.error());
    // ASSERT macros need a void function, so a refusal is recorded with EXPECT and the return is
    // written out. The caller sees it as an empty link.
    if (!started) return {};
    // Either signal ends the wait, so a failed upload is reported with its reason on the next line
    // and not as a bare timeout.
    EXPECT_TRUE(wait_until([&] { return !link.empty() || !why.empty(); }));
    EXPECT_EQ(why, "");
    return link;
  }

  // The folder handed to the uploader; its mod data file is saved here as well.
  fs::path dir_;
};

TEST_F(ModUploadTest, CreatesThenUpdatesWithTheChangeNote) {
  start("alice");
  repository::WorkshopModUploader up(*steam_, *kestro_, dir_);
  std::int64_t created = 0;
  up.item_created.connect([&](std::int64_t id) {
    created = id;
    // The id is on disk before the update goes out.
    const std::optional<ModUploadData> saved = repository::load_mod_data(dir_);
    // A failed ASSERT leaves this handler and not the test, which carries on waiting for the link.
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->id, std::to_string(id));
  });
  // The name has spaces around it and the tags are out of table order. The item must come back as
  // "Big Mod" with Character before Tool.
  const ModUploadData first{"  Big Mod ", "does things", "", {"Tool", "Character"}};
  const std::string link = upload(up, first, "first");
  // Stays 0 if item_created was not signalled. The test stops then, because the paths below are
  // built from this id.
  ASSERT_GT(created, 0);
  EXPECT_NE(link.find(std::to_string(created)), std::string::npos);
  nlohmann::json meta = served_item(items_, created);
  EXPECT_EQ(meta["title"], "Big Mod");
  EXPECT_EQ(meta["description"], "does things");
  EXPECT_EQ(meta["tags"], nlohmann::json::array({"Character", "Tool"}));
  EXPECT_EQ(meta["visibility"], 0);
  EXPECT_EQ(meta["change_notes"], nlohmann::json::array({"first"}));
  // Only the zips and the preview are published; the preview is kept beside them.
  EXPECT_EQ(read_text(items_ / std::to_string(created) / "my_mod.zip"), "zip one");
  EXPECT_TRUE(fs::exists(items_ / std::to_string(created) / "preview.png"));
  // The data file is in the uploaded folder by this time, as the item_created handler checked, yet
  // it must not reach the item.
  EXPECT_FALSE(fs::exists(items_ / std::to_string(created) / std::string(repository::MOD_UPLOAD_DATA_FILE)));
  EXPECT_EQ(read_text(items_ / std::to_string(created) / ".preview"), PNG_BYTES);

  // The second upload updates the same item: no new item, the note appended.
  write_text(dir_ / "my_mod.zip", "zip two");
  std::int64_t second_created = 0;
  repository::WorkshopModUploader again(*steam_, *kestro_, dir_);
  again.item_created.connect([&](std::int64_t id) { second_created = id; });
  // The loaded data carries the id saved by the first upload. That id makes this an update, so
  // item_created must stay silent and second_created must stay 0.
  ModUploadData next = *repository::load_mod_data(dir_);
  next.desc = "does more";
  EXPECT_FALSE(upload(again, next, "fixed the stage").empty());
  EXPECT_EQ(second_created, 0);
  meta = served_item(items_, created);
  EXPECT_EQ(meta["description"], "does more");
  EXPECT_EQ(meta["change_notes"], nlohmann::json::array({"first", "fixed the stage"}));
  EXPECT_EQ(read_text(items_ / std::to_string(created) / "my_mod.zip"), "zip two");
  EXPECT_FALSE(fs::exists(items_ / std::to_string(created + 1)));
}

// Anything in the folder but its .zip files and preview.png is named in the log and never published.
TEST_F(ModUploadTest, OnlyTheZipsAndThePreviewArePublished) {
  write_text(dir_ / "notes.txt", "private notes");
  // A file in a subfolder: the log must name it by its path relative to the folder,
  // keys/secret.pem.
  write_text(dir_ / "keys" / "secret.pem", "a key");
  write_text(dir_ / "second.zip", "zip two");
  start("alice");
  // Capturing starts before the upload, since the message about left-out files is logged during
  // it.
  engine::LogCapture log;
  repository::WorkshopModUploader up(*steam_, *kestro_, dir_);
  std::int64_t created = 0;
  up.item_created.connect([&](std::int64_t id) { created = id; });
  ASSERT_FALSE(upload(up, {"Mod", "d", "", {"Tool"}}, "first").empty());
  ASSERT_GT(created, 0);
  const fs::path item = items_ / std::to_string(created);
  std::vector<std::string> published;
  for (const auto& entry : fs::recursive_directory_iterator(item))
    if (entry.is_regular_file()) published.push_back(fs::relative(entry.path(), item).string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared with
  // the exact list.
  std::sort(published.begin(), published.end());
  EXPECT_EQ(published, (std::vector<std::string>{".preview", "item.json", "my_mod.zip", "preview.png", "second.zip"}));
  EXPECT_TRUE(log.contains("left out of the upload (only .zip files and preview.png are sent): keys/secret.pem, "
                           "notes.txt, workshop_data.json"));
  // The folder itself is as it was.
  EXPECT_EQ(read_text(dir_ / "notes.txt"), "private notes");
}

TEST_F(ModUploadTest, AnotherAccountsItemIsRefusedAndNothingLocalChanges) {
  write_item(items_, 42, {{"title", "theirs"}, {"owner", "bob"}});
  start("alice");
  repository::WorkshopModUploader up(*steam_, *kestro_, dir_);
  std::string why;
  up.failed.connect([&](const std::string& w) { why = w; });
  // The id is well formed, so upload() itself accepts the request; the refusal arrives later
  // through the failed signal.
  ASSERT_TRUE(up.upload({"Mine", "", "42", {"Tool"}}, "take over"));
  ASSERT_TRUE(wait_until([&] { return !why.empty(); }));
  EXPECT_EQ(served_item(items_, 42)["title"], "theirs");
  EXPECT_EQ(read_text(dir_ / "my_mod.zip"), "zip one");
  // The set-up above writes no data file, so the id read here was saved by the refused upload. The
  // zip and the other account's item are what stay unchanged.
  EXPECT_EQ(repository::load_mod_data(dir_)->id, "42");
}

TEST(ModUploadData, SavedOnOneLineInKeyOrderAndReadBack) {
  // The process id in the name keeps test runs that overlap from sharing a folder.
  const fs::path dir = fs::temp_directory_path() / ("sf_modupload_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ASSERT_TRUE(repository::save_mod_data(dir, {" N\"ame ", " line1\nline2 ", " 12 ", {"Tool", "Nope", "Character"}}));
  const std::string text = read_text(dir / std::string(repository::MOD_UPLOAD_DATA_FILE));
  // The text is compared exactly: outer spaces trimmed, inner quote and newline escaped, the
  // unknown tag gone, and one newline at the end.
  EXPECT_EQ(text, "{\"name\":\"N\\\"ame\",\"desc\":\"line1\\nline2\",\"id\":\"12\",\"tags\":[\"Character\",\"Tool\"]}\n");
  const ModUploadData back{"N\"ame", "line1\nline2", "12", {"Character", "Tool"}};
  EXPECT_EQ(repository::load_mod_data(dir), back);

  // Unknown tags are dropped and the rest come back in table order; missing keys give empty fields.
  write_text(dir / std::string(repository::MOD_UPLOAD_DATA_FILE),
             R"({"tags":["Contains AI Code","Stage","Other",3],"name":7})");
  // Values of the wrong type count as absent: the name 7 becomes an empty string and the tag 3 is
  // dropped.
  EXPECT_EQ(repository::load_mod_data(dir), (ModUploadData{"", "", "", {"Stage", "Contains AI Code"}}));
  for (const char* bad : {"[1,2]", "not json", ""}) {
    write_text(dir / std::string(repository::MOD_UPLOAD_DATA_FILE), bad);
    EXPECT_FALSE(repository::load_mod_data(dir)) << bad;
  }
  fs::remove_all(dir);
}

// Blank text gives 0, meaning no item yet, while malformed text gives no value at all. The last
// case is all digits but exceeds the largest 64-bit signed number, 9223372036854775807, so it must
// be refused and not wrap.
TEST(ModUploadData, ItemIdsArePlainDecimalNumbers) {
  const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases = {
      {"", 0}, {"  ", 0}, {" 123 ", 123}, {"-5", std::nullopt}, {"12a", std::nullopt},
      {"0x10", std::nullopt}, {"1e5", std::nullopt}, {"9999999999999999999", std::nullopt}};
  for (const auto& [text, id] : cases) EXPECT_EQ(repository::parse_item_id(text), id) << text;
}

TEST_F(ModUploadTest, FoldersThatMustNotBeSentAreRefusedBeforeAnythingGoesOut) {
  start("alice");
  // make changes a freshly rebuilt folder, and reason is a piece of text the refusal must contain.
  struct Case {
    const char* what;
    std::function<void()> make;
    ModUploadData data;
    std::string reason;
  };
  const fs::path outside = root_ / "secret.txt";
  write_text(outside, "private");
  const std::vector<Case> cases = {
      {"link to a file outside", [&] { fs::create_symlink(outside, dir_ / "notes.txt"); }, {"M", "", "", {"Tool"}},
       "is a link"},
      {"link to the user folder", [&] { fs::create_directory_symlink(user_, dir_ / "all"); }, {"M", "", "", {"Tool"}},
       "is a link"},
      {"no zip", [&] { fs::remove(dir_ / "my_mod.zip"); }, {"M", "", "", {"Tool"}}, "no .zip"},
      {"preview not a PNG", [&] { write_text(dir_ / "preview.png", "GIF89a"); }, {"M", "", "", {"Tool"}},
       "preview.png"},
      {"id not a number", [] {}, {"M", "", "../1", {"Tool"}}, "whole number"},
      {"blank name", [] {}, {"   ", "", "", {"Tool"}}, "no name"},
      {"no known tag", [] {}, {"M", "", "", {"Made Up"}}, "no tag"},
  };
  for (const Case& c : cases) {
    // Each case starts from a valid folder, so its own change is the sole cause of the refusal.
    // remove_all deletes a link itself and does not follow it, which matters here because one case
    // links to the user folder that contains this one.
    fs::remove_all(dir_);
    write_text(dir_ / "my_mod.zip", "zip one");
    write_text(dir_ / "preview.png", PNG_BYTES);
    c.make();
    repository::WorkshopModUploader up(*steam_, *kestro_, dir_);
    bool answered = false;
    up.item_created.connect([&](std::int64_t) { answered = true; });
    const engine::Expected<void> started = up.upload(c.data, "note");
    ASSERT_FALSE(started) << c.what;
    EXPECT_NE(started.error().find(c.reason), std::string::npos) << c.what << ": " << started.error();
    // Running the callbacks for a while gives a request that slipped out time to be answered;
    // without it, the check below would pass too early.
    for (int i = 0; i < 20; ++i) steam_->run_callbacks();
    EXPECT_FALSE(answered) << c.what;
  }
  // Nothing was published.
  for (const auto& e : fs::directory_iterator(items_)) EXPECT_EQ(e.path().filename().string()[0], '.');
  EXPECT_EQ(read_text(outside), "private");
}

}  // namespace

// The upload client against the stand-in, signed in by the stand-in's own e-mail code: what it sends,
// what the stand-in then lists, the checks before anything is sent, hostile answers and failures
// midway (which leave the local files as they were).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "repository/ModIO.h"
#include "repository/ModIOAuth.h"
#include "repository/ModIOUploads.h"
#include "repository/Multipart.h"
#include "repository/RepositoryStandIn.h"
#include "repository/RepositoryWait.h"
#include "repository/StandInTransport.h"

namespace repository {
namespace {

// Every signal of one upload client, as "name: arguments".
struct Outcomes {
  // Attach it before the operation starts, since some refusals are signalled before the call
  // returns. The slots write into this object and are tied to `context`, so they end with it, and
  // a later signal from the same client does not reach a recorder that is gone.
  explicit Outcomes(ModIOUploadAPI& api) {
    // Builds one slot for each signal name. Success with id 5 is recorded as "mod_created: 5",
    // which tests later take apart at the space.
    auto made = [this](const char* name) {
      return [this, name](qint64 id, const QJsonObject& data) {
        list.append(QString("%1: %2").arg(name).arg(id));
        // Holds the data of the latest success; a failure leaves it as it was.
        last = data;
      };
    };
    auto failed = [this](const char* name) {
      // Name and message are filled in by one arg() call. With two calls in a row, a "%1" inside
      // the message could be taken for a place to fill.
      return [this, name](const QString& m) { list.append(QString("%1: %2").arg(name, m)); };
    };
    QObject::connect(&api, &ModIOUploadAPI::mod_created, &context, made("mod_created"));
    QObject::connect(&api, &ModIOUploadAPI::guide_created, &context, made("guide_created"));
    QObject::connect(&api, &ModIOUploadAPI::collection_created, &context, made("collection_created"));
    QObject::connect(&api, &ModIOUploadAPI::file_upload_done, &context, made("file_upload_done"));
    QObject::connect(&api, &ModIOUploadAPI::mod_create_failed, &context, failed("mod_create_failed"));
    QObject::connect(&api, &ModIOUploadAPI::guide_create_failed, &context, failed("guide_create_failed"));
    QObject::connect(&api, &ModIOUploadAPI::collection_create_failed, &context,
                     failed("collection_create_failed"));
    QObject::connect(&api, &ModIOUploadAPI::file_upload_failed, &context, failed("file_upload_failed"));
    // Kept apart from the list, so that the list holds only how requests ended and its positions
    // match the order of the outcomes.
    QObject::connect(&api, &ModIOUploadAPI::file_upload_started, &context,
                     [this](qint64 total) { started.append(total); });
  }
  // The next outcome after `count` outcomes.
  QString wait(int count = 0) {
    // Outcomes are numbered from 0: wait() gives the first and wait(1) the second, at once if it
    // is already there. If none comes, value() gives an empty text instead of reading past the
    // end, and the caller's comparison fails.
    wait_until([&] { return list.size() > count; });
    return list.value(count);
  }
  QObject context;
  QStringList list;
  QJsonObject last;
  QList<qint64> started;
};

// Each test starts with a client that is signed in through the real code exchange, plus a logo and
// a zip on disk. Checks that need another state, such as signed out or expired, build their own
// objects around the same client or folder.
class ModIOUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    ASSERT_NO_FATAL_FAILURE(serve_standin(standin_, settings_));
    // Short, so that the upload which never gets an answer ends within a few seconds.
    settings_.write_timeout_ms = 3000;
    client_ = std::make_unique<ModIO>(ModIOConfig{7, "key", "", "steam", false}, settings_);
    auth_ = make_auth(*client_);
    // The sign-in has to be complete before a test uploads anything, because uploads without one
    // are refused.
    sign_in(*auth_);
    api_ = std::make_unique<ModIOUploadAPI>(*client_, *auth_);
    logo_ = write("logo.png", "\x89PNG\r\n\x1a\nlogo bytes");
    QByteArray zip("PK\x03\x04");
    // The pattern repeats every 251 bytes, which does not line up with block sizes that are powers
    // of two, so a lost or swapped block shows in the comparison. With the four bytes before it,
    // the file has 200,004 bytes.
    for (int i = 0; i < 200000; ++i) zip.append(static_cast<char>(i % 251));
    zip_ = write("night-stage.zip", zip);
  }

  // The folder decides who is signed in: without `user` it is the fixture's own, where the token
  // is kept, and an empty folder gives a signed-out client.
  std::unique_ptr<ModIOAuth> make_auth(ModIO& client, const QString& user = {}) {
    ModIOAuth::Options options;
    options.device_id = "device-1";
    return std::make_unique<ModIOAuth>(client, (user.isEmpty() ? dir_.path() : user).toStdString(), options);
  }

  void sign_in(ModIOAuth& auth) {
    bool done = false;
    // Declared after `done` and so destroyed before it, which ends the connection before the flag
    // it writes to is gone.
    QObject context;
    QObject::connect(&auth, &ModIOAuth::user_updated, &context, [&done] { done = true; });
    auth.request_email_code("maker@example.org");
    ASSERT_TRUE(wait_until([&] { return !standin_.mailed_codes().isEmpty(); }));
    ASSERT_TRUE(wait_until([&] { return !auth.is_busy(); }));
    // The newest code counts, should more than one have been mailed.
    auth.submit_email_code(standin_.mailed_codes().back().code);
    ASSERT_TRUE(wait_until([&] { return done; }));
    ASSERT_TRUE(auth.is_logged_in());
  }

  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // The file is closed on return, which writes its buffer out, so the path is ready for use as
    // soon as the caller has it.
    return file.fileName();
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Keeps only the value, not the status. If no answer comes it returns null, on which the lookups
  // in the tests find nothing and their checks fail.
  QJsonValue get(const std::function<void(Callback)>& operation) {
    std::optional<QJsonValue> got;
    operation(Callback{&target_, [&got](const QJsonValue& p, int, const QVariantList&) { got = p; }});
    EXPECT_TRUE(wait_until([&] { return got.has_value(); }));
    return got.value_or(QJsonValue());
  }

  // Keeps order and repeats, so a test can compare the form exactly as it was sent.
  static QStringList names(const QList<StandInFormPart>& form) {
    QStringList out;
    for (const StandInFormPart& part : form) out.append(QString::fromUtf8(part.name));
    return out;
  }
  // Gives an empty object when the id is not on the page, so a missing entry shows up as an empty
  // field in the caller's check.
  static QJsonObject with_id(const QJsonValue& page, qint64 id) {
    for (const QJsonValue& v : page["data"].toArray())
      if (v["id"].toInteger() == id) return v.toObject();
    return {};
  }
  // Counts by path, so a read of one of these lists counts as well. Compare the number before and
  // after a step that reads none of them. Of the file uploads it sees only those for mod 101.
  int posts() const {
    return standin_.requests("/v1/games/7/mods") + standin_.requests("/v1/games/7/guides") +
           standin_.requests("/v1/games/7/collections") + standin_.requests("/v1/games/7/mods/101/files");
  }

  QTemporaryDir dir_;
  QObject target_;
  RepositorySettings settings_;
  RepositoryStandIn standin_;
  std::unique_ptr<ModIO> client_;
  std::unique_ptr<ModIOAuth> auth_;
  // Built from the client and the sign-in and declared after both, so it is destroyed before them.
  std::unique_ptr<ModIOUploadAPI> api_;
  QString logo_;
  QString zip_;
};

TEST_F(ModIOUploadTest, NewModWithLogoThenItsFileAppearInTheReads) {
  Outcomes outcomes(*api_);
  // "Stage" is passed twice on purpose: tags are sent as given, so the form has three tags[] parts
  // and the listed mod three tags.
  api_->create_mod("Night Stage 2", "A stage after midnight", "Long text", logo_,
                   {"Stage", "Night", "Stage"});
  const QString created = outcomes.wait();
  ASSERT_TRUE(created.startsWith("mod_created: ")) << created.toStdString();
  // Takes the text after the first space, so "mod_created: 5" gives 5. A failure text would turn
  // into 0, hence the check on the prefix first.
  const qint64 mod_id = created.section(' ', 1).toLongLong();
  EXPECT_GT(mod_id, 0);
  EXPECT_EQ(outcomes.last["name"].toString(), "Night Stage 2");

  const auto headers = standin_.last_headers();
  EXPECT_EQ(headers.value("authorization"), "Bearer " + auth_->get_access_token().toUtf8());
  EXPECT_TRUE(headers.value("content-type").startsWith("multipart/form-data; boundary=----ModIOBoundary"));
  EXPECT_EQ(headers.value("accept"), "application/json");
  EXPECT_EQ(headers.value("origin"), "https://trovix.io");
  const QList<StandInFormPart> form = standin_.last_form();
  EXPECT_EQ(names(form),
            (QStringList{"name", "summary", "description", "visible", "tags[]", "tags[]", "tags[]", "logo"}));
  // The fourth part is `visible`: a mod is sent as visible unless told otherwise, while a
  // collection is sent with 0.
  EXPECT_EQ(form[3].bytes, "1");
  // Only the file's name is sent, not the folder it lies in.
  EXPECT_EQ(form.back().filename, "logo.png");
  EXPECT_EQ(form.back().type, "image/png");
  EXPECT_EQ(standin_.uploaded_logo(QString("mods/%1").arg(mod_id)), read(logo_));

  const QJsonObject listed = with_id(get([&](Callback c) { client_->request_mods_page({}, c); }), mod_id);
  EXPECT_EQ(listed["summary"].toString(), "A stage after midnight");
  EXPECT_EQ(listed["tags"].toArray().size(), 3);

  // The version is empty, yet its part is still sent, as the list of names below shows.
  api_->upload_file(mod_id, zip_, "", "First cut");
  const QString uploaded = outcomes.wait(1);
  ASSERT_TRUE(uploaded.startsWith("file_upload_done: ")) << uploaded.toStdString();
  const qint64 file_id = uploaded.section(' ', 1).toLongLong();
  ASSERT_EQ(outcomes.started.size(), 1);
  // The announced total covers the whole body, with the other fields and the part headers, so it
  // is larger than the zip alone.
  EXPECT_GT(outcomes.started[0], read(zip_).size());
  EXPECT_EQ(names(standin_.last_form()), (QStringList{"version", "changelog", "active", "filedata"}));
  EXPECT_EQ(standin_.last_form()[2].bytes, "true");
  EXPECT_EQ(standin_.last_form()[3].type, "application/zip");
  // Compares each byte of what arrived, which a matching size would not prove.
  EXPECT_EQ(standin_.uploaded_file(file_id), read(zip_));

  const QJsonValue files = get([&](Callback c) { client_->request_mod_files(mod_id, c); });
  const QJsonObject file = files["data"].toArray().first().toObject();
  EXPECT_EQ(file["id"].toInteger(), file_id);
  EXPECT_EQ(file["filename"].toString(), "night-stage.zip");
  EXPECT_EQ(file["filesize"].toInteger(), read(zip_).size());
  EXPECT_EQ(file["changelog"].toString(), "First cut");
  EXPECT_EQ(file["filehash"]["md5"].toString(),
            QCryptographicHash::hash(read(zip_), QCryptographicHash::Md5).toHex());

  // A further file of an existing mod goes first in its list.
  const QString v2 = write("v2.ZIP", "PK\x03\x04 second");
  // The extension is accepted in capitals, and the name keeps them in the listing.
  api_->upload_file(101, v2, "2.0");
  ASSERT_TRUE(outcomes.wait(2).startsWith("file_upload_done: ")) << outcomes.list.join(" | ").toStdString();
  const QJsonValue mod_files = get([&](Callback c) { client_->request_mod_files(101, c); });
  EXPECT_EQ(mod_files["data"][0]["version"].toString(), "2.0");
  EXPECT_EQ(mod_files["data"][0]["filename"].toString(), "v2.ZIP");
}

TEST_F(ModIOUploadTest, GuidesAndCollectionsAppearInTheReads) {
  Outcomes outcomes(*api_);
  // The content is only a rough likeness of the format; the type sent with it follows from the
  // name.
  const QString logo = write("guide.webp", "RIFF....WEBP");
  api_->create_guide("Frame traps", "How to keep the pressure on", "Text", logo, {"Offense"});
  const QString guide = outcomes.wait();
  ASSERT_TRUE(guide.startsWith("guide_created: ")) << guide.toStdString();
  EXPECT_EQ(standin_.last_form().back().type, "image/webp");
  const QJsonObject listed = with_id(get([&](Callback c) { client_->request_guides_page({}, c); }),
                                     guide.section(' ', 1).toLongLong());
  EXPECT_EQ(listed["name"].toString(), "Frame traps");

  // Mod 101 is given twice and stays twice: in the form, in the listed collection and in the count
  // of its mods.
  api_->create_collection("Night pack", "", "", logo_, {101, 103, 101});
  const QString collection = outcomes.wait(1);
  ASSERT_TRUE(collection.startsWith("collection_created: ")) << collection.toStdString();
  const QList<StandInFormPart> form = standin_.last_form();
  EXPECT_EQ(names(form), (QStringList{"name", "summary", "description", "visible", "collection_tags",
                                      "mod_ids[]", "mod_ids[]", "mod_ids[]", "logo"}));
  EXPECT_EQ(form[3].bytes, "0");
  // A collection has no tags to pass here, but the part is sent empty instead of being left out.
  EXPECT_EQ(form[4].bytes, "");
  const qint64 id = collection.section(' ', 1).toLongLong();
  EXPECT_EQ(with_id(get([&](Callback c) { client_->request_collections_page({}, c); }), id)["mods"].toArray(),
            (QJsonArray{101, 103, 101}));
  const QJsonValue mods = get([&](Callback c) { client_->request_collection_mods(id, c); });
  EXPECT_EQ(mods["data"].toArray().size(), 3);

  // No mod ids: no mod_ids[] part, the empty collection_tags still there.
  api_->create_collection("Empty", "", "", logo_, {}, true);
  ASSERT_TRUE(outcomes.wait(2).startsWith("collection_created: "));
  EXPECT_EQ(names(standin_.last_form()),
            (QStringList{"name", "summary", "description", "visible", "collection_tags", "logo"}));
  // The last argument of create_collection sets `visible`, which is 0 when it is not given.
  EXPECT_EQ(standin_.last_form()[3].bytes, "1");
}

TEST_F(ModIOUploadTest, ChecksBeforeSendingSendNothing) {
  // Nobody has signed in with this folder, so a client made on it finds no kept token.
  QTemporaryDir other;
  auto signed_out = make_auth(*client_, other.path());
  ModIOUploadAPI logged_out(*client_, *signed_out);
  // The same kept token read a century later: expired.
  ModIOAuth::Options late;
  late.device_id = "device-1";
  late.now_s = [] { return std::int64_t{4102444800}; };
  // Uses the same folder and device id as the fixture's signed-in client, so there is a token to
  // find and the refusal comes from its age.
  ModIOAuth expired(*client_, dir_.path().toStdString(), late);
  ModIOUploadAPI expired_api(*client_, expired);
  // The game id is 0 but the sign-in is valid, so the check for the game id is the one that
  // answers.
  ModIO no_game(ModIOConfig{0, "key", "", "steam", false}, settings_);
  ModIOUploadAPI unconfigured(no_game, *auth_);
  // The file exists and can be read, which leaves the extension as the only reason to refuse it.
  const QString seven = write("mod.7z", "7z");
  const QString missing = dir_.filePath("gone.png");
  const QString unreadable = write("locked.png", "x");
  QFile::setPermissions(unreadable, QFileDevice::Permissions());
  // Root can open a file without any permissions. The unreadable logo is therefore tried only
  // where opening really fails.
  const bool root = QFile(unreadable).open(QIODevice::ReadOnly);
  // Each row breaks one condition and keeps the others, so its message shows which check answered.
  // The description row is one byte over its bound, as 'd' takes a single byte.
  const struct Case {
    const char* what;
    ModIOUploadAPI* api;
    std::function<void(ModIOUploadAPI&)> call;
    QString outcome;
  } cases[] = {
      {"signed out", &logged_out, [&](ModIOUploadAPI& a) { a.create_mod("M", "S", "", logo_); },
       "mod_create_failed: Not logged in to Trovix"},
      {"signed out file", &logged_out, [&](ModIOUploadAPI& a) { a.upload_file(101, zip_); },
       "file_upload_failed: Not logged in to Trovix"},
      {"an expired sign-in", &expired_api, [&](ModIOUploadAPI& a) { a.upload_file(101, zip_); },
       "file_upload_failed: Not logged in to Trovix"},
      {"no game id", &unconfigured, [&](ModIOUploadAPI& a) { a.create_guide("G", "S", "", logo_); },
       "guide_create_failed: Trovix game_id is not configured"},
      {"no logo", api_.get(), [&](ModIOUploadAPI& a) { a.create_mod("M", "S", ""); },
       "mod_create_failed: A logo image is required"},
      {"a logo path naming no file", api_.get(),
       [&](ModIOUploadAPI& a) { a.create_collection("C", "", "", missing); },
       "collection_create_failed: A logo image is required"},
      {"missing zip", api_.get(), [&](ModIOUploadAPI& a) { a.upload_file(101, dir_.filePath("no.zip")); },
       "file_upload_failed: Zip not found: " + dir_.filePath("no.zip")},
      {"not a zip", api_.get(), [&](ModIOUploadAPI& a) { a.upload_file(101, seven); },
       "file_upload_failed: Only .zip files can be uploaded"},
      {"a bad field name cannot come in: a value over the bound", api_.get(),
       [&](ModIOUploadAPI& a) { a.create_mod("M", "S", QString(MAX_FIELD_BYTES + 1, 'd'), logo_); },
       "mod_create_failed: The description is too long"},
  };
  const int before = posts();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recorder for each row, so its list starts empty and has to hold exactly one outcome.
    Outcomes outcomes(*c.api);
    c.call(*c.api);
    // Refusals are answered before the call returns.
    EXPECT_EQ(outcomes.list, QStringList{c.outcome});
    // The start signal would mean that a body had already been put together and its sending
    // announced.
    EXPECT_TRUE(outcomes.started.isEmpty());
  }
  if (!root) {
    Outcomes outcomes(*api_);
    api_->create_mod("M", "S", "", unreadable);
    EXPECT_EQ(outcomes.list, QStringList{"mod_create_failed: Could not read logo: " + unreadable});
  }
  settle();
  EXPECT_EQ(posts(), before);
}

TEST_F(ModIOUploadTest, LogoTypesFollowTheExtension) {
  // Each file has the same three bytes, so the type can only come from the name. Case does not
  // matter, and an extension without a type of its own, such as gif, is sent as image/jpeg.
  const struct {
    const char* name;
    const char* type;
  } cases[] = {
      {"a.PNG", "image/png"}, {"b.webp", "image/webp"}, {"c.jpeg", "image/jpeg"}, {"d.gif", "image/jpeg"}};
  Outcomes outcomes(*api_);
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    api_->create_mod("M", "S", "", write(c.name, "img"));
    // One recorder serves all the rows, so `n` has to move on with each one; otherwise the wait
    // would return the first row's outcome again.
    ASSERT_TRUE(outcomes.wait(n++).startsWith("mod_created: "));
    EXPECT_EQ(standin_.last_form().back().type, c.type);
    EXPECT_EQ(standin_.last_form().back().filename, c.name);
  }
}

TEST_F(ModIOUploadTest, HostileAnswersFailWithTheirReason) {
  const QString mods = "/v1/games/7/mods";
  const QString files = "/v1/games/7/mods/101/files";
  // The message is taken from the most telling part of the answer: the field errors with the first
  // text of each, then a message, a description, a plain text, and last the status. "{}" with one
  // byte less padding than the cap has MAX_RESPONSE_BYTES + 1 bytes. Following the 307 would
  // repeat the post at the other host; left alone, its empty body is simply not JSON. A missing id
  // fails a new mod, but a file upload still counts as done, with id 0.
  const struct Case {
    const char* what;
    QString path;
    RepositoryStandIn::Override answer;
    QString outcome;
  } cases[] = {
      {"field errors",
       mods,
       {422, R"({"error":{"code":422},"errors":{"name":["Too short","Bad"],"logo":"Wrong size"}})"},
       "mod_create_failed: Trovix: name: Too short | logo: Wrong size"},
      {"an error message",
       mods,
       {404, R"({"error":{"code":404,"message":"No such game"}})"},
       "mod_create_failed: Trovix: No such game"},
      {"an error description",
       mods,
       {403, R"({"error":{"error_description":"Banned"}})"},
       "mod_create_failed: Trovix: Banned"},
      {"an error text", mods, {400, R"({"error":"bad_request"})"}, "mod_create_failed: Trovix: bad_request"},
      {"an empty object", mods, {500, "{}"}, "mod_create_failed: Trovix: HTTP 500"},
      {"an error page",
       mods,
       {502, "<html>Bad gateway</html>"},
       "mod_create_failed: Invalid JSON response from Trovix"},
      {"a list, not an object", mods, {201, "[1,2]"}, "mod_create_failed: Invalid JSON response from Trovix"},
      {"no id", mods, {201, R"({"name":"x"})"}, "mod_create_failed: No mod ID in response"},
      {"id 0", mods, {201, R"({"id":0})"}, "mod_create_failed: No mod ID in response"},
      {"one byte over the cap",
       mods,
       {201, "{}", {}, MAX_RESPONSE_BYTES - 1},
       "mod_create_failed: Response from Trovix was too large"},
      {"over the cap without a length",
       mods,
       {201, "{}", {}, MAX_RESPONSE_BYTES + 100, false, true},
       "mod_create_failed: Response from Trovix was too large"},
      {"a redirect is not followed",
       mods,
       {307, "", "https://evil.test/steal"},
       "mod_create_failed: Invalid JSON response from Trovix"},
      {"a file done without an id", files, {201, R"({"filename":"x.zip"})"}, "file_upload_done: 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Replaces the row before it when the path is the same, so each row meets its own answer.
    standin_.set_override(c.path, c.answer);
    Outcomes outcomes(*api_);
    if (c.path == files)
      api_->upload_file(101, zip_);
    else
      api_->create_mod("M", "S", "", logo_);
    EXPECT_EQ(outcomes.wait(), c.outcome);
    // Waits a little longer, so that a second signal for the same request would be noticed.
    settle(50);
    EXPECT_EQ(outcomes.list.size(), 1);
  }
  // "At the cap" passes the size check.
  standin_.set_override(mods, {201, R"({"id":5})", {}, MAX_RESPONSE_BYTES - 8});
  // The JSON has 8 bytes and the padding is MAX_RESPONSE_BYTES - 8, so the answer is exactly as
  // large as allowed and its id is read.
  Outcomes outcomes(*api_);
  api_->create_mod("M", "S", "", logo_);
  EXPECT_EQ(outcomes.wait(), "mod_created: 5");
}

TEST_F(ModIOUploadTest, FailuresMidwayLeaveTheFilesAndSayWhy) {
  // Copies of both files from before the failures, to compare with at the end.
  const QByteArray zip_before = read(zip_);
  const QByteArray logo_before = read(logo_);
  // A server that takes the upload and never answers: the time limit ends it.
  standin_.set_override("/v1/games/7/mods/101/files", {201, "{", {}, 0, true});
  Outcomes stalled(*api_);
  QElapsedTimer clock;
  clock.start();
  api_->upload_file(101, zip_);
  const QString outcome = stalled.wait();
  EXPECT_TRUE(outcome.startsWith("file_upload_failed: Network error: ")) << outcome.toStdString();
  // The write time-out is 3000 ms; the rest is slack for slow machines.
  EXPECT_LT(clock.elapsed(), 12000);
  EXPECT_EQ(read(zip_), zip_before);

  // A zip that shrinks after the body was built: the send stops and names it.
  QByteArray large(8 * 1024 * 1024, 'q');
  const QString shrinking = write("shrinking.zip", large);
  // The earlier recorder is still connected and hears this outcome too, so the result is read from
  // the new one.
  Outcomes changed(*api_);
  // Uses mod 102, because the answer for 101's files is still the stalling one.
  api_->upload_file(102, shrinking);
  // Runs before control returns to the event loop: the request is prepared for 8 MiB, but the file
  // now ends after 100 bytes.
  QFile::resize(shrinking, 100);
  const QString why = changed.wait();
  EXPECT_EQ(why, "file_upload_failed: Could not read: " + shrinking +
                     " (it changed while it was sent; nothing was uploaded)");
  // The client neither restores nor removes the file; it stays as the test left it.
  EXPECT_EQ(read(shrinking).size(), 100);
  // Mod 102 still lists a single file, so the broken upload added none.
  EXPECT_EQ(get([&](Callback c) { client_->request_mod_files(102, c); })["data"].toArray().size(), 1);
  EXPECT_EQ(read(logo_), logo_before);
}

TEST_F(ModIOUploadTest, CancelDropsOnlyTheMostRecentRequest) {
  Outcomes outcomes(*api_);
  api_->cancel_upload();  // nothing in flight: nothing happens
  api_->create_mod("First", "S", "", logo_);
  // Starts while the first request is still running, which makes this one the most recent.
  api_->create_guide("Second", "S", "", logo_);
  EXPECT_TRUE(api_->has_request_in_flight());
  api_->cancel_upload();
  // False although the mod is still on its way: only the most recent request counts here, and that
  // one was dropped.
  EXPECT_FALSE(api_->has_request_in_flight());
  ASSERT_TRUE(outcomes.wait().startsWith("mod_created: "));
  // The cancelled guide must report neither success nor failure, so the test allows time for
  // either before it counts.
  settle(500);
  EXPECT_EQ(outcomes.list.size(), 1) << outcomes.list.join(" | ").toStdString();
}

TEST_F(ModIOUploadTest, AnAddressOutsideTheServiceGetsNoToken) {
  RepositorySettings elsewhere = settings_;
  // With game 7 the host becomes uploads-7.example.org, which is outside the service. The sign-in
  // is valid, so there is a token that could have been sent.
  elsewhere.api_host_template = "uploads-%1.example.org";
  ModIO client(ModIOConfig{7, "key", "", "steam", false}, elsewhere);
  ModIOUploadAPI api(client, *auth_);
  Outcomes outcomes(api);
  const int before = posts();
  api.create_mod("M", "S", "", logo_);
  // The refusal is there without waiting, so it is decided before any connection; the unchanged
  // count below confirms that nothing arrived.
  EXPECT_EQ(outcomes.list, QStringList{"mod_create_failed: Blocked an untrusted request URL"});
  settle();
  EXPECT_EQ(posts(), before);
}

}  // namespace
}  // namespace repository

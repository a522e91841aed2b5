/*
 * Chains the steps that bring a mod's newest file into the inbox: a lookup of the file list, a
 * second read when the list has no address, the download, and the pending record. Each step is
 * asynchronous and passes its result on through a callback that captures copies of what later
 * steps need. The ModIO object is captured by reference, so it must outlive the pending answers.
 * During the lookup the caller's own object is the target; from the download on, a small carrier
 * object takes its place so that the checks and the record still happen after the caller has gone.
 */
#include "repository/ModIOFetch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "mods/repository/InstallStore.h"
#include "repository/JsonNumbers.h"
#include "repository/ModIO.h"

namespace repository {

namespace {

using mods::repository::InstallStore;
using Outcome = ModFileLookup::Outcome;

void answer(const LookupCallback& callback, const ModFileLookup& found) {
  if (callback.target && callback.answer) callback.answer(found, callback.binds);
}

void answer(const DownloadCallback& callback, bool ok, const QString& payload) {
  if (callback.target && callback.answer) callback.answer(ok, payload, callback.binds);
}

// Goes through compact text because the install store takes the other JSON type. Parsing is told
// not to throw and would give a discarded value on failure.
nlohmann::json to_json(const QJsonObject& object) {
  return nlohmann::json::parse(QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString(), nullptr,
                               false);
}

// Gives an empty string when "download" is missing or not an object, which callers read as no
// address.
QString binary_url(const QJsonValue& record) {
  const QJsonValue download = record["download"];
  return download.isObject() ? download["binary_url"].toString() : QString();
}

// Built anew on each use, so a change of folders between two steps takes effect.
InstallStore install_store(ModIO& modio) {
  const DownloadFolders& folders = modio.download_folders();
  return InstallStore(folders.user_dir, folders.mods_dir);
}

}  // namespace

void find_newest_file(ModIO& modio, std::int64_t mod_id, LookupCallback callback) {
  const QPointer<QObject> target = callback.target;
  modio.request_mod_files(
      mod_id,
      Callback{target, [&modio, mod_id, callback](const QJsonValue& parsed, int code, const QVariantList&) {
                 // Starts as FilesUnreadable, so the early return below needs to set only the
                 // code.
                 ModFileLookup found;
                 found.code = code;
                 // A reply without "data" counts as a failed read, while an empty "data" array is
                 // a valid answer and leads to NoFile.
                 if (!parsed.isObject() || !parsed.toObject().contains("data")) {
                   answer(callback, found);
                   return;
                 }
                 std::vector<QJsonObject> files;
                 for (const QJsonValue& file : parsed["data"].toArray()) {
                   // Elements that are not objects are skipped; a list made up only of those ends
                   // as NoFile too.
                   if (file.isObject()) files.push_back(file.toObject());
                 }
                 if (files.empty()) {
                   found.outcome = Outcome::NoFile;
                   answer(callback, found);
                   return;
                 }
                 // The stable sort keeps the service's order among equal dates: with 100, 300 and
                 // 300 the second entry wins. A missing date reads as 0 and goes last.
                 std::stable_sort(files.begin(), files.end(), [](const QJsonObject& a, const QJsonObject& b) {
                   return a["date_added"].toDouble() > b["date_added"].toDouble();
                 });
                 found.file = files.front();
                 found.url = binary_url(found.file);
                 // The list already gave the address, so the second request is saved.
                 if (!found.url.isEmpty()) {
                   found.outcome = Outcome::Found;
                   answer(callback, found);
                   return;
                 }
                 // Asks for the file's own record. The inner callback works on its own copy of
                 // found, which is why it is mutable, and keeps the file record chosen from the
                 // list.
                 modio.request_modfile_download_url(
                     mod_id, whole_id(found.file.value("id")).value_or(0),
                     Callback{callback.target, [callback, found](const QJsonValue& record, int status,
                                                                 const QVariantList&) mutable {
                                found.code = status;
                                // Separates a record that could not be read, where the HTTP status
                                // is worth showing, from a readable one that simply has no
                                // address.
                                if (!record.isObject() || !record["download"].isObject()) {
                                  found.outcome = Outcome::LinkUnreadable;
                                } else {
                                  found.url = binary_url(record);
                                  found.outcome = found.url.isEmpty() ? Outcome::NoLink : Outcome::Found;
                                }
                                answer(callback, found);
                              }});
               }});
}

// Only the two unreadable outcomes quote the HTTP code, since in the others the service did answer
// properly. A code of 0 is shown as it is.
QString lookup_failure_text(const ModFileLookup& found) {
  switch (found.outcome) {
    case Outcome::Found:
      return {};
    case Outcome::FilesUnreadable:
      return QString("Couldn't get the Trovix file list (HTTP %1).").arg(found.code);
    case Outcome::NoFile:
      return "This Trovix mod has no downloadable file.";
    case Outcome::LinkUnreadable:
      return QString("Couldn't get the Trovix download link (HTTP %1).").arg(found.code);
    case Outcome::NoLink:
      return "Couldn't get the Trovix download link.";
  }
  return {};
}

void download_to_inbox(ModIO& modio, std::int64_t mod_id, const ModFileLookup& found,
                       DownloadCallback callback) {
  // NoLink is let through along with Found: it has a file record to build a path from, and its
  // empty address is handed to the download as it stands. The other outcomes are answered here
  // with their text.
  if (found.outcome != Outcome::Found && found.outcome != Outcome::NoLink) {
    answer(callback, false, lookup_failure_text(found));
    return;
  }
  const nlohmann::json file = to_json(found.file);
  // The store chooses the path from the mod id and the file record; when it gives none, nothing is
  // requested.
  const std::optional<std::filesystem::path> path =
      install_store(modio).modio_download_path(std::to_string(mod_id), file);
  if (!path) {
    answer(callback, false, DOWNLOAD_UNTRUSTED);
    return;
  }
  // A file waiting there already is kept unless the new one proves whole.
  std::error_code ec;
  const bool replaces = std::filesystem::exists(*path, ec);
  // With "a.zip" already present the download goes to "a.zip.new", so the earlier file is
  // untouched until the checks below have passed.
  const std::filesystem::path dest = replaces ? std::filesystem::path(path->string() + ".new") : *path;
  // A record without "filehash" or "md5" gives an empty string, which later turns the MD5
  // comparison off.
  const std::string md5 = file.value("filehash", nlohmann::json::object()).value("md5", std::string());
  const std::int64_t size = count_of(found.file["filesize"]);
  // The download runs on even when the caller goes; only the answer is dropped then.
  auto* carrier = new QObject;
  modio.download(found.url, QString::fromStdString(dest.string()),
                 DownloadCallback{carrier,
                                  [carrier, callback, replaces, dest, final_path = *path, md5, size](
                                      bool ok, const QString& payload, const QVariantList&) {
                                    carrier->deleteLater();
                                    // With no earlier file to protect, the answer is passed on as
                                    // it came and the MD5 is not compared here. After a failed
                                    // replacement the earlier file is still in place.
                                    if (!ok || !replaces) {
                                      answer(callback, ok, payload);
                                      return;
                                    }
                                    // Brought to lower case because the hashes are compared as
                                    // text: "AB12" in the record becomes "ab12".
                                    std::string expected = md5;
                                    for (char& c : expected)
                                      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                                    // The size is checked always, the MD5 when the record carries one.
                                    std::error_code error;
                                    const auto got = std::filesystem::file_size(dest, error);
                                    // This is stricter than the download itself, which accepts a
                                    // surplus: for a declared 1000 bytes, a file of 1200 gets this
                                    // far and is refused here. A size of 0 or less means none was
                                    // declared.
                                    const bool sized = !error && (size <= 0 || static_cast<std::int64_t>(got) == size);
                                    // The size is tested first, so a file of the wrong length is
                                    // not read through for its MD5.
                                    if (!sized || (!expected.empty() && InstallStore::file_md5(dest) != expected)) {
                                      engine::log_warning(
                                          "Repository",
                                          "download does not match its size or MD5; the earlier file stays");
                                      std::filesystem::remove(dest, error);
                                      answer(callback, false, DOWNLOAD_CHECKSUM_MISMATCH);
                                      return;
                                    }
                                    // The new file takes the old one's place in a single step, as
                                    // both are in the same folder.
                                    std::filesystem::rename(dest, final_path, error);
                                    if (error) {
                                      std::filesystem::remove(dest, error);
                                      answer(callback, false, DOWNLOAD_INCOMPLETE);
                                      return;
                                    }
                                    // The payload names the ".new" file, which no longer exists,
                                    // so the final path is answered instead.
                                    answer(callback, true, QString::fromStdString(final_path.string()));
                                  }},
                 size);
}

void fetch_newest_file(ModIO& modio, std::int64_t mod_id, const QJsonObject& meta,
                       DownloadCallback callback) {
  find_newest_file(
      modio, mod_id,
      LookupCallback{
          callback.target, [&modio, mod_id, meta, callback](const ModFileLookup& found, const QVariantList&) {
            // Stricter than download_to_inbox: NoLink also stops here, so the caller gets the
            // lookup's own message.
            if (found.outcome != Outcome::Found) {
              answer(callback, false, lookup_failure_text(found));
              return;
            }
            // Keeps the recording step alive without the caller: once the download has begun, a
            // finished file is still recorded as pending, and only the last answer is dropped.
            auto* carrier = new QObject;
            download_to_inbox(
                modio, mod_id, found,
                DownloadCallback{carrier, [&modio, carrier, mod_id, meta, callback, file = found.file](
                                              bool ok, const QString& payload, const QVariantList&) {
                                   carrier->deleteLater();
                                   if (!ok) {
                                     answer(callback, false, payload);
                                     return;
                                   }
                                   // The install store checks the MD5 and drops a file that fails it.
                                   if (!install_store(modio).modio_record_pending(
                                           std::to_string(mod_id), to_json(meta), payload.toStdString(),
                                           to_json(file))) {
                                     // Whatever reason the store has for refusing, the caller is
                                     // given the checksum message.
                                     answer(callback, false, DOWNLOAD_CHECKSUM_MISMATCH);
                                     return;
                                   }
                                   answer(callback, true, payload);
                                 }});
          }});
}

}  // namespace repository

#pragma once
// The path a repository mod file takes: its newest file is found, downloaded into the inbox and
// recorded as pending; the install store puts it in the mods folder at the next start. The browser and
// the health checker use the steps; fetch_newest_file runs them all.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>

#include "repository/ModIODownloads.h"

namespace repository {

class ModIO;

inline constexpr const char* DOWNLOAD_CHECKSUM_MISMATCH = "Download does not match its checksum";

struct ModFileLookup {
  enum class Outcome { Found, FilesUnreadable, NoFile, LinkUnreadable, NoLink };
  Outcome outcome = Outcome::FilesUnreadable;
  int code = 0;      // status of the read that failed (0: none arrived)
  QJsonObject file;  // the newest file record, once one was found
  QString url;       // its download address (Found)
};

using LookupAnswerFn = std::function<void(const ModFileLookup& found, const QVariantList& binds)>;

struct LookupCallback {
  QPointer<QObject> target;  // answers are dropped once it is gone
  LookupAnswerFn answer;
  QVariantList binds = {};
};

// The mod's files, newest `date_added` first; the address is the file's `binary_url`, or that of its
// own record when the list gives none.
void find_newest_file(ModIO& modio, std::int64_t mod_id, LookupCallback callback);
// The text of a failed lookup; empty for Found.
QString lookup_failure_text(const ModFileLookup& found);

// Downloads a found file to its inbox path, the file's `filesize` declared. A file already at that
// path is replaced only by one matching the service's MD5. Answers (ok, path or message, binds).
void download_to_inbox(ModIO& modio, std::int64_t mod_id, const ModFileLookup& found,
                       DownloadCallback callback);

// Finds, downloads and records the pending install (meta: "name", "profile_url", "user_id").
// Answers (ok, path or message, binds).
void fetch_newest_file(ModIO& modio, std::int64_t mod_id, const QJsonObject& meta, DownloadCallback callback);

}  // namespace repository

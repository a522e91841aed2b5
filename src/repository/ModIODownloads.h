#pragma once
// The repository client's download queue: one mod file at a time, in calling order, each answered
// (ok, payload, binds) before the next one starts. ModIO owns one and offers its calls.
//
// A body is streamed to "<dest>.part" and renamed to dest only once it is whole, so a failed or
// cancelled download leaves no file and an older file at dest stays as it was. Every redirect hop is
// followed by hand and checked again; no token is ever sent; the cap is checked as bytes arrive.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "repository/RepositorySettings.h"

class QNetworkAccessManager;

namespace repository {

inline constexpr const char* DOWNLOAD_UNTRUSTED = "Download blocked: untrusted source";
inline constexpr const char* DOWNLOAD_TOO_LARGE = "Download blocked: file too large";
inline constexpr const char* DOWNLOAD_NOT_STARTED = "Could not start download (error %1)";
inline constexpr const char* DOWNLOAD_INCOMPLETE = "Download was incomplete";
inline constexpr const char* DOWNLOAD_NETWORK_ERROR = "Download failed (network error %1)";
inline constexpr const char* DOWNLOAD_HTTP_ERROR = "Download failed (HTTP %1)";

using DownloadAnswerFn = std::function<void(bool ok, const QString& payload, const QVariantList& binds)>;

struct DownloadCallback {
  QPointer<QObject> target;  // answers are dropped once it is gone
  DownloadAnswerFn answer;
  QVariantList binds = {};
};

struct DownloadFolders {
  std::filesystem::path user_dir;
  std::filesystem::path mods_dir;
};

// The destination rule: not empty, no ".." (backslashes read as slashes), a file name that is not
// empty and does not begin with ".", inside the user data folder or the mods folder. The path to
// write (backslashes as slashes), or none.
std::optional<QString> checked_destination(const QString& dest, const DownloadFolders& folders);

class ModIODownloads {
 public:
  // first_allowed: the allow-list of the address a caller gives; hop_allowed: that of every redirect.
  ModIODownloads(const RepositorySettings& settings, std::function<bool(const QString&)> first_allowed,
                 std::function<bool(const QUrl&)> hop_allowed);
  ~ModIODownloads();
  ModIODownloads(const ModIODownloads&) = delete;
  ModIODownloads& operator=(const ModIODownloads&) = delete;

  // Also removes the ".part" files a killed run left in the inboxes of the new user folder, while no
  // download of this client runs.
  void set_folders(DownloadFolders folders);
  const DownloadFolders& folders();

  void download(const QString& url, const QString& dest, DownloadCallback callback, std::int64_t total_bytes);
  bool cancel_download();
  std::int64_t get_downloaded_bytes() const;
  bool is_downloading_to(const QString& dest) const;

 private:
  struct Job;
  struct Running;

  void start_queue();
  void send(const QUrl& url);
  void finish(bool ok, const QString& payload);
  void release();

  const RepositorySettings& settings_;
  std::function<bool(const QString&)> first_allowed_;
  std::function<bool(const QUrl&)> hop_allowed_;
  std::optional<DownloadFolders> folders_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::unique_ptr<Running> running_;
};

}  // namespace repository

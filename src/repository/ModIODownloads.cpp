/*
 * Queues downloads and runs them singly through one network manager. A job is checked before it
 * enters the queue, then start_queue opens its part file and send asks for the first hop. From
 * there the reply's signals drive the work: the status decides between redirect, failure and body,
 * and the finished signal syncs, measures and renames the file. The running_ pointer is the shared
 * state: it is null when idle, and a handler compares its reply with the one stored there before
 * acting. Failures after the start go through finish, which answers the caller and starts the next
 * job.
 */
#include "repository/ModIODownloads.h"

#include <unistd.h>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>

#include "engine/Files.h"
#include "engine/Log.h"
#include "mods/ModsFolder.h"
#include "repository/ModIO.h"
#include "repository/UrlCheck.h"

namespace repository {

namespace {

constexpr const char* kLog = "Repository";
// Bytes the transport may hold unread; the rest waits in the socket.
constexpr qint64 kReadBuffer = 1 << 20;

// The target is tested first because its owner may have been destroyed while the job waited in the
// queue.
void answer(const DownloadCallback& callback, bool ok, const QString& payload) {
  if (!callback.target) return;
  if (callback.answer) callback.answer(ok, payload, callback.binds);
}

// Repeated and trailing separators and "." elements dropped; "/" itself becomes empty.
QString normalised(const QString& path) {
  QStringList kept;
  for (const QString& element : path.split('/')) {
    if (!element.isEmpty() && element != ".") kept.append(element);
  }
  if (kept.isEmpty()) return {};
  return (path.startsWith('/') ? "/" : "") + kept.join('/');
}

// Backslashes become slashes here too, so a folder and a destination that went through
// checked_destination compare as plain text.
QString normalised(const std::filesystem::path& path) {
  QString text = QString::fromStdString(path.string());
  text.replace('\\', '/');
  return normalised(text);
}

// Stops a reply for good: deleting it ends its transfer. An abort from inside its own signals would
// have the transport report a second error for a failed status.
void drop(QNetworkReply* reply) {
  reply->disconnect();
  reply->deleteLater();
}

// The added slash keeps sibling names out: with folder "/data/app", "/data/app/x.zip" is inside
// but "/data/app2/x.zip" is not. An empty folder, which is also what "/" normalises to, contains
// nothing.
bool inside(const QString& path, const QString& folder) {
  return !folder.isEmpty() && path.startsWith(folder + "/");
}

// The transport mapping and certificate check every request of the client uses; never a token.
QNetworkRequest download_request(const QUrl& url, const RepositorySettings& settings) {
  QUrl wire = url;
  QNetworkRequest request;
  // Only the connection goes to the transport host. The certificate is still checked against the
  // host of the original address, so the peer name must come from url and not from wire.
  if (!settings.transport_host.isEmpty()) {
    wire.setHost(settings.transport_host);
    wire.setPort(settings.transport_port);
    request.setPeerVerifyName(url.host());
  }
  request.setUrl(wire);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
  // The transport's time-out restarts on every byte: it ends a download that went silent.
  request.setTransferTimeout(std::min(settings.download_idle_timeout_ms, settings.download_timeout_ms));
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!settings.extra_ca.isEmpty()) ssl.addCaCertificates(settings.extra_ca);
  request.setSslConfiguration(ssl);
  return request;
}

}  // namespace

// For a user folder "/data/app", the destination "/data/app//modio_inbox/./a.zip" gives
// "/data/app/modio_inbox/a.zip". The returned text is what gets written and compared later, so
// callers should use it instead of their own spelling.
std::optional<QString> checked_destination(const QString& dest, const DownloadFolders& folders) {
  if (dest.isEmpty()) return std::nullopt;
  QString path = dest;
  path.replace('\\', '/');
  // Matches two dots anywhere, so a name such as "a..b.zip" is refused as well.
  if (path.contains("..")) return std::nullopt;
  // Taken from the path before it is normalised: "mods/a/" has an empty last section and is
  // refused, where the normalised form would pass "a" off as a file name.
  const QString name = path.section('/', -1);
  if (name.isEmpty() || name.startsWith('.')) return std::nullopt;
  const QString written = normalised(path);
  if (!inside(written, normalised(folders.user_dir)) && !inside(written, normalised(folders.mods_dir)))
    return std::nullopt;
  return written;
}

// A request that passed the checks in download. It is shared so that finish can still use the
// callback after the Running that held it is destroyed.
struct ModIODownloads::Job {
  QUrl url;
  QString dest;
  DownloadCallback callback;
  std::int64_t total_bytes = 0;
};

// State of the one active transfer, kept across its redirect hops; only reply, url and
// headers_read start afresh with each hop. It exists exactly while the queue is busy.
struct ModIODownloads::Running {
  std::shared_ptr<Job> job;
  QString part;
  QFile file;
  QNetworkReply* reply = nullptr;
  // Holds the real address, not the transport host, because relative redirects are resolved
  // against it.
  QUrl url;  // the hop now asked
  int redirects_left = MAX_REDIRECTS;
  bool headers_read = false;
  std::int64_t received = 0;
  QTimer* deadline = nullptr;
};

// The settings are kept by reference and read again during transfers, so they must outlive this
// object.
ModIODownloads::ModIODownloads(const RepositorySettings& settings,
                               std::function<bool(const QString&)> first_allowed,
                               std::function<bool(const QUrl&)> hop_allowed)
    : settings_(settings),
      first_allowed_(std::move(first_allowed)),
      hop_allowed_(std::move(hop_allowed)),
      network_(std::make_unique<QNetworkAccessManager>()) {}

// Waiting and running jobs end without an answer. The queue is emptied first and start_queue is
// not called, so nothing new begins during destruction.
ModIODownloads::~ModIODownloads() {
  queue_.clear();
  if (running_) {
    running_->file.close();
    QFile::remove(running_->part);
    release();
  }
}

// The defaults are looked up on first use only, so a set_folders call made earlier wins.
const DownloadFolders& ModIODownloads::folders() {
  if (!folders_) folders_ = DownloadFolders{engine::user_data_dir(), mods::mods_folder()};
  return *folders_;
}

// A refusal is answered before this call returns, so the callback must be ready to run at once.
void ModIODownloads::download(const QString& url, const QString& dest, DownloadCallback callback,
                              std::int64_t total_bytes) {
  const std::optional<QUrl> parsed = checked_url(url);
  const std::optional<QString> written = checked_destination(dest, folders());
  if (!parsed || !first_allowed_(url) || !written) {
    engine::log_warning(kLog, "download refused: untrusted address or destination");
    answer(callback, false, DOWNLOAD_UNTRUSTED);
    return;
  }
  // Zero means the caller declared no size; such a job passes here and is held to the cap while
  // its bytes arrive.
  if (total_bytes > settings_.download_cap_bytes) {
    answer(callback, false, DOWNLOAD_TOO_LARGE);
    return;
  }
  queue_.push_back(std::make_shared<Job>(Job{*parsed, *written, std::move(callback), total_bytes}));
  start_queue();
}

// Drops the running job without calling its callback, then moves on to the next one; waiting jobs
// are kept. False means nothing was running.
bool ModIODownloads::cancel_download() {
  if (!running_) return false;
  running_->file.close();
  QFile::remove(running_->part);
  release();
  start_queue();
  return true;
}

// Gives -1 when idle and 0 for a job whose body has not begun, so the two can be told apart.
std::int64_t ModIODownloads::get_downloaded_bytes() const { return running_ ? running_->received : -1; }

bool ModIODownloads::is_downloading_to(const QString& dest) const {
  // A download runs only after its destination was checked, so the folders are set then.
  return running_ && folders_ && checked_destination(dest, *folders_) == running_->job->dest;
}

void ModIODownloads::start_queue() {
  // Makes the call harmless at any time: download, finish and cancel_download call it without
  // checking whether a job is active.
  if (running_ || queue_.empty()) return;
  running_ = std::make_unique<Running>();
  running_->job = queue_.front();
  queue_.pop_front();
  running_->part = running_->job->dest + ".part";
  running_->file.setFileName(running_->part);
  // Truncating discards leftovers of an earlier attempt, since a transfer starts from its first
  // byte. On failure running_ is already set, which finish needs in order to answer and go on.
  if (!running_->file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    engine::log_warning(kLog, "cannot write " + running_->part.toStdString() + ": " +
                                  running_->file.errorString().toStdString());
    finish(false, QString(DOWNLOAD_NOT_STARTED).arg(static_cast<int>(running_->file.error())));
    return;
  }
  // One deadline for the whole transfer, redirects included: the transport's own time-out restarts
  // with every byte, so a server that trickles would otherwise hold the queue for ever.
  running_->deadline = new QTimer;
  running_->deadline->setSingleShot(true);
  QObject::connect(running_->deadline, &QTimer::timeout, running_->deadline, [this] {
    engine::log_warning(kLog, "download timed out");
    finish(false, QString(DOWNLOAD_NETWORK_ERROR).arg(static_cast<int>(QNetworkReply::TimeoutError)));
  });
  running_->deadline->start(settings_.download_timeout_ms);
  send(running_->job->url);
}

// Asks for one hop. The handlers capture this hop's reply and act only while it is the current
// one.
void ModIODownloads::send(const QUrl& url) {
  Running& run = *running_;
  run.url = url;
  run.headers_read = false;
  QNetworkReply* reply = network_->get(download_request(url, settings_));
  reply->setReadBufferSize(kReadBuffer);
  run.reply = reply;

  // Decides on the status once it is known: follow a redirect, refuse a failure, or take the body.
  // False when the job has ended or moved on to another hop.
  auto read_headers = [this, reply]() -> bool {
    if (!running_ || running_->reply != reply) return false;
    if (running_->headers_read) return true;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No status has arrived yet. True with headers_read still false tells read_body to wait and
    // leave the bytes unread.
    if (status <= 0) return true;
    running_->headers_read = true;
    // A 304 carries no new address, so it falls through and is reported as an HTTP error.
    if (status >= 300 && status < 400 && status != 304) {
      if (running_->redirects_left <= 0) {
        engine::log_warning(kLog, "download: too many redirects");
        finish(false,
               QString(DOWNLOAD_NETWORK_ERROR).arg(static_cast<int>(QNetworkReply::TooManyRedirectsError)));
        return false;
      }
      const QUrl location(QString::fromUtf8(reply->rawHeader("Location")), QUrl::StrictMode);
      const std::optional<QUrl> next =
          location.isValid() && !location.isEmpty()
              ? checked_url(running_->url.resolved(location).toString(QUrl::FullyEncoded))
              : std::nullopt;
      if (!next || !hop_allowed_(*next)) {
        engine::log_warning(kLog, "download: redirect to an untrusted address refused");
        finish(false, DOWNLOAD_UNTRUSTED);
        return false;
      }
      --running_->redirects_left;
      // The old reply is detached before the next is sent, so its late signals cannot reach the
      // job. Returning false tells read_body that this hop is over.
      drop(reply);
      running_->reply = nullptr;
      send(*next);
      return false;
    }
    // No range is ever asked for, so only a plain 200 carries the whole file.
    if (status != 200) {
      finish(false, QString(DOWNLOAD_HTTP_ERROR).arg(status));
      return false;
    }
    // The length may be absent, so this is just an early exit; read_body enforces the cap on the
    // bytes themselves.
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > settings_.download_cap_bytes) {
      engine::log_warning(kLog, "download: declared length above the cap");
      finish(false, DOWNLOAD_INCOMPLETE);
      return false;
    }
    return true;
  };
  auto read_body = [this, reply, read_headers]() -> bool {
    // The status is settled before any byte is taken, so the body of a redirect or error page
    // never enters the part file.
    if (!read_headers() || !running_->headers_read) return running_ && running_->reply == reply;
    // Emptying the reply also makes room in its bounded buffer, which lets the socket deliver
    // more.
    const QByteArray bytes = reply->readAll();
    if (bytes.isEmpty()) return true;
    running_->received += bytes.size();
    if (running_->received > settings_.download_cap_bytes) {
      engine::log_warning(kLog, "download: body above the cap");
      finish(false, DOWNLOAD_INCOMPLETE);
      return false;
    }
    if (running_->file.write(bytes) != bytes.size()) {
      engine::log_warning(kLog, "download: cannot write " + running_->part.toStdString() + ": " +
                                    running_->file.errorString().toStdString());
      finish(false, DOWNLOAD_INCOMPLETE);
      return false;
    }
    return true;
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, read_headers);
  QObject::connect(reply, &QNetworkReply::readyRead, reply, read_body);
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, read_body] {
    const bool reading = read_body();
    // The last read may have ended this job and started the next, in which case running_ belongs
    // to another reply and must not be touched.
    if (!running_ || running_->reply != reply) return;
    if (!reading || !running_->headers_read || reply->error() != QNetworkReply::NoError) {
      QNetworkReply::NetworkError error = reply->error();
      // The transport's own inactivity time-out shows as a cancel; nothing else cancels here.
      if (error == QNetworkReply::OperationCanceledError) error = QNetworkReply::TimeoutError;
      finish(false, QString(DOWNLOAD_NETWORK_ERROR).arg(static_cast<int>(error)));
      return;
    }
    Running& run = *running_;
    // The data is forced to disk before the rename, so a crash cannot leave the final name on a
    // file whose contents were never stored.
    const bool flushed = run.file.flush() && ::fsync(run.file.handle()) == 0;
    run.file.close();
    const std::int64_t size = flushed ? QFile(run.part).size() : -1;
    const std::int64_t total = run.job->total_bytes;
    // With 1000 bytes declared, 999 is incomplete while 1200 passes; a surplus is limited only by
    // the cap. A failed sync shows up as -1.
    if (size < 0 || size > settings_.download_cap_bytes || (total > 0 && size < total)) {
      finish(false, DOWNLOAD_INCOMPLETE);
      return;
    }
    std::error_code ec;
    // Both names lie in the same folder, so the rename replaces an older file in one step.
    std::filesystem::rename(run.part.toStdString(), run.job->dest.toStdString(), ec);
    if (ec) {
      engine::log_warning(kLog,
                          "download: cannot move it to " + run.job->dest.toStdString() + ": " + ec.message());
      finish(false, DOWNLOAD_INCOMPLETE);
      return;
    }
    const QString dest = run.job->dest;
    finish(true, dest);
  });
}

void ModIODownloads::set_folders(DownloadFolders folders) {
  folders_ = std::move(folders);
  // A running or waiting job may own a part file under the inbox, so cleaning happens only when
  // idle.
  if (running_ || !queue_.empty() || folders_->user_dir.empty()) return;
  std::error_code ec;
  const std::filesystem::path inbox = folders_->user_dir / "modio_inbox";
  // A missing inbox sets the error code and the loop does not run.
  for (std::filesystem::recursive_directory_iterator it(inbox, ec), end; !ec && it != end; it.increment(ec)) {
    // Entries directly in the inbox have depth 0. "modio_inbox/7/9/a.zip.part" has depth 2 and is
    // still looked at, but folders at that depth are not entered.
    if (it.depth() > 1) it.disable_recursion_pending();
    std::error_code kind;
    if (it->is_symlink(kind) || !it->is_regular_file(kind) || it->path().extension() != ".part") continue;
    std::error_code gone;
    std::filesystem::remove(it->path(), gone);
    if (!gone) engine::log_info(kLog, "removed the unfinished download " + it->path().string());
  }
}

// Ends the transfer and its timer without answering or removing the file; callers do that around
// it. Deletion is deferred because this often runs inside a signal of the very reply or timer
// being dropped.
void ModIODownloads::release() {
  if (!running_) return;
  if (QNetworkReply* reply = running_->reply) drop(reply);
  if (running_->deadline) {
    running_->deadline->stop();
    running_->deadline->disconnect();
    running_->deadline->deleteLater();
  }
  running_.reset();
}

// The order matters: running_ is cleared before the callback runs, so the callback may call
// download or cancel_download itself. If it starts a job, the start_queue at the end finds the
// queue busy and returns.
void ModIODownloads::finish(bool ok, const QString& payload) {
  if (!running_) return;
  const std::shared_ptr<Job> job = running_->job;
  if (!ok) {
    running_->file.close();
    QFile::remove(running_->part);
  }
  release();
  answer(job->callback, ok, payload);
  start_queue();
}

}  // namespace repository

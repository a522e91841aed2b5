// Picture downloads for the browser: no token, the image hosts' address rule on every hop, and the
// byte cap applied to the declared length and again as the bytes arrive.

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include "repository/ModIO.h"
#include "repository/UrlCheck.h"

namespace repository {

namespace {

// What one picture request carries from hop to hop. All hops share the same object, so
// redirects_left counts over the whole chain.
struct ImageFetch {
  QNetworkAccessManager* network = nullptr;
  const RepositorySettings* settings = nullptr;
  std::function<bool(const QString&)> allowed;
  int* counter = nullptr;
  // Shared with the ModIO object that made the request; reply stays silent once it reads false.
  std::shared_ptr<bool> alive;
  QPointer<QObject> target;
  ModIO::ImageAnswerFn answer;
  int redirects_left = MAX_REDIRECTS;

  void reply(bool ok, const QByteArray& bytes, int code) const {
    if (*alive && target && answer) answer(ok, bytes, code);
  }
};

// Runs a single hop; a redirect calls it again with the next address, a new reply, an empty buffer
// and new timers.
void fetch(std::shared_ptr<ImageFetch> job, const QUrl& url) {
  QUrl wire = url;
  QNetworkRequest request;
  if (!job->settings->transport_host.isEmpty()) {
    wire.setHost(job->settings->transport_host);
    wire.setPort(job->settings->transport_port);
    request.setPeerVerifyName(url.host());
  }
  request.setUrl(wire);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(job->settings->read_timeout_ms);
  QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
  ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
  if (!job->settings->extra_ca.isEmpty()) ssl.addCaCertificates(job->settings->extra_ca);
  request.setSslConfiguration(ssl);
  QNetworkReply* reply = job->network->get(request);
  // Every hop counts as a request of its own.
  if (job->counter) ++*job->counter;
  auto received = std::make_shared<QByteArray>();
  auto finished = std::make_shared<bool>(false);
  // Ends the reply once; `next` is a checked redirect target to follow instead of answering.
  auto finish = [job, reply, finished](bool ok, const QByteArray& bytes, int code,
                                       std::optional<QUrl> next = std::nullopt) {
    // Several handlers can reach an end for the same reply; the first one wins and later calls do
    // nothing.
    if (*finished) return;
    *finished = true;
    // Must come before the abort, which would otherwise emit finished and enter the handler below.
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
    if (next) {
      fetch(job, *next);
      return;
    }
    job->reply(ok, bytes, code);
  };
  auto status_of = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
  // Limits the whole hop, however steadily bytes arrive. The reply is its parent, so it goes away
  // with it.
  auto* deadline = new QTimer(reply);
  deadline->setSingleShot(true);
  QObject::connect(deadline, &QTimer::timeout, job->network, [finish] { finish(false, {}, 0); });
  deadline->start(job->settings->read_timeout_ms);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, job->network, [reply, finish, status_of] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // Ends an oversized picture before its body is read; a reply without a length is caught by the
    // count below.
    if (length.isValid() && length.toLongLong() > MAX_IMAGE_BYTES) finish(false, {}, status_of());
  });
  QObject::connect(reply, &QNetworkReply::readyRead, job->network, [reply, received, finish, status_of] {
    // Reads at most one byte past the cap: that byte proves the picture too large without storing
    // the rest.
    received->append(reply->read(MAX_IMAGE_BYTES + 1 - received->size()));
    if (received->size() > MAX_IMAGE_BYTES) finish(false, {}, status_of());
  });
  // Progress is counted in bytes per window: one byte now and then resets the transport's time-out
  // but is no progress.
  auto* progress = new QTimer(reply);
  auto window_start = std::make_shared<qsizetype>(0);
  QObject::connect(progress, &QTimer::timeout, job->network, [job, received, window_start, finish, status_of] {
    // With image_stall_bytes at 1000 and a window that began at 5000 bytes, 5400 ends the fetch,
    // while 6200 passes and becomes the next start.
    if (received->size() - *window_start < job->settings->image_stall_bytes) {
      finish(false, {}, status_of());
      return;
    }
    *window_start = received->size();
  });
  progress->start(job->settings->image_stall_window_ms);
  QObject::connect(reply, &QNetworkReply::finished, job->network, [job, url, reply, received, finish, status_of] {
    // Bytes may still be unread when the reply finishes, so the rest is taken under the same
    // limit.
    received->append(reply->read(MAX_IMAGE_BYTES + 1 - received->size()));
    const int status = status_of();
    if (received->size() > MAX_IMAGE_BYTES) {
      finish(false, {}, status);
      return;
    }
    if (status >= 300 && status < 400 && status != 304) {
      const QUrl location(QString::fromUtf8(reply->rawHeader("Location")), QUrl::StrictMode);
      std::optional<QUrl> next;
      // With no redirects left, next stays empty and the refusal below covers this case too. The
      // target is resolved against the real address, not the transport host.
      if (job->redirects_left > 0 && location.isValid() && !location.isEmpty())
        next = checked_url(url.resolved(location).toString(QUrl::FullyEncoded));
      if (!next || !job->allowed(next->toString(QUrl::FullyEncoded))) {
        finish(false, {}, status);
        return;
      }
      --job->redirects_left;
      finish(false, {}, status, next);
      return;
    }
    const bool whole = reply->error() == QNetworkReply::NoError;
    // Success needs both a clean transfer and status 200. After a transport error the partial
    // bytes are withheld, but the status is still passed on.
    finish(whole && status == 200, whole ? *received : QByteArray(), status);
  });
}

}  // namespace

// A refused or empty address is answered at once with code 0 and sends no request.
void ModIO::get_image(const QString& address, QPointer<QObject> target, ImageAnswerFn answer) {
  const std::optional<QUrl> url = address.isEmpty() ? std::nullopt : checked_url(address);
  if (!url || !is_allowed_image_url(address)) {
    if (target && answer) answer(false, {}, 0);
    return;
  }
  auto job = std::make_shared<ImageFetch>();
  job->network = network_.get();
  job->settings = &settings_;
  // Redirects are held to the same host rule as the first address.
  job->allowed = [this](const QString& next) { return is_allowed_image_url(next); };
  job->counter = &requests_sent_;
  job->alive = alive_;
  job->target = std::move(target);
  job->answer = std::move(answer);
  fetch(job, *url);
}

}  // namespace repository

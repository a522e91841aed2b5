#pragma once
// The stand-in repository service: a small HTTPS server of ours serving the API's endpoints from
// fixture data (the built-in set, or DIR/fixtures.json), with a certificate made at start for the
// service's host names. Clients reach it by mapping those names to its loopback address.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QJsonObject>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QHttpServerRequest;

#include "engine/Expected.h"
#include "repository/RepositorySettings.h"
#include "repository/SelfSignedCertificate.h"

class QTcpSocket;

namespace repository {

// A certificate and key for the service's domains (and 127.0.0.1), valid for a day.
using StandInCertificate = SelfSignedCertificate;
StandInCertificate make_standin_certificate(const RepositorySettings& settings = {});

// The built-in fixture set: the game, three tagged mods with logos, files and comments, tags, a guide,
// a collection. The stand-in gives each file its bytes, filesize, filehash and binary_url.
QJsonObject builtin_fixtures();

// A picture drawn for a name (320 x 180 PNG; each name its own colours and pattern, its digits written
// large), and the media-host address the stand-in serves it at. Fixtures point logos and previews there.
QByteArray standin_picture(const QString& key);
QString standin_picture_url(const QString& key, const RepositorySettings& settings = {});

// One part of a multipart/form-data body as the stand-in reads it.
struct StandInFormPart {
  QByteArray name;
  QByteArray filename;
  QByteArray type;
  QByteArray bytes;
  bool file = false;
};
// The parts of a body under the boundary of its Content-Type; none when it breaks the form's rules.
std::optional<QList<StandInFormPart>> parse_form_data(const QByteArray& content_type, const QByteArray& body);

class RepositoryStandIn {
 public:
  // A canned answer for one path (no query), for hostile-server tests.
  struct Override {
    Override(int status_ = 200, QByteArray body_ = {}, QByteArray location_ = {}, std::int64_t pad_bytes_ = 0,
             bool stall_ = false, bool hide_length_ = false)
        : status(status_),
          body(std::move(body_)),
          location(std::move(location_)),
          pad_bytes(pad_bytes_),
          stall(stall_),
          hide_length(hide_length_) {}
    int status = 200;
    QByteArray body;
    QByteArray location;         // a Location header when not empty
    std::int64_t pad_bytes = 0;  // this many more bytes of body after `body`
    bool stall = false;          // send the headers and `body`, then nothing more
    bool hide_length = false;    // no Content-Length: the body ends when the connection closes
    int drip_ms = 0;             // > 0: `body` goes one byte each drip_ms (a dripping host)
  };
  static Override dripping(QByteArray body, int drip_ms) {
    Override answer(200, std::move(body));
    answer.drip_ms = drip_ms;
    return answer;
  }

  explicit RepositoryStandIn(RepositorySettings settings = {});
  ~RepositoryStandIn();
  RepositoryStandIn(const RepositoryStandIn&) = delete;
  RepositoryStandIn& operator=(const RepositoryStandIn&) = delete;

  // Loads DIR/fixtures.json when present (else keeps the built-in set) and writes DIR/cert.pem.
  engine::Expected<void> use_data_dir(const std::filesystem::path& dir);
  // Listens on 127.0.0.1:port (0: a free port); the port taken, or an error.
  engine::Expected<int> listen(int port);

  const StandInCertificate& certificate() const { return certificate_; }
  // Bearer tokens the token-bearing endpoints accept.
  void add_token(const QString& token) { tokens_.insert(token); }
  // The same for another account than the hand-added tokens' test user (1), as a second player.
  void add_token(const QString& token, std::int64_t account_id);
  void set_override(const QString& path, Override answer) { overrides_.insert(path, std::move(answer)); }
  void clear_overrides() { overrides_.clear(); }
  // Holds back the answers to `path` whose query has `item` = `value` by `ms` milliseconds; other
  // requests to the path are answered at once meanwhile.
  void set_delay(const QString& path, const QString& item, const QString& value, int ms) {
    delays_.append(Delay{path, item, value, ms});
  }
  // Requests seen per path (no query).
  int requests(const QString& path) const { return requests_.value(path); }
  // The last request's headers, as received (lower-case names).
  QHash<QByteArray, QByteArray> last_headers() const;
  QUrl last_url() const;

  // The e-mail code sign-in (RepositoryStandInAuth.cpp): every code it "mailed", in order, and a hook
  // told of each (the headless stand-in prints them).
  struct MailedCode {
    QString email;
    QString code;
  };
  QList<MailedCode> mailed_codes() const;
  void set_mail_hook(std::function<void(const QString& email, const QString& code)> hook);
  // Seconds the access tokens it gives live (date_expires); 0 gives no expiry date, only expires_in.
  void set_token_lifetime(std::int64_t seconds);
  // Mod files are served at their records' binary_url, an API address redirected to the media host;
  // filesize and filehash.md5 are those of the bytes served. A mode makes one file's download hostile.
  enum class HostileDownload {
    None,
    Short,
    WrongMd5,
    RedirectOtherHost,
    RedirectHttp,
    Oversized,
    Endless,
    Stall
  };
  void set_hostile_download(std::int64_t file_id, HostileDownload mode) { hostile_.insert(file_id, mode); }
  // A mode makes every list of mods (a game's, the account's subscriptions) answer hostile: over the
  // client's cap, nested too deep, a JSON array, a negative total, the same full page for ever, or
  // ids, figures and totals of +-1e300.
  enum class HostileList { None, TooLarge, Deep, Array, NegativeTotal, RepeatedPage, HugeNumbers };
  // The mode named on the command line ("too-large", "deep", "array", "negative-total",
  // "repeated-page", "huge-numbers"); nullopt for another name.
  static std::optional<HostileList> hostile_list_named(const std::string& name);
  void set_hostile_lists(HostileList mode) { hostile_lists_ = mode; }
  QByteArray file_bytes(std::int64_t file_id) const { return file_bytes_.value(file_id); }

  // Uploads (RepositoryStandInUploads.cpp): the bytes stored for an uploaded file, a logo by
  // "mods/ID", "guides/ID" or "collections/ID", and the parts of the last upload's form.
  QByteArray uploaded_file(std::int64_t file_id) const;
  QByteArray uploaded_logo(const QString& key) const;
  QList<StandInFormPart> last_form() const;

  struct Impl;
  struct Auth;
  struct Uploads;

 private:
  Auth& auth();
  // The account a token accepted by the token-bearing endpoints belongs to.
  std::int64_t account_of(const QString& token);
  // The sign-in endpoints (/v1/oauth/..., /v1/me); nothing for other paths.
  std::optional<std::pair<int, QJsonObject>> route_auth(const QHttpServerRequest& request,
                                                        const QString& path);
  // Gives every file record of the fixtures its bytes: DIR/<filename> when there is one, else a small
  // mod zip made for it.
  void prepare_files(const std::optional<std::filesystem::path>& dir);
  bool serve_file(const QString& path, QTcpSocket* socket);
  // "/pictures/NAME.png": the picture drawn for NAME (RepositoryStandInPictures.cpp).
  bool serve_picture(const QString& path, QTcpSocket* socket);

  RepositorySettings settings_;
  StandInCertificate certificate_;
  QJsonObject data_;
  QSet<QString> tokens_;
  QHash<QString, Override> overrides_;
  struct Delay {
    QString path, item, value;
    int ms = 0;
  };
  QList<Delay> delays_;
  QHash<QString, int> requests_;
  QHash<std::int64_t, QByteArray> file_bytes_;
  QHash<std::int64_t, HostileDownload> hostile_;
  HostileList hostile_lists_ = HostileList::None;
  std::optional<Override> hostile_list_answer(const QString& path) const;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<Auth> auth_;  // made on first use, where the type is complete
  Uploads& uploads();
  // New mods, guides, collections and mod files; nothing for other paths.
  std::optional<std::pair<int, QJsonObject>> route_uploads(const QHttpServerRequest& request,
                                                           const QString& path,
                                                           const std::optional<QString>& token);
  std::shared_ptr<Uploads> uploads_;
};

}  // namespace repository

#pragma once
// The repository's content-creating writes: a new mod, guide or collection with its logo, and a new
// file (a zip) of a mod. Each is an authorised multipart POST streamed from disk; each answers by one
// of its kind's two signals. Files are only ever opened for reading, so a failure at any point leaves
// them as they were; the message says why it failed.
//
// The token goes only to the API host (the write base address), and no redirect is followed: a body
// streamed from disk is never sent to a second address. Requests have an inactivity limit and a whole
// deadline that grows with the body's size.

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace repository {

struct MultipartBody;

class ModIO;
class ModIOAuth;

inline constexpr std::int64_t MAX_RESPONSE_BYTES = 1048576;
// The whole deadline is the write time limit plus one second for each of these many bytes sent.
inline constexpr std::int64_t UPLOAD_BYTES_PER_SECOND_FLOOR = 64 * 1024;

// The content type an image is sent with, by its extension (any case): png, webp, else jpeg.
QByteArray image_content_type(const QString& path);
// The failure text of an answer with a status other than 200 or 201; key_order: the "errors" members
// in the order the answer gave them (errors_key_order), else sorted.
QString upload_error_description(const QJsonObject& answer, int status, const QStringList& key_order = {});
QStringList errors_key_order(const QByteArray& body);

class ModIOUploadAPI : public QObject {
  Q_OBJECT

 public:
  // client and auth must outlive this object.
  ModIOUploadAPI(ModIO& client, ModIOAuth& auth, QObject* parent = nullptr);
  ~ModIOUploadAPI() override;

  void create_mod(const QString& name, const QString& summary, const QString& description,
                  const QString& logo_path = {}, const QStringList& tags = {}, int visibility = 1);
  void create_guide(const QString& name, const QString& summary, const QString& description,
                    const QString& logo_path = {}, const QStringList& tags = {});
  void create_collection(const QString& name, const QString& summary, const QString& description,
                         const QString& logo_path = {}, const QList<std::int64_t>& mod_ids = {},
                         bool visible = false);
  void upload_file(std::int64_t mod_id, const QString& zip_path, const QString& version = "1.0",
                   const QString& changelog = {}, bool active = true);
  // Drops the most recent request still running, without a signal.
  void cancel_upload();
  bool has_request_in_flight() const;

 Q_SIGNALS:
  void mod_created(qint64 mod_id, const QJsonObject& mod_data);
  void mod_create_failed(const QString& error);
  void guide_created(qint64 guide_id, const QJsonObject& guide_data);
  void guide_create_failed(const QString& error);
  void collection_created(qint64 collection_id, const QJsonObject& collection_data);
  void collection_create_failed(const QString& error);
  void file_upload_started(qint64 total_bytes);
  void file_upload_done(qint64 modfile_id, const QJsonObject& modfile_data);
  void file_upload_failed(const QString& error);

 private:
  enum class Kind { Mod, Guide, Collection, File };
  struct Request;

  void create(Kind kind, const QString& path, const QList<std::pair<QByteArray, QString>>& fields,
              const QString& logo_path);
  void send(Kind kind, const QString& path, MultipartBody& body);
  void complete(const std::shared_ptr<Request>& request, int status, const QByteArray& body, int transport,
                const QString& read_failure);
  void fail(Kind kind, const QString& message);
  bool signed_in_and_configured(Kind kind);

  ModIO& client_;
  ModIOAuth& auth_;
  std::unique_ptr<QNetworkAccessManager> network_;
  std::weak_ptr<Request> in_flight_;
};

}  // namespace repository

// The stand-in's mod files: each file record of the fixtures gets bytes, and its binary_url, filesize
// and filehash.md5 follow them. A download asks the API path first, which redirects to the media host,
// as the service does; hostile modes break one file's download on purpose.
#include <unistd.h>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSslSocket>
#include <QTcpSocket>
#include <filesystem>
#include <system_error>

#include "engine/Files.h"
#include "mods/gdzip.h"
#include "repository/RepositoryStandIn.h"

namespace repository {

namespace {

// Gives the file records in data_ their bytes and answers downloads of them straight on the
// socket. prepare_files reads or builds the bytes, keeps them in file_bytes_ by id and writes
// matching values into the record; serve_file then looks them up by that id, so it has to run
// after prepare_files. A download takes two requests, a redirect from the API path and the body
// from the media path, and the hostile mode set for the id acts on one of the two.
constexpr std::size_t kMaxFixtureFile = 64u << 20;

// A loadable mod: a folder with its entry script and manifest.
QByteArray make_mod_zip(const QString& mod_name) {
  // The folder keeps only ASCII letters, digits and underscores: "My Mod 2!" becomes "MyMod2". The
  // full name stays in friendly_name.
  QString folder = mod_name;
  folder.remove(QRegularExpression("[^A-Za-z0-9_]"));
  if (folder.isEmpty()) folder = "StandInMod";
  const QJsonObject manifest{{"name", folder},
                             {"friendly_name", mod_name},
                             {"description", "A mod of the stand-in service."},
                             {"author", "stand-in"},
                             {"version", "1.0"},
                             {"link", ""},
                             {"id", 1},
                             {"overwrites", false},
                             {"requires", QJsonArray{}},
                             {"priority", 0}};
  // The process id keeps the temporary names of two processes apart, the counter those of
  // successive calls in one process.
  static int counter = 0;
  const std::filesystem::path temp =
      std::filesystem::temp_directory_path() /
      ("stillframe-standin-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".zip");
  mods::gdzip writer;
  QByteArray bytes;
  // The chain stops at the first step that fails, and the archive is read back only after close
  // has succeeded. After a failure the result is empty.
  if (writer.open(temp.string()) == mods::ZipError::OK &&
      writer.add_file(folder.toStdString() + "/ModMain.lua", "-- " + folder.toStdString() + "\n") ==
          mods::ZipError::OK &&
      writer.add_file(folder.toStdString() + "/_metadata",
                      QJsonDocument(manifest).toJson(QJsonDocument::Compact).toStdString()) ==
          mods::ZipError::OK &&
      writer.close() == mods::ZipError::OK) {
    if (const auto text = engine::read_file(temp, kMaxFixtureFile)) bytes = QByteArray::fromStdString(*text);
  }
  // The error_code form does not throw, so a temporary file that was never made does no harm here.
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  return bytes;
}

// Refuses separators and a leading dot, which covers "..", so the name joined to the directory
// stays an entry directly inside it.
bool plain_name(const QString& name) {
  return !name.isEmpty() && !name.startsWith('.') && !name.contains('/') && !name.contains('\\');
}

// Each header line passed in must end with its own CRLF, since the one added here is the blank
// line that closes the head.
void write_head(QTcpSocket* socket, int status, const QByteArray& headers) {
  socket->write("HTTP/1.1 " + QByteArray::number(status) + " Answer\r\n" + headers + "\r\n");
}

}  // namespace

void RepositoryStandIn::prepare_files(const std::optional<std::filesystem::path>& dir) {
  file_bytes_.clear();
  // Qt's JSON values are copied out, so a change reaches data_ only by being written back at each
  // level: file, files, mod, mods and at last data_.
  QJsonArray mods = data_.value("mods").toArray();
  for (qsizetype m = 0; m < mods.size(); ++m) {
    QJsonObject mod = mods[m].toObject();
    QJsonArray files = mod.value("files").toArray();
    for (qsizetype f = 0; f < files.size(); ++f) {
      QJsonObject file = files[f].toObject();
      const std::int64_t id = file.value("id").toInteger();
      const QString name = file.value("filename").toString();
      QByteArray bytes;
      if (dir && plain_name(name)) {
        if (const auto text = engine::read_file(*dir / name.toStdString(), kMaxFixtureFile))
          bytes = QByteArray::fromStdString(*text);
      }
      // Covers a missing directory, a refused name, a failed read and an empty file alike.
      if (bytes.isEmpty()) bytes = make_mod_zip(mod.value("name").toString());
      file_bytes_.insert(id, bytes);
      // Size, hash and address replace whatever the fixtures gave, so they agree with the bytes
      // just stored.
      file.insert("filesize", static_cast<qint64>(bytes.size()));
      file.insert(
          "filehash",
          QJsonObject{{"md5", QString::fromLatin1(
                                  QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex())}});
      file.insert(
          "download",
          QJsonObject{
              {"binary_url", QString("https://%1/v1/files/%2/download").arg(settings_.api_domain).arg(id)}});
      files[f] = file;
    }
    mod.insert("files", files);
    mods[m] = mod;
  }
  data_.insert("mods", mods);
}

// False means that the path has neither form and nothing was written; true means the socket has
// had its answer, a 404 included.
bool RepositoryStandIn::serve_file(const QString& path, QTcpSocket* socket) {
  // Eighteen digits at most keep the id within a signed 64-bit number, so the conversion below
  // cannot overflow.
  static const QRegularExpression api_path("^/v1/files/([0-9]{1,18})/download$");
  static const QRegularExpression media_path("^/files/([0-9]{1,18})$");
  const QRegularExpressionMatch api = api_path.match(path);
  const QRegularExpressionMatch media = media_path.match(path);
  if (!api.hasMatch() && !media.hasMatch()) return false;
  const std::int64_t id = (api.hasMatch() ? api : media).captured(1).toLongLong();
  if (!file_bytes_.contains(id)) {
    write_head(socket, 404, "Content-Length: 0\r\n");
    return true;
  }
  const HostileDownload mode = hostile_.value(id, HostileDownload::None);
  if (api.hasMatch()) {
    QByteArray location =
        "https://files." + settings_.media_domain.toUtf8() + "/files/" + QByteArray::number(id);
    // Only the two redirect modes act on the API path; the other modes wait for the media request.
    if (mode == HostileDownload::RedirectOtherHost)
      location = "https://files.evil.test/files/" + QByteArray::number(id);
    if (mode == HostileDownload::RedirectHttp) location.replace("https://", "http://");
    write_head(socket, 302, "Location: " + location + "\r\nContent-Length: 0\r\n");
    return true;
  }
  QByteArray bytes = file_bytes_.value(id);
  const QByteArray type = "Content-Type: application/zip\r\n";
  switch (mode) {
    // Content-Length is worked out after this switch, so it fits the altered body. A shortened or
    // lengthened file differs only from its record's filesize, and the flipped byte below only
    // from its MD5.
    case HostileDownload::Short:
      bytes.chop(10);
      break;
    case HostileDownload::WrongMd5:
      bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x5a);
      break;
    case HostileDownload::Oversized:
      bytes += QByteArray(16 << 20, 'x');
      break;
    case HostileDownload::Endless: {
      // No length: the body would end with the connection, which never closes.
      write_head(socket, 200, type + "Connection: close\r\n");
      const QByteArray chunk(64 << 10, 'x');
      // Tops the socket up as it drains; bounded per call, since an encrypting socket hands its bytes
      // on at once and its own count stays low.
      auto pump = [socket, chunk] {
        const auto* ssl = qobject_cast<QSslSocket*>(socket);
        for (int i = 0; i < 16 && socket->state() == QAbstractSocket::ConnectedState; ++i) {
          // Counts plain and encrypted bytes still waiting and stops at 1 MiB. Sixteen chunks of
          // 64 KiB also make 1 MiB, the most one call can add.
          const qint64 waiting = socket->bytesToWrite() + (ssl ? ssl->encryptedBytesToWrite() : 0);
          if (waiting >= (1 << 20)) break;
          socket->write(chunk);
        }
      };
      // With the socket as context, the connection ends when the socket is destroyed. The direct
      // call after it queues the first chunks at once.
      QObject::connect(socket, &QIODevice::bytesWritten, socket, pump);
      pump();
      return true;
    }
    case HostileDownload::Stall:
      // Promises the full size but sends half, 500 of 1000 bytes for example, and leaves the
      // connection open, so the client goes on waiting.
      write_head(socket, 200, type + "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n");
      socket->write(bytes.left(bytes.size() / 2));
      return true;
    // The redirect modes land here too: their media request gets the file unaltered.
    default:
      break;
  }
  write_head(socket, 200, type + "Content-Length: " + QByteArray::number(bytes.size()) + "\r\n");
  socket->write(bytes);
  return true;
}

}  // namespace repository

#pragma once
// multipart/form-data bodies (RFC 7578) for the repository's writes. A body is a list of parts; file
// parts are kept as paths and streamed from disk by MultipartDevice, never read whole. The boundary is
// drawn from the system's random source when the body is finished and checked against every part
// (files scanned in pieces); one that occurs in a part is thrown away and another drawn.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace repository {

inline constexpr const char* MULTIPART_NL = "\r\n";
// A text value's largest size (a description of 50,000 characters fits in UTF-8).
inline constexpr std::int64_t MAX_FIELD_BYTES = 256 * 1024;
inline constexpr int MAX_MULTIPART_PARTS = 1024;
inline constexpr std::int64_t MAX_LOGO_BYTES = 8 * 1024 * 1024;
inline constexpr std::int64_t MAX_UPLOAD_FILE_BYTES = std::int64_t{4} * 1024 * 1024 * 1024;
// The largest piece a file part is read in, both for the boundary scan and for sending.
inline constexpr std::int64_t MULTIPART_READ_PIECE = 64 * 1024;

using BoundarySource = std::function<QByteArray()>;
// "----ModIOBoundary" and 32 hex digits of 16 bytes from the system's random source.
QByteArray random_boundary();

struct MultipartPart {
  QByteArray name;
  QByteArray value;     // text fields
  QString path;         // file fields
  QByteArray filename;  // file fields: the path's last component, made header-safe
  QByteArray type;      // file fields; may be empty
  std::int64_t size = 0;
  bool file = false;
};

struct MultipartBody {
  BoundarySource source;
  QList<MultipartPart> parts;
  QString error;  // the first refusal; a body with an error does not finish
};

// Streams a finished body: the headers and text fields from memory, each file part from its file in
// pieces. Random access (QNetworkAccessManager may rewind it). A file whose size changed since it was
// added fails the read, with error() naming it.
class MultipartDevice : public QIODevice {
 public:
  MultipartDevice(QByteArray boundary, const QList<MultipartPart>& parts);
  ~MultipartDevice() override;

  const QByteArray& boundary() const { return boundary_; }
  QByteArray content_type() const { return "multipart/form-data; boundary=" + boundary_; }
  bool isSequential() const override { return false; }
  qint64 size() const override { return total_; }
  bool seek(qint64 pos) override;
  bool atEnd() const override { return pos() >= total_; }
  // The largest single read from a file so far (tests check that files are read in pieces).
  std::int64_t largest_file_read() const { return largest_file_read_; }
  QString failed_path() const { return failed_path_; }

 protected:
  qint64 readData(char* data, qint64 max_size) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  qint64 read_piece(char* data, qint64 max_size, std::int64_t at);
  struct Segment {
    std::int64_t start = 0;
    std::int64_t size = 0;
    QByteArray bytes;  // memory segment
    QString path;      // file segment when not empty
  };
  QByteArray boundary_;
  QList<Segment> segments_;
  std::int64_t total_ = 0;
  std::int64_t largest_file_read_ = 0;
  QString failed_path_;
  struct OpenFile;
  std::unique_ptr<OpenFile> open_;
};

// The builder; every operation is class-level. `source` draws boundaries (tests give fixed ones).
MultipartBody new_multipart(BoundarySource source = random_boundary);
// A text field. Names are our own fixed names: letters, digits, "_" and "[]" only; values are at most
// MAX_FIELD_BYTES. False (and the body refused) otherwise.
bool multipart_field(MultipartBody& body, const QByteArray& name, const QByteArray& value);
// A file field: the file must open and hold at most max_bytes. False (and the body refused) otherwise.
bool multipart_file(MultipartBody& body, const QByteArray& name, const QString& path, const QByteArray& type,
                    std::int64_t max_bytes = MAX_UPLOAD_FILE_BYTES);
// The body as a stream, under a boundary that occurs in none of its parts; null (with body.error)
// when the body was refused, a file can no longer be read, or no boundary could be found.
std::unique_ptr<MultipartDevice> multipart_finish(MultipartBody& body);
// The same, read whole: for small bodies (the collection writes). Null when over max_bytes.
std::optional<std::pair<QByteArray, QByteArray>> multipart_finish_bytes(MultipartBody& body,
                                                                        std::int64_t max_bytes);

// The file name a part carries: the last component, each '"' as "_", carriage returns and line
// feeds dropped.
QByteArray multipart_file_name(const QString& path);

}  // namespace repository

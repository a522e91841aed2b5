/*
 * Collects form parts, picks a boundary for them and streams the result. Parts go into a
 * MultipartBody first, where the first refusal stays in its error and stops the finish;
 * multipart_finish() then finds a boundary absent from the parts and hands them to a
 * MultipartDevice. The device lays memory and file segments end to end, so the total size is known
 * before a byte is read, and each read is mapped from a position to its segment. File sizes
 * recorded when a part was added must still hold when it is read.
 */
#include "repository/Multipart.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

namespace repository {

namespace {

// Bounds the loop in multipart_finish(): a source that keeps repeating a clashing boundary would
// never end it, and each try may scan the files again.
constexpr int kBoundaryTries = 8;

// Names are written between quotes without escaping, so quotes, line breaks and non-ASCII bytes
// must not get in. "mod_ids[]" passes; "a b", an empty name or one of 65 bytes does not.
bool fixed_name(const QByteArray& name) {
  if (name.isEmpty() || name.size() > 64) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '[' || c == ']';
  });
}

bool header_safe(const QByteArray& text) {
  return !text.contains('\r') && !text.contains('\n') && !text.contains('"');
}

// Keeps the first message, and returns false so that a caller can refuse and return in one
// statement.
bool refuse(MultipartBody& body, const QString& message) {
  if (body.error.isEmpty()) body.error = message;
  return false;
}

// For the text field "version" under boundary B this gives --B, then Content-Disposition:
// form-data; name="version", each ended by CRLF, then an empty line. That empty line separates the
// headers from the content, so it is written even without a type.
QByteArray part_head(const QByteArray& boundary, const MultipartPart& part) {
  QByteArray head =
      "--" + boundary + MULTIPART_NL + "Content-Disposition: form-data; name=\"" + part.name + "\"";
  if (part.file) head += "; filename=\"" + part.filename + "\"";
  head += MULTIPART_NL;
  if (part.file && !part.type.isEmpty()) head += "Content-Type: " + part.type + MULTIPART_NL;
  head += MULTIPART_NL;
  return head;
}

// Whether the file holds `needle`, read in pieces that overlap by the needle's length less one.
std::optional<bool> file_contains(const QString& path, const QByteArray& needle) {
  // nullopt means the file could not be read, which the caller must not take for "not found".
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray carry;
  while (!file.atEnd()) {
    const QByteArray piece = file.read(MULTIPART_READ_PIECE);
    if (piece.isEmpty())
      return file.error() == QFileDevice::NoError ? std::optional<bool>(false) : std::nullopt;
    const QByteArray window = carry + piece;
    if (window.contains(needle)) return true;
    // Keeps the tail in which a needle could have begun. For a needle of 49 bytes that is 48: with
    // 20 of its bytes at the end of one piece and 29 at the start of the next, it is whole in the
    // next window.
    carry = window.right(needle.size() - 1);
  }
  return false;
}

}  // namespace

QByteArray random_boundary() {
  quint32 words[4];
  QRandomGenerator::system()->fillRange(words);
  return "----ModIOBoundary" + QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

// The name comes from the user's disk, so it is cleaned rather than refused as a field name would
// be: a"b.zip is sent as a_b.zip.
QByteArray multipart_file_name(const QString& path) {
  QByteArray name = QFileInfo(path).fileName().toUtf8();
  name.replace('"', '_');
  name.replace("\r", "");
  name.replace("\n", "");
  return name;
}

MultipartBody new_multipart(BoundarySource source) {
  MultipartBody body;
  // An empty function is replaced, since calling it in multipart_finish() would throw.
  body.source = source ? std::move(source) : BoundarySource(random_boundary);
  return body;
}

bool multipart_field(MultipartBody& body, const QByteArray& name, const QByteArray& value) {
  if (!fixed_name(name)) return refuse(body, "Refused a form field name");
  // Counts UTF-8 bytes, not characters; exactly MAX_FIELD_BYTES is still accepted.
  if (value.size() > MAX_FIELD_BYTES) return refuse(body, "The " + QString::fromUtf8(name) + " is too long");
  if (body.parts.size() >= MAX_MULTIPART_PARTS) return refuse(body, "Too many form fields");
  MultipartPart part;
  part.name = name;
  part.value = value;
  part.size = value.size();
  body.parts.append(std::move(part));
  return true;
}

bool multipart_file(MultipartBody& body, const QByteArray& name, const QString& path, const QByteArray& type,
                    std::int64_t max_bytes) {
  if (!fixed_name(name) || !header_safe(type)) return refuse(body, "Refused a form field name");
  if (body.parts.size() >= MAX_MULTIPART_PARTS) return refuse(body, "Too many form fields");
  QFile file(path);
  const QFileInfo info(path);
  if (!info.isFile() || !file.open(QIODevice::ReadOnly)) return refuse(body, "Could not read: " + path);
  if (file.size() > max_bytes) return refuse(body, "Too large to upload: " + path);
  MultipartPart part;
  part.name = name;
  part.path = path;
  part.filename = multipart_file_name(path);
  part.type = type;
  // The device later compares the file against this size, so the file must keep it until the
  // upload ends.
  part.size = file.size();
  part.file = true;
  body.parts.append(std::move(part));
  return true;
}

std::unique_ptr<MultipartDevice> multipart_finish(MultipartBody& body) {
  if (!body.error.isEmpty()) return nullptr;
  for (int attempt = 0; attempt < kBoundaryTries; ++attempt) {
    const QByteArray boundary = body.source();
    // content_type() writes the boundary unquoted, so it may hold no space, and the multipart
    // standard allows at most 70 characters. An unfit boundary uses up one try.
    if (boundary.isEmpty() || boundary.size() > 70 || !header_safe(boundary) || boundary.contains(' '))
      continue;
    bool clash = false;
    for (const MultipartPart& part : body.parts) {
      if (part.name.contains(boundary) || part.filename.contains(boundary) || part.type.contains(boundary) ||
          part.value.contains(boundary)) {
        clash = true;
        break;
      }
      if (!part.file) continue;
      const std::optional<bool> inside = file_contains(part.path, boundary);
      // Another boundary would not make the file readable, so this gives up at once instead of
      // trying again.
      if (!inside) {
        body.error = "Could not read: " + part.path;
        return nullptr;
      }
      if (*inside) {
        clash = true;
        break;
      }
    }
    if (clash) continue;
    auto device = std::make_unique<MultipartDevice>(boundary, body.parts);
    device->open(QIODevice::ReadOnly);
    return device;
  }
  body.error = "Could not find a form boundary for the upload";
  return nullptr;
}

std::optional<std::pair<QByteArray, QByteArray>> multipart_finish_bytes(MultipartBody& body,
                                                                        std::int64_t max_bytes) {
  const std::unique_ptr<MultipartDevice> device = multipart_finish(body);
  if (!device) return std::nullopt;
  // Checked before reading, so a body that is too large never gets into memory.
  if (device->size() > max_bytes) {
    body.error = "The form is too large";
    return std::nullopt;
  }
  QByteArray bytes = device->readAll();
  // readAll() returns what it got before a failed read, so only the length shows that the body is
  // incomplete.
  if (bytes.size() != device->size()) {
    body.error = "Could not read: " + device->failed_path();
    return std::nullopt;
  }
  return std::pair{bytes, device->content_type()};
}

// Keeps one file open between reads, so that sending it piece by piece does not reopen it each
// time. A segment of -1 means none is open.
struct MultipartDevice::OpenFile {
  int segment = -1;
  QFile file;
};

MultipartDevice::MultipartDevice(QByteArray boundary, const QList<MultipartPart>& parts)
    : boundary_(std::move(boundary)), open_(std::make_unique<OpenFile>()) {
  auto add_bytes = [this](const QByteArray& bytes) {
    // Neighbouring memory pieces are merged. A version field followed by a zip makes three
    // segments: the field with the zip's headers, the file, and the line end with the closing
    // boundary.
    if (!segments_.isEmpty() && segments_.back().path.isEmpty()) {
      segments_.back().bytes += bytes;
      segments_.back().size += bytes.size();
    } else {
      segments_.append(Segment{total_, bytes.size(), bytes, {}});
    }
    total_ += bytes.size();
  };
  for (const MultipartPart& part : parts) {
    add_bytes(part_head(boundary_, part));
    if (part.file) {
      // An empty file gets no segment; its headers and line end then merge, and every segment
      // holds at least one byte.
      if (part.size > 0) segments_.append(Segment{total_, part.size, {}, part.path});
      total_ += part.size;
      add_bytes(MULTIPART_NL);
    } else {
      add_bytes(part.value + MULTIPART_NL);
    }
  }
  add_bytes("--" + boundary_ + "--" + MULTIPART_NL);
}

MultipartDevice::~MultipartDevice() = default;

bool MultipartDevice::seek(qint64 pos) {
  // The end itself is a valid position. No file is touched here: read_piece() seeks in the file
  // when it reads.
  if (pos < 0 || pos > total_) return false;
  return QIODevice::seek(pos);
}

qint64 MultipartDevice::readData(char* data, qint64 max_size) {
  qint64 filled = 0;
  // QIODevice moves pos() only after this returns, so the bytes already filled are added by hand.
  while (filled < max_size && pos() + filled < total_) {
    const qint64 got = read_piece(data + filled, max_size - filled, pos() + filled);
    // Bytes read before a failure are handed over first; the next call starts at the failing place
    // and returns -1 if it fails again.
    if (got < 0) return filled > 0 ? filled : -1;
    filled += got;
  }
  return filled;
}

// One piece at `at`: up to the end of its segment, a file read at most MULTIPART_READ_PIECE.
qint64 MultipartDevice::read_piece(char* data, qint64 max_size, std::int64_t at) {
  // Finds the first segment that starts after `at`; the one before it holds the byte. With starts
  // 0, 300 and 1300, position 299 gives index 0 and position 300 gives index 1 at offset 0. The
  // caller keeps `at` below total_, so the index is valid.
  const auto found = std::upper_bound(segments_.begin(), segments_.end(), at,
                                      [](std::int64_t p, const Segment& s) { return p < s.start; });
  const int index = static_cast<int>(found - segments_.begin()) - 1;
  const Segment& segment = segments_[index];
  const std::int64_t offset = at - segment.start;
  const std::int64_t count = std::min<std::int64_t>(max_size, segment.size - offset);
  if (segment.path.isEmpty()) {
    std::copy_n(segment.bytes.constData() + offset, count, data);
    return count;
  }
  auto failed = [this, &segment] {
    // Forgetting the open file makes a later read open it afresh.
    open_->file.close();
    open_->segment = -1;
    failed_path_ = segment.path;
    setErrorString("Could not read: " + segment.path);
    return qint64{-1};
  };
  if (open_->segment != index) {
    open_->file.close();
    open_->file.setFileName(segment.path);
    open_->segment = index;
    if (!open_->file.open(QIODevice::ReadOnly)) return failed();
  }
  // A file that changed size since it was added is not what was checked: stop.
  if (open_->file.size() != segment.size || !open_->file.seek(offset)) return failed();
  // readData() loops for the rest: 150000 bytes wanted from a file come as 65536, 65536 and 18928.
  const std::int64_t piece = std::min(count, MULTIPART_READ_PIECE);
  const qint64 got = open_->file.read(data, piece);
  // The size was just confirmed, so fewer bytes than asked for is a failure, not the end of the
  // file.
  if (got != piece) return failed();
  largest_file_read_ = std::max<std::int64_t>(largest_file_read_, got);
  return got;
}

}  // namespace repository

// The multipart builder: bodies read back by a small form reader of the test's own, boundaries that
// never occur in a part, refusals, and file parts streamed in pieces.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <optional>

#include "repository/Multipart.h"

namespace repository {
namespace {

// Builds form bodies through the multipart functions and checks them by parsing the finished bytes
// back into parts. A test makes a body with new_multipart, adds to it with multipart_field and
// multipart_file, and turns it into a readable device with multipart_finish; read_form then takes
// the device's content type and bytes. Refusals are seen as a false or null result, and the tests
// that check the reason read it from body.error. Tests that need a known or a clashing boundary
// pass in their own source of boundaries. Files to upload are written to a temporary directory
// that belongs to the fixture.
struct ReadPart {
  QByteArray name;
  // Empty optional means the header had no filename parameter, which is how a text field is told
  // from a file part.
  std::optional<QByteArray> filename;
  QByteArray type;
  QByteArray bytes;
  // Lets EXPECT_EQ compare whole lists of parts, so order, repeats and each member count.
  bool operator==(const ReadPart&) const = default;
};

// RFC 7578 as a receiver reads it: the boundary comes from the Content-Type, every delimiter is a CRLF,
// "--" and the boundary on a line of its own, the close delimiter ends in "--".
std::optional<QList<ReadPart>> read_form(const QByteArray& content_type, const QByteArray& body) {
  // Takes an unquoted boundary of 1 to 70 characters with nothing after it; any other content type
  // gives nullopt.
  const QRegularExpression type_rule("^multipart/form-data; boundary=([0-9A-Za-z'()+_,./:=?-]{1,70})$");
  const auto type_match = type_rule.match(QString::fromLatin1(content_type));
  if (!type_match.hasMatch()) return std::nullopt;
  const QByteArray dash = "--" + type_match.captured(1).toLatin1();
  QByteArray rest = "\r\n" + body;  // the first delimiter then reads like the others
  QList<ReadPart> parts;
  const QByteArray delimiter = "\r\n" + dash;
  if (!rest.startsWith(delimiter)) return std::nullopt;
  rest = rest.mid(delimiter.size());
  // At the top of each round rest begins just past a delimiter: "--" there means the close
  // delimiter, CRLF means another part follows. A body without parts skips the loop and gives an
  // empty list.
  while (!rest.startsWith("--")) {
    if (!rest.startsWith("\r\n")) return std::nullopt;
    rest = rest.mid(2);
    const qsizetype next = rest.indexOf(delimiter);
    // A part with no delimiter after it means the body was cut short.
    if (next < 0) return std::nullopt;
    const QByteArray part = rest.left(next);
    rest = rest.mid(next + delimiter.size());
    // The first blank line ends the headers. Later ones belong to the value, as in
    // "--\r\n--x\r\n\r\nend\r\n", which has to come back whole.
    const qsizetype blank = part.indexOf("\r\n\r\n");
    if (blank < 0) return std::nullopt;
    ReadPart read;
    // Splitting at '\n' leaves a '\r' on the lines before the last; trimmed() takes it off.
    for (const QByteArray& header : part.left(blank).split('\n')) {
      const QString text = QString::fromUtf8(header).trimmed();
      if (text.startsWith("Content-Disposition: form-data; ")) {
        // The leading "; " keeps this from matching inside filename="...", where "name" follows
        // "file".
        const auto name = QRegularExpression("; name=\"([^\"]*)\"").match(text);
        if (!name.hasMatch()) return std::nullopt;
        read.name = name.captured(1).toUtf8();
        const auto file = QRegularExpression("; filename=\"([^\"]*)\"").match(text);
        if (file.hasMatch()) read.filename = file.captured(1).toUtf8();
      } else if (text.startsWith("Content-Type: ")) {
        // 14 is the length of "Content-Type: ".
        read.type = text.mid(14).toUtf8();
      } else {
        // An unknown header fails the whole read, so a header line slipped in through a name or a
        // type would show up.
        return std::nullopt;
      }
    }
    read.bytes = part.mid(blank + 4);
    parts.append(read);
  }
  // After the last boundary exactly "--" and one CRLF may remain; bytes beyond that fail the read.
  if (rest != "--\r\n") return std::nullopt;
  return parts;
}

// Hands out the given boundaries in order, then empty ones. Copies of the lambda share one list
// through the pointer, so a boundary taken through one copy is gone for the others.
BoundarySource fixed(QList<QByteArray> boundaries) {
  auto left = std::make_shared<QList<QByteArray>>(std::move(boundaries));
  return [left] { return left->isEmpty() ? QByteArray() : left->takeFirst(); };
}

class MultipartTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
  // Returns the full path of a new file in the fixture's directory. The QFile closes as it goes
  // out of scope, so the bytes are on disk before the caller uses the path.
  QString write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  }
  // Finishes the body and reads it whole, giving content type and bytes. ASSERT_TRUE cannot be
  // used in a function that returns a value, so a failure is recorded and an empty pair returned,
  // which read_form then rejects.
  static std::pair<QByteArray, QByteArray> finish(MultipartBody& body) {
    auto device = multipart_finish(body);
    EXPECT_TRUE(device) << body.error.toStdString();
    if (!device) return {};
    return {device->content_type(), device->readAll()};
  }
  QTemporaryDir dir_;
};

TEST_F(MultipartTest, BodiesReadBackPartForPart) {
  QByteArray binary;
  // 7 and 256 share no factor, so each run of 256 steps goes through all byte values, NUL, CR and
  // LF among them.
  for (int i = 0; i < 300000; ++i) binary.append(static_cast<char>(i * 7 % 256));
  const QString zip = write("pack.zip", binary);
  // Ends in "--\r\n", like the end of a close delimiter; with no boundary before it, it must stay
  // part of the file.
  const QString logo = write("logo.PNG", "\x89PNG\r\n\x1a\n--\r\n");
  const QString empty = write("empty.png", "");
  const QString quoted = write("my \"best\" logo.png", "img");
  struct File {
    QByteArray name;
    QString path;
    QByteArray type;
  };
  // The expected parts list fields first and then files, because the loop below adds them in that
  // order.
  const struct Case {
    const char* what;
    QList<std::pair<QByteArray, QByteArray>> fields;
    QList<File> files;
    QList<ReadPart> expected;
  } cases[] = {
      {"no parts at all", {}, {}, {}},
      {"text fields keep order, repeats and UTF-8",
       {{"name", "Nachtbühne"}, {"tags[]", "Stage"}, {"tags[]", "Stage"}, {"description", ""}},
       {},
       {{"name", std::nullopt, "", "Nachtbühne"},
        {"tags[]", std::nullopt, "", "Stage"},
        {"tags[]", std::nullopt, "", "Stage"},
        {"description", std::nullopt, "", ""}}},
      {"a value with line ends and dashes stays as it is",
       {{"changelog", "--\r\n--x\r\n\r\nend\r\n"}},
       {},
       {{"changelog", std::nullopt, "", "--\r\n--x\r\n\r\nend\r\n"}}},
      {"fields then files, binary bytes whole",
       {{"version", "1.0"}},
       {{"filedata", zip, "application/zip"}, {"logo", logo, "image/png"}},
       {{"version", std::nullopt, "", "1.0"},
        {"filedata", QByteArray("pack.zip"), "application/zip", binary},
        {"logo", QByteArray("logo.PNG"), "image/png", "\x89PNG\r\n\x1a\n--\r\n"}}},
      {"an empty file, a file without a type, quotes in the name",
       {},
       {{"logo", empty, "image/png"}, {"logo", quoted, ""}},
       {{"logo", QByteArray("empty.png"), "image/png", ""},
        {"logo", QByteArray("my _best_ logo.png"), "", "img"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MultipartBody body = new_multipart();
    for (const auto& [name, value] : c.fields) ASSERT_TRUE(multipart_field(body, name, value));
    for (const File& f : c.files) ASSERT_TRUE(multipart_file(body, f.name, f.path, f.type));
    const auto [type, bytes] = finish(body);
    const auto read = read_form(type, bytes);
    // On failure only the first 400 bytes are shown, since one case carries 300000 bytes of
    // binary.
    ASSERT_TRUE(read) << bytes.left(400).toStdString();
    EXPECT_EQ(*read, c.expected);
  }
}

TEST_F(MultipartTest, ABoundaryFoundInAPartIsReplaced) {
  const QByteArray first = "----ModIOBoundaryFIRST";
  const QByteArray second = "----ModIOBoundarySECOND";
  // The first boundary straddles the edge between two read pieces of the file.
  QByteArray bytes(MULTIPART_READ_PIECE - 5, 'z');
  // Counted from the start of the file, the CRLF and "--" fill four of the five bytes left in the
  // first piece. The boundary's first character is that piece's last byte and the rest falls into
  // the next, so looking at each piece alone would miss it.
  bytes += "\r\n--" + first + "--\r\n" + QByteArray(100, 'y');
  const QString zip = write("trap.zip", bytes);
  MultipartBody body = new_multipart(fixed({first, second}));
  ASSERT_TRUE(multipart_field(body, "version", "1.0"));
  ASSERT_TRUE(multipart_file(body, "filedata", zip, "application/zip"));
  const auto [type, out] = finish(body);
  EXPECT_EQ(type, "multipart/form-data; boundary=" + second);
  const auto read = read_form(type, out);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->size(), 2);
  // Index 1 is the file, as the version field was added first. Its bytes still hold the first
  // boundary, unchanged.
  EXPECT_EQ((*read)[1].bytes, bytes);

  // In a text value too; and a source that only gives clashing boundaries ends in a refusal.
  MultipartBody text = new_multipart(fixed({first, second}));
  ASSERT_TRUE(multipart_field(text, "summary", "see " + first));
  EXPECT_EQ(finish(text).first, "multipart/form-data; boundary=" + second);
  // This source never runs out and never changes, so finishing has to give up by itself instead of
  // asking forever.
  MultipartBody stuck = new_multipart([&] { return first; });
  ASSERT_TRUE(multipart_field(stuck, "summary", first));
  EXPECT_FALSE(multipart_finish(stuck));
  EXPECT_EQ(stuck.error, "Could not find a form boundary for the upload");
}

TEST_F(MultipartTest, RandomBoundariesAreLongAndDistinct) {
  QSet<QByteArray> seen;
  for (int i = 0; i < 200; ++i) {
    const QByteArray b = random_boundary();
    ASSERT_TRUE(
        QRegularExpression("^----ModIOBoundary[0-9a-f]{32}$").match(QString::fromLatin1(b)).hasMatch())
        << b.toStdString();
    seen.insert(b);
  }
  // A set drops duplicates, so 200 entries mean no boundary came twice.
  EXPECT_EQ(seen.size(), 200);
  MultipartBody a = new_multipart();
  MultipartBody b = new_multipart();
  EXPECT_NE(finish(a).first, finish(b).first);
}

// Each case makes one bad call on a fresh body and expects three things: false, the exact error
// text, and no part added.
TEST_F(MultipartTest, RefusesWhatCouldBreakTheForm) {
  const QString small = write("small.zip", "12345");
  const struct Case {
    const char* what;
    // std::function lets lambdas that capture the test's files sit in one table with those that
    // capture nothing.
    std::function<bool(MultipartBody&)> add;
    // Compared in full. A line end in a type gives the same text as a bad field name.
    QString error;
  } cases[] = {
      {"a quote in a name", [](MultipartBody& b) { return multipart_field(b, "na\"me", "x"); },
       "Refused a form field name"},
      {"a line end in a name", [](MultipartBody& b) { return multipart_field(b, "name\r\nX-Evil: 1", "x"); },
       "Refused a form field name"},
      {"an empty name", [](MultipartBody& b) { return multipart_field(b, "", "x"); },
       "Refused a form field name"},
      {"a value over the bound",
       [](MultipartBody& b) {
         // One byte over the bound. The message names the field, here description.
         return multipart_field(b, "description", QByteArray(MAX_FIELD_BYTES + 1, 'a'));
       },
       "The description is too long"},
      {"a line end in a type",
       [&](MultipartBody& b) { return multipart_file(b, "logo", small, "image/png\r\nX: 1"); },
       "Refused a form field name"},
      {"a missing file",
       [&](MultipartBody& b) { return multipart_file(b, "filedata", dir_.filePath("no.zip"), ""); },
       "Could not read: " + dir_.filePath("no.zip")},
      {"a folder", [&](MultipartBody& b) { return multipart_file(b, "filedata", dir_.path(), ""); },
       "Could not read: " + dir_.path()},
      {"a file over its cap",
       [&](MultipartBody& b) { return multipart_file(b, "logo", small, "image/png", 4); },
       "Too large to upload: " + small},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MultipartBody body = new_multipart();
    EXPECT_FALSE(c.add(body));
    EXPECT_EQ(body.error, c.error);
    EXPECT_TRUE(body.parts.isEmpty());
    // A refused body never finishes, even with good parts added after the refusal.
    EXPECT_TRUE(multipart_field(body, "name", "ok"));
    EXPECT_FALSE(multipart_finish(body));
  }
  // Exactly at the bound passes.
  MultipartBody body = new_multipart();
  EXPECT_TRUE(multipart_field(body, "description", QByteArray(MAX_FIELD_BYTES, 'a')));
  // small.zip holds 5 bytes, so a cap of 5 is still accepted, while the cap of 4 in the table is
  // refused.
  EXPECT_TRUE(multipart_file(body, "logo", small, "image/png", 5));
}

TEST_F(MultipartTest, FileNamesAreMadeHeaderSafe) {
  EXPECT_EQ(multipart_file_name("/a/b/logo.png"), "logo.png");
  // Each double quote becomes an underscore, since a bare one would end the quoted filename early.
  EXPECT_EQ(multipart_file_name("/a/x\"y\"z.png"), "x_y_z.png");
  // CR and LF are dropped, not replaced, so the text after them stays on the same header line.
  EXPECT_EQ(multipart_file_name("/a/line\r\nContent-Type: evil.png"), "lineContent-Type: evil.png");
}

TEST_F(MultipartTest, LargeFilesAreStreamedInPieces) {
  // A sparse file far larger than any piece: the body is never held whole.
  const std::int64_t size = std::int64_t{256} * 1024 * 1024 + 17;
  QFile big(dir_.filePath("big.zip"));
  ASSERT_TRUE(big.open(QIODevice::WriteOnly));
  ASSERT_TRUE(big.resize(size));
  // TAIL overwrites the last four bytes, so the file keeps its size of 268435473 bytes.
  ASSERT_TRUE(big.seek(size - 4));
  big.write("TAIL");
  big.close();
  // With a known boundary the expected bytes can be spelled out: "--" before "----B" gives the
  // "------B" lines below.
  MultipartBody body = new_multipart(fixed({"----B"}));
  ASSERT_TRUE(multipart_field(body, "version", "2"));
  ASSERT_TRUE(multipart_file(body, "filedata", big.fileName(), "application/zip"));
  auto device = multipart_finish(body);
  ASSERT_TRUE(device);
  const QByteArray head =
      "------B\r\nContent-Disposition: form-data; name=\"version\"\r\n\r\n2\r\n"
      "------B\r\nContent-Disposition: form-data; name=\"filedata\"; filename=\"big.zip\"\r\n"
      "Content-Type: application/zip\r\n\r\n";
  const QByteArray tail = "TAIL\r\n------B--\r\n";
  // The four bytes of TAIL are counted both in size and in tail, so they come off once.
  EXPECT_EQ(device->size(), head.size() + size + tail.size() - 4);
  EXPECT_EQ(device->read(head.size()), head);
  // These 4 MiB lie wholly in the part of the file that was never written, which reads as zeros.
  const QByteArray chunk = device->read(4 * 1024 * 1024);
  EXPECT_EQ(chunk, QByteArray(4 * 1024 * 1024, '\0'));
  EXPECT_LE(device->largest_file_read(), MULTIPART_READ_PIECE);
  // Shows that the counter moved at all; the upper limit alone would also hold for a zero.
  EXPECT_GT(device->largest_file_read(), 0);
  // Jumps over the rest of the zeros, so the end is checked without reading the whole body.
  ASSERT_TRUE(device->seek(device->size() - tail.size()));
  EXPECT_EQ(device->readAll(), tail);
  // Rewinding reads the same bytes again.
  ASSERT_TRUE(device->seek(0));
  EXPECT_EQ(device->read(head.size()), head);
}

TEST_F(MultipartTest, AFileChangedAfterItWasAddedFailsTheRead) {
  const QString zip = write("shrinks.zip", QByteArray(1000, 'x'));
  MultipartBody body = new_multipart();
  ASSERT_TRUE(multipart_file(body, "filedata", zip, "application/zip"));
  auto device = multipart_finish(body);
  ASSERT_TRUE(device);
  // Cut from 1000 bytes to 10 after the device was made but before the first read, so the device
  // still reports a size based on the longer file.
  QFile::resize(zip, 10);
  const QByteArray got = device->readAll();
  EXPECT_LT(got.size(), device->size());
  // The short read alone doesn't say why it ended; failed_path names the file that no longer gave
  // its bytes.
  EXPECT_EQ(device->failed_path(), zip);
}

}  // namespace
}  // namespace repository

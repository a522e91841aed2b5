// The stand-in's content-creating writes: new mods, guides and collections with their logos, and new
// files of a mod, sent as multipart/form-data. Each is parsed strictly (a body that does not follow
// the form rules is a 400), stored in the fixtures, and then listed by the ordinary reads.
#include <QCryptographicHash>
#include <QHttpServerRequest>
#include <QJsonArray>

#include "repository/RepositoryStandIn.h"

namespace repository {

namespace {

// Takes the POST requests that create mods, guides, collections and mod files, and writes the new
// records into data_. route_uploads picks out its paths, has parse_form_data split the body, sorts
// the parts into fields, tags, ids and files, checks them, and only then takes an id, so a refused
// request uses up no id and leaves data_ unchanged. The Uploads object, made on first use, holds
// the id counters, the stored bytes and the last form.
QJsonObject upload_error(int code, const QString& message) {
  return QJsonObject{{"error", QJsonObject{{"code", code}, {"message", message}}}};
}

// Each item must begin with the key, so asking for name in form-data; name="logo";
// filename="a.png" gives logo and does not match inside filename. Without a match the result is
// empty.
QByteArray quoted_parameter(const QByteArray& header, const QByteArray& key) {
  const QByteArray start = key + "=\"";
  for (const QByteArray& raw : header.split(';')) {
    const QByteArray item = raw.trimmed();
    if (item.startsWith(start) && item.endsWith('"'))
      return item.mid(start.size(), item.size() - start.size() - 1);
  }
  return {};
}

}  // namespace

// Walks from one delimiter to the next and returns the parts only once the closing delimiter ends
// the body exactly. Any break of the rules before that gives nullopt, not a partial list.
std::optional<QList<StandInFormPart>> parse_form_data(const QByteArray& content_type,
                                                      const QByteArray& body) {
  const qsizetype at = content_type.indexOf("boundary=");
  if (!content_type.trimmed().startsWith("multipart/form-data") || at < 0) return std::nullopt;
  // Skips the nine characters of "boundary=" and drops any parameter after it; the value may be
  // quoted or bare.
  QByteArray boundary = content_type.mid(at + 9).split(';').first().trimmed();
  if (boundary.size() >= 2 && boundary.startsWith('"') && boundary.endsWith('"'))
    boundary = boundary.mid(1, boundary.size() - 2);
  // The multipart standard allows a boundary of 1 to 70 characters.
  if (boundary.isEmpty() || boundary.size() > 70) return std::nullopt;
  // The first delimiter opens the body and has no CRLF before it. In the later ones that CRLF
  // belongs to the delimiter, so a part sent as "data" followed by CRLF and the delimiter yields
  // just "data".
  const QByteArray first = "--" + boundary + "\r\n";
  const QByteArray delimiter = "\r\n--" + boundary;
  if (!body.startsWith(first)) return std::nullopt;
  QList<StandInFormPart> parts;
  qsizetype pos = first.size();
  while (true) {
    const qsizetype end = body.indexOf(delimiter, pos);
    if (end < 0) return std::nullopt;
    const QByteArray part = body.mid(pos, end - pos);
    // Only the first blank line splits headers from content, so blank lines within an uploaded
    // file stay in its bytes.
    const qsizetype split = part.indexOf("\r\n\r\n");
    if (split < 0) return std::nullopt;
    StandInFormPart parsed;
    for (const QByteArray& line : part.left(split).split('\n')) {
      // Splitting at the line feed leaves a carriage return on each header line but the last,
      // whose CRLF was cut off with the blank line.
      const QByteArray header = line.endsWith('\r') ? line.chopped(1) : line;
      const qsizetype colon = header.indexOf(':');
      if (colon < 0) return std::nullopt;
      const QByteArray name = header.left(colon).trimmed().toLower();
      const QByteArray value = header.mid(colon + 1).trimmed();
      if (name == "content-disposition") {
        if (!value.startsWith("form-data")) return std::nullopt;
        parsed.name = quoted_parameter(value, "name");
        parsed.filename = quoted_parameter(value, "filename");
        // Set by the parameter being there, so a part with an empty filename still counts as a
        // file.
        parsed.file = value.contains("filename=\"");
      } else if (name == "content-type") {
        parsed.type = value;
      }
    }
    if (parsed.name.isEmpty()) return std::nullopt;
    parsed.bytes = part.mid(split + 4);
    parts.append(parsed);
    pos = end + delimiter.size();
    // After a delimiter, "--" and CRLF must be the last four bytes of the body, and a bare CRLF
    // starts another part. Anything else, such as text after the closing line, refuses the whole
    // body.
    if (body.mid(pos, 4) == "--\r\n" && pos + 4 == body.size()) return parts;
    if (body.mid(pos, 2) != "\r\n") return std::nullopt;
    pos += 2;
  }
}

struct RepositoryStandIn::Uploads {
  // The counters start at fixed numbers, so the first mod made is 700, the next 701.
  std::int64_t next_mod_id = 700;
  std::int64_t next_file_id = 7000;
  std::int64_t next_guide_id = 800;
  std::int64_t next_collection_id = 900;
  QHash<std::int64_t, QByteArray> files;  // file id -> bytes
  QHash<QString, QByteArray> logos;       // "mods/ID" and the like -> bytes
  QList<StandInFormPart> last_form;
};

RepositoryStandIn::Uploads& RepositoryStandIn::uploads() {
  if (!uploads_) uploads_ = std::make_shared<Uploads>();
  return *uploads_;
}

// Empty bytes mean either that nothing has been uploaded yet or that the id is unknown.
QByteArray RepositoryStandIn::uploaded_file(std::int64_t file_id) const {
  return uploads_ ? uploads_->files.value(file_id) : QByteArray();
}

QByteArray RepositoryStandIn::uploaded_logo(const QString& key) const {
  return uploads_ ? uploads_->logos.value(key) : QByteArray();
}

QList<StandInFormPart> RepositoryStandIn::last_form() const {
  return uploads_ ? uploads_->last_form : QList<StandInFormPart>{};
}

std::optional<std::pair<int, QJsonObject>> RepositoryStandIn::route_uploads(
    const QHttpServerRequest& request, const QString& path, const std::optional<QString>& token) {
  if (request.method() != QHttpServerRequest::Method::Post || !path.startsWith("/v1/games/"))
    return std::nullopt;
  // Dropping "/v1/" makes "/v1/games/5/mods" three pieces and "/v1/games/5/mods/700/files" five,
  // with the mod's id in s[3].
  const QStringList s = path.mid(4).split('/');
  const bool create = s.size() == 3 && (s[2] == "mods" || s[2] == "guides" || s[2] == "collections");
  const bool file = s.size() == 5 && s[2] == "mods" && s[4] == "files";
  // Leaves other paths to other routes before the token is looked at, so they get no 401 from
  // here.
  if (!create && !file) return std::nullopt;
  if (!token) return std::pair{401, upload_error(401, "Sign in first")};
  const auto form = parse_form_data(request.value("Content-Type"), request.body());
  if (!form) return std::pair{400, upload_error(400, "The request body is not valid multipart/form-data.")};
  Uploads& state = uploads();
  // Kept before the fields are checked, so last_form also shows a form refused with 422 below; a
  // body that cannot be parsed leaves the earlier form in place.
  state.last_form = *form;
  QJsonObject fields;
  QJsonArray tags;
  QJsonArray mod_ids;
  std::optional<StandInFormPart> logo;
  std::optional<StandInFormPart> filedata;
  // A repeated logo, filedata or plain field keeps its last value, while tags[] and mod_ids[]
  // gather one entry per part. File parts under other names are dropped.
  for (const StandInFormPart& part : *form) {
    if (part.file && part.name == "logo") {
      logo = part;
    } else if (part.file && part.name == "filedata") {
      filedata = part;
    } else if (part.name == "tags[]") {
      tags.append(QJsonObject{{"name", QString::fromUtf8(part.bytes)}});
    } else if (part.name == "mod_ids[]") {
      bool ok = false;
      const qint64 id = part.bytes.toLongLong(&ok);
      // One bad id, such as "12a", refuses the whole request rather than being skipped.
      if (!ok) return std::pair{422, upload_error(422, "mod_ids must be whole numbers.")};
      mod_ids.append(id);
    } else if (!part.file) {
      fields.insert(QString::fromUtf8(part.name), QString::fromUtf8(part.bytes));
    }
  }
  const QString what = s[2];
  if (file) {
    const std::int64_t mod_id = s[3].toLongLong();
    QJsonArray mods = data_.value("mods").toArray();
    for (int i = 0; i < mods.size(); ++i) {
      QJsonObject mod = mods[i].toObject();
      // The mod is found before the file is checked, so an unknown mod gives 404 even when the
      // form has no file.
      if (mod.value("id").toInteger() != mod_id) continue;
      if (!filedata || filedata->bytes.isEmpty())
        return std::pair{
            422, QJsonObject{{"errors", QJsonObject{{"filedata", QJsonArray{"A file is required."}}}}}};
      const std::int64_t id = state.next_file_id++;
      state.files.insert(id, filedata->bytes);
      const QJsonObject made{
          {"id", static_cast<qint64>(id)},
          {"mod_id", static_cast<qint64>(mod_id)},
          {"filename", QString::fromUtf8(filedata->filename)},
          {"filesize", static_cast<qint64>(filedata->bytes.size())},
          {"version", fields.value("version")},
          {"changelog", fields.value("changelog")},
          {"filehash",
           QJsonObject{
               {"md5", QString::fromLatin1(
                           QCryptographicHash::hash(filedata->bytes, QCryptographicHash::Md5).toHex())}}}};
      QJsonArray files = mod.value("files").toArray();
      // The newest file goes to the front of the mod's list.
      files.prepend(made);
      mod.insert("files", files);
      // Only the exact text "false" keeps the new file from becoming modfile; a form without the
      // field makes it so.
      if (fields.value("active").toString() != "false") mod.insert("modfile", made);
      // The mod and the array are copies, so both must be written back for data_ to change.
      mods[i] = mod;
      data_.insert("mods", mods);
      return std::pair{201, made};
    }
    return std::pair{404, upload_error(404, "No such mod")};
  }
  if (fields.value("name").toString().isEmpty())
    return std::pair{422,
                     QJsonObject{{"errors", QJsonObject{{"name", QJsonArray{"The name is required."}}}}}};
  // The service wants a logo for mods and guides; in-game collections may come without one.
  if (what != "collections" && (!logo || logo->bytes.isEmpty()))
    return std::pair{422, QJsonObject{{"errors", QJsonObject{{"logo", QJsonArray{"A logo is required."}}}}}};
  // A reference, so that the increment below advances the counter of the chosen kind and not a
  // copy.
  std::int64_t& counter = what == "mods"     ? state.next_mod_id
                          : what == "guides" ? state.next_guide_id
                                             : state.next_collection_id;
  const std::int64_t id = counter++;
  // Starts from the form's plain fields and sets the id afterwards, so a field called id cannot
  // choose the record's number.
  QJsonObject made = fields;
  made.insert("id", static_cast<qint64>(id));
  if (what == "collections") {
    made.insert("mods", mod_ids);
  } else {
    made.insert("tags", tags);
  }
  // A collection sent without a logo gets neither stored bytes nor a logo entry. For the first mod
  // the key is "mods/700".
  if (logo) {
    const QString key = what + "/" + QString::number(id);
    state.logos.insert(key, logo->bytes);
    made.insert("logo", QJsonObject{{"filename", QString::fromUtf8(logo->filename)},
                                    {"content_type", QString::fromUtf8(logo->type)},
                                    {"size", static_cast<qint64>(logo->bytes.size())}});
  }
  // A new mod starts with an empty list, to which later uploads add. The stored record keeps the
  // list, while the answer below leaves it out.
  if (what == "mods") made.insert("files", QJsonArray{});
  QJsonArray all = data_.value(what).toArray();
  all.append(made);
  data_.insert(what, all);
  QJsonObject answer = made;
  answer.remove("files");
  return std::pair{201, answer};
}

}  // namespace repository

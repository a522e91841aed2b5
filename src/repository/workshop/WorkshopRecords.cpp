/*
 * Turns store query rows and community comment pages into plain values and JSON records. A row
 * goes through read_row, which checks fields by type and tries a second key name for several of
 * them; the caller then sets the author, and item_record lays the result out in the repository's
 * shape. Refused input comes back as an empty text, a zero or nothing, so a bad field costs that
 * field and not the row, except for the id and the result code. Nothing is remembered between
 * calls.
 */
#include "repository/workshop/WorkshopRecords.h"

#include <QJsonDocument>
#include <cmath>

#include "repository/TextCharacters.h"
#include "store/workshop/Workshop.h"

namespace repository {

using engine::Dictionary;
using engine::Variant;

namespace {
// Large enough for any real count, small enough that sums never overflow.
constexpr std::int64_t MAX_COUNT = std::int64_t{1} << 40;
// These limits count UTF-16 units, as QString::left does, while the store's own limits count
// bytes; a title is therefore cut twice.
constexpr int MAX_TITLE_LENGTH = 128;
constexpr int MAX_NAME_LENGTH = 64;
constexpr int MAX_COMMENT_LENGTH = 8000;

// The first max_bytes of a UTF-8 text, never cutting a character in two.
QString cut_utf8(const std::string& text, std::size_t max_bytes) {
  std::size_t end = std::min(text.size(), max_bytes);
  // A continuation byte at the cut means a character straddles it, so the end moves back to that
  // character's first byte. With "aé" (61 C3 A9) and a limit of 2, byte 2 is A9, the end becomes 1
  // and "a" is left.
  if (end < text.size())
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(end));
}

// Nothing means absent or not a whole number, which lets callers try another key. A negative
// number counts as present and becomes 0, so it does not trigger that fallback.
std::optional<std::int64_t> count(const Dictionary& row, const char* key) {
  const Variant v = row.get(key);
  if (!v.is_int()) return std::nullopt;
  return std::clamp<std::int64_t>(v.as_int(), 0, MAX_COUNT);
}

QString without_controls(QString s) {
  s.removeIf([](QChar c) { return c.unicode() < 32 || c.unicode() == 127; });
  return s;
}

QString replace_references(QString s) {
  s.replace("&nbsp;", " ");
  s.replace("&amp;", "&");
  s.replace("&lt;", "<");
  s.replace("&gt;", ">");
  s.replace("&quot;", "\"");
  s.replace("&#39;", "'");
  return s;
}
}  // namespace

QJsonObject to_qt_object(const nlohmann::json& value) {
  if (!value.is_object()) return {};
  return QJsonDocument::fromJson(QByteArray::fromStdString(value.dump())).object();
}

nlohmann::json to_json(const QJsonObject& value) {
  // With exceptions turned off, a failed parse gives a discarded value, which is not an object and
  // so ends as the empty object.
  const nlohmann::json out =
      nlohmann::json::parse(QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString(), nullptr, false);
  return out.is_object() ? out : nlohmann::json::object();
}

QString checked_address(const Variant& value) {
  if (!value.is_string()) return {};
  const std::string& s = value.as_string();
  if (s.size() > store::MAX_ITEM_URL_BYTES || (s.rfind("https://", 0) != 0 && s.rfind("http://", 0) != 0)) return {};
  for (char c : s)
    if (static_cast<unsigned char>(c) <= 32 || c == 127) return {};
  return QString::fromStdString(s);
}

QString checked_tag(const Variant& value) {
  // An overlong tag is dropped whole, since a shortened one would be a different tag.
  if (!value.is_string() || value.as_string().size() > store::MAX_ITEM_TAG_BYTES) return {};
  return without_controls(QString::fromStdString(value.as_string())).trimmed();
}

QString checked_name(const std::string& name) {
  // A UTF-8 character has at most four bytes, so the byte cut bounds the work while still leaving
  // room for 64 characters. The second trim removes a blank that the final cut may leave at the
  // end.
  return without_controls(cut_utf8(name, MAX_NAME_LENGTH * 4)).trimmed().left(MAX_NAME_LENGTH).trimmed();
}

std::int64_t statistic_value(const Variant& answer) {
  if (!answer.is_dictionary()) return 0;
  // The first key that holds a value decides: if it has the wrong type the answer is 0, and later
  // keys are not tried.
  for (const char* key : {"stat_value", "value", "result_value"}) {
    const Variant v = answer.as_dictionary().get(key);
    if (v.is_int()) return std::clamp<std::int64_t>(v.as_int(), 0, MAX_COUNT);
    // The real is clamped before the cast because converting a double outside the integer's range
    // is undefined. 1e300 becomes 1e12, which is below MAX_COUNT (about 1.0995e12), and 2.9
    // becomes 2.
    if (v.is_real() && std::isfinite(v.as_real()))
      return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::clamp(v.as_real(), 0.0, 1e12)), 0, MAX_COUNT);
    if (!v.is_nil()) return 0;
  }
  return 0;
}

std::int64_t download_figure(const Dictionary& info, const char* key, const char* older_key) {
  if (std::optional<std::int64_t> v = count(info, key)) return *v;
  if (std::optional<std::int64_t> v = count(info, older_key)) return *v;
  return 0;
}

std::optional<WorkshopRow> read_row(const Dictionary& row) {
  if (row.size() == 0) return std::nullopt;
  // A row without a result code counts as successful; a code of another type or value drops the
  // row.
  const Variant result = row.get("result", 1);
  if (!result.is_int() || result.as_int() != 1) return std::nullopt;
  WorkshopRow r;
  Variant id = row.get("file_id");
  // The second key is tried only when the first holds no whole number. A file_id of 0 or less
  // drops the row even if published_file_id is good.
  if (!id.is_int()) id = row.get("published_file_id");
  if (!id.is_int() || id.as_int() <= 0) return std::nullopt;
  r.id = id.as_int();
  r.preview_url = checked_address(row.get("preview_url"));
  if (r.preview_url.isEmpty()) r.preview_url = checked_address(row.get("file_url"));
  Variant owner = row.get("steam_id_owner");
  if (!owner.is_int()) owner = row.get("creator");
  r.owner = owner.is_int() && owner.as_int() > 0 ? owner.as_int() : 0;
  const Variant tags = row.get("tags");
  QStringList parts;
  if (tags.is_array()) {
    for (const Variant& t : tags.as_array()) parts.push_back(checked_tag(t));
  } else if (tags.is_string() && tags.as_string().size() <= store::MAX_ITEM_TAGS * (store::MAX_ITEM_TAG_BYTES + 1)) {
    for (const QString& t : QString::fromStdString(tags.as_string()).split(',', Qt::SkipEmptyParts))
      parts.push_back(checked_tag(Variant(t.toStdString())));
  }
  // Refused tags are empty here and are passed over before counting, so they use up none of the
  // MAX_ITEM_TAGS places.
  for (const QString& t : parts)
    if (!t.isEmpty() && r.tags.size() < static_cast<qsizetype>(store::MAX_ITEM_TAGS)) r.tags.push_back(t);
  const std::int64_t up = count(row, "votes_up").value_or(count(row, "num_votes_up").value_or(0));
  const std::int64_t down = count(row, "votes_down").value_or(count(row, "num_votes_down").value_or(0));
  r.votes_up = up;
  r.votes_down = down;
  // The score stands in only when no votes are known, and its whole part is taken as votes up:
  // 12.7 gives 12, while 0.85 or a negative score leaves 0.
  if (up + down == 0) {
    const Variant score = row.get("vote_score");
    std::int64_t whole = 0;
    if (score.is_int()) whole = score.as_int();
    if (score.is_real() && std::isfinite(score.as_real()))
      whole = static_cast<std::int64_t>(std::clamp(std::trunc(score.as_real()), -1.0, 1e12));
    if (whole > 0) r.votes_up = std::min(whole, MAX_COUNT);
  }
  const Variant title = row.get("title");
  if (title.is_string() && !title.as_string().empty())
    r.title = cut_utf8(title.as_string(), store::MAX_ITEM_TITLE_BYTES).left(MAX_TITLE_LENGTH);
  // Covers a missing title, one of the wrong type and one made of blanks; other titles keep their
  // outer blanks.
  if (r.title.trimmed().isEmpty()) r.title = "Untitled";
  const Variant description = row.get("description");
  if (description.is_string()) r.description = cut_utf8(description.as_string(), store::MAX_ITEM_DESCRIPTION_BYTES);
  r.time_updated = count(row, "time_updated").value_or(0);
  r.file_size = count(row, "file_size").value_or(0);
  return r;
}

QString summary_of(const QString& description) {
  QString s = description;
  s.replace('\r', ' ').replace('\n', ' ');
  s = s.trimmed();
  // Line breaks are already blanks here, so they count towards the 240. A longer text loses blanks
  // at the cut before the dots are added, giving at most 243 characters.
  if (character_count(s) <= 240) return s;
  QString cut = first_characters(s, 240);
  while (!cut.isEmpty() && cut.back().isSpace()) cut.chop(1);
  return cut + "...";
}

QJsonObject item_record(const WorkshopRow& r, const QString& origin, const QJsonObject& install_entry) {
  const QString id = QString::number(r.id);
  // Both counts are at most MAX_COUNT when they come from read_row, so the sum cannot overflow.
  // When the votes came from a score, the total equals the votes up.
  const qint64 total = r.votes_up + r.votes_down;
  QJsonArray tags;
  for (const QString& t : r.tags) tags.push_back(t);
  return QJsonObject{
      {"id", id},
      {"name", r.title},
      {"summary", summary_of(r.description)},
      {"description_plaintext", r.description},
      {"submitted_by", QJsonObject{{"display_name", r.author}}},
      {"stats", QJsonObject{{"downloads_total", 0}, {"ratings_total", total}, {"ratings_positive", qint64(r.votes_up)}}},
      {"tags", tags},
      {"date_updated", qint64(r.time_updated)},
      {"modfile", QJsonObject{{"filesize", qint64(r.file_size)}}},
      {"logo", QJsonObject{{"thumb_320x180", r.preview_url}, {"original", r.preview_url}}},
      {"profile_url", origin + "/sharedfiles/filedetails/?id=" + id},
      {"homepage_url", ""},
      {"workshop", true},
      {"workshop_time_updated", qint64(r.time_updated)},
      {"workshop_author", r.author},
      {"workshop_owner", qint64(r.owner)},
      {"workshop_votes_up", qint64(r.votes_up)},
      {"workshop_votes_down", qint64(r.votes_down)},
      {"workshop_installed", install_entry},
  };
}

QJsonArray parse_comments(const QString& page, int max) {
  QJsonArray out;
  // The blank at the end of the marker keeps it from matching longer class names such as
  // commentthread_comment_text.
  const QString marker = QStringLiteral("class=\"commentthread_comment ");
  const QStringList pieces = page.split(marker, Qt::SkipEmptyParts);
  // The loop starts at 1 because the text ahead of the first marker is page header. Skipped blocks
  // do not count towards max.
  for (qsizetype i = 1; i < pieces.size() && out.size() < max; ++i) {
    const QString& block = pieces[i];
    QString author = "anonymous";
    const qsizetype link = block.indexOf("commentthread_author_link");
    if (link >= 0) {
      const qsizetype open = block.indexOf("<bdi>", link);
      const qsizetype close = open >= 0 ? block.indexOf("</bdi>", open + 5) : -1;
      if (open >= 0 && close >= 0) author = replace_references(block.mid(open + 5, close - open - 5)).trimmed();
    }
    author = without_controls(author).left(MAX_NAME_LENGTH).trimmed();
    qint64 time = 0;
    const QString stamp = QStringLiteral("data-timestamp=\"");
    // Searching from the author link passes over stamps that stand before it in the block. Digits
    // that do not parse give 0, as does a negative time.
    const qsizetype at = block.indexOf(stamp, link >= 0 ? link : 0);
    if (at >= 0) {
      const qsizetype begin = at + stamp.size();
      const qsizetype end = block.indexOf('"', begin);
      if (end >= 0) time = std::max<qint64>(0, block.mid(begin, end - begin).toLongLong());
    }
    QString text;
    const qsizetype body = block.indexOf("commentthread_comment_text");
    if (body >= 0) {
      const qsizetype open_end = block.indexOf('>', body);
      if (open_end >= 0) {
        const qsizetype close = block.indexOf("</div>", open_end + 1);
        const QString markup = close >= 0 ? block.mid(open_end + 1, close - open_end - 1) : block.mid(open_end + 1);
        bool in_tag = false;
        for (QChar c : markup) {
          if (c == '<') in_tag = true;
          else if (c == '>') in_tag = false;
          else if (!in_tag) text.push_back(c);
        }
        // References are replaced after the tags are gone, so escaped brackets stay as text:
        // "&lt;b&gt; <i>c</i>" becomes "<b> c". The other way round, "<b>" would be removed as
        // markup.
        text = replace_references(text);
        text.replace('\t', ' ');
        text = text.trimmed().left(MAX_COMMENT_LENGTH);
      }
    }
    // A block without an author link keeps "anonymous"; the author is empty only when the name
    // found holds nothing but blanks or controls.
    if (author.isEmpty() || text.isEmpty()) continue;
    out.push_back(QJsonObject{
        {"user", QJsonObject{{"display_name", author}}}, {"date_added", time}, {"content", text}});
  }
  return out;
}

}  // namespace repository

#pragma once
// How the Workshop client reads what the store and the community site give: query rows into item
// records, statistics and download figures, and comment pages into comment records. Everything read
// here is untrusted: wrong types count as absent, texts are cut to the store's own bounds, addresses
// must be http(s) without control characters, counts are whole numbers of at least 0.

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/Variant.h"

namespace repository {

struct WorkshopRow {
  std::int64_t id = 0;
  QString title, description, preview_url, author;
  std::int64_t owner = 0;
  QStringList tags;
  std::int64_t votes_up = 0, votes_down = 0;
  std::int64_t time_updated = 0, file_size = 0;
};

QJsonObject to_qt_object(const nlohmann::json& value);
nlohmann::json to_json(const QJsonObject& value);

// The row's own fields; nothing for a row that is empty, failed or has no id. The author is left to
// the caller (it needs the store's persona names).
std::optional<WorkshopRow> read_row(const engine::Dictionary& row);
QString checked_address(const engine::Variant& value);
QString checked_tag(const engine::Variant& value);
// A persona name: control characters dropped, blanks trimmed, cut to 64 characters.
QString checked_name(const std::string& name);
std::int64_t statistic_value(const engine::Variant& answer);
std::int64_t download_figure(const engine::Dictionary& info, const char* key, const char* older_key);
QString summary_of(const QString& description);
QJsonObject item_record(const WorkshopRow& row, const QString& community_origin, const QJsonObject& install_entry);

// At most `max` comments of a community page, in page order.
QJsonArray parse_comments(const QString& page, int max);

}  // namespace repository

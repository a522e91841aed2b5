#include "repository/JsonFields.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace repository {

QString text_of(const QJsonValue& value) {
  if (value.isString()) return value.toString();
  if (!value.isDouble()) return {};
  if (const std::optional<std::int64_t> whole = whole_id(value)) return QString::number(*whole);
  return QString::number(value.toDouble(), 'g', 15);
}

std::string text_of(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return {};
  const auto it = object.find(key);
  if (it == object.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (!it->is_number()) return {};
  if (it->is_number_integer() && (!it->is_number_unsigned() || it->get<std::uint64_t>() <= static_cast<std::uint64_t>(INT64_MAX)))
    return std::to_string(it->get<std::int64_t>());
  // A real, or an integer past the 64-bit range, as an answer's number would read.
  return text_of(QJsonValue(it->get<double>())).toStdString();
}

std::int64_t whole_of(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return 0;
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return 0;
  // An unsigned integer above the signed range would wrap to a negative id.
  if (it->is_number_unsigned()) {
    const std::uint64_t whole = it->get<std::uint64_t>();
    return whole <= static_cast<std::uint64_t>(INT64_MAX) ? static_cast<std::int64_t>(whole) : 0;
  }
  return it->is_number_integer() ? it->get<std::int64_t>() : count_of(it->get<double>());
}

}  // namespace repository

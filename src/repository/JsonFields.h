#pragma once
// The one reader of fields in the repository's JSON: the service's answers (QJsonValue) and the
// records kept of them (nlohmann::json). Every file that reads such a field comes through here, so a
// card, the detail page and the health check read one record alike. Ids and figures: JsonNumbers.h.

#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "repository/JsonNumbers.h"

namespace repository {

// A field's text: a text as it stands, a number as its text (the service sends some names and tags
// as numbers; a whole number in decimal, every digit kept); "" for anything else (a bool, null, a
// missing key, an array, an object).
QString text_of(const QJsonValue& value);
// The same rule for a key of a kept record; "" when the record is no object.
std::string text_of(const nlohmann::json& object, const char* key);
// A whole number of a kept record: an integer as it stands, a real cut and clamped as count_of does;
// 0 for anything else, and for an integer outside the 64-bit range.
std::int64_t whole_of(const nlohmann::json& object, const char* key);

}  // namespace repository

/*
 * Loads a match record from a JSON file and gives its side tables whole-number keys. Each failure
 * on the way returns an error that names the path; the record's values are not checked here, which
 * is the work of parse_match_data.
 */
#include "sim/match/MatchFile.h"

#include <system_error>

#include "engine/Files.h"
#include "engine/Json.h"

namespace sim {

namespace fs = std::filesystem;

engine::Expected<engine::Dictionary> read_match_file(const fs::path& path) {
  const std::string shown = path.string();
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || !fs::is_regular_file(path, ec)) return engine::fail("cannot read " + shown);
  if (size > MAX_MATCH_FILE_BYTES) {
    return engine::fail(shown + ": the file is too large to be a match (" + std::to_string(size) +
                        " bytes, at most " + std::to_string(MAX_MATCH_FILE_BYTES) + ")");
  }
  // The limit is passed again because the file can grow after its size was taken.
  const std::optional<std::string> text = engine::read_file(path, MAX_MATCH_FILE_BYTES);
  if (!text) return engine::fail("cannot read " + shown);
  const engine::JsonResult parsed = engine::parse_json(*text);
  if (!parsed) return engine::fail(shown + ": invalid JSON: " + parsed.error());
  if (!parsed->is_dictionary()) return engine::fail(shown + ": expected a JSON object");
  return match_record_from_json(parsed->as_dictionary());
}

engine::Dictionary match_record_from_json(const engine::Dictionary& json) {
  engine::Dictionary record = json.duplicate(true);
  for (const char* key : {"selected_characters", "selected_styles"}) {
    const engine::Variant* sides = record.find(key);
    // JSON object keys are texts, so side "1" has to become 1 to match records built in the
    // program.
    if (sides && sides->is_dictionary()) record.set(key, engine::keys_to_ints(sides->as_dictionary()));
  }
  return record;
}

}  // namespace sim

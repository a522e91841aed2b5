/*
 * Turns a mod's manifest text into a dictionary and checks its fields before use. Parsing and
 * checking are two separate steps: parse_manifest ensures only that the text is a JSON object
 * within the size cap, and _verifyMetadata then takes that dictionary and looks at the fields.
 * Failures come back as message texts, the first problem found ending the check. Nothing here
 * keeps state between calls.
 */
#include "mods/ModManifest.h"

#include <cmath>

#include "engine/Json.h"

namespace mods {

namespace {

// Characters, not bytes: a name in another script is no longer than one in ASCII.
std::size_t char_count(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) {
    // UTF-8 continuation bytes have the form 10xxxxxx, so only the byte that starts a character
    // counts: "é" is C3 A9, where C3 counts and A9 does not, giving 1.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

bool has_control(const std::string& text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // without this cast, refusing non-ASCII names.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
  }
  return false;
}

std::optional<std::string> check_text(const engine::Dictionary& manifest, std::string_view key,
                                      std::size_t max_chars, bool single_line, bool non_empty) {
  // The result of find is dereferenced untested, so the key must be present. _verifyMetadata looks
  // for missing keys first; a key added to TEXT_RULES therefore has to be in MANIFEST_KEYS too.
  const engine::Variant& value = *manifest.find(engine::Variant(key));
  const std::string field = "Metadata field \"" + std::string(key) + "\"";
  if (!value.is_string()) return field + " must be a text";
  const std::string& text = value.as_string();
  if (non_empty && text.empty()) return field + " must not be empty";
  if (char_count(text) > max_chars)
    return field + " is longer than " + std::to_string(max_chars) + " characters";
  if (single_line && has_control(text)) return field + " must be one line without control characters";
  return std::nullopt;
}

}  // namespace

engine::Expected<engine::Dictionary> parse_manifest(std::string_view text) {
  static const std::string PREFIX = "Invalid JSON data passed with message: ";
  // Tested before parsing, so an oversized text costs no parse; exactly MAX_MANIFEST_BYTES is
  // still accepted.
  if (text.size() > MAX_MANIFEST_BYTES) {
    return engine::fail(PREFIX + "the manifest is larger than " + std::to_string(MAX_MANIFEST_BYTES) +
                        " bytes");
  }
  engine::JsonResult parsed = engine::parse_json(text, MAX_MANIFEST_BYTES, 16);
  if (!parsed) return engine::fail(PREFIX + parsed.error());
  if (!parsed->is_dictionary()) return engine::fail(PREFIX + "the manifest is not a JSON object");
  return parsed->as_dictionary();
}

// Returns the problem as text, or nullopt when the manifest passes.
std::optional<std::string> _verifyMetadata(const engine::Dictionary& manifest) {
  for (std::string_view key : MANIFEST_KEYS) {
    if (!manifest.has(engine::Variant(key))) return std::string("Metadata is missing fields");
  }
  struct TextRule {
    std::string_view key;
    std::size_t max_chars;
    bool single_line;
    bool non_empty;
  };
  static constexpr TextRule TEXT_RULES[] = {
      {"name", MAX_NAME_CHARS, true, true},
      {"friendly_name", MAX_NAME_CHARS, true, false},
      {"description", MAX_DESCRIPTION_CHARS, false, false},
      {"author", MAX_NAME_CHARS, true, false},
      {"version", MAX_VERSION_CHARS, true, false},
      {"link", MAX_LINK_CHARS, true, false},
  };
  for (const TextRule& rule : TEXT_RULES) {
    if (auto problem = check_text(manifest, rule.key, rule.max_chars, rule.single_line, rule.non_empty))
      return problem;
  }
  if (!manifest.get("overwrites").is_bool())
    return std::string("Metadata field \"overwrites\" must be true or false");
  const engine::Variant priority = manifest.get("priority");
  // JSON has no NaN, but a real too large for a double reads as infinite; either would break the sort.
  if (!priority.is_number() || (priority.is_real() && !std::isfinite(priority.as_real()))) {
    return std::string("Metadata field \"priority\" must be a finite number");
  }
  const engine::Variant required = manifest.get("requires");
  if (!required.is_array()) return std::string("Metadata field \"requires\" must be an array of mod names");
  // The count is capped before the names are looked at; an empty list passes.
  if (required.as_array().size() > MAX_REQUIRES) {
    return "Metadata field \"requires\" lists more than " + std::to_string(MAX_REQUIRES) + " mods";
  }
  for (const engine::Variant& name : required.as_array()) {
    if (!name.is_string() || char_count(name.as_string()) > MAX_NAME_CHARS || has_control(name.as_string())) {
      return std::string("Metadata field \"requires\" must be an array of mod names");
    }
  }
  // Optional, unlike the keys above: absent passes, but when present it must be a boolean.
  if (const engine::Variant* client_side = manifest.find("client_side");
      client_side && !client_side->is_bool()) {
    return std::string("Metadata field \"client_side\" must be true or false");
  }
  return std::nullopt;
}

}  // namespace mods

#pragma once
// Helpers the install store's files share: its warnings, the checked reads of its JSON values, and the
// careful file steps (a stored path is used only below the folder it belongs to, a copy lands whole).

#include <cstddef>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

namespace mods::repository::install_helpers {

void warn(const std::string& text);
// A stored path as a log line shows it: a hand-edited file may hold megabytes in one.
std::string shown(const std::string& path);

// The text at `key`; empty when the object has none or the value is no text.
std::string text_of(const nlohmann::json& object, const char* key);
bool is_whole(const nlohmann::json& value);

bool ends_with_zip(const std::string& name);
std::string lower(std::string text);
// Keeps the first `count` UTF-8 characters.
std::string cut_characters(const std::string& text, std::size_t count);

// Whether `path` lies strictly below `base`, with links and ".." resolved: what a stored path must be
// before it is copied from or deleted.
bool below(const std::filesystem::path& base, const std::filesystem::path& path);
void delete_dir(const std::filesystem::path& dir);
// Removes a regular file; a link or a folder at that path is left alone.
void remove_file(const std::filesystem::path& path);
// Copies through "." + name + ".new" beside the target and a rename: a failed copy leaves an existing
// target as it was.
bool copy_through_temp(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace mods::repository::install_helpers

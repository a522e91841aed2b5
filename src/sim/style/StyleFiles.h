#pragma once
// Style files: one style record per file, "<name>.style" in the folder "custom" of the user data folder,
// in the compact typed encoding. Written through a temporary file and a rename; read back through the
// bounded decoder and the style check, so a damaged or hostile file gives a reason and never a record
// that bypassed the check.
//
// File names come from style names by one rule, `style_file_stem`: the characters < > : / \ | ? * and
// the double quote become "_" (as everywhere file names are filtered), and so do control characters and
// leading dots; the stem is cut to MAX_STYLE_NAME_BYTES and an empty one becomes "untitled". So no style
// name (".." or "a/../../b" included) can name a file outside "custom".

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Expected.h"
#include "sim/style/StyleRecord.h"

namespace sim {

inline constexpr std::string_view STYLE_FOLDER = "custom";
inline constexpr std::string_view STYLE_EXTENSION = ".style";

// "custom" in the user data folder, created when missing.
std::filesystem::path custom_folder();

std::string style_file_stem(std::string_view style_name);

// The file of the style of that name in `folder`: "<stem>.style". Whatever writes a style file and
// whatever looks one up by its style name go through it, so the two always meet.
std::filesystem::path style_file_path(const std::filesystem::path& folder, std::string_view style_name);

// Writes the record as "<stem>.style" into `folder` (created when missing), replacing a file of that
// name. Gives the path written, or why nothing was written.
engine::Expected<std::filesystem::path> save_style(const StyleRecord& record,
                                                   const std::filesystem::path& folder = custom_folder());

// Reads one style file: the record, or why not (unreadable, too large, damaged, refused by the check).
StyleResult load_style_file(const std::filesystem::path& path);

// The style name of a file path: the file name cut before its first "." and trimmed ("a.b.style" is a).
std::string get_style_name(const std::filesystem::path& path);

struct LoadedStyles {
  std::vector<StyleRecord> records;
  // Entry i is the file of record i.
  std::vector<std::filesystem::path> paths;
};

// Every ".style" file at the top level of the subscribed Workshop items' folders (in the order given,
// links passed over) and then of `folder` (hidden names skipped), one per style name (the first listed
// wins, so a Workshop style hides a local one of its name), sorted by style name in code-point order.
// Files that do not load are left out, with their reason in the log.
LoadedStyles load_all_styles(const std::filesystem::path& folder = custom_folder(),
                             const std::vector<std::filesystem::path>& workshop_folders = {});

}  // namespace sim

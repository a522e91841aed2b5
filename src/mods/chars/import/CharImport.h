#pragma once
// The decoded-asset cache of custom fighters. A mod folder's images and sounds are converted once
// into cache files (CacheFiles.h) named by each asset's import file, packed with an import index into
// one zip pack per mod under the user folder's "char_cache", and mounted over res://; later loads,
// in this run and later ones, only mount the pack. docs/CHARCACHE.md has the names and layouts.
//
// Threads. `create_import_files` runs on the loader thread inside one load job and touches only the
// job's private resource tree, its own files under the user folder and the result it returns; the
// main thread mounts the result's packs when it publishes the job. Conversion threads write only
// their own temporary files and are joined before the pack is written. No Lua, no Qt here: the two
// image seams (non-PNG decode, texture pre-decode) are given by the app.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Expected.h"
#include "engine/ResourceMount.h"
#include "engine/ResourceTree.h"
#include "engine/Variant.h"
#include "mods/chars/ModArchiveScan.h"

namespace mods::chars {

// ---- names and versions
// Changes whenever what a cache pack holds changes, so older packs get another name and are rebuilt.
inline constexpr std::string_view CHAR_CACHE_FORMAT = "c";
inline constexpr std::string_view PACK_EXTENSION = ".pck";
// An asset's import file is its path followed by IMPORT_SUFFIX (".import", ModArchiveScan.h).
// The folder of converted files in res:// ("res://.import/...").
inline constexpr std::string_view IMPORT_FOLDER = ".import";
inline constexpr std::string_view IMPORT_ROOT = "res://.import/";
inline constexpr std::string_view TEXTURE_EXTENSION = ".ctex";
inline constexpr std::string_view SAMPLE_EXTENSION = ".csample";
inline constexpr std::string_view OGGSTR_EXTENSION = ".coggstr";
inline constexpr std::string_view MP3STR_EXTENSION = ".cmp3str";
inline constexpr std::string_view INDEX_SUFFIX = ".charloader-index.json";
// Folders of the user data folder.
inline constexpr std::string_view CHAR_CACHE_DIR = "char_cache";
inline constexpr std::string_view TEMP_PACKS_DIR = "mod_temp_packs";
inline constexpr std::string_view TEMP_DIR = "mod_temp";

// ---- threads and caps
inline constexpr int IMPORT_THREADS = 6;
inline constexpr int IMPORT_THREADS_MOBILE = 3;
inline constexpr int TEXTURE_THREADS = 8;
inline constexpr int TEXTURE_THREADS_MOBILE = 4;
inline constexpr std::size_t TEXTURE_BATCH_BYTES = 256u << 20;
inline constexpr std::size_t TEXTURE_BATCH_BYTES_MOBILE = 64u << 20;
// An image may claim at most this many pixels a side and this many decoded bytes (RGBA); both are
// checked on the claimed size, before anything is decoded or allocated.
inline constexpr std::uint32_t MAX_IMAGE_SIDE = 4096;
inline constexpr std::uint64_t MAX_IMAGE_BYTES = 64ull << 20;

// ---- cache names (any thread)
// name-author-md5-410c.pck, with . : @ / " % taken out of name, author and version.
std::string _char_cache_name(const engine::Dictionary& metadata, const std::string& package_md5);
// The same with another loader version and format letter (a new version or letter gives a new name).
std::string _char_cache_name(const engine::Dictionary& metadata, const std::string& package_md5,
                             std::string_view version, std::string_view format);
// The file name is a pack of this mod (same cleaned name and author) of any package or version:
// "<name>-<author>-<32 hex>-<anything without ->.pck".
bool _is_char_cache_of(const std::string& file_name, const engine::Dictionary& metadata);
// "Loading LABEL..." or "Loading LABEL - P%".
std::string _import_progress_text(std::string_view label, long long done, long long total);
// The import warning label's text for the ids of errorMessage, then importWarnings (each once, by the
// button text when `button_text` knows the id); empty when there are none.
std::string _update_import_warning(const std::vector<std::string>& error_ids,
                                   const std::vector<std::string>& warning_ids,
                                   const std::function<std::optional<std::string>(const std::string& id)>& button_text);

// ---- import files (what a modder writes beside each asset)
// The import file's text for a destination: {"remap": {"path": DEST}}.
std::string import_file_text(const std::string& destination);
// The destination an import file names, or none (not JSON, no "remap"."path" text, empty).
std::optional<std::string> read_import_file(std::string_view text);
// A destination for an asset: res://.import/<file name>-<md5 of the path><kind extension>
// (".png" -> texture, ".wav" -> sample, ".ogg" -> Ogg stream, ".mp3" -> MP3 stream).
std::string default_destination(const std::string& asset_path);

// ---- scan, import map, index
struct ModFolderScan {
  std::vector<std::string> files;         // every file below the folder, res:// paths, sorted
  std::vector<std::string> assets;        // png, wav, ogg, mp3 (extension compared as written)
  std::vector<std::string> import_files;  // paths ending in IMPORT_SUFFIX
};
ModFolderScan _scan_mod_folder(const engine::ResourceTree& tree, const std::string& folder);

struct ImportMap {
  std::vector<std::pair<std::string, std::string>> dests;  // asset -> destination, in scan order
  std::map<std::string, std::string> expected;            // import file -> destination
  std::vector<std::string> no_import;                      // the import files assets lack
  std::optional<std::string> dest_of(const std::string& asset) const;
};
ImportMap _read_import_map(const engine::ResourceTree& tree, const ModFolderScan& scan);

struct ImportIndex {
  std::vector<std::string> no_import;
  std::map<std::string, std::string> expected;
};
ImportIndex _make_import_index(const engine::ResourceTree& tree, const std::string& folder);
// Compact JSON {"no_import": [...], "expected": {...}}.
std::string import_index_json(const ImportIndex& index);
// None unless an object with an array `no_import` of texts and an object `expected` of texts.
std::optional<ImportIndex> parse_import_index(std::string_view text);
// "res://.import/<pack file name without extension>.charloader-index.json".
std::string _import_index_path(const std::string& pack_path);
std::optional<ImportIndex> _read_import_index(const engine::ResourceTree& tree, const std::string& pack_path);

// ---- app seams
// A non-PNG image decoded and encoded again as PNG (its claimed size checked against the caps first).
struct PngImage {
  std::uint32_t width = 0, height = 0;
  std::string png;
};
using ImageToPng = std::function<engine::Expected<PngImage>(std::string_view image_bytes)>;

// GDTextureDecoder: whole texture files in, one entry per file out (none: not decodable). Pixels are
// RGBA8, row-major, width * 4 bytes a row.
struct DecodedTexture {
  std::uint32_t width = 0, height = 0;
  int format = 0;  // 0: RGBA8
  std::vector<std::uint8_t> pixels;
  std::uint32_t flags = 0;
};
using TextureDecoder =
    std::function<std::vector<std::optional<DecodedTexture>>(const std::vector<std::string>& files, int threads)>;

// Textures decoded ahead of the scene, by image path (res://Folder/idle.png). Made on the loader
// thread and read only after the job is handed over.
struct PreloadedTextures {
  std::map<std::string, DecodedTexture> by_path;
};

// ---- the import
struct ImportConfig {
  // The user data folder (char_cache, mod_temp_packs, mod_temp are made below it).
  std::filesystem::path user_dir;
  // Unset: a non-PNG image is missing ("... is not a PNG").
  ImageToPng image_to_png;
  // Unset: no textures are pre-decoded.
  TextureDecoder texture_decoder;
  bool is_mobile_device = false;
  // 0: std::thread::hardware_concurrency.
  int processor_count = 0;
  // The scene check of the fighter (missing paths and notices); unset: none.
  std::function<std::vector<std::string>(const engine::ResourceTree& tree, const std::string& scene_path,
                                         const std::string& folder)>
      validate_scene;
  // Fresh pack names carry the microseconds since this point.
  std::chrono::steady_clock::time_point program_start = std::chrono::steady_clock::now();
};

struct ImportRequest {
  // The job's private view of res://; packs are mounted here so the rest of the job sees them.
  engine::ResourceTree& tree;
  std::string folder;      // "res://Folder"
  std::string label_name;  // the id, or "Opponent's Character"
  std::string scene_path;
  std::string id;
  std::string package_md5;
  // charPackages of the mod's name, when the scan or an earlier import found its cache.
  std::optional<std::string> cached_pack;
  std::function<void(const std::string&)> set_loading_text;
};

struct ImportResult {
  // Empty: the load may go on.
  std::vector<std::string> missing;
  // Mounted over the job's tree already; the main thread mounts them in this order when it publishes.
  std::vector<std::shared_ptr<const engine::ResourceMount>> mounts;
  // charPackages entry to record: manifest name -> cache pack path.
  std::optional<std::pair<std::string, std::string>> char_package;
  // Issues of a cached load (it goes on): the fighter's importWarnings.
  std::vector<std::string> issues;
  bool cached = false;
  // `_import_index`: the `expected` map of this load.
  std::map<std::string, std::string> import_index;
};

// _createImportFiles: imports the folder when needed and mounts the result on the request's tree;
// the scene check's findings are part of `missing` (fresh) or `issues` (cached).
ImportResult create_import_files(const ImportConfig& config, ImportRequest& request);

// _preload_textures: decodes the mod's PNG frames that the scene (and the scenes it names) refer to.
// Null without a decoder.
std::shared_ptr<PreloadedTextures> _preload_textures(const ImportConfig& config, const engine::ResourceTree& tree,
                                                     const std::string& scene_path, const std::string& folder,
                                                     const std::map<std::string, std::string>* import_index);

// Parallel texture conversion, exposed for tests: the thread count for a job count.
int import_thread_count(int processors, bool mobile, std::size_t jobs);
// Deals jobs 0..n-1 in turn into `threads` chunks (chunk t: t, t + threads, ...).
std::vector<std::vector<std::size_t>> deal_chunks(std::size_t jobs, int threads);

// Reads an imported texture of an image path (through its import file, or the index when given).
engine::Expected<std::string> read_imported_file(const engine::ResourceTree& tree, const std::string& asset_path,
                                                 const std::map<std::string, std::string>* import_index = nullptr);

}  // namespace mods::chars

/*
 * Turns the assets of a mod folder into converted files, packs them as a zip cache and reads such
 * caches back on later runs. An import tries the cached pack first; without a usable one it scans
 * the folder, maps assets to destinations, converts into temporary files, packs these, mounts the
 * pack and stores a copy if nothing is missing. The request's resource tree is the shared state: a
 * mounted pack changes what later existence checks, validation and reads find, so packing,
 * closing, mounting and checking must keep their order. A separate pass walks a fighter's scenes
 * and decodes the textures they name in batches.
 */
#include "mods/chars/import/CharImport.h"

#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <system_error>
#include <thread>

#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ResourcePath.h"
#include "mods/ModLoader.h"
#include "mods/ZipMount.h"
#include "mods/chars/CustomCharacters.h"
#include "mods/chars/import/CacheFiles.h"
#include "mods/gdzip.h"

namespace mods::chars {

namespace {

// Bounds both the metadata file and a single import file, 65536 bytes each; the larger index limit
// applies to the one JSON text that lists a whole mod.
constexpr std::size_t MAX_IMPORT_FILE_BYTES = 64u << 10;
constexpr std::size_t MAX_INDEX_BYTES = 16u << 20;
constexpr std::size_t MAX_SCENE_WALK = 256;

bool ends_with(std::string_view text, std::string_view tail) {
  // The size test must come first: with a tail longer than the text the unsigned subtraction would
  // wrap to a huge offset and substr would throw.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

std::string text_of(const engine::Dictionary& d, const char* key) {
  // A missing key and a value that is not a string both come back as empty text, which callers
  // treat as absent.
  const engine::Variant* v = d.find(engine::Variant(key));
  return v && v->is_string() ? v->as_string() : std::string();
}

std::string md5_hex(std::string_view bytes) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &length, EVP_md5(), nullptr);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    // High half of the byte first, then the low half, so 0xAF gives "af"; the 16 digest bytes of
    // MD5 become 32 lower-case digits.
    out.push_back(HEX[digest[i] >> 4]);
    out.push_back(HEX[digest[i] & 15]);
  }
  return out;
}

// The canonical res:// text of a path, or none when it is no valid resource path.
std::optional<std::string> canonical(std::string_view path) {
  auto parsed = engine::ResourcePath::parse(path);
  if (!parsed || parsed->root() != engine::ResourcePath::Root::Res) return std::nullopt;
  return parsed->text();
}

// "res://.import/a/b.ctex" -> ".import/a/b.ctex" (a pack entry), none outside the import folder.
std::optional<std::string> import_entry(std::string_view destination) {
  auto path = canonical(destination);
  // The bare import folder is refused too, since it names no file.
  if (!path || !starts_with(*path, IMPORT_ROOT) || path->size() == IMPORT_ROOT.size()) return std::nullopt;
  return path->substr(std::string_view("res://").size());
}

void list_files(const engine::ResourceTree& tree, const std::string& folder, std::vector<std::string>& out) {
  for (const std::string& name : tree.list(folder)) {
    // A name with a trailing slash is a folder; the slash is cut before descending so that joined
    // paths hold one slash between parts.
    if (ends_with(name, "/"))
      list_files(tree, folder + "/" + name.substr(0, name.size() - 1), out);
    else
      out.push_back(folder + "/" + name);
  }
}

std::string extension_of(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  // A dot left of the last slash belongs to a folder: "a.b/c" has no extension, while "x/a.b.png"
  // gives "png". Letter case is kept, so "PNG" does not match the lower-case tests elsewhere.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return std::string(path.substr(dot + 1));
}

std::optional<engine::Dictionary> read_metadata(const engine::ResourceTree& tree, const std::string& folder) {
  auto bytes = tree.read(folder + "/_metadata");
  // Oversized, unparsable and non-dictionary metadata all give none, which create_import_files
  // reports as one missing entry.
  if (!bytes || bytes->size() > MAX_IMPORT_FILE_BYTES) return std::nullopt;
  auto json = engine::parse_json(*bytes);
  if (!json || !json->is_dictionary()) return std::nullopt;
  return json->as_dictionary();
}

std::string join(const std::vector<std::string>& items, std::string_view glue) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += glue;
    out += items[i];
  }
  return out;
}

void push_once(std::vector<std::string>& list, const std::string& item) {
  if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

std::filesystem::path resolve_user_path(const std::filesystem::path& user_dir, const std::string& path) {
  if (starts_with(path, "user://")) return user_dir / path.substr(7);
  return path;
}

}  // namespace

// ---- names

std::string _char_cache_name(const engine::Dictionary& metadata, const std::string& package_md5) {
  return _char_cache_name(metadata, package_md5, CL_VERSION, CHAR_CACHE_FORMAT);
}

std::string _char_cache_name(const engine::Dictionary& metadata, const std::string& package_md5,
                             std::string_view version, std::string_view format) {
  // The layout is name, author, package hash, then version and format run together, followed by
  // the extension. _is_char_cache_of takes this apart by its dashes, so a dash in the version or
  // format would make it reject the file.
  return strip_node_name_chars(text_of(metadata, "name")) + "-" + strip_node_name_chars(text_of(metadata, "author")) +
         "-" + package_md5 + "-" + strip_node_name_chars(version) + std::string(format) + std::string(PACK_EXTENSION);
}

// Matches caches of the same name and author whatever their package hash, version or format, so
// caches made from an earlier package of the mod match as well.
bool _is_char_cache_of(const std::string& file_name, const engine::Dictionary& metadata) {
  const std::string prefix =
      strip_node_name_chars(text_of(metadata, "name")) + "-" + strip_node_name_chars(text_of(metadata, "author")) + "-";
  // The last test keeps prefix and extension from overlapping in a short file name; without it the
  // length computed for the middle part would wrap around.
  if (!starts_with(file_name, prefix) || !ends_with(file_name, PACK_EXTENSION) ||
      file_name.size() < prefix.size() + PACK_EXTENSION.size())
    return false;
  const std::string rest = file_name.substr(prefix.size(), file_name.size() - prefix.size() - PACK_EXTENSION.size());
  const std::size_t dash = rest.find('-');
  // Exactly one dash may remain, between hash and version. For name "A" and author "B", a cache of
  // author "B-C" also starts with "A-B-", but its rest begins with "C-" and holds two dashes, so
  // it is turned away.
  if (dash == std::string::npos || rest.find('-', dash + 1) != std::string::npos) return false;
  const std::string_view hash = std::string_view(rest).substr(0, dash);
  return hash.size() == 32 &&
         std::all_of(hash.begin(), hash.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

std::string _import_progress_text(std::string_view label, long long done, long long total) {
  // Without a total there is no percentage, which also avoids dividing by zero when no file needs
  // converting.
  if (total <= 0) return "Loading " + std::string(label) + "...";
  // Integer division rounds down: 3 of 8 gives 37. The clamp keeps the shown value within 0 to
  // 100.
  const long long percent = std::clamp(done * 100 / total, 0LL, 100LL);
  return "Loading " + std::string(label) + " - " + std::to_string(percent) + "%";
}

std::string _update_import_warning(const std::vector<std::string>& error_ids, const std::vector<std::string>& warning_ids,
                                   const std::function<std::optional<std::string>(const std::string&)>& button_text) {
  std::vector<std::string> texts;
  for (const auto* ids : {&error_ids, &warning_ids})
    for (const std::string& id : *ids) {
      std::optional<std::string> text = button_text ? button_text(id) : std::nullopt;
      // Duplicates are dropped by the shown text, not by the id, so two ids with one button text
      // appear once. An id without a text stands for itself, and errors come before warnings.
      push_once(texts, text ? *text : id);
    }
  if (texts.empty()) return {};
  return "[!] Broken imports (user: try Options > Delete Character Cache / modder: fix your " +
         std::string(IMPORT_SUFFIX) + " files): " + join(texts, ",");
}

// ---- import files

std::string import_file_text(const std::string& destination) {
  // Builds the nested shape that read_import_file expects, a "remap" dictionary holding "path", so
  // a non-empty destination written here reads back unchanged.
  engine::Dictionary remap{{engine::Variant("path"), engine::Variant(destination)}};
  engine::Dictionary root{{engine::Variant("remap"), engine::Variant(remap)}};
  return engine::to_json_text(engine::Variant(root), 2) + "\n";
}

std::optional<std::string> read_import_file(std::string_view text) {
  // The size is tested before parsing so that a huge file costs no parse. Each malformed shape and
  // an empty path end in none, so a returned destination is non-empty, though not yet checked to
  // lie in the import folder.
  if (text.size() > MAX_IMPORT_FILE_BYTES) return std::nullopt;
  auto json = engine::parse_json(text, MAX_IMPORT_FILE_BYTES, 8);
  if (!json || !json->is_dictionary()) return std::nullopt;
  const engine::Variant* remap = json->as_dictionary().find(engine::Variant("remap"));
  if (!remap || !remap->is_dictionary()) return std::nullopt;
  std::string path = text_of(remap->as_dictionary(), "path");
  if (path.empty()) return std::nullopt;
  return path;
}

std::string default_destination(const std::string& asset_path) {
  const std::string ext = extension_of(asset_path);
  const std::string_view kind = ext == "png"   ? TEXTURE_EXTENSION
                                : ext == "wav" ? SAMPLE_EXTENSION
                                : ext == "ogg" ? OGGSTR_EXTENSION
                                : ext == "mp3" ? MP3STR_EXTENSION
                                               : std::string_view(".cfile");
  const std::size_t slash = asset_path.rfind('/');
  const std::string file = slash == std::string::npos ? asset_path : asset_path.substr(slash + 1);
  // The hash covers the whole asset path, not just the file name, so two files called "0.png" in
  // different folders get different destinations in the flat import folder.
  return std::string(IMPORT_ROOT) + file + "-" + md5_hex(asset_path) + std::string(kind);
}

// ---- scan, map, index

ModFolderScan _scan_mod_folder(const engine::ResourceTree& tree, const std::string& folder) {
  ModFolderScan scan;
  list_files(tree, folder, scan.files);
  // Sorting makes the result independent of the order in which the tree lists files. It also
  // settles which asset counts as first when two import files name one destination.
  std::sort(scan.files.begin(), scan.files.end());
  for (const std::string& file : scan.files) {
    const std::string ext = extension_of(file);
    if (ext == "png" || ext == "wav" || ext == "ogg" || ext == "mp3") scan.assets.push_back(file);
    if (ends_with(file, IMPORT_SUFFIX)) scan.import_files.push_back(file);
  }
  return scan;
}

std::optional<std::string> ImportMap::dest_of(const std::string& asset) const {
  for (const auto& [a, d] : dests)
    if (a == asset) return d;
  return std::nullopt;
}

// Sorts assets into those with a readable destination and those lacking an import file. An import
// file whose asset is gone is ignored. One that cannot be read or parsed enters neither list;
// create_import_files then reports its asset because dest_of finds nothing.
ImportMap _read_import_map(const engine::ResourceTree& tree, const ModFolderScan& scan) {
  ImportMap map;
  const std::set<std::string> files(scan.files.begin(), scan.files.end());
  for (const std::string& import_file : scan.import_files) {
    const std::string asset = import_file.substr(0, import_file.size() - IMPORT_SUFFIX.size());
    if (!files.count(asset)) continue;
    auto bytes = tree.read(import_file);
    if (!bytes) continue;
    std::optional<std::string> dest = read_import_file(*bytes);
    if (!dest) continue;
    // The same destination is kept under two keys: by asset for planning conversions, and by
    // import file path for the index that read_imported_file searches.
    map.dests.emplace_back(asset, *dest);
    map.expected[import_file] = *dest;
  }
  for (const std::string& asset : scan.assets)
    if (!files.count(asset + std::string(IMPORT_SUFFIX))) map.no_import.push_back(asset + std::string(IMPORT_SUFFIX));
  return map;
}

ImportIndex _make_import_index(const engine::ResourceTree& tree, const std::string& folder) {
  // Rebuilds from the mod folder what the index in a pack would say; load_cached falls back on
  // this when the pack holds no readable index.
  ImportMap map = _read_import_map(tree, _scan_mod_folder(tree, folder));
  return ImportIndex{map.no_import, map.expected};
}

std::string import_index_json(const ImportIndex& index) {
  engine::Array no_import;
  for (const std::string& path : index.no_import) no_import.push_back(engine::Variant(path));
  engine::Dictionary expected;
  for (const auto& [file, dest] : index.expected) expected.set(engine::Variant(file), engine::Variant(dest));
  engine::Dictionary root;
  root.set(engine::Variant("no_import"), engine::Variant(no_import));
  root.set(engine::Variant("expected"), engine::Variant(expected));
  return engine::to_json_text(engine::Variant(root));
}

std::optional<ImportIndex> parse_import_index(std::string_view text) {
  auto json = engine::parse_json(text, MAX_INDEX_BYTES, 8);
  if (!json || !json->is_dictionary()) return std::nullopt;
  const engine::Variant* no_import = json->as_dictionary().find(engine::Variant("no_import"));
  const engine::Variant* expected = json->as_dictionary().find(engine::Variant("expected"));
  // Both members must be present with the right type, and a single entry of a wrong type below
  // rejects the whole index. The caller can then rebuild a complete one instead of working with a
  // partial list.
  if (!no_import || !no_import->is_array() || !expected || !expected->is_dictionary()) return std::nullopt;
  ImportIndex index;
  for (const engine::Variant& v : no_import->as_array()) {
    if (!v.is_string()) return std::nullopt;
    index.no_import.push_back(v.as_string());
  }
  for (const auto& [key, value] : expected->as_dictionary()) {
    if (!key.is_string() || !value.is_string()) return std::nullopt;
    index.expected[key.as_string()] = value.as_string();
  }
  return index;
}

std::string _import_index_path(const std::string& pack_path) {
  // Uses the file name alone, so the folder of the pack does not matter, but renaming a pack makes
  // its index unfindable. A path without a slash is taken whole.
  std::string name = pack_path.substr(pack_path.find_last_of('/') == std::string::npos ? 0 : pack_path.find_last_of('/') + 1);
  if (ends_with(name, PACK_EXTENSION)) name.resize(name.size() - PACK_EXTENSION.size());
  return std::string(IMPORT_ROOT) + name + std::string(INDEX_SUFFIX);
}

std::optional<ImportIndex> _read_import_index(const engine::ResourceTree& tree, const std::string& pack_path) {
  auto bytes = tree.read(_import_index_path(pack_path));
  if (!bytes) return std::nullopt;
  return parse_import_index(*bytes);
}

engine::Expected<std::string> read_imported_file(const engine::ResourceTree& tree, const std::string& asset_path,
                                                 const std::map<std::string, std::string>* import_index) {
  const std::string import_file = asset_path + std::string(IMPORT_SUFFIX);
  std::optional<std::string> dest;
  // A given index is final: an asset it lacks fails here, without a look at the import file in the
  // tree. The import file is read just when the caller passes no index.
  if (import_index) {
    auto it = import_index->find(import_file);
    if (it != import_index->end()) dest = it->second;
  } else if (auto bytes = tree.read(import_file)) {
    dest = read_import_file(*bytes);
  }
  if (!dest) return engine::fail("no import file names a converted file for " + asset_path);
  // Refuses a destination outside the import folder before reading, so an import file cannot
  // redirect an asset to some other resource.
  if (!import_entry(*dest)) return engine::fail(*dest + " is not in the import folder");
  return tree.read(*dest);
}

// ---- parallel conversion

int import_thread_count(int processors, bool mobile, std::size_t jobs) {
  if (jobs == 0) return 0;
  const int most = mobile ? IMPORT_THREADS_MOBILE : IMPORT_THREADS;
  // Leaves one processor for the rest of the program but keeps at least one thread: a single
  // processor gives 0, raised to 1. With eight processors, a cap of at least seven and three jobs,
  // the job count wins and the result is 3.
  const int threads = std::clamp(processors - 1, 1, most);
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), jobs));
}

std::vector<std::vector<std::size_t>> deal_chunks(std::size_t jobs, int threads) {
  // Raising the count to at least 1 keeps the modulo below from dividing by zero.
  std::vector<std::vector<std::size_t>> chunks(static_cast<std::size_t>(std::max(threads, 1)));
  // Deals the jobs round like cards: five jobs on two threads give {0, 2, 4} and {1, 3}, so chunk
  // sizes differ by one at most.
  for (std::size_t i = 0; i < jobs; ++i) chunks[i % chunks.size()].push_back(i);
  return chunks;
}

namespace {

int processors_of(const ImportConfig& config) {
  // A positive configured count wins. The standard library may report 0 when it cannot tell, which
  // the next line turns into 1.
  if (config.processor_count > 0) return config.processor_count;
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// One destination file to make. The conversion writes to temp and the packing step stores it under
// entry; whether temp exists decides success, and error just explains a failure. While threads
// run, each job belongs to a single chunk, so its fields need no lock.
struct Job {
  std::string asset, dest, entry;
  std::filesystem::path temp;
  std::string error;  // why the conversion wrote nothing
};

void convert_texture(const ImportConfig& config, const engine::ResourceTree& tree, Job& job) {
  auto bytes = tree.read(job.asset);
  if (!bytes) {
    job.error = bytes.error();
    return;
  }
  // The cheap way first: a PNG is wrapped as it is, without decoding its pixels. Only when that
  // fails do the checks below decide whether another image format is worth trying.
  auto written = save_stex_from_png(*bytes, job.temp);
  if (written) return;
  if (png_size(*bytes)) {  // a PNG refused for its claimed size: never decode it
    job.error = written.error();
    return;
  }
  if (!config.image_to_png) {
    job.error = "not a PNG";
    return;
  }
  auto image = config.image_to_png(*bytes);
  if (!image) {
    job.error = image.error();
    return;
  }
  if (auto ok = save_stex(image->width, image->height, image->png, job.temp); !ok) job.error = ok.error();
}

void convert_sound(const engine::ResourceTree& tree, Job& job) {
  // Tested before the asset is read; either the destination or the source being MP3 is enough to
  // refuse.
  if (ends_with(job.dest, MP3STR_EXTENSION) || extension_of(job.asset) == "mp3") {
    job.error = "MP3 sounds are not supported: use Ogg or WAV";
    return;
  }
  auto bytes = tree.read(job.asset);
  if (!bytes) {
    job.error = bytes.error();
    return;
  }
  // The destination's extension picks the converter, not the asset's: anything that is not an Ogg
  // stream file is decoded as WAV, and an unsuitable source shows up as that converter's error.
  auto ok = ends_with(job.dest, OGGSTR_EXTENSION) ? save_oggstr(*bytes, job.temp) : save_sample(*bytes, job.temp);
  if (!ok) job.error = ok.error();
}

// Progress is called from the calling thread alone, between conversions or after joins, so the
// counter and the loading text behind it need no lock. With several threads it moves on by whole
// chunks.
void convert_textures_parallel(const ImportConfig& config, const engine::ResourceTree& tree, std::vector<Job*>& jobs,
                               const std::function<void(std::size_t)>& progress) {
  const int threads = import_thread_count(processors_of(config), config.is_mobile_device, jobs.size());
  if (threads == 0) return;
  if (threads == 1) {
    for (Job* job : jobs) {
      convert_texture(config, tree, *job);
      progress(1);
    }
    return;
  }
  // The threads hold references to these chunks, so the list must stay alive and unchanged until
  // the last join.
  const auto chunks = deal_chunks(jobs.size(), threads);
  const auto run_chunk = [&config, &tree, &jobs](const std::vector<std::size_t>& chunk) {
    for (std::size_t i : chunk) convert_texture(config, tree, *jobs[i]);
  };
  std::vector<std::thread> started;
  std::vector<std::size_t> started_chunks;
  for (std::size_t c = 0; c < chunks.size(); ++c) {
    // When the system refuses another thread, its chunk is converted right here, so no job is
    // lost. If the second of three chunks fails to start, started_chunks holds {0, 2}, which is
    // why the join loop looks chunks up through it.
    try {
      started.emplace_back(run_chunk, std::cref(chunks[c]));
      started_chunks.push_back(c);
    } catch (const std::system_error&) {
      run_chunk(chunks[c]);
      progress(chunks[c].size());
    }
  }
  // Joins in starting order, so a later chunk that finishes early is counted once the ones before
  // it are done.
  for (std::size_t t = 0; t < started.size(); ++t) {
    started[t].join();
    progress(chunks[started_chunks[t]].size());
  }
}

std::vector<std::string> validate(const ImportConfig& config, const engine::ResourceTree& tree,
                                  const ImportRequest& request) {
  if (!config.validate_scene) return {};
  return config.validate_scene(tree, request.scene_path, request.folder);
}

void say(const ImportRequest& request, const std::string& text) {
  if (request.set_loading_text) request.set_loading_text(text);
}

// Needs request.cached_pack to be set. False is returned before the tree or the result has
// changed, so the caller can go on with a full import; once the pack is mounted the answer is
// true, even with issues.
bool load_cached(const ImportConfig& config, ImportRequest& request, const std::string& name, ImportResult& result) {
  say(request, "Loading Cached Package");
  const std::filesystem::path pack = resolve_user_path(config.user_dir, *request.cached_pack);
  auto mount = ZipMount::open(pack.string());
  if (!mount) {
    // A cache that vanished or broke since the scan: import again rather than fail the fighter.
    engine::log_warning("CharImport", "cannot mount the cache " + pack.string() + " of '" + name +
                                          "' (" + mount.error() + "); importing again");
    return false;
  }
  // The mount must come before the index is read, because the index lies inside this pack.
  request.tree.mount(*mount);
  result.mounts.push_back(*mount);
  std::optional<ImportIndex> index = _read_import_index(request.tree, pack.string());
  if (!index) index = _make_import_index(request.tree, request.folder);
  result.import_index = index->expected;
  std::vector<std::string> issues = index->no_import;
  // Destinations are looked up in the tree with the pack mounted, so files from the pack or from
  // elsewhere in the tree both count. Import files may share a destination, hence the single
  // listing.
  for (const auto& [file, dest] : index->expected)
    if (!request.tree.exists(dest)) push_once(issues, dest);
  for (const std::string& issue : validate(config, request.tree, request)) issues.push_back(issue);
  if (!issues.empty())
    engine::log_warning("CharImport", "Cache loaded for '" + request.id +
                                          "' but validation found issues: " + join(issues, ", "));
  result.issues = std::move(issues);
  result.cached = true;
  return true;
}

}  // namespace

// Failures of single files are collected in result.missing instead of ending the import, so one
// run reports as many problems as it can. That list also decides at the end whether the pack
// becomes a cache.
ImportResult create_import_files(const ImportConfig& config, ImportRequest& request) {
  ImportResult result;
  std::optional<engine::Dictionary> metadata = read_metadata(request.tree, request.folder);
  const std::string name = metadata ? text_of(*metadata, "name") : std::string();
  // The name is part of the cache file name and is returned with the package, so without it there
  // is nothing to import under.
  if (name.empty()) {
    result.missing.push_back(request.folder + "/_metadata (no readable manifest with a name)");
    return result;
  }
  if (request.cached_pack && load_cached(config, request, name, result)) return result;

  const std::string label = getCharName(request.label_name);
  const std::string cache_name = _char_cache_name(*metadata, request.package_md5);
  const std::string stem = cache_name.substr(0, cache_name.size() - PACK_EXTENSION.size());
  std::error_code ec;
  const std::filesystem::path packs_dir = config.user_dir / TEMP_PACKS_DIR;
  const std::filesystem::path temp_dir = config.user_dir / TEMP_DIR;
  std::filesystem::create_directories(packs_dir, ec);
  std::filesystem::create_directories(temp_dir, ec);
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - config.program_start).count();
  // The microseconds since program start keep apart packs that one run builds for the same mod at
  // different moments. The stored cache has the plain name without them.
  const std::filesystem::path pack_path = packs_dir / (stem + "-" + std::to_string(micros) + std::string(PACK_EXTENSION));

  const ModFolderScan scan = _scan_mod_folder(request.tree, request.folder);
  const ImportMap map = _read_import_map(request.tree, scan);

  std::vector<Job> jobs;
  std::set<std::string> packed, job_entries;
  for (const std::string& asset : scan.assets) {
    std::optional<std::string> dest = map.dest_of(asset);
    if (!dest) {
      push_once(result.missing, asset + std::string(IMPORT_SUFFIX));
      continue;
    }
    // A destination the tree already serves needs no conversion. It is noted as packed so the
    // final check accepts it, but it is not copied into the new pack by this step.
    if (request.tree.exists(*dest)) {
      packed.insert(*dest);
      continue;
    }
    std::optional<std::string> entry = import_entry(*dest);
    if (!entry) {
      push_once(result.missing, *dest + " (not in " + std::string(IMPORT_ROOT) + ")");
      continue;
    }
    // Two import files naming one destination make one file (the first asset's), never two
    // threads writing the same temporary file.
    if (!job_entries.insert(*entry).second) continue;
    // Drops the import folder and its slash, so ".import/a/b.ctex" is converted at a/b.ctex under
    // the temporary folder, with its subfolders kept.
    const std::string inside = entry->substr(IMPORT_FOLDER.size() + 1);
    jobs.push_back(Job{asset, *dest, *entry, temp_dir / inside, {}});
  }
  std::vector<Job*> textures, others;
  // Both lists point into jobs, so that vector must not grow from here on; an append could move
  // its elements and leave the pointers dangling.
  for (Job& job : jobs) (ends_with(job.dest, TEXTURE_EXTENSION) ? textures : others).push_back(&job);

  long long done = 0;
  const long long total = static_cast<long long>(jobs.size());
  const auto progress = [&](std::size_t n) {
    done += static_cast<long long>(n);
    say(request, _import_progress_text(label, done, total));
  };
  say(request, _import_progress_text(label, 0, total));
  convert_textures_parallel(config, request.tree, textures, progress);
  for (Job* job : others) {
    convert_sound(request.tree, *job);
    progress(1);
  }

  gdzip writer;
  bool pack_ok = writer.open(pack_path.string()) == ZipError::OK;
  std::vector<std::filesystem::path> to_delete;
  for (Job& job : jobs) {
    // Success is judged by the file on disk. The converters write a file completely or leave none,
    // so a regular file here is a whole one.
    if (!std::filesystem::is_regular_file(job.temp, ec)) {
      push_once(result.missing, job.dest + (job.error.empty() ? std::string() : " (" + job.error + ")"));
      continue;
    }
    to_delete.push_back(job.temp);
    // Stored, not deflated: the payloads are compressed already, and silence would deflate past the
    // reader's ratio cap.
    if (pack_ok && writer.add_file_from_path(job.entry, job.temp.string(), false) == ZipError::OK)
      packed.insert(job.dest);
    else
      push_once(result.missing, job.dest + " (cannot add it to the cache pack)");
  }
  // Converted files the mod ships in its own import folder.
  const std::string own_import = std::string(IMPORT_FOLDER) + "/";
  if (request.tree.exists(request.folder + "/" + std::string(IMPORT_FOLDER))) {
    for (const std::string& file : scan.files) {
      const std::string_view inside = std::string_view(file).substr(request.folder.size() + 1);
      const std::size_t at = inside.find(own_import);
      if (at == std::string_view::npos) continue;
      const std::string entry = own_import + std::string(inside.substr(at + own_import.size()));
      auto bytes = request.tree.read(file);
      // A file that cannot be read or added is passed over; if an import file expects it and the
      // tree does not have it, the check after mounting lists it.
      if (pack_ok && bytes && writer.add_file(entry, *bytes, false) == ZipError::OK)
        packed.insert("res://" + entry);
    }
  }
  const std::string cache_path = (config.user_dir / CHAR_CACHE_DIR / cache_name).string();
  result.import_index = map.expected;
  if (pack_ok) {
    // The index is named after the final cache path, not after this pack's own longer name,
    // because load_cached derives the index name from the cache file it opens.
    const std::string index_entry = _import_index_path(cache_path).substr(std::string_view("res://").size());
    // A failure here is just a warning, since a cache without an index still loads: load_cached
    // rebuilds the index from the mod folder.
    if (writer.add_file(index_entry, import_index_json(ImportIndex{map.no_import, map.expected})) != ZipError::OK)
      engine::log_warning("CharImport", "the cache pack of '" + name + "' has no import index");
    // Closing comes before the mount below, because a zip archive can be opened only when its
    // central directory has been written at the end.
    pack_ok = writer.close() == ZipError::OK;
  }
  if (!pack_ok) {
    push_once(result.missing, pack_path.string() + " (the cache pack could not be written: " + writer.error() + ")");
  } else if (auto mount = ZipMount::open(pack_path.string())) {
    request.tree.mount(*mount);
    result.mounts.push_back(*mount);
  } else {
    push_once(result.missing, pack_path.string() + " (the cache pack does not mount: " + mount.error() + ")");
  }
  for (const auto& expected : map.expected) {
    const std::string& dest = expected.second;
    // Runs after the mount, so it sees the new pack too. It catches expected destinations that no
    // step delivered, such as a listed file whose asset made no job.
    if (!packed.count(dest) && !request.tree.exists(dest)) {
      const bool listed = std::any_of(result.missing.begin(), result.missing.end(),
                                      [&dest](const std::string& m) { return starts_with(m, dest); });
      if (!listed) result.missing.push_back(dest);
    }
  }
  for (const auto& file : to_delete) std::filesystem::remove(file, ec);
  // Climbs from each temporary file's folder towards the temporary folder. Removing a folder that
  // still holds something fails, which ends the climb, so files of other imports stay.
  for (const auto& job : jobs)  // folders the jobs made inside mod_temp
    for (auto dir = job.temp.parent_path(); dir != temp_dir && starts_with(dir.string(), temp_dir.string());
         dir = dir.parent_path())
      if (!std::filesystem::remove(dir, ec)) break;
  std::filesystem::remove(temp_dir, ec);  // only when empty

  // The validator runs with the pack mounted so that it can see the converted files. Its lines
  // count as missing, so a failed validation also keeps the pack from being stored.
  for (const std::string& line : validate(config, request.tree, request)) result.missing.push_back(line);
  if (result.missing.empty()) {
    std::filesystem::create_directories(config.user_dir / CHAR_CACHE_DIR, ec);
    // A good cache is never replaced: another fighter of the mod may have made it.
    if (!std::filesystem::exists(cache_path, ec)) {
      // Copies under a name of its own beside the cache and then renames, so a half-written file
      // does not appear under the cache name. The process id keeps two running programs from
      // writing the same partial file. The pack itself stays in place, as the tree has it mounted.
      const std::filesystem::path part = cache_path + "." + std::to_string(::getpid()) + ".part";
      std::filesystem::copy_file(pack_path, part, std::filesystem::copy_options::overwrite_existing, ec);
      if (!ec) std::filesystem::rename(part, cache_path, ec);
      if (ec) {
        std::filesystem::remove(part, ec);
        engine::log_warning("CharImport", "cannot store the cache " + cache_path + "; the mod imports again next run");
      }
    }
    // Holds for a cache stored just now and for one that was already there; when storing failed,
    // the import still counts but names no package.
    if (std::filesystem::exists(cache_path, ec)) result.char_package = std::make_pair(name, cache_path);
  }
  return result;
}

// ---- texture pre-decode

namespace {

// Limits the paths made from one animation's frame count, so a huge number in a scene cannot fill
// memory.
constexpr std::int64_t MAX_FRAMES_PER_ANIMATION = 256;

// Every text of a scene value, and the frames a sprite's `frame_counts` names by the frame folder
// rule (FOLDER/sprites/ANIMATION/N.png).
void collect_strings(const engine::Variant& v, const std::string& folder, std::vector<std::string>& out) {
  if (v.is_string()) {
    out.push_back(v.as_string());
  } else if (v.is_array()) {
    for (const engine::Variant& item : v.as_array()) collect_strings(item, folder, out);
  } else if (v.is_dictionary()) {
    for (const auto& [key, value] : v.as_dictionary()) {
      // An entry such as {"idle": 2} under this key yields FOLDER/sprites/idle/0.png and 1.png. A
      // zero or negative count adds nothing, and other key names are not collected as texts.
      if (key.is_string() && key.as_string() == "frame_counts" && value.is_dictionary()) {
        for (const auto& [animation, count] : value.as_dictionary()) {
          if (!animation.is_string() || !count.is_int()) continue;
          const std::int64_t n = std::min(count.as_int(), MAX_FRAMES_PER_ANIMATION);
          for (std::int64_t i = 0; i < n; ++i)
            out.push_back(folder + "/sprites/" + animation.as_string() + "/" + std::to_string(i) + ".png");
        }
        continue;
      }
      collect_strings(value, folder, out);
    }
  }
}

std::optional<std::string> scene_file(const engine::ResourceTree& tree, const std::string& path) {
  // A path already ending in .json is returned without checking that it exists; the caller's read
  // finds that out. Other paths count as scenes only when the tree has them with .json added.
  if (ends_with(path, ".json")) return path;
  if (tree.exists(path + ".json")) return path + ".json";
  return std::nullopt;
}

}  // namespace

std::shared_ptr<PreloadedTextures> _preload_textures(const ImportConfig& config, const engine::ResourceTree& tree,
                                                     const std::string& scene_path, const std::string& folder,
                                                     const std::map<std::string, std::string>* import_index) {
  // Null means that no decoder is configured; with one, the result is an object that may be empty,
  // since images that cannot be read or decoded are skipped.
  if (!config.texture_decoder) return nullptr;
  // Depth first over the scene and the scenes it names, each once; the newest found is walked next.
  std::vector<std::string> images, stack{scene_path};
  std::set<std::string> seen{scene_path};
  std::size_t walked = 0;
  while (!stack.empty() && walked < MAX_SCENE_WALK) {
    const std::string path = stack.back();
    stack.pop_back();
    std::optional<std::string> file = scene_file(tree, path);
    if (!file) continue;
    // Counts scene files once found, even if reading or parsing then fails, so broken files use up
    // the walk limit too.
    ++walked;
    auto bytes = tree.read(*file);
    if (!bytes) continue;
    auto json = engine::parse_json(*bytes);
    if (!json) continue;
    std::vector<std::string> strings;
    collect_strings(*json, folder, strings);
    for (std::string s : strings) {
      if (const std::size_t cut = s.find("::"); cut != std::string::npos) s.resize(cut);
      auto c = canonical(s);
      // Paths are marked when first found, not when walked, so scenes that name each other do not
      // loop and an image used twice is decoded once.
      if (!c || !seen.insert(*c).second) continue;
      if (ends_with(*c, ".png") && starts_with(*c, folder + "/"))
        images.push_back(*c);
      else if (scene_file(tree, *c))
        stack.push_back(*c);
    }
  }
  const bool mobile = config.is_mobile_device;
  const std::size_t limit = mobile ? TEXTURE_BATCH_BYTES_MOBILE : TEXTURE_BATCH_BYTES;
  const int threads = std::clamp(processors_of(config) - 1, 1, mobile ? TEXTURE_THREADS_MOBILE : TEXTURE_THREADS);
  auto out = std::make_shared<PreloadedTextures>();
  std::vector<std::string> batch, batch_paths;
  std::size_t batch_bytes = 0;
  const auto decode = [&] {
    if (batch.empty()) return;
    std::vector<std::optional<DecodedTexture>> decoded = config.texture_decoder(batch, threads);
    // Results are matched to paths by position, so batch and batch_paths must grow and be cleared
    // together. The bound on both sizes tolerates a decoder that returns too few or too many
    // entries.
    for (std::size_t i = 0; i < decoded.size() && i < batch_paths.size(); ++i)
      if (decoded[i]) out->by_path[batch_paths[i]] = std::move(*decoded[i]);
    batch.clear();
    batch_paths.clear();
    batch_bytes = 0;
  };
  for (const std::string& image : images) {
    auto bytes = read_imported_file(tree, image, import_index);
    // The header fields read below reach up to byte 23, so this length check has to come before
    // them.
    if (!bytes || bytes->size() < 32) continue;
    const std::string_view b = *bytes;
    const auto at = [&b](std::size_t i) { return static_cast<unsigned char>(b[i]); };
    // Assembles a little-endian value: the bytes 00 00 10 07 give 0x07100000. The top byte is
    // widened to unsigned first, because shifting a large one by 24 as a plain int would overflow.
    const std::uint32_t format = static_cast<std::uint32_t>(at(16) | at(17) << 8 | at(18) << 16) | std::uint32_t{at(19)} << 24;
    const std::uint32_t mipmaps = static_cast<std::uint32_t>(at(20) | at(21) << 8 | at(22) << 16) | std::uint32_t{at(23)} << 24;
    // Passes formats with bit 20 or 21 set, such as 0x07100000, and a mipmap field of exactly 1.
    // The four byte tests demand that width and height fit in 16 bits, which the size sum below
    // relies on by reading two bytes of each.
    if ((format & (3u << 20)) == 0 || mipmaps != 1 || at(6) || at(7) || at(10) || at(11)) continue;
    // Counts the decoded size at four bytes per pixel, not the file size: 1024 by 512 adds
    // 2097152. It must stay above the move below, since the view it reads through points into the
    // moved string.
    batch_bytes += static_cast<std::size_t>(at(4) | at(5) << 8) * static_cast<std::size_t>(at(8) | at(9) << 8) * 4;
    batch.push_back(std::move(*bytes));
    batch_paths.push_back(image);
    // The limit is tested after adding, so a batch can exceed it by its last image, and one image
    // larger than the limit still gets decoded.
    if (batch_bytes >= limit) decode();
  }
  // Decodes the last, partly filled batch; with nothing waiting it returns at once.
  decode();
  return out;
}

}  // namespace mods::chars

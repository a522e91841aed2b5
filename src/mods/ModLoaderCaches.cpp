// What a launch remembers for the next one: the packages' MD5s ("mod_hash_cache.json", keyed by the
// file's path, times, size and identity) and their entry lists ("mod_manifest_cache.json", keyed by
// path and checked against the hash). A cache that is missing or broken is rebuilt; an entry that does
// not look right is dropped, never trusted.

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "mods/ModLoader.h"

namespace mods {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t MAX_CACHE_BYTES = 16u << 20;

bool is_md5_text(const engine::Variant& value) {
  if (!value.is_string() || value.as_string().size() != 32) return false;
  return std::all_of(value.as_string().begin(), value.as_string().end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A cache file's object, or an empty one: a cache that is missing or broken is rebuilt.
engine::Dictionary read_cache(const fs::path& path) {
  std::optional<std::string> text = engine::read_file(path, MAX_CACHE_BYTES);
  if (!text) return {};
  engine::JsonResult parsed = engine::parse_json(*text, MAX_CACHE_BYTES, 8);
  if (!parsed || !parsed->is_dictionary()) return {};
  return parsed->as_dictionary();
}

}  // namespace

std::optional<std::string> md5_of_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  if (!context || EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1) {
    EVP_MD_CTX_free(context);
    return std::nullopt;
  }
  std::vector<char> chunk(1u << 20);
  bool ok = true;
  while (ok && in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    if (in.bad()) ok = false;
    if (ok && in.gcount() > 0)
      ok = EVP_DigestUpdate(context, chunk.data(), static_cast<std::size_t>(in.gcount())) == 1;
  }
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  ok = ok && EVP_DigestFinal_ex(context, digest.data(), &length) == 1;
  EVP_MD_CTX_free(context);
  if (!ok) return std::nullopt;
  static constexpr char HEX[] = "0123456789abcdef";
  std::string text;
  for (unsigned int i = 0; i < length; ++i) {
    text += HEX[digest[i] >> 4];
    text += HEX[digest[i] & 15];
  }
  return text;
}

void ModLoader::_load_manifest_cache() {
  engine::Dictionary hashes = read_cache(config_.user_dir / HASH_CACHE_FILE);
  engine::Dictionary kept;
  // A hand-edited entry that is no MD5 is dropped rather than trusted.
  for (const auto& [key, value] : hashes) {
    if (key.is_string() && is_md5_text(value)) kept.set(key, value);
  }
  {
    std::lock_guard lock(hash_mutex_);
    hash_cache_ = kept;
  }
  manifest_cache_ = read_cache(config_.user_dir / MANIFEST_CACHE_FILE);
}

std::string ModLoader::_hash_stat_key(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  auto nanoseconds = [](const timespec& t) {
    return std::to_string(static_cast<std::int64_t>(t.tv_sec)) + "." + std::to_string(t.tv_nsec);
  };
  // A copy that keeps the old time (cp -p, rsync -t, unzip) still moves the change time, which no
  // program can set back; the file's identity catches a package replaced by another one.
  return path.string() + "|" + nanoseconds(st.st_mtim) + "|" + nanoseconds(st.st_ctim) + "|" +
         std::to_string(static_cast<std::int64_t>(st.st_size)) + "|" +
         std::to_string(static_cast<std::uint64_t>(st.st_dev)) + ":" +
         std::to_string(static_cast<std::uint64_t>(st.st_ino));
}

engine::Expected<std::string> ModLoader::_hash_file(const fs::path& path) {
  const std::string key = path.string();
  // No key (the file cannot be looked at): read it, and remember nothing across runs.
  const std::string stat_key = _hash_stat_key(path);
  {
    std::lock_guard lock(hash_mutex_);
    if (auto it = hash_memo_.find(key); it != hash_memo_.end()) return it->second;
    if (const engine::Variant* cached = stat_key.empty() ? nullptr : hash_cache_.find(stat_key);
        cached && is_md5_text(*cached)) {
      hash_memo_[key] = cached->as_string();
      return cached->as_string();
    }
  }
  // Read outside the lock: another thread's lookup need not wait for a large file.
  std::optional<std::string> hash = md5_of_file(path);
  if (!hash) return engine::fail("cannot read " + key);
  std::lock_guard lock(hash_mutex_);
  ++hashes_computed;
  hash_memo_[key] = *hash;
  if (!stat_key.empty()) {
    hash_cache_.set(stat_key, *hash);
    hash_cache_changed_ = true;
  }
  return *hash;
}

void ModLoader::_save_manifest_cache() {
  {
    std::lock_guard lock(hash_mutex_);
    if (hash_cache_changed_) {
      engine::FileResult written =
          engine::write_file_atomic(config_.user_dir / HASH_CACHE_FILE, engine::to_json_text(hash_cache_));
      if (!written) engine::log_warning("ModLoader", "cannot save the hash cache: " + written.error());
      hash_cache_changed_ = false;
    }
  }
  engine::Dictionary kept;
  for (const auto& [path, entry] : manifest_cache_) {
    if (path.is_string() && read_paths_.count(path.as_string())) {
      kept.set(path, entry);
    } else {
      manifest_cache_changed_ = true;
    }
  }
  manifest_cache_ = kept;
  if (manifest_cache_changed_) {
    engine::FileResult written = engine::write_file_atomic(config_.user_dir / MANIFEST_CACHE_FILE,
                                                           engine::to_json_text(manifest_cache_));
    if (!written) engine::log_warning("ModLoader", "cannot save the manifest cache: " + written.error());
    manifest_cache_changed_ = false;
  }
}

}  // namespace mods

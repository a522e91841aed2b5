/*
 * Keeps sign-in tokens on disk as encrypted JSON. Writing fetches or makes the install's salt,
 * derives the key from it, seals the JSON and replaces the file; reading takes the same steps
 * backwards and never makes a salt. Both directions must agree on the device id, application name,
 * salt and container layout, because a change in any of them makes an existing file unreadable. A
 * file that cannot be opened is removed and reported as such, so the caller can treat the user as
 * signed out.
 */
#include "mods/repository/TokenStore.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"

namespace mods::repository {

namespace fs = std::filesystem;

namespace {

// The container is these four bytes, the nonce, the cipher text and the tag, in that order. GCM
// adds no padding, so 100 bytes of plain text give 4 + 12 + 100 + 16 = 132 bytes.
constexpr char MAGIC[] = "SFT1";
// Leaves out the terminating zero that the array also holds.
constexpr std::size_t MAGIC_SIZE = 4;
constexpr std::size_t NONCE_SIZE = 12;
constexpr std::size_t TAG_SIZE = 16;
constexpr std::size_t SALT_SIZE = 16;
// A token file is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t MAX_FILE_BYTES = 1u << 20;

void warn(const std::string& text) { engine::log_warning("ModIOAuth", text); }

const unsigned char* bytes(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

bool write_private_file(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  // The temporary is made 0600 first; write_file_atomic truncates it and keeps that mode, so the
  // secret is never readable by others, not even for a moment.
  const fs::path temp = path.string() + "." + std::to_string(::getpid()) + ".tmp";
  ::unlink(temp.c_str());
  // O_EXCL makes the call fail if anything, even a link, has appeared at that name since the
  // unlink, so the secret is not written into a file someone else created.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode given to open is reduced by the umask; fchmod sets it exactly.
  const bool private_mode = ::fchmod(fd, 0600) == 0;
  ::close(fd);
  if (!private_mode || !engine::write_file_atomic(path, content, temp)) {
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

TokenStore::TokenStore(fs::path user_dir, std::string device_id, std::string app_name)
    : user_dir_(std::move(user_dir)),
      device_id_(std::move(device_id)),
      app_name_(app_name.empty() ? std::string(DEFAULT_APP_NAME) : std::move(app_name)) {}

// Tries the files in order and takes the first with any text. The trailing newline is trimmed
// because the id goes into the key byte for byte; a file of only blanks and newlines falls through
// to the next.
std::string TokenStore::device_id() {
  for (const char* candidate : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    if (auto text = engine::read_file(candidate, 4096)) {
      while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
      if (!text->empty()) return *text;
    }
  }
  return {};
}

std::array<unsigned char, 32> TokenStore::derive_key(const std::string& device_id, const std::string& app_name,
                                                     const std::string& salt) {
  // With device id "abc" and the default name the hashed text is "abc|Sframe|modio_auth", preceded
  // by the raw salt bytes. The order and the separators are part of the key, so altering them
  // locks out existing files.
  const std::string text = device_id + "|" + app_name + "|" + KEY_LABEL;
  std::array<unsigned char, 32> key{};
  unsigned int length = 0;
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  const bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                  EVP_DigestUpdate(context, salt.data(), salt.size()) == 1 &&
                  EVP_DigestUpdate(context, text.data(), text.size()) == 1 &&
                  EVP_DigestFinal_ex(context, key.data(), &length) == 1;
  EVP_MD_CTX_free(context);
  if (!ok || length != key.size()) key.fill(0);
  return key;
}

// Returns an empty string on any failure. That cannot be mistaken for a result, since even empty
// plain text seals to 32 bytes.
std::string TokenStore::seal(const std::array<unsigned char, 32>& key, const std::string& plain) {
  std::string nonce(NONCE_SIZE, '\0');
  // GCM loses its protection when a nonce repeats under one key, and the key stays the same
  // between writes, so each call draws a new one.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), static_cast<int>(NONCE_SIZE)) != 1) return {};
  std::string cipher(plain.size() + 16, '\0');
  std::string tag(TAG_SIZE, '\0');
  int length = 0;
  int total = 0;
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  // The order matters to OpenSSL: the cipher is chosen first, then the nonce length, and only then
  // are key and nonce set. The update without an output buffer feeds authenticated data that is
  // not encrypted.
  bool ok = context && EVP_EncryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(NONCE_SIZE), nullptr) == 1 &&
            EVP_EncryptInit_ex(context, nullptr, nullptr, key.data(), bytes(nonce)) == 1 &&
            // The header is authenticated too, so a changed version byte fails the tag.
            EVP_EncryptUpdate(context, nullptr, &length, reinterpret_cast<const unsigned char*>(MAGIC),
                              static_cast<int>(MAGIC_SIZE)) == 1 &&
            EVP_EncryptUpdate(context, reinterpret_cast<unsigned char*>(cipher.data()), &length, bytes(plain),
                              static_cast<int>(plain.size())) == 1;
  total = length;
  ok = ok && EVP_EncryptFinal_ex(context, reinterpret_cast<unsigned char*>(cipher.data()) + total, &length) == 1;
  total += length;
  // The tag exists only after the final step, so it cannot be fetched earlier.
  ok = ok && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_GET_TAG, static_cast<int>(TAG_SIZE), tag.data()) == 1;
  EVP_CIPHER_CTX_free(context);
  if (!ok) return {};
  cipher.resize(static_cast<std::size_t>(total));
  return std::string(MAGIC, MAGIC_SIZE) + nonce + cipher + tag;
}

std::optional<std::string> TokenStore::open(const std::array<unsigned char, 32>& key, const std::string& sealed) {
  // Anything shorter than 32 bytes cannot hold header, nonce and tag; this check also keeps the
  // subtraction for the cipher length from wrapping around. In a 132-byte container the cipher
  // text runs from byte 16 to 115 and the tag takes the last 16.
  if (sealed.size() < MAGIC_SIZE + NONCE_SIZE + TAG_SIZE || sealed.compare(0, MAGIC_SIZE, MAGIC) != 0)
    return std::nullopt;
  const std::string nonce = sealed.substr(MAGIC_SIZE, NONCE_SIZE);
  const std::string cipher = sealed.substr(MAGIC_SIZE + NONCE_SIZE, sealed.size() - MAGIC_SIZE - NONCE_SIZE - TAG_SIZE);
  std::string tag = sealed.substr(sealed.size() - TAG_SIZE);
  std::string plain(cipher.size() + 16, '\0');
  int length = 0;
  int total = 0;
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  bool ok = context && EVP_DecryptInit_ex(context, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
            EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(NONCE_SIZE), nullptr) == 1 &&
            EVP_DecryptInit_ex(context, nullptr, nullptr, key.data(), bytes(nonce)) == 1 &&
            EVP_DecryptUpdate(context, nullptr, &length, reinterpret_cast<const unsigned char*>(MAGIC),
                              static_cast<int>(MAGIC_SIZE)) == 1 &&
            EVP_DecryptUpdate(context, reinterpret_cast<unsigned char*>(plain.data()), &length, bytes(cipher),
                              static_cast<int>(cipher.size())) == 1;
  total = length;
  // The expected tag must be set before the final step, which compares it with the one computed
  // over header and cipher text.
  ok = ok && EVP_CIPHER_CTX_ctrl(context, EVP_CTRL_GCM_SET_TAG, static_cast<int>(TAG_SIZE), tag.data()) == 1;
  // The tag is checked here: until it passes, nothing of the plain text is used.
  ok = ok && EVP_DecryptFinal_ex(context, reinterpret_cast<unsigned char*>(plain.data()) + total, &length) == 1;
  EVP_CIPHER_CTX_free(context);
  if (!ok) return std::nullopt;
  plain.resize(static_cast<std::size_t>(total + length));
  return plain;
}

std::optional<std::string> TokenStore::salt(bool create) {
  // A salt file of any other size counts as absent. With `create` it is then replaced, which makes
  // a token file sealed under the earlier salt unreadable; write() can accept that because it
  // replaces the token file next.
  if (auto existing = engine::read_file(salt_path(), 4096); existing && existing->size() == SALT_SIZE) return existing;
  if (!create) return std::nullopt;
  std::string fresh(SALT_SIZE, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(fresh.data()), static_cast<int>(SALT_SIZE)) != 1) return std::nullopt;
  if (!write_private_file(salt_path(), fresh)) return std::nullopt;
  return fresh;
}

TokenReadResult TokenStore::read() {
  TokenReadResult result;
  std::error_code ec;
  if (!fs::exists(path(), ec)) return result;
  const auto sealed = engine::read_file(path(), MAX_FILE_BYTES);
  // Asks for the existing salt only: a new one could not open a file sealed earlier.
  const auto install_salt = salt(false);
  std::optional<std::string> plain;
  if (sealed && install_salt) plain = open(derive_key(device_id_, app_name_, *install_salt), *sealed);
  if (!plain) {
    warn("the sign-in file cannot be opened on this device; signed out");
    remove();
    result.status = TokenRead::Unreadable;
    return result;
  }
  const nlohmann::json json = nlohmann::json::parse(*plain, nullptr, false);
  // Set ahead of the check so that the early return reports it; the file stays in place here,
  // unlike after a failed opening.
  result.status = TokenRead::NotObject;
  if (!json.is_object()) return result;
  const auto text = [&](const char* key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  const auto whole = [&](const char* key) -> std::int64_t {
    const auto it = json.find(key);
    return it != json.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
  };
  // A missing field or one of the wrong type becomes empty text or 0 and the status is still Ok,
  // so callers must check the tokens they need.
  result.tokens = {text("access_token"), text("refresh_token"), whole("expires_at"), whole("user_id")};
  result.status = TokenRead::Ok;
  return result;
}

bool TokenStore::write(const AuthTokens& tokens) {
  const nlohmann::json json = {{"access_token", tokens.access_token},
                               {"refresh_token", tokens.refresh_token},
                               {"expires_at", tokens.expires_at},
                               {"user_id", tokens.user_id}};
  const auto install_salt = salt(true);
  std::string sealed;
  if (install_salt) sealed = seal(derive_key(device_id_, app_name_, *install_salt), json.dump(2));
  // An empty `sealed` stands for a missing salt or failed sealing; in both cases the existing
  // token file is left untouched.
  if (sealed.empty() || !write_private_file(path(), sealed)) {
    warn("could not open " + path().string() + " for writing");
    return false;
  }
  return true;
}

// Only the token file goes. The salt stays and is used again by the next write; a file that is
// already gone is no error.
void TokenStore::remove() {
  std::error_code ec;
  fs::remove(path(), ec);
}

}  // namespace mods::repository

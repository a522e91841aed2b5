#pragma once
// The repository sign-in's token file: the tokens of one sign-in, sealed with AES-256-GCM under a key
// that is never stored. The key is SHA-256 over the device id, the application name, a fixed label and
// a random salt made once per install ("modio_auth.salt"), so an empty device id does not make it the
// same on every machine. Each write takes a fresh nonce; a file that fails its tag is never half-read.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace mods::repository {

inline constexpr const char* AUTH_CONFIG = "modio_auth.cfg";
inline constexpr const char* AUTH_SALT = "modio_auth.salt";
// Used when the game has no application name configured.
inline constexpr const char* DEFAULT_APP_NAME = "Sframe";
inline constexpr const char* KEY_LABEL = "modio_auth";

struct AuthTokens {
  std::string access_token;
  std::string refresh_token;
  std::int64_t expires_at = 0;
  std::int64_t user_id = 0;
  bool operator==(const AuthTokens&) const = default;
};

enum class TokenRead {
  Missing,     // no file: signed out
  Unreadable,  // wrong key, bad tag or damaged container: the file was deleted
  NotObject,   // opened, but the text is empty or no JSON object: the file stays
  Ok,
};

struct TokenReadResult {
  TokenRead status = TokenRead::Missing;
  AuthTokens tokens;
};

class TokenStore {
 public:
  // app_name empty: DEFAULT_APP_NAME.
  TokenStore(std::filesystem::path user_dir, std::string device_id, std::string app_name = {});

  TokenReadResult read();
  // Replaces the file atomically, mode 0600; false (with a warning) when it cannot be written.
  bool write(const AuthTokens& tokens);
  void remove();

  std::filesystem::path path() const { return user_dir_ / AUTH_CONFIG; }
  std::filesystem::path salt_path() const { return user_dir_ / AUTH_SALT; }

  // The platform's stable machine id (/etc/machine-id), empty when there is none.
  static std::string device_id();
  // The 32-byte file key of these inputs.
  static std::array<unsigned char, 32> derive_key(const std::string& device_id, const std::string& app_name,
                                                  const std::string& salt);
  // The sealed container of plain text under key, and its opening (nullopt on any failure).
  static std::string seal(const std::array<unsigned char, 32>& key, const std::string& plain);
  static std::optional<std::string> open(const std::array<unsigned char, 32>& key, const std::string& sealed);

 private:
  // The install's salt; made (and written) when create is set and there is none.
  std::optional<std::string> salt(bool create);

  std::filesystem::path user_dir_;
  std::string device_id_;
  std::string app_name_;
};

// Writes content through write_file_atomic with the file and its temporary at mode 0600.
bool write_private_file(const std::filesystem::path& path, const std::string& content);

}  // namespace mods::repository

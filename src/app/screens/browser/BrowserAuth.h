#pragma once
// What the mod browser asks of the repository sign-in: whether the player is signed in, the account's
// numeric id (0 or less while not yet known), a profile refresh, and the token for signed-in reads.
// The browser's owner tells it of sign-in changes (`_on_auth_changed`) and of the profile's arrival
// (`_on_user_updated`).

#include <QString>
#include <cstdint>

namespace app {

class BrowserAuth {
 public:
  virtual ~BrowserAuth() = default;
  virtual bool is_logged_in() const = 0;
  virtual std::int64_t user_id() const = 0;
  virtual void refresh_user() = 0;
  virtual QString access_token() const = 0;
};

}  // namespace app

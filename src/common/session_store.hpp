#pragma once
// Where login sessions live, keyed by token: the authentication guard resolves tokens through
// it, the login service writes and removes them, account administration revokes them. main builds
// the one the process uses.
#include <string>

#include "base/result.hpp"
#include "common/login_user.hpp"

namespace common {

class SessionStore {
 public:
  virtual ~SessionStore() = default;

  virtual base::Status Save(const std::string& token, const LoginUser& user) const = 0;
  // Resolves a token (without "Bearer ") and renews its session. A failure of kind
  // base::Error::Kind::Unavailable means the store could not be asked (the token may well be
  // valid); any other failure means there is no valid session for the token.
  virtual base::Result<LoginUser> Find(const std::string& token) const = 0;
  // True when Find would answer for the token from memory right now, without asking the store.
  [[nodiscard]] virtual bool Remembered(const std::string& /*token*/) const { return false; }
  virtual base::Status Remove(const std::string& token) const = 0;
  // Fails (Unavailable) when sessions can be neither read nor written right now; a login asks
  // before it checks a password, so an outage tells nothing about the password.
  virtual base::Status CheckReachable() const = 0;
  // Ends every session of the account except the one of `keepToken` (none when it is empty):
  // after a password change, a deletion or a freeze.
  virtual base::Status RevokeAccount(const std::string& userID,
                                     const std::string& keepToken) const = 0;
};

}  // namespace common

#pragma once
// The session record of a logged-in account: a snapshot taken at login.
#include <string>

#include "record/description.hpp"

namespace common {

struct LoginUser {
  std::string ID;
  std::string Username;
  std::string Realname;
  std::string Avatar;
  std::string Phone;
  std::string Email;
  std::string Token;

  static const record::Description<LoginUser>& Describe();
};

}  // namespace common

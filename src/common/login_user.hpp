#pragma once
// The session record of a logged-in account: a snapshot taken at login.
#include <string>

#include "record/description.hpp"

namespace modules::system::entity {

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

}  // namespace modules::system::entity

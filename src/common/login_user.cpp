#include "common/login_user.hpp"

namespace common {

// Held only in the session cache as JSON, so the members have keys but no columns.
const record::Description<LoginUser>& LoginUser::Describe() {
  using F = record::Field<LoginUser>;
  static const record::Description<LoginUser> d{
      "entity.LoginUser",
      "",
      {
          F{"ID", "", "id", &LoginUser::ID},
          F{"Username", "", "username", &LoginUser::Username},
          F{"Realname", "", "realname", &LoginUser::Realname},
          F{"Avatar", "", "avatar", &LoginUser::Avatar},
          F{"Phone", "", "phone", &LoginUser::Phone},
          F{"Email", "", "email", &LoginUser::Email},
          F{"Token", "", "token", &LoginUser::Token},
      },
  };
  return d;
}

}  // namespace common

#pragma once
// Framework middleware: panic recovery and HTTP basic authentication.
#include <string>

#include "web/context.hpp"

namespace web {

// Catches an exception escaping the rest of the chain: writes it to standard error and
// answers 500 with an empty body. The process keeps serving.
Handler Recovery();

// One-account basic authentication; missing or wrong credentials get 401 with the challenge
// realm "Authorization Required". Comparison is constant-time.
Handler BasicAuth(std::string user, std::string password);

// Constant-time equality of two byte strings (length may leak, content does not).
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace web

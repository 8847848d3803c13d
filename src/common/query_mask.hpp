#pragma once
// Query strings as the log may show them: values of parameters that look like credentials
// (password, token, secret, signature, ...) replaced by "***".
#include <string>
#include <string_view>

namespace common {

// Whether a parameter name looks like a credential; letter case, '-' and '_' are ignored
// ("access_token", "newPassword", "X-Sign").
bool IsSecretParameter(std::string_view name);

// The raw query (without '?') with secret values masked; everything else is kept as sent.
std::string MaskQuery(std::string_view rawQuery);

}  // namespace common

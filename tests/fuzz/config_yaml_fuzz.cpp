// Configuration loading: any YAML text decodes into the configuration record or fails with a
// message; it never crashes the process that reads it at start-up.
#include <cstddef>
#include <cstdint>
#include <string>

#include "config/config.hpp"
#include "fuzz_check.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto cfg = config::ParseConfig(text);
  if (!cfg.ok()) fuzz::Require(!cfg.error().message.empty(), "a decoding failure says why");
  return 0;
}

/*
 * Runs a Lua script by its hash and falls back to sending the body when the server does not know
 * that hash.
 */
#include "cache/script.hpp"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace cache {
namespace {

std::string Sha1Hex(std::string_view text) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int size = 0;
  if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha1(), nullptr) != 1) {
    throw std::runtime_error("SHA-1 unavailable");
  }
  constexpr std::string_view kHex = "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (unsigned int i = 0; i < size; ++i) {
    // High half of the byte first: 0x4f becomes "4" then "f".
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0x0f];
  }
  return out;
}

Command Invocation(std::string_view verb, const std::string& script,
                   const std::vector<std::string>& keys, const std::vector<std::string>& args) {
  // The key count tells the server where KEYS end and ARGV begin: one key "k" and one argument "a"
  // give EVALSHA, hash, "1", "k", "a".
  Command cmd{std::string(verb), script, std::to_string(keys.size())};
  cmd.insert(cmd.end(), keys.begin(), keys.end());
  cmd.insert(cmd.end(), args.begin(), args.end());
  return cmd;
}

}  // namespace

// body_ is declared before sha1_ and so is initialised first; swapping the two members would hash
// an unconstructed string.
Script::Script(std::string body) : body_(std::move(body)), sha1_(Sha1Hex(body_)) {}

base::Result<Reply> Script::run(Redis& redis, const std::vector<std::string>& keys,
                                const std::vector<std::string>& args) const {
  auto reply = redis.command(Invocation("EVALSHA", sha1_, keys, args));
  // NOSCRIPT means nothing was executed, so sending the body cannot run the script twice. Other
  // failures are returned without a second attempt.
  if (reply || !reply.error().message.starts_with("NOSCRIPT")) return reply;
  return redis.command(Invocation("EVAL", body_, keys, args));
}

}  // namespace cache

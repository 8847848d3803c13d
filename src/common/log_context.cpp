/*
 * Keeps one request id per thread; each scope saves the id it replaces and puts it back when it
 * ends, so scopes nest.
 */
#include "common/log_context.hpp"

#include <utility>

namespace common {
namespace {

std::string& ThreadRequestId() {
  thread_local std::string id;
  return id;
}

}  // namespace

RequestIdScope::RequestIdScope(std::string requestId)
    : previous_(std::exchange(ThreadRequestId(), std::move(requestId))) {}

RequestIdScope::~RequestIdScope() {
  ThreadRequestId() = std::move(previous_);
}

const std::string& CurrentRequestId() {
  return ThreadRequestId();
}

}  // namespace common

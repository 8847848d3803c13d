#pragma once
// The error answers an operation documents, from what its route reads.
#include <vector>

#include "web/route_doc.hpp"

namespace docs {

// 400 when it reads parameters or a body, 401 behind the login guard, 403 from the signature
// guard, 404 when its path names a record, and 429, 500 and 503 on every request.
inline std::vector<int> UsualErrorStatuses(const web::RouteDoc& doc) {
  bool namesRecord = false;
  for (const auto& p : doc.params) namesRecord = namesRecord || p.in == "path";
  std::vector<int> out;
  if (!doc.params.empty() || !doc.bodyModel.empty() || doc.bodyIsArray) out.push_back(400);
  if (doc.secured) out.push_back(401);
  out.push_back(403);
  if (namesRecord) out.push_back(404);
  out.insert(out.end(), {429, 500, 503});
  return out;
}

}  // namespace docs

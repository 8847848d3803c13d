#pragma once
// The error answers an operation documents, from what its route reads.
#include <set>
#include <vector>

#include "web/route_doc.hpp"

namespace docs {

// 400 when it reads parameters or a body, 401 behind the login guard, 403 from the signature
// guard, 404 when its path names a record (unless an unknown one is no error), and 429, 500 and 503
// on every request.
inline std::vector<int> UsualErrorStatuses(const web::RouteDoc& doc) {
  bool namesRecord = false;
  for (const auto& p : doc.params) namesRecord = namesRecord || p.in == "path";
  std::vector<int> out;
  if (!doc.params.empty() || !doc.bodyModel.empty() || doc.bodyIsArray) out.push_back(400);
  if (doc.secured) out.push_back(401);
  out.push_back(403);
  if (namesRecord && !doc.unknownIdIsNot404) out.push_back(404);
  out.insert(out.end(), {429, 500, 503});
  return out;
}

// The error answers the description shows: the route's own list, joined (in ascending order)
// by the usual ones and those it gives messages for when it asks for the usual ones.
inline std::vector<int> DocumentedErrorStatuses(const web::RouteDoc& doc) {
  if (!doc.usualErrors) return doc.errorStatuses;
  std::set<int> all(doc.errorStatuses.begin(), doc.errorStatuses.end());
  for (const int status : UsualErrorStatuses(doc)) all.insert(status);
  for (const auto& [status, message] : doc.errorMessages) all.insert(status);
  return {all.begin(), all.end()};
}

}  // namespace docs

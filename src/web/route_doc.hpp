#pragma once
// What the API description says of a route; registered together with the route so the two
// cannot drift apart.
#include <string>
#include <vector>

namespace web {

struct ParamDoc {
  std::string name;
  std::string in;  // "path", "query", "header"
  std::string type = "string";
  bool required = false;
  std::string defaultValue;  // empty: none
  std::string description;
  std::vector<std::string> enumValues{};  // the only values accepted; empty: any
  std::string example{};                  // empty: none
};

struct RouteDoc {
  std::string tag;
  std::string summary;
  std::vector<ParamDoc> params;
  std::string bodyModel;          // model name of the JSON body; empty: none
  bool bodyIsArray = false;       // the body is an array of bodyModel (or of strings when empty)
  std::string bodyArrayItemType;  // "string" for arrays of ids, otherwise empty
  std::string responseModel;      // model of "data" in the envelope; empty: null data
  bool responseIsArray = false;
  bool secured = true;               // carries the "Bearer" scheme
  std::vector<int> errorStatuses{};  // error answers (the envelope) besides the 200
  // JSON texts shown as examples: the body, and the 200 answer's envelope; empty: none.
  std::string bodyExample{};
  std::string responseExample{};
  [[nodiscard]] bool empty() const { return summary.empty(); }
};

struct RouteInfo {
  std::string method;
  std::string path;  // full pattern, e.g. "/api/sys-users/:id"
  RouteDoc doc;
};

}  // namespace web

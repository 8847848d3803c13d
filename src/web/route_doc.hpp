#pragma once
// What the API description says of a route; registered together with the route so the two
// cannot drift apart.
#include <map>
#include <string>
#include <vector>

#include "record/description.hpp"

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
  bool secured = true;               // needs a login; carries the "Bearer" scheme
  std::vector<int> errorStatuses{};  // error answers (the envelope) besides the 200
  std::string bodyExample{};         // JSON text of an example body; empty: none
  std::string responseExample{};     // JSON text of an example "data"; empty: none
  // The messages an error answer shows, where the operation has its own (else the usual one),
  // in the order added: the first is the example, the answer's description lists them all.
  std::multimap<int, std::string> errorMessages{};
  // Content types of a 200 that is a file download instead of the JSON envelope.
  std::vector<std::string> produces{};
  // The described records the route names as body or answer: the API description shows their
  // models (and those they nest) without a registration of their own.
  std::vector<record::ModelSource> models{};
  // The API description adds to errorStatuses the statuses errorMessages name and the usual
  // ones (of what the route reads and of the guards in front of it). Set by web::Route.
  bool usualErrors = false;
  // The path names a record, yet an unknown one is no 404: a delete then does nothing, a
  // replace creates the row, a password change refuses with a 400.
  bool unknownIdIsNot404 = false;
  std::string description{};  // what the summary leaves out; empty: the summary alone
  // Its handler and middleware never wait on a store or a queue (a liveness probe): the server
  // answers it on the I/O thread that read it, never behind the busy workers.
  bool neverBlocks = false;
  // Its handler never waits; only the guards in front of it may (the session look-up): the
  // server answers it on the I/O thread when the engine's wait screen says the guards will not
  // wait either (the session is remembered).
  bool waitsOnlyInTheGuards = false;
  [[nodiscard]] bool empty() const { return summary.empty(); }
};

struct RouteInfo {
  std::string method;
  std::string path;  // full pattern, e.g. "/api/sys-users/:id"
  RouteDoc doc;
};

}  // namespace web

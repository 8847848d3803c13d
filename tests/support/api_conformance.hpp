#pragma once
// The API description held against the service's real answers: every answer the e2e tests get
// through a ServiceProcess is recorded, and when the process ends each is checked against the
// schema /swagger/doc.json gives its operation and status (x-nullable honoured). An undocumented
// status or shape is a mismatch.
#include <string>
#include <vector>

#include "record/json_value.hpp"
#include "support/http_client.hpp"

namespace test_support {

// Remembers one request and its answer.
void RecordAnswer(const HttpRequest& request, const HttpResponse& response);

// Each recorded answer that its documented operation does not describe ("POST /api/x 200:
// $.data.items: null where the description says array"), oldest first; clears the record.
std::vector<std::string> ConformanceMismatches();

// The description the service builds, as JSON (built once, in this process, from the same routes).
const record::JsonValue& ApiDescription();

// The mismatches of `value` against `schema` (refs resolved in `doc`), each starting with `at`.
void CheckSchema(const record::JsonValue& doc, const record::JsonValue& schema,
                 const record::JsonValue& value, const std::string& at,
                 std::vector<std::string>& out);

}  // namespace test_support

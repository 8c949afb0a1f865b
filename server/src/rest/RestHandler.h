#pragma once

#include <string>
#include <utility>
#include <vector>

#include "common/Result.h"
#include "db/PgConnection.h"
#include "rest/SchemaCatalog.h"
#include "rest/SqlBuilder.h"

namespace veltumo::rest {

// What the handler needs of one HTTP request below /rest/v1/.
struct RestRequest {
  std::string method;  // GET, HEAD, POST, PATCH, DELETE
  std::string path;    // "weekly_tasks" or "rpc/reorder_weekly_activities"
  std::string query;   // the raw query string, still percent-encoded
  std::string accept;
  std::string prefer;
  std::string acceptProfile;
  std::string contentProfile;
  std::string body;
};

struct RestResponse {
  int status = 200;
  std::string contentType;  // empty with an empty body
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// A request turned into its one statement, before any database work.
struct PreparedRequest {
  enum class Kind { Read, WriteWithBody, WriteWithoutBody, Rpc };
  Kind kind = Kind::Read;
  Statement statement;
  std::string method;
  bool single = false;
  bool head = false;
  bool countExact = false;
  bool rpcVoid = false;
  bool echoProfile = false;
  std::int64_t offset = 0;
  ReadLimits limits;
};

// Checks headers, parses the query string and body and builds the statement. Every refusal here
// happens before any SQL runs. Reads answer at most `limits` rows and bytes.
Result<PreparedRequest, HttpError> prepareRestRequest(const SchemaCatalog& catalog,
                                                      const RestRequest& request,
                                                      const ReadLimits& limits = {});

// Runs the statement on `conn` (inside the caller's request transaction) and shapes the answer.
// An error result means the transaction must roll back: a failed statement, or a write whose
// row count does not fit a single-object request.
Result<RestResponse, HttpError> executeRestRequest(PgConnection& conn,
                                                   const PreparedRequest& prepared,
                                                   bool authenticated);

}  // namespace veltumo::rest

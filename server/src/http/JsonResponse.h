#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "common/Result.h"
#include "http/HttpRequest.h"
#include "http/HttpResponse.h"

namespace veltumo {

inline constexpr const char* kJsonContentType = "application/json; charset=utf-8";

void sendJson(HttpResponse& res, int status, const nlohmann::json& body);

// {"message", "code", "details", "hint"} with the error's status; details and hint are null
// when empty.
void sendError(HttpResponse& res, const HttpError& error);

// Parses the request body as JSON. On malformed input answers 400 {"message": ..., "code":
// "PGRST102"} and returns nothing. An empty body parses as `emptyValue`.
std::optional<nlohmann::json> parseJsonBody(const HttpRequest& req,
                                            HttpResponse& res,
                                            const nlohmann::json& emptyValue = nullptr);

}  // namespace veltumo

/*
 * Turns JSON values and errors into HTTP answers and request bodies into JSON values. Errors,
 * those of a failed parse too, pass through sendJson, which sets status, body and content type
 * together.
 */
#include "http/JsonResponse.h"

namespace veltumo {

void sendJson(HttpResponse& res, int status, const nlohmann::json& body) {
  res.status = status;
  // With `replace`, invalid UTF-8 becomes U+FFFD; the default handler would make dump() throw.
  res.set_content(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  kJsonContentType);
}

void sendError(HttpResponse& res, const HttpError& error) {
  auto orNull = [](const std::string& text) {
    return text.empty() ? nlohmann::json(nullptr) : nlohmann::json(text);
  };
  sendJson(res, error.status,
           {{"message", error.message},
            {"code", orNull(error.code)},
            {"details", orNull(error.details)},
            {"hint", orNull(error.hint)}});
}

std::optional<nlohmann::json> parseJsonBody(const HttpRequest& req,
                                            HttpResponse& res,
                                            const nlohmann::json& emptyValue) {
  if (req.body.empty()) {
    return emptyValue;
  }
  // Exceptions are off here, so malformed input comes back as a discarded value.
  auto parsed = nlohmann::json::parse(req.body, nullptr, false);
  if (parsed.is_discarded()) {
    sendError(res, HttpError{400, "PGRST102", "Empty or invalid json", "", ""});
    return std::nullopt;
  }
  return parsed;
}

}  // namespace veltumo

/*
 * Connects the data API and a health check to the HTTP router. One handler serves GET, POST, PATCH
 * and DELETE: it copies the request into a RestRequest, identifies the caller, fetches the shared
 * schema catalogue, prepares the request against it, and only then takes a database connection and
 * runs the work in a transaction under the caller's role and claims. Each step that fails sends
 * its error and ends the request.
 */
#include "rest/Rest.h"

#include <memory>
#include <mutex>

#include "auth/Auth.h"
#include "common/Log.h"
#include "db/DatabaseFailure.h"
#include "db/RequestTransaction.h"
#include "http/JsonResponse.h"
#include "http/ServerContext.h"
#include "rest/RestHandler.h"
#include "rest/SchemaCatalog.h"

namespace veltumo {
namespace {

// The schema catalogue, read once. When the first read fails (the database is still starting),
// the next request tries again; until then requests get a 503 that clients may retry.
class CatalogHolder {
 public:
  explicit CatalogHolder(PgPool& pool) : pool_(pool) {}

  // The lock stays held while load runs, so requests arriving during the first read wait for its
  // result instead of starting reads of their own. The result is null when that read failed.
  std::shared_ptr<const rest::SchemaCatalog> get() {
    std::lock_guard lock(mutex_);
    if (!catalog_) {
      load();
    }
    return catalog_;
  }

  // Writes catalog_ without locking, so mutex_ must already be held, as it is in get. Both failure
  // paths leave catalog_ null, which is what makes the next get try again.
  void load() {
    auto conn = pool_.acquire();
    if (!conn) {
      logWarn("rest: no database connection for the schema catalogue: " + conn.error().message);
      return;
    }
    auto catalog = rest::loadSchemaCatalog(conn->get());
    if (!catalog) {
      logWarn("rest: reading the schema catalogue failed: " + catalog.error().message);
      return;
    }
    logInfo("rest: schema catalogue has " + std::to_string(catalog->relations.size()) +
            " tables and views, " + std::to_string(catalog->functions.size()) + " functions");
    catalog_ = std::make_shared<const rest::SchemaCatalog>(std::move(*catalog));
  }

 private:
  PgPool& pool_;
  std::mutex mutex_;
  std::shared_ptr<const rest::SchemaCatalog> catalog_;
};

void sendRestError(HttpResponse& res, const HttpError& error, bool echoProfile) {
  sendError(res, error);
  if (echoProfile) {
    res.set_header("Content-Profile", "public");
  }
}

void handle(const HttpRequest& req,
            HttpResponse& res,
            ServerContext& context,
            CatalogHolder& holder) {
  rest::RestRequest request;
  request.method = req.method;
  request.path = req.matches.size() > 1 ? req.matches[1].str() : std::string();
  if (const auto question = req.target.find('?'); question != std::string::npos) {
    request.query = req.target.substr(question + 1);
  }
  request.accept = req.get_header_value("Accept");
  request.prefer = req.get_header_value("Prefer");
  request.acceptProfile = req.get_header_value("Accept-Profile");
  request.contentProfile = req.get_header_value("Content-Profile");
  request.body = req.body;
  // Worked out before the first step that can fail, because each error answer below needs it.
  const bool echoProfile = !request.acceptProfile.empty() || !request.contentProfile.empty();

  auto identity = identifyRequest(req, context);
  if (!identity) {
    sendRestError(res, identity.error(), echoProfile);
    return;
  }
  const auto catalog = holder.get();
  if (!catalog) {
    sendRestError(res,
                  HttpError{503, "PGRST002",
                            "Could not query the database for the schema cache. Retrying.", "", ""},
                  echoProfile);
    return;
  }
  // Done before a connection is acquired, so a request refused here does not occupy one from the
  // pool.
  auto prepared = rest::prepareRestRequest(*catalog, request);
  if (!prepared) {
    sendRestError(res, prepared.error(), echoProfile);
    return;
  }
  auto conn = context.db.acquire();
  if (!conn) {
    sendRestError(res, databaseUnavailable(conn.error(), "connecting"), echoProfile);
    return;
  }
  const bool authenticated = identity->role != "anon";
  auto response = withRequestTransaction(
      conn->get(), identity->role, identity->claims.dump(),
      [&](PgConnection& c) { return rest::executeRestRequest(c, *prepared, authenticated); });
  if (!response) {
    sendRestError(res, response.error(), echoProfile);
    return;
  }
  res.status = response->status;
  for (const auto& [name, value] : response->headers) {
    res.set_header(name, value);
  }
  // Without a content type no body is set, and the answer consists of status and headers.
  if (!response->contentType.empty()) {
    res.set_content(response->body, response->contentType);
  }
}

}  // namespace

void registerRestRoutes(HttpRouter& server, ServerContext& context) {
  auto holder = std::make_shared<CatalogHolder>(context.db);
  holder->get();  // read at start-up; retried on the first request if the database was not ready
  // Each route keeps a copy of this lambda, and those copies share ownership of the holder. The
  // context is captured by reference and must outlive the router.
  const auto handler = [&context, holder](const HttpRequest& req, HttpResponse& res) {
    handle(req, res, context, *holder);
  };
  // Liveness of the data side for load balancers: 200 while the database answers, else 503.
  server.Get("/health", [&context](const HttpRequest&, HttpResponse& res) {
    if (auto pinged = context.db.ping(); !pinged) {
      sendError(res, databaseUnavailable(pinged.error(), "checking health"));
      return;
    }
    sendJson(res, 200, {{"status", "ok"}});
  });
  // The group captures what follows the prefix, which handle reads as matches[1]; `.+` demands at
  // least one character there.
  const std::string pattern = R"(/rest/v1/(.+))";
  server.Get(pattern, handler);
  server.Post(pattern, handler);
  server.Patch(pattern, handler);
  server.Delete(pattern, handler);
}

}  // namespace veltumo

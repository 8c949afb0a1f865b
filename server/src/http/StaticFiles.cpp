/*
 * Serves the web client's settings and its built files. The catch-all route tries the exact file
 * first, then either answers 404 or falls back to index.html, and the branch taken also decides
 * how long the answer may be cached.
 */
#include "http/StaticFiles.h"

#include "http/FileResponse.h"
#include "http/HttpServer.h"
#include "http/SafePath.h"

namespace fs = std::filesystem;

namespace veltumo {
namespace {

constexpr const char* kNoCache = "no-cache";
// Vite names the files below assets/ by their content hash.
constexpr const char* kImmutable = "public, max-age=31536000, immutable";
constexpr const char* kShortCache = "public, max-age=3600";

bool hasExtension(const std::string& path) {
  const auto slash = path.rfind('/');
  // The dot must come after the last slash: "/v1.2/users" has no extension, "/img/a.png" has one.
  const auto dot = path.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

}  // namespace

nlohmann::json webClientConfig(const Config& config) {
  return {{"backendUrl", config.publicUrl},
          {"anonKey", config.anonKey},
          {"publicSiteOrigin", config.siteUrl},
          {"avatarBaseUrl", config.avatarBaseUrl},
          {"soundBaseUrl", config.soundBaseUrl}};
}

void registerStaticRoutes(HttpRouter& server, const ServerContext& context) {
  const Config& config = context.config;
  // `config` is captured by reference, so the context must outlive the router's handlers.
  server.Get("/config.json", [&config](const HttpRequest&, HttpResponse& res) {
    sendJson(res, 200, webClientConfig(config));
    res.set_header("Cache-Control", "no-store");
  });

  const fs::path root = config.webRoot;
  server.Get(R"(/.*)", [root](const HttpRequest& req, HttpResponse& res) {
    const std::string& path = req.path;
    if (isApiPath(path) || root.empty()) {
      sendError(res, HttpError{404, "not_found", "Not found", "", ""});
      return;
    }
    // Both names of the index page skip the file lookup, so that they get no-cache below and not
    // the one-hour lifetime.
    if (path != "/" && path != "/index.html") {
      if (auto file = resolveInsideRoot(root, path)) {
        const bool hashed = path.rfind("/assets/", 0) == 0;
        sendFile(req, res, *file, hashed ? kImmutable : kShortCache);
        return;
      }
      // A missing .html page still falls through to index.html.
      if (hasExtension(path) && !path.ends_with(".html")) {
        sendError(res, HttpError{404, "not_found", "Not found", "", ""});
        return;
      }
    }
    if (auto index = resolveInsideRoot(root, "index.html")) {
      sendFile(req, res, *index, kNoCache);
      return;
    }
    sendError(res, HttpError{404, "not_found", "Not found", "", ""});
  });
}

}  // namespace veltumo

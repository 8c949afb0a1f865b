/*
 * Registers two public GET routes, one for avatars held in the database and one for sound files on
 * disk. An avatar request passes a name check, takes a pooled connection, reads the row in a
 * transaction and compares ETags; a failure on the way ends it with a JSON error. A sound request
 * is resolved under the sounds directory and falls back to a generated listing for one reserved
 * name.
 */
#include "storage/StorageRoutes.h"

#include "common/Log.h"
#include "db/RequestTransaction.h"
#include "http/FileResponse.h"
#include "http/SafePath.h"
#include "storage/AvatarStore.h"
#include "storage/SoundListing.h"

namespace veltumo {
namespace {

// The error shape of the hosted storage interface.
void sendStorageError(HttpResponse& res,
                      int status,
                      const std::string& error,
                      const std::string& message) {
  sendJson(res, status,
           {{"statusCode", std::to_string(status)}, {"error", error}, {"message", message}});
}

constexpr const char* kAvatarCache = "public, max-age=3600";
constexpr const char* kSoundCache = "public, max-age=86400";
// Tracks can be added while the server runs; the listing is read again after a minute at most.
constexpr const char* kSoundListingCache = "public, max-age=60";

}  // namespace

void registerStorageRoutes(HttpRouter& server, ServerContext& context) {
  server.Get(R"(/storage/v1/object/public/avatars/([^/]+))",
             [&context](const HttpRequest& req, HttpResponse& res) {
               const std::string name = req.matches[1];
               // Cuts off the length of ".webp" without looking at it yet. A name of five
               // characters or fewer gives an empty id, which avatarObjectName refuses.
               const std::string userId = name.size() > 5 ? name.substr(0, name.size() - 5) : "";
               auto objectName = avatarObjectName(userId);
               // Comparing with the rebuilt name is what checks the suffix: "<id>.jpeg" also
               // leaves a valid id, but that rebuilds to "<id>.webp" and answers 404. Bad names
               // never take a connection.
               if (!objectName || *objectName != name) {
                 sendStorageError(res, 404, "not_found", "Object not found");
                 return;
               }
               auto conn = context.db.acquire();
               if (!conn) {
                 logError("avatar read: " + conn.error().message);
                 sendStorageError(res, 503, "unavailable", "Storage unavailable");
                 return;
               }
               // The read runs as anon whatever credentials the request carries.
               auto found = withRequestTransaction(
                   conn->get(), "anon", R"({"role":"anon"})",
                   [&](PgConnection& db) { return readAvatar(db, *objectName); });
               if (!found) {
                 logError("avatar read: " + found.error().message);
                 sendStorageError(res, 500, "internal", "Storage error");
                 return;
               }
               if (!*found) {
                 sendStorageError(res, 404, "not_found", "Object not found");
                 return;
               }
               const StoredObject& object = **found;
               const std::string etag = "\"" + object.etag + "\"";
               // Both headers are set before the comparison so that a 304 carries them too.
               res.set_header("ETag", etag);
               res.set_header("Cache-Control", kAvatarCache);
               if (req.get_header_value("If-None-Match") == etag) {
                 res.status = 304;
                 return;
               }
               res.status = 200;
               res.set_content(object.data, object.contentType);
             });

  // Copied into the handler, which runs long after this local is gone. The avatar handler refers
  // to context instead, so context must outlive the router's use.
  const std::filesystem::path soundsDir = context.config.soundsDir;
  server.Get(R"(/storage/v1/object/public/sounds/(.+))",
             [soundsDir](const HttpRequest& req, HttpResponse& res) {
               const std::string path = req.matches[1].str();
               auto file = resolveInsideRoot(soundsDir, path);
               // Only the top-level name counts: a missing rain/index.json still answers 404.
               if (!file && path == kSoundListingName) {
                 res.set_header("Cache-Control", kSoundListingCache);
                 sendJson(res, 200, {{"files", listSoundFiles(soundsDir)}});
                 return;
               }
               if (!file) {
                 sendStorageError(res, 404, "not_found", "Object not found");
                 return;
               }
               sendFile(req, res, *file, kSoundCache);
             });
}

}  // namespace veltumo

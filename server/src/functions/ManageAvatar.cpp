/*
 * Serves the POST and DELETE requests that store or remove a user's profile photo. Both routes run
 * handle, which checks the identity, then the image on upload, then the user id, and only then
 * borrows a connection. Inside one request transaction it changes the stored image and then the
 * profile row, whose JSON becomes the answer. Failures in there travel as AvatarFailure, which
 * holds the status and code to send.
 */
#include "functions/ManageAvatar.h"

#include "auth/Auth.h"
#include "common/Log.h"
#include "db/RequestTransaction.h"
#include "functions/AvatarImageCheck.h"
#include "storage/AvatarStore.h"

namespace veltumo {
namespace {

void sendFunctionError(HttpResponse& res,
                       int status,
                       const std::string& code,
                       const std::string& message) {
  sendJson(res, status, {{"error", code}, {"message", message}});
}

// Sets has_avatar and bumps avatar_version (every change gets a new image address), returning
// the profile row as JSON text.
Result<std::optional<std::string>, PgError> updateProfile(PgConnection& conn,
                                                          const std::string& userId,
                                                          bool hasAvatar) {
  auto updated = conn.exec(
      "update public.profiles p set has_avatar = $2::boolean, "
      "avatar_version = p.avatar_version + 1 where p.id = $1::uuid returning to_jsonb(p)::text",
      {userId, hasAvatar ? "true" : "false"});
  if (!updated) {
    return fail(std::move(updated).error());
  }
  // No matching profile is not a database error, so it comes back as an empty optional that handle
  // turns into a 404.
  if (updated->rows() == 0) {
    return std::optional<std::string>();
  }
  return updated->value(0, 0);
}

// withRequestTransaction builds one from a PgError when beginning or committing fails, so the
// one-argument constructor must stay. status has to be declared before code and message, because
// their initialisers read it. SQLSTATE 23503, a foreign key violation, gives 401; other states
// give 500.
struct AvatarFailure {
  int status;
  std::string code;
  std::string message;
  AvatarFailure(int s, std::string c, std::string m)
      : status(s), code(std::move(c)), message(std::move(m)) {}
  // Database failures inside the transaction. An image whose owner is missing from the users
  // table comes with the token of an account deleted since it was issued.
  explicit AvatarFailure(PgError error)
      : status(error.sqlstate == "23503" ? 401 : 500),
        code(status == 401 ? "UNAUTHORIZED" : "AVATAR_STORE_FAILED"),
        message(status == 401 ? "The account no longer exists." : std::move(error.message)) {}
};

void handle(ServerContext& context, const HttpRequest& req, HttpResponse& res, bool upload) {
  const char* failedCode = upload ? "AVATAR_UPLOAD_FAILED" : "AVATAR_REMOVE_FAILED";
  auto identity = identifyRequest(req, context);
  if (!identity) {
    sendFunctionError(res, identity.error().status, "UNAUTHORIZED", identity.error().message);
    return;
  }
  if (identity->role != "authenticated" || !identity->userId) {
    sendFunctionError(res, 401, "UNAUTHORIZED", "Sign in to change the profile photo.");
    return;
  }
  // Checked before a connection is borrowed, so a refused image does not occupy one of the pool.
  if (upload) {
    if (auto rejected = checkAvatarImage(req.body)) {
      sendFunctionError(res, rejected->status, rejected->code, rejected->message);
      return;
    }
  }
  const std::string userId = *identity->userId;
  if (!avatarObjectName(userId)) {
    sendFunctionError(res, 401, "UNAUTHORIZED", "The token names no valid user.");
    return;
  }
  auto conn = context.db.acquire();
  if (!conn) {
    logError("manage-avatar: " + conn.error().message);
    sendFunctionError(res, 503, failedCode, "The database is not available.");
    return;
  }
  // An error returned from the lambda rolls back both changes, so a missing profile also undoes
  // the image just stored.
  auto profile = withRequestTransaction(
      conn->get(), identity->role, identity->claims.dump(),
      [&](PgConnection& db) -> Result<std::string, AvatarFailure> {
        auto stored = upload ? putAvatar(db, userId, req.body) : deleteAvatar(db, userId);
        if (!stored) {
          return fail(AvatarFailure(std::move(stored).error()));
        }
        auto row = updateProfile(db, userId, upload);
        if (!row) {
          return fail(AvatarFailure(std::move(row).error()));
        }
        if (!*row) {
          return fail(AvatarFailure(404, "PROFILE_NOT_FOUND", "The profile does not exist yet."));
        }
        return **row;
      });
  if (!profile) {
    // The database's own message goes to the log, and the client gets a general text. Failures
    // below 500, such as PROFILE_NOT_FOUND, are sent as they are.
    if (profile.error().status >= 500) {
      logError(std::string("manage-avatar: ") + profile.error().message);
      sendFunctionError(res, 500, failedCode, "The photo could not be stored.");
    } else {
      sendFunctionError(res, profile.error().status, profile.error().code, profile.error().message);
    }
    return;
  }
  // The row arrives as JSON text; parsing it nests it as an object instead of a quoted string.
  sendJson(res, 200, {{"profile", nlohmann::json::parse(*profile)}});
}

}  // namespace

// The handlers keep a reference to context, so it must outlive the router's use of them.
void registerFunctionRoutes(HttpRouter& server, ServerContext& context) {
  server.Post("/functions/v1/manage-avatar", [&context](const HttpRequest& req, HttpResponse& res) {
    handle(context, req, res, true);
  });
  server.Delete(
      "/functions/v1/manage-avatar",
      [&context](const HttpRequest& req, HttpResponse& res) { handle(context, req, res, false); });
}

}  // namespace veltumo

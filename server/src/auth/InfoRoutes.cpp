/*
 * Answers two informational requests with JSON: the sign-in settings, given only when the API key
 * check passes, and a health report that asks for no key. Most of the settings are fixed values;
 * google and mailer_autoconfirm follow the running service.
 */
#include "auth/AuthService.h"
#include "common/Log.h"

namespace veltumo::auth {

void handleSettings(AuthService& service, const HttpRequest& req, HttpResponse& res) {
  if (auto key = service.checkApiKey(req); !key) {
    sendAuthError(res, key.error());
    return;
  }
  sendAuthJson(res, 200,
               {{"external",
                 {{"email", true},
                  {"phone", false},
                  {"anonymous_users", false},
                  {"google", service.google().enabled()}}},
                {"disable_signup", false},
                {"mailer_autoconfirm", service.config().autoConfirmSignUp},
                {"phone_autoconfirm", false},
                {"sms_provider", ""},
                {"saml_enabled", false}});
}

void handleHealth(AuthService& service, const HttpRequest&, HttpResponse& res) {
  // Healthy means able to serve: a server whose database does not answer is not.
  if (auto pinged = service.db().ping(); !pinged) {
    // The database's own message goes to the log only; the caller gets a general 503.
    logWarn("auth: health check: the database does not answer: " + pinged.error().message);
    sendAuthError(res, {503, "database_unavailable", "The database is not reachable"});
    return;
  }
  sendAuthJson(res, 200,
               {{"name", "veltumo-auth"},
                {"version", "0.6.14"},
                {"description", "Authentication service of the Veltumo backend"}});
}

}  // namespace veltumo::auth

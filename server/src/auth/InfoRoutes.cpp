#include "auth/AuthService.h"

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

void handleHealth(AuthService&, const HttpRequest&, HttpResponse& res) {
  sendAuthJson(res, 200,
               {{"name", "veltumo-auth"},
                {"version", "0.6.14"},
                {"description", "Authentication service of the Veltumo backend"}});
}

}  // namespace veltumo::auth

#pragma once

#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/Result.h"
#include "config/Config.h"

namespace veltumo::auth {

struct OidcEndpoints {
  std::string authorizeUrl;
  std::string tokenUrl;
  std::string userinfoUrl;  // may be empty: the ID token's claims are used then
};

// An OpenID Connect provider reached over HTTPS with libcurl: endpoint discovery from the issuer
// (cached), the authorization-code exchange, and the user's claims.
class OidcClient {
 public:
  explicit OidcClient(OAuthProviderSettings settings);

  bool enabled() const { return settings_.enabled(); }
  const OAuthProviderSettings& settings() const { return settings_; }

  Result<OidcEndpoints, std::string> endpoints();

  // Exchanges the provider's code for tokens and answers the user's claims (sub, email,
  // email_verified, name, picture...): from the userinfo endpoint, or else from the ID token,
  // which came straight from the provider over TLS.
  Result<nlohmann::json, std::string> fetchClaims(const std::string& code,
                                                  const std::string& redirectUri);

 private:
  OAuthProviderSettings settings_;
  std::mutex mutex_;
  std::optional<OidcEndpoints> cached_;
};

}  // namespace veltumo::auth

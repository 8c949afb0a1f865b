/*
 * Turns a provider's authorization code into the user's claims through blocking libcurl calls. The
 * endpoints come from the settings, completed from the issuer's discovery document when the
 * authorize or token URL is blank, and a successful lookup is kept for the life of the client.
 * Fetching claims asks for the endpoints first, posts the code to the token endpoint, then reads
 * either the userinfo answer or the payload of the ID token. Failures travel back as text in the
 * Result, and each HTTP answer passes one shared status and JSON check before its fields are read.
 */
#include "auth/OidcClient.h"

#include <curl/curl.h>

#include <memory>

#include "auth/Base64Url.h"
#include "auth/UrlCoding.h"

namespace veltumo::auth {
namespace {

struct HttpAnswer {
  long status = 0;
  std::string body;
};

// libcurl may call this many times for one answer, with pieces that are not null-terminated.
// Returning a number other than the bytes offered makes curl_easy_perform fail with a write error.
size_t collect(char* data, size_t size, size_t count, void* userdata) {
  auto* body = static_cast<std::string*>(userdata);
  // Checked before appending, so the body never grows past 1 MiB: with 1,000,000 bytes held, a
  // piece of 48,576 still fits and one of 48,577 ends the transfer.
  if (body->size() + size * count > 1024 * 1024) {
    return 0;  // a provider answer is small; anything larger is refused
  }
  body->append(data, size * count);
  return size * count;
}

// Sends a GET, or a POST when formBody is present. Only transport failures become errors here; a
// 404 or 500 comes back as an ordinary answer whose status jsonObject judges.
Result<HttpAnswer, std::string> request(const std::string& url,
                                        const std::optional<std::string>& formBody,
                                        const std::optional<std::string>& bearer) {
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    return fail(std::string("could not start the HTTP client"));
  }
  CURL* c = curl.get();
  HttpAnswer answer;
  curl_slist* rawHeaders = curl_slist_append(nullptr, "Accept: application/json");
  std::string authorization;
  if (bearer) {
    authorization = "Authorization: Bearer " + *bearer;
    rawHeaders = curl_slist_append(rawHeaders, authorization.c_str());
  }
  // libcurl keeps the list's pointer rather than a copy, so the list must outlive the transfer.
  // This owner also frees it on each return path.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(rawHeaders,
                                                                      curl_slist_free_all);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 15L);
  // Keeps libcurl from using signals for its timeouts, which would be unsafe with several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  if (formBody) {
    // Setting the fields is what makes the request a POST. libcurl does not copy them, so the
    // caller's string must stay alive and unchanged until the transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, formBody->c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(formBody->size()));
  }
  const CURLcode rc = curl_easy_perform(c);
  if (rc != CURLE_OK) {
    return fail(std::string("request to the provider failed: ") + curl_easy_strerror(rc));
  }
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

Result<nlohmann::json, std::string> jsonObject(const HttpAnswer& answer, const char* what) {
  // libcurl does not follow redirects unless asked, so a 302 also ends here as an error.
  if (answer.status < 200 || answer.status >= 300) {
    return fail(std::string(what) + " answered HTTP " + std::to_string(answer.status));
  }
  // With exceptions off, malformed text yields a discarded value that is not an object, so it
  // takes the same error path as a valid array or number.
  auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
  if (!parsed.is_object()) {
    return fail(std::string(what) + " answered something other than a JSON object");
  }
  return parsed;
}

// A string member, or "" when absent or of another type (value() would throw then).
std::string stringField(const nlohmann::json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

// The audience may be a single string or an array: for client "app", both "app" and ["other",
// "app"] match, while a missing or numeric audience does not.
bool audienceIncludes(const nlohmann::json& claims, const std::string& clientId) {
  const auto aud = claims.find("aud");
  if (aud == claims.end()) {
    return false;
  }
  if (aud->is_string()) {
    return aud->get<std::string>() == clientId;
  }
  if (aud->is_array()) {
    for (const auto& entry : *aud) {
      if (entry.is_string() && entry.get<std::string>() == clientId) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

OidcClient::OidcClient(OAuthProviderSettings settings) : settings_(std::move(settings)) {}

// The lock is held during discovery, so concurrent first callers wait for one request and then
// find the cached result. A failure is not cached, and the next call tries again.
Result<OidcEndpoints, std::string> OidcClient::endpoints() {
  std::lock_guard lock(mutex_);
  if (cached_) {
    return *cached_;
  }
  OidcEndpoints found{settings_.authorizeUrl, settings_.tokenUrl, settings_.userinfoUrl};
  // A blank userinfo URL alone does not start discovery; fetchClaims then uses the ID token.
  if (found.authorizeUrl.empty() || found.tokenUrl.empty()) {
    if (settings_.issuer.empty()) {
      return fail(std::string("the provider has neither endpoints nor an issuer"));
    }
    std::string issuer = settings_.issuer;
    while (!issuer.empty() && issuer.back() == '/') {
      issuer.pop_back();
    }
    auto answer = request(issuer + "/.well-known/openid-configuration", std::nullopt, std::nullopt);
    if (!answer) {
      return fail(std::move(answer).error());
    }
    auto document = jsonObject(*answer, "the discovery document");
    if (!document) {
      return fail(std::move(document).error());
    }
    // Fills only blank URLs, so configured values win over discovered ones.
    auto field = [&](const char* name, std::string& target) {
      if (target.empty()) {
        target = stringField(*document, name);
      }
    };
    field("authorization_endpoint", found.authorizeUrl);
    field("token_endpoint", found.tokenUrl);
    field("userinfo_endpoint", found.userinfoUrl);
    if (found.authorizeUrl.empty() || found.tokenUrl.empty()) {
      return fail(std::string("the discovery document lacks the authorization or token endpoint"));
    }
  }
  cached_ = found;
  return found;
}

Result<nlohmann::json, std::string> OidcClient::fetchClaims(const std::string& code,
                                                            const std::string& redirectUri) {
  auto found = endpoints();
  if (!found) {
    return fail(std::move(found).error());
  }
  // OAuth expects the redirect_uri of the authorization request again here, so callers must pass
  // the same value.
  const std::string form = encodeParams({{"grant_type", "authorization_code"},
                                         {"code", code},
                                         {"redirect_uri", redirectUri},
                                         {"client_id", settings_.clientId},
                                         {"client_secret", settings_.clientSecret}});
  auto tokenAnswer = request(found->tokenUrl, form, std::nullopt);
  if (!tokenAnswer) {
    return fail(std::move(tokenAnswer).error());
  }
  auto tokens = jsonObject(*tokenAnswer, "the token endpoint");
  if (!tokens) {
    return fail(std::move(tokens).error());
  }
  nlohmann::json claims;
  const std::string accessToken = stringField(*tokens, "access_token");
  // Once this branch is taken, a userinfo failure is final; the ID token is not tried as a second
  // source.
  if (!found->userinfoUrl.empty() && !accessToken.empty()) {
    auto info = request(found->userinfoUrl, std::nullopt, accessToken);
    if (!info) {
      return fail(std::move(info).error());
    }
    auto parsed = jsonObject(*info, "the userinfo endpoint");
    if (!parsed) {
      return fail(std::move(parsed).error());
    }
    claims = std::move(parsed).value();
  } else {
    const std::string idToken = stringField(*tokens, "id_token");
    const auto firstDot = idToken.find('.');
    // The payload lies between the first two dots: for "aaa.bbb.ccc" they are at 3 and 7, so
    // substr(4, 3) gives "bbb". A missing or dotless token leaves both at npos.
    const auto secondDot =
        firstDot == std::string::npos ? firstDot : idToken.find('.', firstDot + 1);
    if (secondDot == std::string::npos) {
      return fail(std::string("the token endpoint gave neither userinfo access nor an ID token"));
    }
    auto payload = base64UrlDecode(idToken.substr(firstDot + 1, secondDot - firstDot - 1));
    // A payload that cannot be decoded gives null and one that cannot be parsed gives a discarded
    // value; neither is an object, so the next check refuses both.
    claims = payload ? nlohmann::json::parse(*payload, nullptr, false) : nlohmann::json();
    if (!claims.is_object() || !audienceIncludes(claims, settings_.clientId)) {
      return fail(std::string("the ID token is unreadable or for another client"));
    }
  }
  if (!claims.contains("sub") || !(claims["sub"].is_string() || claims["sub"].is_number())) {
    return fail(std::string("the provider's claims carry no subject"));
  }
  // Some providers send a numeric subject; 12345 becomes "12345", so callers can rely on a string.
  if (claims["sub"].is_number()) {
    claims["sub"] = claims["sub"].dump();
  }
  return claims;
}

}  // namespace veltumo::auth

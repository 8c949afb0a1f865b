#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/Result.h"

namespace veltumo {

// Outgoing mail. Unconfigured (empty url) means mails go to DATA_DIR/outbox instead.
struct SmtpSettings {
  std::string url;  // e.g. "smtps://mail.example.org:465"
  std::string user;
  std::string password;
  std::string from;

  bool configured() const { return !url.empty(); }
};

// An OpenID Connect provider. Endpoints may be given one by one or discovered from the issuer.
struct OAuthProviderSettings {
  std::string clientId;
  std::string clientSecret;
  std::string issuer;
  std::string authorizeUrl;
  std::string tokenUrl;
  std::string userinfoUrl;

  bool enabled() const {
    return !clientId.empty() && !clientSecret.empty() &&
           (!issuer.empty() || (!authorizeUrl.empty() && !tokenUrl.empty()));
  }
};

// Limits of the auth service, per hour, counted in the database (shared by every server on it).
// Sign-in attempts per address are counted per address and client address together, so
// nobody can lock an address for everyone else.
struct RateLimits {
  int signInAttemptsPerEmailPerHour = 30;
  int signInAttemptsPerIpPerHour = 300;
  int emailSendsPerEmailPerHour = 4;
  int signUpsPerIpPerHour = 60;
};

// What one connection may cost and how long each step may take. Idle and slow connections wait
// on the I/O threads and never hold a request worker.
struct HttpLimits {
  int ioThreads = 2;                       // threads that read and write every connection
  int maxQueuedRequests = 512;             // requests waiting for a worker; more are answered 503
  std::size_t maxHeaderBytes = 32 * 1024;  // request line and header fields together (431)
  int headerTimeoutSeconds = 10;           // from the first byte to the end of the header
  int bodyTimeoutSeconds = 30;             // to receive the whole body (408)
  int keepAliveTimeoutSeconds = 60;        // an idle connection between requests
  int sendTimeoutSeconds = 30;             // an answer that makes no progress
};

struct Config {
  std::string host = "127.0.0.1";
  int port = 54321;  // 0 picks a free port
  std::filesystem::path dataDir;
  std::filesystem::path webRoot;    // built web edition; empty = no static hosting
  std::filesystem::path soundsDir;  // defaults to dataDir / "sounds"
  std::string databaseUrl;          // empty = embedded cluster in dataDir
  std::string publicUrl;            // the server's own origin as clients see it (backendUrl)

  std::string jwtSecret;  // never logged
  int jwtExpirySeconds = 3600;
  std::string anonKey;  // minted from jwtSecret at start-up

  std::string siteUrl;                         // the web edition's origin
  std::vector<std::string> redirectAllowList;  // always holds "veltumo://auth/callback" and siteUrl
  std::vector<std::string> corsOrigins;        // besides the app scheme, siteUrl and publicUrl
  // Confirm new accounts without a mail. Unless a setting says otherwise it is on only while the
  // server listens on loopback (a private server on one machine); loadConfig resolves it.
  bool autoConfirmSignUp = false;
  std::optional<bool> autoConfirmSetting;
  // Reverse proxies whose X-Forwarded-For names the client; anyone else's is ignored.
  std::vector<std::string> trustedProxies;

  SmtpSettings smtp;
  OAuthProviderSettings google;
  RateLimits rateLimits;

  std::size_t maxBodyBytes = 1024 * 1024;
  int threads = 8;
  HttpLimits http;
  bool logRequests = true;  // method, path and status only

  // Public bases the web UI reads from /config.json; derived from publicUrl when empty.
  std::string avatarBaseUrl;
  std::string soundBaseUrl;
};

// The desktop app's origin: its pages call the backend from this scheme.
inline constexpr const char* kAppOrigin = "veltumo-app://localhost";
inline constexpr const char* kDesktopAuthCallback = "veltumo://auth/callback";

using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

// Reads settings from (lowest first) defaults, the config file (--config or VELTUMO_CONFIG, JSON),
// VELTUMO_* environment variables and command-line flags. Does not touch the data folder.
// An error names the bad flag or value; "help" as the error means --help was asked for.
Result<Config, std::string> loadConfig(const std::vector<std::string>& args, const EnvLookup& env);

// The text printed for --help.
std::string configHelpText();

// Creates DATA_DIR/secrets.json (mode 0600) with a fresh JWT secret on first start, or reads it;
// a secret given by setting wins. Fills config.jwtSecret.
Result<void, std::string> loadOrCreateSecrets(Config& config);

// Writes a file readable only by its owner (mode 0600), replacing it atomically.
Result<void, std::string> writeClientConfigFile(const std::filesystem::path& file,
                                                const std::string& json);

// Whether `host` is a loopback address or name (127.0.0.0/8, ::1, localhost).
bool isLoopbackHost(const std::string& host);

// Fills the values that depend on the bound port: publicUrl, siteUrl default, allow lists, bases.
void finishConfigForPort(Config& config, int boundPort);

}  // namespace veltumo

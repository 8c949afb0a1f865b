/*
 * Builds the server's Config from a JSON file, environment variables and command line flags. One
 * table, settings(), ties the three names of a setting to a Setter that turns text into its field,
 * so all sources share the same parsing and range checks, and the help text comes from the same
 * rows. loadConfig collects the flags first, then applies file, environment and flags in that
 * order, each overwriting the one before. finishConfigForPort has to run after it, once the
 * listening port is known, because the default URLs contain that port.
 */
#include "config/Config.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace veltumo {
namespace {

using Setter = std::function<std::optional<std::string>(Config&, const std::string&)>;

// One setting: its flag, its environment variable, its path in the JSON config file.
struct Setting {
  const char* flag;  // without the leading "--"
  const char* env;
  const char* jsonPath;  // "smtp.url"
  const char* help;
  // Returns nullopt on success, otherwise the tail of an error sentence. The caller puts the flag,
  // variable or JSON path in front, as in "--port expects a whole number from 0 to 65535".
  Setter set;
  bool secret = false;
};

// Writes out only on success, so a rejected text leaves the old value in place. from_chars accepts
// no leading blanks or plus sign and reports an empty text or an overflow through ec.
std::optional<std::string> parseInt(const std::string& text, int min, int max, int& out) {
  int value = 0;
  const auto* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The test of ptr catches trailing characters: for "80x" parsing stops at the x with value 80,
  // and the text is refused instead of being read as 80.
  if (ec != std::errc() || ptr != end || value < min || value > max) {
    return "expects a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  }
  out = value;
  return std::nullopt;
}

// Only these exact lower-case words count; "True" or an empty text is an error, and out then keeps
// its value.
std::optional<std::string> parseBool(const std::string& text, bool& out) {
  if (text == "1" || text == "true" || text == "yes" || text == "on") {
    out = true;
  } else if (text == "0" || text == "false" || text == "no" || text == "off") {
    out = false;
  } else {
    return "expects true or false";
  }
  return std::nullopt;
}

std::vector<std::string> splitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream stream(text);
  std::string item;
  while (std::getline(stream, item, ',')) {
    // For an item of blanks only, find_first_not_of returns npos and everything is erased; the
    // next line then computes npos + 1 = 0, which is harmless on the empty string. So " a , ,b"
    // yields "a" and "b".
    item.erase(0, item.find_first_not_of(" \t"));
    item.erase(item.find_last_not_of(" \t") + 1);
    if (!item.empty()) {
      items.push_back(item);
    }
  }
  return items;
}

// Lets a path that starts with a slash be appended without doubling it, and makes origins compare
// equal whether or not they were typed with a slash: "/base//" becomes "/base".
std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') {
    url.pop_back();
  }
  return url;
}

// Takes a pointer to a Config member, so one template serves the plain string fields. It accepts
// whatever text it gets, and an empty one clears the field.
template <typename Field>
Setter text(Field field) {
  return [field](Config& c, const std::string& v) -> std::optional<std::string> {
    c.*field = v;
    return std::nullopt;
  };
}

template <typename Field>
Setter url(Field field) {
  return [field](Config& c, const std::string& v) -> std::optional<std::string> {
    c.*field = withoutTrailingSlash(v);
    return std::nullopt;
  };
}

// Stores the path as typed; loadConfig makes the data folder and the web root absolute later.
template <typename Field>
Setter path(Field field) {
  return [field](Config& c, const std::string& v) -> std::optional<std::string> {
    c.*field = std::filesystem::path(v);
    return std::nullopt;
  };
}

// Takes a function that returns a reference, because a pointer to a Config member cannot reach
// into a nested struct, as c.smtp.url needs.
template <typename Get>
Setter nested(Get get) {
  return [get](Config& c, const std::string& v) -> std::optional<std::string> {
    get(c) = v;
    return std::nullopt;
  };
}

// Keeps the range together with the getter. parseInt writes straight through the returned
// reference, but only once the range check has passed.
template <typename Get>
Setter integer(Get get, int min, int max) {
  return [get, min, max](Config& c, const std::string& v) { return parseInt(v, min, max, get(c)); };
}

// Built once on first use and not changed afterwards, so the pointers to its rows that loadConfig
// keeps stay valid. The row order is also the order of the help text.
const std::vector<Setting>& settings() {
  static const std::vector<Setting> all = {
      {"data-dir", "VELTUMO_DATA_DIR", "dataDir", "data folder (database, secrets, outbox)",
       path(&Config::dataDir)},
      {"host", "VELTUMO_HOST", "host", "address to listen on (default 127.0.0.1)",
       text(&Config::host)},
      {"port", "VELTUMO_PORT", "port", "port to listen on (default 54321; 0 picks a free one)",
       integer([](Config& c) -> int& { return c.port; }, 0, 65535)},
      {"web-root", "VELTUMO_WEB_ROOT", "webRoot", "built web edition to serve (ui/dist)",
       path(&Config::webRoot)},
      {"sounds-dir", "VELTUMO_SOUNDS_DIR", "soundsDir",
       "folder served as the sounds bucket (default DATA_DIR/sounds)", path(&Config::soundsDir)},
      {"database-url", "VELTUMO_DATABASE_URL", "databaseUrl",
       "PostgreSQL to use instead of the embedded cluster", text(&Config::databaseUrl), true},
      {"public-url", "VELTUMO_PUBLIC_URL", "publicUrl",
       "the server's origin as clients reach it (default http://HOST:PORT)",
       url(&Config::publicUrl)},
      {"site-url", "VELTUMO_SITE_URL", "siteUrl",
       "the web edition's origin (default: the public URL)", url(&Config::siteUrl)},
      {"redirect-allow-list", "VELTUMO_REDIRECT_ALLOW_LIST", "redirectAllowList",
       "comma-separated extra redirect targets for auth links",
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         // Replaces the whole list, so a flag does not add to the entries from the environment or
         // the file but takes their place.
         c.redirectAllowList = splitList(v);
         return std::nullopt;
       }},
      {"cors-origins", "VELTUMO_CORS_ORIGINS", "corsOrigins",
       "comma-separated extra origins allowed to call the API",
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         // Needed because push_back would otherwise add to what a lower-ranking source left in the
         // list.
         c.corsOrigins.clear();
         for (auto& origin : splitList(v)) {
           c.corsOrigins.push_back(withoutTrailingSlash(origin));
         }
         return std::nullopt;
       }},
      {"auto-confirm", "VELTUMO_AUTO_CONFIRM", "autoConfirmSignUp",
       "confirm new accounts without a mail (default: true when listening on loopback only)",
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         bool value = false;
         if (auto error = parseBool(v, value)) {
           return error;
         }
         // Kept apart from autoConfirmSignUp as an optional, so that loadConfig can tell an
         // explicit false from a setting nobody gave.
         c.autoConfirmSetting = value;
         return std::nullopt;
       }},
      {"trusted-proxies", "VELTUMO_TRUSTED_PROXIES", "trustedProxies",
       "comma-separated addresses of reverse proxies whose X-Forwarded-For names the client",
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         c.trustedProxies = splitList(v);
         return std::nullopt;
       }},
      {"jwt-secret", "VELTUMO_JWT_SECRET", "jwtSecret",
       "JWT signing secret (default: generated into DATA_DIR/secrets.json)",
       text(&Config::jwtSecret), true},
      {"jwt-expiry", "VELTUMO_JWT_EXPIRY", "jwtExpirySeconds",
       "access token lifetime in seconds (default 3600)",
       integer([](Config& c) -> int& { return c.jwtExpirySeconds; }, 60, 7 * 24 * 3600)},
      {"max-body-bytes", "VELTUMO_MAX_BODY_BYTES", "maxBodyBytes",
       "largest accepted request body (default 1048576)",
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         int value = 0;
         // Parsed as an int although the field is a size_t: the upper bound, 64 * 1024 * 1024 =
         // 67108864, fits an int, and the lower bound keeps a negative number from reaching the
         // cast.
         if (auto error = parseInt(v, 1024, 64 * 1024 * 1024, value)) {
           return error;
         }
         c.maxBodyBytes = static_cast<std::size_t>(value);
         return std::nullopt;
       }},
      {"threads", "VELTUMO_THREADS", "threads", "request worker threads (default 8)",
       integer([](Config& c) -> int& { return c.threads; }, 1, 256)},
      {"io-threads", "VELTUMO_IO_THREADS", "http.ioThreads",
       "threads that serve the connections (default 2)",
       integer([](Config& c) -> int& { return c.http.ioThreads; }, 1, 64)},
      {"max-queued-requests", "VELTUMO_MAX_QUEUED_REQUESTS", "http.maxQueuedRequests",
       "requests that may wait for a worker; more get 503 with Retry-After (default 512)",
       integer([](Config& c) -> int& { return c.http.maxQueuedRequests; }, 1, 1000000)},
      {"max-header-bytes", "VELTUMO_MAX_HEADER_BYTES", "http.maxHeaderBytes",
       "largest request line and header fields together (default 32768)",
       [](Config& c, const std::string& v) -> std::optional<std::string> {
         int value = 0;
         if (auto error = parseInt(v, 1024, 1024 * 1024, value)) {
           return error;
         }
         c.http.maxHeaderBytes = static_cast<std::size_t>(value);
         return std::nullopt;
       }},
      {"header-timeout", "VELTUMO_HEADER_TIMEOUT", "http.headerTimeoutSeconds",
       "seconds a client has to send a request's header (default 10)",
       integer([](Config& c) -> int& { return c.http.headerTimeoutSeconds; }, 1, 3600)},
      {"body-timeout", "VELTUMO_BODY_TIMEOUT", "http.bodyTimeoutSeconds",
       "seconds a client has to send a request's body (default 30)",
       integer([](Config& c) -> int& { return c.http.bodyTimeoutSeconds; }, 1, 3600)},
      {"keep-alive-timeout", "VELTUMO_KEEP_ALIVE_TIMEOUT", "http.keepAliveTimeoutSeconds",
       "seconds an idle connection stays open between requests (default 60)",
       integer([](Config& c) -> int& { return c.http.keepAliveTimeoutSeconds; }, 1, 3600)},
      {"send-timeout", "VELTUMO_SEND_TIMEOUT", "http.sendTimeoutSeconds",
       "seconds an answer may go without progress before the connection is closed (default 30)",
       integer([](Config& c) -> int& { return c.http.sendTimeoutSeconds; }, 1, 3600)},
      {"log-requests", "VELTUMO_LOG_REQUESTS", "logRequests",
       "log each request's method, path and status (default true)",
       [](Config& c, const std::string& v) { return parseBool(v, c.logRequests); }},
      {"avatar-base-url", "VELTUMO_AVATAR_BASE_URL", "avatarBaseUrl",
       "public base of avatar images (default: this server's storage)",
       url(&Config::avatarBaseUrl)},
      {"sound-base-url", "VELTUMO_SOUND_BASE_URL", "soundBaseUrl",
       "public base of sound files (default: this server's sounds bucket)",
       url(&Config::soundBaseUrl)},
      {"smtp-url", "VELTUMO_SMTP_URL", "smtp.url",
       "SMTP server, e.g. smtps://host:465 (default: mails go to DATA_DIR/outbox)",
       nested([](Config& c) -> std::string& { return c.smtp.url; })},
      {"smtp-user", "VELTUMO_SMTP_USER", "smtp.user", "SMTP user",
       nested([](Config& c) -> std::string& { return c.smtp.user; })},
      {"smtp-password", "VELTUMO_SMTP_PASSWORD", "smtp.password", "SMTP password",
       nested([](Config& c) -> std::string& { return c.smtp.password; }), true},
      {"smtp-from", "VELTUMO_SMTP_FROM", "smtp.from", "sender address of mails",
       nested([](Config& c) -> std::string& { return c.smtp.from; })},
      {"google-client-id", "VELTUMO_GOOGLE_CLIENT_ID", "google.clientId",
       "OpenID Connect client id (unset: Google sign-in disabled)",
       nested([](Config& c) -> std::string& { return c.google.clientId; })},
      {"google-client-secret", "VELTUMO_GOOGLE_CLIENT_SECRET", "google.clientSecret",
       "OpenID Connect client secret",
       nested([](Config& c) -> std::string& { return c.google.clientSecret; }), true},
      {"google-issuer", "VELTUMO_GOOGLE_ISSUER", "google.issuer", "OpenID Connect issuer",
       nested([](Config& c) -> std::string& { return c.google.issuer; })},
      {"google-authorize-url", "VELTUMO_GOOGLE_AUTHORIZE_URL", "google.authorizeUrl",
       "authorization endpoint (instead of discovery)",
       nested([](Config& c) -> std::string& { return c.google.authorizeUrl; })},
      {"google-token-url", "VELTUMO_GOOGLE_TOKEN_URL", "google.tokenUrl", "token endpoint",
       nested([](Config& c) -> std::string& { return c.google.tokenUrl; })},
      {"google-userinfo-url", "VELTUMO_GOOGLE_USERINFO_URL", "google.userinfoUrl",
       "userinfo endpoint", nested([](Config& c) -> std::string& { return c.google.userinfoUrl; })},
      {"rate-sign-in-per-email", "VELTUMO_RATE_SIGN_IN_PER_EMAIL",
       "rateLimits.signInAttemptsPerEmailPerHour",
       "sign-in attempts per address from one client address per hour",
       integer([](Config& c) -> int& { return c.rateLimits.signInAttemptsPerEmailPerHour; }, 1,
               1000000)},
      {"rate-sign-in-per-ip", "VELTUMO_RATE_SIGN_IN_PER_IP",
       "rateLimits.signInAttemptsPerIpPerHour", "sign-in attempts per client address per hour",
       integer([](Config& c) -> int& { return c.rateLimits.signInAttemptsPerIpPerHour; }, 1,
               1000000)},
      {"rate-emails-per-email", "VELTUMO_RATE_EMAILS_PER_EMAIL",
       "rateLimits.emailSendsPerEmailPerHour", "mails per address per hour",
       integer([](Config& c) -> int& { return c.rateLimits.emailSendsPerEmailPerHour; }, 1,
               1000000)},
      {"rate-sign-ups-per-ip", "VELTUMO_RATE_SIGN_UPS_PER_IP", "rateLimits.signUpsPerIpPerHour",
       "sign-ups per client address per hour",
       integer([](Config& c) -> int& { return c.rateLimits.signUpsPerIpPerHour; }, 1, 1000000)},
  };
  return all;
}

// A JSON value as the text a flag would carry.
std::optional<std::string> jsonAsText(const nlohmann::json& value) {
  // Going back to text lets values from the file pass through the same setters as flags: the
  // number 8080 and the string "8080" both arrive as "8080".
  if (value.is_string()) {
    return value.get<std::string>();
  }
  if (value.is_boolean()) {
    return value.get<bool>() ? "true" : "false";
  }
  if (value.is_number_integer()) {
    return std::to_string(value.get<long long>());
  }
  // ["a","b"] becomes "a,b", which splitList takes apart again, so an entry that itself holds a
  // comma ends up as two. One item that is not a string rejects the whole array.
  if (value.is_array()) {
    std::string joined;
    for (const auto& item : value) {
      if (!item.is_string()) {
        return std::nullopt;
      }
      joined += (joined.empty() ? "" : ",") + item.get<std::string>();
    }
    return joined;
  }
  // Fractions and objects end up here, and the caller reports them as the wrong type.
  return std::nullopt;
}

std::optional<std::string> applyConfigFile(Config& config, const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    return "cannot read config file " + file.string();
  }
  // The last argument turns exceptions off: broken JSON comes back as a discarded value and
  // becomes an ordinary error text.
  auto root = nlohmann::json::parse(in, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return "config file " + file.string() + " is not a JSON object";
  }
  // Walks the table, not the file, so keys that no row names are ignored without a message.
  for (const auto& setting : settings()) {
    const nlohmann::json* node = &root;
    std::stringstream parts(setting.jsonPath);
    std::string part;
    while (node && std::getline(parts, part, '.')) {
      // Takes one step per dotted part: for "smtp.url" node moves from the root to "smtp" and on
      // to "url". A missing key, or a parent that is not an object, makes it null and ends the
      // loop.
      node = node->is_object() && node->contains(part) ? &(*node)[part] : nullptr;
    }
    // An absent key and an explicit null both leave the setting as it was.
    if (!node || node->is_null()) {
      continue;
    }
    auto value = jsonAsText(*node);
    if (!value) {
      return std::string("config file: ") + setting.jsonPath + " has the wrong type";
    }
    if (auto error = setting.set(config, *value)) {
      return std::string("config file: ") + setting.jsonPath + " " + *error;
    }
  }
  return std::nullopt;
}

// A variable that is set but empty counts as unset and the next choice is tried. With no
// XDG_DATA_HOME and a HOME of /home/user the result is /home/user/.local/share/veltumo-server.
std::filesystem::path defaultDataDir(const EnvLookup& env) {
  if (auto xdg = env("XDG_DATA_HOME"); xdg && !xdg->empty()) {
    return std::filesystem::path(*xdg) / "veltumo-server";
  }
  if (auto home = env("HOME"); home && !home->empty()) {
    return std::filesystem::path(*home) / ".local" / "share" / "veltumo-server";
  }
  return std::filesystem::current_path() / ".veltumo-server";
}

// Keeps the existing order and compares exactly, so two spellings of one address both stay in the
// list.
void addUnique(std::vector<std::string>& list, const std::string& item) {
  if (!item.empty() && std::find(list.begin(), list.end(), item) == list.end()) {
    list.push_back(item);
  }
}

}  // namespace

std::string configHelpText() {
  std::string text =
      "Usage: veltumo-server [options]\n\n"
      "The Veltumo backend: REST data API, auth, functions and storage over PostgreSQL.\n"
      "Without a database URL it runs a private PostgreSQL cluster in the data folder.\n\n"
      "Options (each also read from the environment variable shown, and from the JSON\n"
      "config file given by --config / VELTUMO_CONFIG; flags win over environment, which\n"
      "wins over the file):\n"
      "  --config FILE  (VELTUMO_CONFIG)\n      JSON config file\n";
  // A new row in the table shows up here by itself. --config and --help are handled outside the
  // table in loadConfig, which is why their text is written out by hand.
  for (const auto& setting : settings()) {
    text += std::string("  --") + setting.flag + " VALUE  (" + setting.env + ")\n      " +
            setting.help + "\n";
  }
  text += "  --help\n      this text\n";
  return text;
}

Result<Config, std::string> loadConfig(const std::vector<std::string>& args, const EnvLookup& env) {
  // Flags first, as name/value pairs, so the config file named by a flag is known.
  std::vector<std::pair<const Setting*, std::string>> flags;
  // Only a starting value: a --config flag overwrites it in the loop below.
  std::optional<std::string> configFile = env("VELTUMO_CONFIG");
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    if (arg == "--help" || arg == "-h") {
      // Help travels as an error with the fixed text "help", which the caller has to tell apart
      // from real errors.
      return fail(std::string("help"));
    }
    if (arg.rfind("--", 0) != 0) {
      return fail("unexpected argument: " + arg);
    }
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    // "--port=8080" is split at the first equals sign, so the value may contain more of them, and
    // "--port=" gives an empty value that counts as present. In the form "--port 8080" the next
    // argument is taken as the value even if it starts with dashes.
    if (auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    }
    if (!value) {
      return fail("--" + name + " needs a value");
    }
    if (name == "config") {
      configFile = *value;
      continue;
    }
    auto found = std::find_if(settings().begin(), settings().end(),
                              [&](const Setting& s) { return name == s.flag; });
    if (found == settings().end()) {
      return fail("unknown option: --" + name);
    }
    // Only remembered for now, because the file and the environment have to be applied first.
    // Repeated flags keep their order, so the last one wins.
    flags.emplace_back(&*found, *value);
  }

  Config config;
  // An empty name means no file, so "--config=" switches off a file named in the environment.
  if (configFile && !configFile->empty()) {
    if (auto error = applyConfigFile(config, *configFile)) {
      return fail(*error);
    }
  }
  for (const auto& setting : settings()) {
    // If the lookup hands back an empty string, it still goes to the setter: it clears a text
    // setting but is an error for a number.
    if (auto value = env(setting.env)) {
      if (auto error = setting.set(config, *value)) {
        return fail(std::string(setting.env) + " " + *error);
      }
    }
  }
  for (const auto& [setting, value] : flags) {
    if (auto error = setting->set(config, value)) {
      return fail(std::string("--") + setting->flag + " " + *error);
    }
  }

  if (config.dataDir.empty()) {
    config.dataDir = defaultDataDir(env);
  }
  // An absolute path no longer depends on the working directory. This has to come before the
  // default for the sounds folder, which is built from it.
  config.dataDir = std::filesystem::absolute(config.dataDir).lexically_normal();
  if (config.soundsDir.empty()) {
    config.soundsDir = config.dataDir / "sounds";
  }
  // An empty path is left alone, since making it absolute would turn "not set" into the working
  // directory.
  if (!config.webRoot.empty()) {
    config.webRoot = std::filesystem::absolute(config.webRoot).lexically_normal();
  }
  // Reachable from other machines, anyone could pre-create an account in someone else's name.
  config.autoConfirmSignUp = config.autoConfirmSetting.value_or(isLoopbackHost(config.host));
  return config;
}

bool isLoopbackHost(const std::string& host) {
  if (host == "localhost" || host == "::1" || host == "[::1]") {
    return true;
  }
  in_addr address{};
  return ::inet_pton(AF_INET, host.c_str(), &address) == 1 &&
         (ntohl(address.s_addr) >> 24) == 127;
}

// Takes the port actually bound, which differs from the configured one when that was 0. URLs are
// filled in only while empty, so a second call with another port would keep those of the first.
void finishConfigForPort(Config& config, int boundPort) {
  config.port = boundPort;
  if (config.publicUrl.empty()) {
    std::string host = config.host;
    // A wildcard address is for listening, not for connecting, so the URL names loopback instead.
    // A bare IPv6 address gets brackets, or its colons would run into the port's: fe80::1 with
    // port 8080 becomes [fe80::1]:8080.
    if (host.empty() || host == "0.0.0.0") {
      host = "127.0.0.1";
    } else if (host == "::") {
      host = "[::1]";
    } else if (host.find(':') != std::string::npos && host.front() != '[') {
      host = "[" + host + "]";
    }
    config.publicUrl = "http://" + host + ":" + std::to_string(boundPort);
  }
  // Has to follow publicUrl, its default, and to precede the lists below, where addUnique would
  // skip it while empty.
  if (config.siteUrl.empty()) {
    config.siteUrl = config.publicUrl;
  }
  // These entries are added whatever was configured. When siteUrl equals publicUrl, addUnique
  // keeps just one of them in corsOrigins.
  addUnique(config.redirectAllowList, kDesktopAuthCallback);
  addUnique(config.redirectAllowList, config.siteUrl);
  addUnique(config.corsOrigins, kAppOrigin);
  addUnique(config.corsOrigins, config.publicUrl);
  addUnique(config.corsOrigins, config.siteUrl);
  // This default stops before the bucket name, whereas the one for sounds below already ends in
  // its bucket.
  if (config.avatarBaseUrl.empty()) {
    config.avatarBaseUrl = config.publicUrl + "/storage/v1/object/public";
  }
  if (config.soundBaseUrl.empty()) {
    config.soundBaseUrl = config.publicUrl + "/storage/v1/object/public/sounds";
  }
}

}  // namespace veltumo

// veltumo-server: configuration → listen → database (embedded cluster or a given URL) →
// migrations → routes → client-config.json → serve; a signal stops it and the embedded cluster
// cleanly.
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "auth/Auth.h"
#include "common/Log.h"
#include "config/Config.h"
#include "db/EmbeddedCluster.h"
#include "db/Migrations.h"
#include "db/PgPool.h"
#include "functions/ManageAvatar.h"
#include "http/Cors.h"
#include "http/HttpRouter.h"
#include "http/HttpServer.h"
#include "http/ServerContext.h"
#include "http/StaticFiles.h"
#include "rest/Rest.h"
#include "storage/StorageRoutes.h"

namespace {

using namespace veltumo;

std::atomic<bool> stopRequested{false};

// Waits for SIGINT/SIGTERM/SIGHUP on its own thread (they are blocked everywhere else) and stops
// the HTTP server (a stop before it serves makes it return at once). SIGUSR1 just ends the wait.
std::thread startSignalThread(HttpServer& server, sigset_t signals) {
  return std::thread([&server, signals] {
    int received = 0;
    sigwait(&signals, &received);
    if (received != SIGUSR1) {
      logInfo("stopping (signal " + std::to_string(received) + ")");
      stopRequested = true;
      server.stop();
    }
  });
}

// Every connection holds a file descriptor, idle ones too: take what the system allows.
void raiseOpenFileLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

std::optional<std::string> env(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  return value ? std::optional<std::string>(value) : std::nullopt;
}

int run(int argc, char** argv, HttpServer& server) {
  auto loaded = loadConfig(std::vector<std::string>(argv + 1, argv + argc), env);
  if (!loaded) {
    if (loaded.error() == "help") {
      std::cout << configHelpText();
      return 0;
    }
    std::cerr << "veltumo-server: " << loaded.error() << "\n(see --help)\n";
    return 2;
  }
  Config config = std::move(loaded).value();
  // A file left by a killed earlier run would point clients at a dead address.
  const auto clientConfigFile = config.dataDir / "client-config.json";
  std::error_code removeError;
  std::filesystem::remove(clientConfigFile, removeError);
  if (auto secrets = loadOrCreateSecrets(config); !secrets) {
    logError(secrets.error());
    return 1;
  }
  config.anonKey = mintAnonKey(config.jwtSecret);

  // The port first: a port in use ends the start before a database is started for nothing.
  raiseOpenFileLimit();
  auto port = server.listen(config.host, config.port);
  if (!port) {
    logError(port.error());
    return 1;
  }
  finishConfigForPort(config, *port);

  std::unique_ptr<EmbeddedCluster> cluster;
  std::string conninfo = config.databaseUrl;
  if (conninfo.empty()) {
    auto started = EmbeddedCluster::start(chooseClusterLayout(config.dataDir));
    if (!started) {
      logError(started.error());
      return 1;
    }
    cluster = std::move(started).value();
    cluster->watch();
    conninfo = cluster->conninfo();
    logInfo("embedded database running in " + cluster->layout().clusterDir.string());
  }
  if (stopRequested) {
    return 1;
  }

  PgPool pool(conninfo, static_cast<std::size_t>(config.threads) + 2);
  {
    auto conn = pool.acquire();
    if (!conn) {
      logError("cannot connect to the database: " + conn.error().message);
      return 1;
    }
    auto applied = applyMigrations(conn->get(), embeddedMigrations());
    if (!applied) {
      logError(applied.error());
      return 1;
    }
    for (const auto& name : *applied) {
      logInfo("applied migration " + name);
    }
  }
  if (stopRequested) {
    return 1;
  }

  ServerContext context{config, pool};
  HttpRouter router;
  configureHttpServer(router, context, std::make_shared<CorsPolicy>(context.config.corsOrigins));
  registerAuthRoutes(router, context);
  registerRestRoutes(router, context);
  registerFunctionRoutes(router, context);
  registerStorageRoutes(router, context);
  registerStaticRoutes(router, context);

  const nlohmann::json clientConfig = {{"backendUrl", context.config.publicUrl},
                                       {"anonKey", context.config.anonKey}};
  if (auto written = writeClientConfigFile(clientConfigFile, clientConfig.dump()); !written) {
    logError(written.error());
    return 1;
  }
  std::cout << "veltumo-server listening on " << context.config.publicUrl << "\n"
            << "anon key: " << context.config.anonKey << std::endl;

  server.run(router, context.config);
  std::error_code ec;
  std::filesystem::remove(clientConfigFile, ec);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  sigset_t signals;
  sigemptyset(&signals);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGUSR1}) {
    sigaddset(&signals, sig);
  }
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  int code = 0;
  {
    HttpServer server;
    std::thread signalThread = startSignalThread(server, signals);
    code = run(argc, argv, server);
    ::kill(::getpid(), SIGUSR1);
    signalThread.join();
  }
  logInfo("stopped");
  return code;
}

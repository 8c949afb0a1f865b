#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/Result.h"

namespace veltumo {

// Where a private cluster lives and how to reach it.
struct ClusterLayout {
  std::filesystem::path clusterDir;  // PGDATA
  std::filesystem::path socketDir;   // Unix socket folder (short path)
  bool runAsPostgresUser = false;    // running as root: initdb/pg_ctl run as "postgres"
};

// Picks the layout for a server data folder. As a normal user the cluster lives in
// DATA_DIR/postgres. As root PostgreSQL must run as the "postgres" user, which cannot reach a
// folder below a private parent such as /root: then the cluster lives in
// /var/lib/veltumo-server/clusters/<hash of DATA_DIR>.
ClusterLayout chooseClusterLayout(const std::filesystem::path& dataDir);

// A private PostgreSQL cluster reachable only through a Unix socket in its own folder.
// start() creates it on first use (initdb), starts it (stopping a leftover postmaster of a killed
// earlier run first), and creates the "veltumo" database. The destructor stops it.
class EmbeddedCluster {
 public:
  static Result<std::unique_ptr<EmbeddedCluster>, std::string> start(const ClusterLayout& layout);

  EmbeddedCluster(const EmbeddedCluster&) = delete;
  EmbeddedCluster& operator=(const EmbeddedCluster&) = delete;
  ~EmbeddedCluster();

  // libpq connection string for the given database.
  std::string conninfo(const std::string& database = "veltumo") const;
  const ClusterLayout& layout() const { return layout_; }
  // Watches the postmaster from a thread of its own: when it dies (killed, crashed, out of
  // memory) it is started again at once, and again every few seconds until it runs, so the
  // server recovers without a restart. Ends with stop() or detach().
  void watch();
  // Stops the watch and the postmaster (fast shutdown). Safe to call twice.
  Result<void, std::string> stop();
  // Leaves the postmaster running when this object goes away (test fixtures hand a cluster on
  // to other processes).
  void detach();

 private:
  explicit EmbeddedCluster(ClusterLayout layout);
  Result<void, std::string> startPostmaster() const;
  bool postmasterAlive() const;
  void endWatch();

  ClusterLayout layout_;
  std::filesystem::path binDir_;
  int lockFd_ = -1;  // flock held while this server owns the cluster
  bool running_ = false;

  std::thread watcher_;
  std::mutex watchMutex_;
  std::condition_variable watchWake_;
  bool watchEnding_ = false;  // guarded by watchMutex_
};

// libpq connection string for a database of the cluster with this layout.
std::string clusterConninfo(const ClusterLayout& layout, const std::string& database);

// Stops whatever postmaster runs in the layout's cluster folder (no error when none runs).
Result<void, std::string> stopCluster(const ClusterLayout& layout);

// Folder holding initdb and pg_ctl: the newest /usr/lib/postgresql/<version>/bin, or the folder
// of VELTUMO_PG_BIN when set.
Result<std::filesystem::path, std::string> findPostgresBinDir();

}  // namespace veltumo

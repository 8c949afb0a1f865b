/*
 * Sets up, starts, watches and stops a private PostgreSQL server by calling initdb and pg_ctl.
 * chooseClusterLayout decides the folders and the user; start() then locks the cluster, creates it
 * if needed, writes its settings, clears a leftover postmaster, starts a new one and makes sure
 * the veltumo database exists. The object it returns holds the lock until it is destroyed. watch()
 * may follow start() and revives a dead postmaster from a second thread, so stop() has to end that
 * thread before it stops the postmaster.
 */
#include "db/EmbeddedCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

#include "common/Log.h"
#include "common/Subprocess.h"
#include "db/PgConnection.h"

namespace fs = std::filesystem;

namespace veltumo {
namespace {

constexpr const char* kSuperuser = "postgres";
// With TCP off this number only forms the socket's file name, .s.PGSQL.5432. chooseClusterLayout
// spells that name out and has to change with it.
constexpr int kPort = 5432;
constexpr std::size_t kMaxSocketPath = 100;  // sun_path holds 107 bytes

struct PostgresUser {
  uid_t uid;
  gid_t gid;
};

std::optional<PostgresUser> postgresUser() {
  struct passwd* entry = ::getpwnam("postgres");
  if (!entry) {
    return std::nullopt;
  }
  return PostgresUser{entry->pw_uid, entry->pw_gid};
}

std::string shortHash(const std::string& text) {
  // FNV-1a, 64 bits: only names a folder, no security role.
  std::uint64_t hash = 1469598103934665603ULL;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ULL;
  }
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash));
  return out;
}

// Whether the postgres user can walk through every folder above `dir`.
bool ancestorsTraversable(const fs::path& dir, const PostgresUser& pg) {
  // The walk starts above `dir`, because start() itself opens the data folder. A root-owned parent
  // with mode 0700 fails, one with 0711 passes.
  for (fs::path p = dir.parent_path(); !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) {
      return false;
    }
    bool ok = (st.st_mode & S_IXOTH) || (st.st_uid == pg.uid && (st.st_mode & S_IXUSR)) ||
              (st.st_gid == pg.gid && (st.st_mode & S_IXGRP));
    if (!ok) {
      return false;
    }
    // The parent of / is / again, so without this stop the loop would not end.
    if (p == p.root_path()) {
      break;
    }
  }
  return true;
}

// Quotes a value for a libpq connection string, where a backslash escapes quotes and backslashes:
// it's becomes 'it\'s'.
std::string conninfoValue(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') {
      quoted += '\\';
    }
    quoted += c;
  }
  return quoted + "'";
}

// Quotes a value for postgresql.conf, where a quote is doubled: it's becomes 'it''s'.
std::string confValue(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) {
    quoted += c;
    if (c == '\'') {
      quoted += '\'';
    }
  }
  return quoted + "'";
}

// Walks back from the end one newline at a time. The loop makes up to lines + 1 passes because the
// first finds the newline that closes the text: with lines = 1, "a\nb\n" stops at the newline
// after a and gives "b\n". When no newline is left, the whole text comes back.
std::string lastLines(const std::string& text, std::size_t lines = 8) {
  std::size_t pos = text.size();
  for (std::size_t n = 0; n <= lines && pos != std::string::npos && pos > 0; ++n) {
    pos = text.rfind('\n', pos - 1);
  }
  return pos == std::string::npos ? text : text.substr(pos + 1);
}

class ClusterCommands {
 public:
  ClusterCommands(fs::path binDir, bool asPostgres)
      : binDir_(std::move(binDir)), asPostgres_(asPostgres) {}

  Result<CommandOutput, std::string> run(const std::string& tool,
                                         const std::vector<std::string>& args) const {
    std::vector<std::string> argv;
    if (asPostgres_) {
      // initdb and pg_ctl refuse to run as root. The -- ends runuser's own options, so -D and the
      // like reach the tool.
      argv = {runuserPath(), "-u", "postgres", "--"};
    }
    argv.push_back((binDir_ / tool).string());
    argv.insert(argv.end(), args.begin(), args.end());
    return runCommand(argv);
  }

 private:
  static std::string runuserPath() {
    for (const char* candidate : {"/usr/sbin/runuser", "/sbin/runuser", "/usr/bin/runuser"}) {
      if (::access(candidate, X_OK) == 0) {
        return candidate;
      }
    }
    return "runuser";
  }
  fs::path binDir_;
  bool asPostgres_;
};

Result<void, std::string> makeOwnedDir(const fs::path& dir,
                                       const std::optional<PostgresUser>& owner) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) {
    return fail("cannot create " + dir.string() + ": " + ec.message());
  }
  ::chmod(dir.c_str(), 0700);
  if (owner && ::chown(dir.c_str(), owner->uid, owner->gid) != 0) {
    return fail("cannot hand " + dir.string() + " to the postgres user");
  }
  return {};
}

Result<void, std::string> writeOwnedFile(const fs::path& file,
                                         const std::string& content,
                                         const std::optional<PostgresUser>& owner) {
  {
    std::ofstream out(file, std::ios::trunc);
    out << content;
    if (!out) {
      return fail("cannot write " + file.string());
    }
  }
  ::chmod(file.c_str(), 0600);
  if (owner && ::chown(file.c_str(), owner->uid, owner->gid) != 0) {
    return fail("cannot hand " + file.string() + " to the postgres user");
  }
  return {};
}

}  // namespace

Result<fs::path, std::string> findPostgresBinDir() {
  // A folder named by the variable is final: if it lacks a tool, the call fails instead of
  // searching elsewhere. An empty value counts as unset.
  if (const char* override = std::getenv("VELTUMO_PG_BIN"); override && *override) {
    fs::path dir(override);
    if (fs::exists(dir / "pg_ctl") && fs::exists(dir / "initdb")) {
      return dir;
    }
    return fail("VELTUMO_PG_BIN has no pg_ctl and initdb: " + dir.string());
  }
  std::optional<std::pair<int, fs::path>> best;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    const auto bin = entry.path() / "bin";
    const std::string name = entry.path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) {
      continue;
    }
    if (!fs::exists(bin / "pg_ctl") || !fs::exists(bin / "initdb")) {
      continue;
    }
    int version = std::atoi(name.c_str());
    // Versions compare as numbers: 16 beats 9, which would win as text.
    if (!best || version > best->first) {
      best = {version, bin};
    }
  }
  if (!best) {
    return fail(
        std::string("PostgreSQL server binaries not found under /usr/lib/postgresql (install the "
                    "postgresql package, or set VELTUMO_DATABASE_URL)"));
  }
  return best->second;
}

ClusterLayout chooseClusterLayout(const fs::path& dataDir) {
  ClusterLayout layout;
  layout.runAsPostgresUser = ::geteuid() == 0;
  layout.clusterDir = dataDir / "postgres";
  if (layout.runAsPostgresUser) {
    auto pg = postgresUser();
    if (!pg || !ancestorsTraversable(dataDir, *pg)) {
      // The same path gives the same hash, so a later start finds its cluster again. Normalising
      // first makes /srv/./data and /srv/data agree.
      layout.clusterDir =
          fs::path("/var/lib/veltumo-server/clusters") / shortHash(dataDir.lexically_normal());
    }
  }
  layout.socketDir = layout.clusterDir;
  // The longest name expected in the folder decides. With its slash it takes 19 characters, so a
  // folder path of 81 gives 100 and stays, and one of 82 moves to /tmp.
  if ((layout.socketDir / ".s.PGSQL.5432.lock").string().size() > kMaxSocketPath) {
    layout.socketDir = fs::path("/tmp") / ("veltumo-pg-" + shortHash(layout.clusterDir.string()));
  }
  return layout;
}

Result<std::unique_ptr<EmbeddedCluster>, std::string> EmbeddedCluster::start(
    const ClusterLayout& layout) {
  auto binDir = findPostgresBinDir();
  if (!binDir) {
    return fail(binDir.error());
  }
  std::optional<PostgresUser> owner;
  if (layout.runAsPostgresUser) {
    owner = postgresUser();
    if (!owner) {
      return fail(std::string("running as root needs the postgres system user"));
    }
  }
  ClusterCommands commands(*binDir, layout.runAsPostgresUser);

  // The cluster folder below the data folder must be reachable for the postgres user: let it
  // walk through (not list) the data folder.
  std::error_code ec;
  const fs::path parent = layout.clusterDir.parent_path();
  fs::create_directories(parent, ec);
  if (owner) {
    struct stat st {};
    if (::stat(parent.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH)) {
      ::chmod(parent.c_str(), (st.st_mode & 07777) | S_IXOTH);
    }
  }

  // One server per cluster: a second start on the same folder is refused while the first runs.
  const fs::path lockPath = layout.clusterDir.string() + ".lock";
  // The lock file lies beside the cluster folder because that folder may be deleted below, and the
  // lock has to be held before that. O_CLOEXEC keeps a postmaster started from here from
  // inheriting the lock and holding it after this process ends.
  int lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
    if (lockFd >= 0) {
      ::close(lockFd);
    }
    return fail("another veltumo-server is using the database in " + layout.clusterDir.string());
  }

  // From here the object owns the lock, and a failed return closes it through the destructor.
  // running_ stays false until the postmaster is up, so an earlier failure does not try to stop
  // one.
  auto cluster = std::unique_ptr<EmbeddedCluster>(new EmbeddedCluster(layout));
  cluster->lockFd_ = lockFd;
  cluster->binDir_ = *binDir;
  cluster->running_ = false;

  // A folder without PG_VERSION is an interrupted initdb: it holds no data, start over.
  const bool initialised = fs::exists(layout.clusterDir / "PG_VERSION");
  if (!initialised && fs::exists(layout.clusterDir)) {
    fs::remove_all(layout.clusterDir, ec);
  }
  if (auto made = makeOwnedDir(layout.clusterDir, owner); !made) {
    return fail(made.error());
  }
  if (layout.socketDir != layout.clusterDir) {
    if (auto made = makeOwnedDir(layout.socketDir, owner); !made) {
      return fail(made.error());
    }
  }
  if (!initialised) {
    logInfo("creating the database cluster in " + layout.clusterDir.string());
    // trust asks for no password, so the 0700 socket folder decides who can connect. The C locale
    // sorts by bytes, whatever locales the host has.
    auto init = commands.run("initdb", {"-D", layout.clusterDir.string(), "-U", kSuperuser, "-A",
                                        "trust", "-E", "UTF8", "--locale=C"});
    if (!init || init->exitCode != 0) {
      return fail("initdb failed: " + (init ? lastLines(init->output) : init.error()));
    }
    // Added once, at the end, because the last value of a setting wins in postgresql.conf. Later
    // starts then change only the included file.
    std::ofstream conf(layout.clusterDir / "postgresql.conf", std::ios::app);
    conf << "\n# Settings of veltumo-server, rewritten at every start.\n"
            "include_if_exists = 'veltumo-server.conf'\n";
  }
  // Unix socket only, in a folder only the cluster's owner (and root) can enter.
  std::ostringstream settings;
  settings << "listen_addresses = ''\n"
           << "port = " << kPort << "\n"
           << "unix_socket_directories = " << confValue(layout.socketDir.string()) << "\n"
           << "unix_socket_permissions = 0700\n";
  if (auto written =
          writeOwnedFile(layout.clusterDir / "veltumo-server.conf", settings.str(), owner);
      !written) {
    return fail(written.error());
  }

  // A postmaster left behind by a killed earlier run: stop it, then start with today's settings.
  // A stale postmaster.pid (its process gone) is handled by PostgreSQL itself.
  const std::string dir = layout.clusterDir.string();
  if (auto status = commands.run("pg_ctl", {"status", "-D", dir});
      status && status->exitCode == 0) {
    logWarn("stopping a database server left running by an earlier run");
    (void)commands.run("pg_ctl", {"stop", "-D", dir, "-m", "fast", "-w", "-t", "60"});
  }
  if (auto started = cluster->startPostmaster(); !started) {
    return fail(started.error());
  }
  cluster->running_ = true;

  auto admin = PgConnection::connect(cluster->conninfo("postgres"));
  if (!admin) {
    return fail("cannot connect to the database server: " + admin.error().message);
  }
  // "create database" has no "if not exists" form, hence the query first. The lock keeps a second
  // start from slipping in between.
  auto exists = admin->exec("select 1 from pg_database where datname = 'veltumo'");
  if (!exists) {
    return fail("cannot query the database server: " + exists.error().message);
  }
  if (exists->rows() == 0) {
    if (auto created = admin->exec("create database veltumo"); !created) {
      return fail("cannot create the veltumo database: " + created.error().message);
    }
  }
  return cluster;
}

EmbeddedCluster::EmbeddedCluster(ClusterLayout layout) : layout_(std::move(layout)) {}

// Used by start() and by the watch thread. -w waits up to 60 seconds for the server to be ready. A
// failure quotes both pg_ctl's output and server.log, since the server writes its own reason to
// the log.
Result<void, std::string> EmbeddedCluster::startPostmaster() const {
  ClusterCommands commands(binDir_, layout_.runAsPostgresUser);
  const std::string logFile = (layout_.clusterDir / "server.log").string();
  auto started = commands.run(
      "pg_ctl", {"start", "-D", layout_.clusterDir.string(), "-l", logFile, "-w", "-t", "60"});
  if (!started || started->exitCode != 0) {
    std::ifstream in(logFile);
    std::stringstream content;
    content << in.rdbuf();
    return fail("the database server did not start: " +
                (started ? lastLines(started->output) : started.error()) + "\n" +
                lastLines(content.str()));
  }
  return {};
}

// The first line of postmaster.pid is the process id. Signal 0 sends nothing and only tests for
// the process, and EPERM proves that it exists under another user. If /proc gives no name the
// process counts as alive; if pid 4242 now belongs to bash, the file is stale.
bool EmbeddedCluster::postmasterAlive() const {
  std::ifstream pidFile(layout_.clusterDir / "postmaster.pid");
  pid_t pid = 0;
  if (!(pidFile >> pid) || pid <= 0) {
    return false;
  }
  if (::kill(pid, 0) != 0 && errno != EPERM) {
    return false;
  }
  // A pid left in a stale file may have gone to another program since.
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  return !(comm >> name) || name.find("postgres") != std::string::npos;
}

void EmbeddedCluster::watch() {
  if (watcher_.joinable() || !running_) {
    return;
  }
  watcher_ = std::thread([this] {
    constexpr auto kCheckEvery = std::chrono::seconds(1);
    constexpr auto kRetryAfter = std::chrono::seconds(5);
    auto wait = kCheckEvery;
    std::unique_lock lock(watchMutex_);
    // False means the wait ran out and a check is due; true means endWatch() was called. The flag
    // is tested before sleeping, so an earlier call is not missed.
    while (!watchWake_.wait_for(lock, wait, [this] { return watchEnding_; })) {
      // A restart can take a minute, and without the unlock endWatch() could not even set its flag
      // meanwhile.
      lock.unlock();
      wait = kCheckEvery;
      if (!postmasterAlive()) {
        logWarn("the database server is gone; starting it again");
        if (auto started = startPostmaster(); started) {
          logInfo("the database server runs again");
        } else {
          logError(started.error());
          wait = kRetryAfter;
        }
      }
      lock.lock();
    }
  });
}

// Sets the flag under the mutex so that the notification cannot fall between the thread's test and
// its sleep. The join also waits for a restart in progress.
void EmbeddedCluster::endWatch() {
  {
    std::lock_guard lock(watchMutex_);
    watchEnding_ = true;
  }
  watchWake_.notify_all();
  if (watcher_.joinable()) {
    watcher_.join();
  }
}

void EmbeddedCluster::detach() {
  endWatch();
  // With running_ false the destructor's stop() leaves the postmaster alone; the lock is still
  // released.
  running_ = false;
}

// The lock is released after the stop, so another server cannot claim the folder during it.
EmbeddedCluster::~EmbeddedCluster() {
  if (auto stopped = stop(); !stopped) {
    logError(stopped.error());
  }
  if (lockFd_ >= 0) {
    ::close(lockFd_);
  }
}

std::string EmbeddedCluster::conninfo(const std::string& database) const {
  return clusterConninfo(layout_, database);
}

std::string clusterConninfo(const ClusterLayout& layout, const std::string& database) {
  return "host=" + conninfoValue(layout.socketDir.string()) + " port=" + std::to_string(kPort) +
         " user=" + conninfoValue(kSuperuser) + " dbname=" + conninfoValue(database) +
         " application_name=veltumo-server";
}

// Works from the layout alone and takes no lock, so a watch on the same cluster would start the
// postmaster again.
Result<void, std::string> stopCluster(const ClusterLayout& layout) {
  auto binDir = findPostgresBinDir();
  if (!binDir) {
    return fail(binDir.error());
  }
  ClusterCommands commands(*binDir, layout.runAsPostgresUser);
  const std::string dir = layout.clusterDir.string();
  auto status = commands.run("pg_ctl", {"status", "-D", dir});
  if (!status || status->exitCode != 0) {
    return {};
  }
  auto stopped = commands.run("pg_ctl", {"stop", "-D", dir, "-m", "fast", "-w", "-t", "60"});
  if (!stopped || stopped->exitCode != 0) {
    return fail("stopping the database server failed: " +
                (stopped ? lastLines(stopped->output) : stopped.error()));
  }
  return {};
}

Result<void, std::string> EmbeddedCluster::stop() {
  endWatch();  // first, so the watch does not start what is being stopped
  if (!running_) {
    return {};
  }
  // Cleared before the command, so a failed stop is reported once and not tried again by the
  // destructor.
  running_ = false;
  ClusterCommands commands(binDir_, layout_.runAsPostgresUser);
  auto stopped = commands.run(
      "pg_ctl", {"stop", "-D", layout_.clusterDir.string(), "-m", "fast", "-w", "-t", "60"});
  if (!stopped || stopped->exitCode != 0) {
    return fail("stopping the database server failed: " +
                (stopped ? lastLines(stopped->output) : stopped.error()));
  }
  return {};
}

}  // namespace veltumo

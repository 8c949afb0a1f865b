/*
 * Runs a real PostgreSQL cluster through creation, clean restart and two kinds of crash, and
 * checks where its files are placed. chooseClusterLayout picks the folders, start returns an owner
 * object, and destroying that object stops the server. detach gives up this ownership, which lets
 * the test imitate a crash. The steps of the first test build on each other: a row written at the
 * start must still be there after each restart.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "core/TempDir.h"
#include "db/EmbeddedCluster.h"
#include "db/PgConnection.h"

namespace veltumo {
namespace {

// A failed connection, a failed query and a wrong number of rows all give nullopt, which is never
// equal to the expected text.
std::optional<std::string> readRow(const EmbeddedCluster& cluster) {
  auto conn = PgConnection::connect(cluster.conninfo());
  if (!conn) {
    return std::nullopt;
  }
  auto row = conn->exec("select body from kept");
  return row && row->rows() == 1 ? row->value(0, 0) : std::nullopt;
}

// The first line of postmaster.pid holds the process id. If the file is missing, the result stays
// 0, which alive treats as not running.
pid_t postmasterPid(const ClusterLayout& layout) {
  std::ifstream in(layout.clusterDir / "postmaster.pid");
  pid_t pid = 0;
  in >> pid;
  return pid;
}

// Signal 0 sends nothing and only checks that the process exists. The test for pid > 0 is needed
// because kill takes 0 and negative numbers as process groups.
bool alive(pid_t pid) {
  return pid > 0 && ::kill(pid, 0) == 0;
}

// pg_ctl returns once postmaster.pid is gone; the process itself ends a moment later.
bool endsSoon(pid_t pid) {
  // Waits at most 200 times 25 ms, about five seconds, and stops as soon as the process is gone.
  for (int i = 0; i < 200 && alive(pid); ++i) {
    ::usleep(25 * 1000);
  }
  return !alive(pid);
}

// One cluster goes through its whole life here, so the suite pays for few start-ups.
TEST(EmbeddedClusterTest, CreatesRestartsAndRecoversFromKilledProcesses) {
  testing::TempDir dataDir("veltumo-cluster");
  const ClusterLayout layout = chooseClusterLayout(dataDir.path());

  pid_t firstPostmaster = 0;
  {
    auto cluster = EmbeddedCluster::start(layout);
    ASSERT_TRUE(cluster) << cluster.error();
    // Declared after the cluster, the connection is destroyed before it, so it is closed by the
    // time the server is stopped.
    auto conn = PgConnection::connect((*cluster)->conninfo());
    ASSERT_TRUE(conn) << conn.error().message;
    ASSERT_TRUE(conn->execScript("create table kept (body text); insert into kept values ('v1')"));

    // Unix socket only.
    auto listen = conn->exec("select current_setting('listen_addresses')");
    ASSERT_TRUE(listen);
    EXPECT_EQ(listen->value(0, 0), "");
    if (::geteuid() == 0) {
      struct stat st {};
      ASSERT_EQ(::stat(layout.clusterDir.c_str(), &st), 0);
      EXPECT_NE(st.st_uid, 0u) << "as root the cluster belongs to the postgres user";
    }

    // A second server on the same folder is refused while the first one runs.
    auto second = EmbeddedCluster::start(layout);
    EXPECT_FALSE(second);

    // The id has to be read while the server runs, since a clean stop removes the file.
    firstPostmaster = postmasterPid(layout);
    EXPECT_TRUE(alive(firstPostmaster));
  }
  EXPECT_TRUE(endsSoon(firstPostmaster)) << "the cluster stops with its owner";

  // Clean restart keeps the data.
  {
    auto cluster = EmbeddedCluster::start(layout);
    ASSERT_TRUE(cluster) << cluster.error();
    EXPECT_EQ(readRow(**cluster), "v1");

    // The postmaster dies hard: postmaster.pid stays behind.
    const pid_t pid = postmasterPid(layout);
    // SIGKILL leaves the postmaster no chance to clean up. The detach that follows keeps the owner
    // from stopping a server that is already dead.
    ASSERT_TRUE(alive(pid));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(endsSoon(pid));
    (*cluster)->detach();
  }
  // The next start is a test of recovery only if the old file is really still there.
  ASSERT_TRUE(std::filesystem::exists(layout.clusterDir / "postmaster.pid"));
  {
    auto cluster = EmbeddedCluster::start(layout);
    ASSERT_TRUE(cluster) << "after a killed postmaster: " << cluster.error();
    EXPECT_EQ(readRow(**cluster), "v1");
    // The server dies hard instead: its postmaster is left running without an owner.
    (*cluster)->detach();
  }
  const pid_t orphan = postmasterPid(layout);
  ASSERT_TRUE(alive(orphan));
  {
    // Unlike the second start further up, this one must succeed, because the running postmaster no
    // longer has an owner.
    auto cluster = EmbeddedCluster::start(layout);
    ASSERT_TRUE(cluster) << "after a killed server: " << cluster.error();
    EXPECT_EQ(readRow(**cluster), "v1");
  }
  // Whether the new owner took over the orphan or replaced it, the old process must be gone by
  // now.
  EXPECT_TRUE(endsSoon(orphan));
  EXPECT_FALSE(std::filesystem::exists(layout.clusterDir / "postmaster.pid"));
  std::error_code ec;
  // The layout can place the cluster outside the data folder, so it is removed by its own path,
  // with the lock file beside it. The error code keeps a failed clean-up from throwing.
  std::filesystem::remove_all(layout.clusterDir, ec);
  std::filesystem::remove(layout.clusterDir.string() + ".lock", ec);
}

// A Unix socket path is limited to 107 characters plus the closing zero on Linux. The long folder
// has 125, and with /postgres/ and the 18 characters of the lock file's name the path would reach
// 153, so the socket has to go elsewhere while the data stays in place.
TEST(EmbeddedClusterTest, LayoutKeepsTheClusterReachableAndTheSocketPathShort) {
  struct Case {
    std::string dataDir;
    bool rootOnly;
    std::string expectedClusterPrefix;  // empty: DATA_DIR/postgres
    bool socketInCluster;
  };
  const std::string longDir = "/tmp/" + std::string(120, 'x');
  const Case cases[] = {
      {"/tmp/veltumo-data", false, "", true},
      {"/root/.local/share/veltumo-server", true, "/var/lib/veltumo-server/clusters/", true},
      {longDir, false, "", false},
  };
  for (const auto& c : cases) {
    // The case of a data folder under /root applies only when the test itself runs as root.
    if (c.rootOnly && ::geteuid() != 0) {
      continue;
    }
    const ClusterLayout layout = chooseClusterLayout(c.dataDir);
    if (c.expectedClusterPrefix.empty()) {
      EXPECT_EQ(layout.clusterDir, std::filesystem::path(c.dataDir) / "postgres") << c.dataDir;
    } else {
      EXPECT_EQ(layout.clusterDir.string().rfind(c.expectedClusterPrefix, 0), 0u)
          << c.dataDir << " -> " << layout.clusterDir;
    }
    EXPECT_EQ(layout.socketDir == layout.clusterDir, c.socketInCluster) << c.dataDir;
    EXPECT_LT((layout.socketDir / ".s.PGSQL.5432.lock").string().size(), 107u) << c.dataDir;
  }
}

}  // namespace
}  // namespace veltumo

#pragma once

// A real PostgreSQL for tests, shared by every test of one process.
//
// Under CTest the veltumo_pg fixture has started one cluster for the whole run
// (VELTUMO_TEST_CLUSTER_DIR names its folder) with a template database that holds every
// migration. Run directly, the first use starts a private cluster in a temp folder and the end
// of the process stops and removes it.
//
// Usage:
//   auto conninfo = veltumo::testing::TestCluster::instance().createDatabase();
//   auto conn = veltumo::PgConnection::connect(conninfo);
// Each createDatabase() gives a fresh database with all migrations applied, so tests never see
// each other's rows (roles are cluster-wide and shared).

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "db/EmbeddedCluster.h"
#include "db/Migrations.h"
#include "db/PgConnection.h"

namespace veltumo::testing {

inline constexpr const char* kTemplateDatabase = "veltumo_template";

// Creates the template database with every migration applied (drops an older one first).
inline Result<void, std::string> prepareTemplateDatabase(const ClusterLayout& layout) {
  auto admin = PgConnection::connect(clusterConninfo(layout, "postgres"));
  if (!admin) {
    return fail("connect: " + admin.error().message);
  }
  (void)admin->exec("drop database if exists veltumo_template");
  if (auto created = admin->exec("create database veltumo_template"); !created) {
    return fail("create template: " + created.error().message);
  }
  auto conn = PgConnection::connect(clusterConninfo(layout, kTemplateDatabase));
  if (!conn) {
    return fail("connect template: " + conn.error().message);
  }
  if (auto applied = applyMigrations(*conn, embeddedMigrations()); !applied) {
    return fail(applied.error());
  }
  return {};
}

class TestCluster {
 public:
  static TestCluster& instance() {
    static TestCluster cluster;
    return cluster;
  }

  enum class Contents { Migrated, Empty };

  // conninfo of a new database: cloned from the migrated template, or empty (template0).
  // Throws on failure (tests only).
  std::string createDatabase(Contents contents = Contents::Migrated) {
    std::lock_guard lock(mutex_);
    const std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++count_);
    auto admin = PgConnection::connect(clusterConninfo(layout_, "postgres"));
    if (!admin) {
      throw std::runtime_error("test cluster unreachable: " + admin.error().message);
    }
    // Two processes cloning the template at the same moment may collide; try again briefly.
    for (int attempt = 0;; ++attempt) {
      auto created =
          admin->exec("create database " + name + " template " +
                      (contents == Contents::Migrated ? "veltumo_template" : "template0"));
      if (created) {
        break;
      }
      if (attempt == 20) {
        throw std::runtime_error("cannot create test database: " + created.error().message);
      }
      ::usleep(200 * 1000);
    }
    return clusterConninfo(layout_, name);
  }

  // conninfo of the cluster's maintenance database.
  std::string adminConninfo() const { return clusterConninfo(layout_, "postgres"); }
  const ClusterLayout& layout() const { return layout_; }

  ~TestCluster() {
    if (privateCluster_) {
      privateCluster_.reset();  // stops it
      std::error_code ec;
      std::filesystem::remove_all(tempDir_, ec);
      std::filesystem::remove(tempDir_.string() + ".lock", ec);
      std::filesystem::remove_all(layout_.clusterDir, ec);
      std::filesystem::remove(layout_.clusterDir.string() + ".lock", ec);
    }
  }

 private:
  TestCluster() {
    if (const char* shared = std::getenv("VELTUMO_TEST_CLUSTER_DIR"); shared && *shared) {
      layout_ = chooseClusterLayout(shared);
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "vtc-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      throw std::runtime_error("mkdtemp failed");
    }
    tempDir_ = pattern;
    layout_ = chooseClusterLayout(tempDir_);
    auto started = EmbeddedCluster::start(layout_);
    if (!started) {
      throw std::runtime_error("cannot start the test cluster: " + started.error());
    }
    privateCluster_ = std::move(started).value();
    if (auto prepared = prepareTemplateDatabase(layout_); !prepared) {
      throw std::runtime_error("cannot prepare the template database: " + prepared.error());
    }
  }

  std::mutex mutex_;
  int count_ = 0;
  ClusterLayout layout_;
  std::filesystem::path tempDir_;
  std::unique_ptr<EmbeddedCluster> privateCluster_;
};

}  // namespace veltumo::testing

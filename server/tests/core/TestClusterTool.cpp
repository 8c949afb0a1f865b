// Starts and stops the PostgreSQL cluster that one CTest run shares (the veltumo_pg fixture):
//   veltumo_test_cluster start DIR   fresh cluster in DIR, template database migrated, left running
//   veltumo_test_cluster stop DIR    stops it
#include <cstdio>
#include <string>

#include "core/TestCluster.h"

int main(int argc, char** argv) {
  using namespace veltumo;
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s start|stop DIR\n", argv[0]);
    return 2;
  }
  const std::string command = argv[1];
  const std::filesystem::path dir = std::filesystem::absolute(argv[2]);
  const ClusterLayout layout = chooseClusterLayout(dir);
  if (command == "stop") {
    auto stopped = stopCluster(layout);
    if (!stopped) {
      std::fprintf(stderr, "%s\n", stopped.error().c_str());
      return 1;
    }
    return 0;
  }
  if (command != "start") {
    std::fprintf(stderr, "unknown command %s\n", command.c_str());
    return 2;
  }
  // Every run starts from an empty cluster, so the template always holds today's migrations.
  (void)stopCluster(layout);
  std::error_code ec;
  std::filesystem::remove_all(layout.clusterDir, ec);
  std::filesystem::create_directories(dir, ec);
  auto started = EmbeddedCluster::start(layout);
  if (!started) {
    std::fprintf(stderr, "%s\n", started.error().c_str());
    return 1;
  }
  if (auto prepared = testing::prepareTemplateDatabase(layout); !prepared) {
    std::fprintf(stderr, "%s\n", prepared.error().c_str());
    return 1;
  }
  started.value()->detach();
  std::printf("test cluster running: %s\n", clusterConninfo(layout, "postgres").c_str());
  return 0;
}

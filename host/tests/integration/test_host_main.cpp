// veltumo-test-host: the real host with the test page bundle instead of the UI, a "test_log"
// command that appends a line to $VELTUMO_TEST_LOG, and wake-ups taken from the session bus.
#include <gio/gio.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "core/host_core.h"
#include "shell/gtk/gtk_app.h"

extern "C" GResource* veltumo_test_ui_get_resource(void);

namespace {

struct TestLogArgs {
  std::string line;
};
template <class V>
void visitFields(V& v, TestLogArgs& r) {
  v("line", r.line);
}

}  // namespace

int main(int argc, char** argv) {
  veltumo::AppOptions options;
  options.uiBundle = veltumo_test_ui_get_resource();
  options.sleepSignalOnSessionBus = true;
  options.extendCommands = [](veltumo::HostCore& core) {
    core.commands().add<TestLogArgs>("test_log",
                                     [](const TestLogArgs& args) -> veltumo::CommandResult {
                                       const char* path = std::getenv("VELTUMO_TEST_LOG");
                                       if (path == nullptr) {
                                         return veltumo::Err("VELTUMO_TEST_LOG is not set");
                                       }
                                       std::ofstream(path, std::ios::app) << args.line << std::endl;
                                       return veltumo::Json(nullptr);
                                     });
  };
  return veltumo::runApplication(argc, argv, options);
}

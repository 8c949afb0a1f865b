// veltumo-bench-host: the real host with the bench page embedded, a "bench_report" command that
// prints a line on standard output, and "bench_mode", which tells the page what to do
// ($VELTUMO_BENCH_MODE: empty for start-up and round trips, "cpu-idle" or "cpu-mini").
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/command_args.h"
#include "core/host_core.h"
#include "shell/gtk/gtk_app.h"

extern "C" GResource* bench_ui_get_resource(void);

namespace {

struct ReportArgs {
  std::string line;
};
template <class V>
void visitFields(V& v, ReportArgs& r) {
  v("line", r.line);
}

}  // namespace

int main(int argc, char** argv) {
  veltumo::AppOptions options;
  options.uiBundle = bench_ui_get_resource();
  options.extendCommands = [](veltumo::HostCore& core) {
    core.commands().add<ReportArgs>("bench_report",
                                    [](const ReportArgs& args) -> veltumo::CommandResult {
                                      std::printf("%s\n", args.line.c_str());
                                      std::fflush(stdout);
                                      return veltumo::Json(nullptr);
                                    });
    core.commands().add<veltumo::NoArgs>("bench_mode",
                                         [](const veltumo::NoArgs&) -> veltumo::CommandResult {
                                           const char* mode = std::getenv("VELTUMO_BENCH_MODE");
                                           return veltumo::Json(mode != nullptr ? mode : "");
                                         });
  };
  return veltumo::runApplication(argc, argv, options);
}

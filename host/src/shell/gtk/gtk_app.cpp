#include "shell/gtk/gtk_app.h"

#include <gtk/gtk.h>

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_identity.h"
#include "core/autostart_entry.h"
#include "core/data_folder.h"
#include "core/environment.h"
#include "core/host_core.h"
#include "core/installed_layout.h"
#include "core/local_backend.h"
#include "core/runtime_config.h"
#include "core/updater_settings.h"
#include "shell/curl_http_client.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/gtk_shell.h"
#include "shell/gtk/sleep_monitor.h"
#include "shell/posix_process_runner.h"

namespace veltumo {

namespace {

constexpr const char* kBuildFailure = "error while building Veltumo";

struct Running {
  const AppOptions* options = nullptr;
  std::unique_ptr<GtkShell> shell;
  std::unique_ptr<CurlHttpClient> http;
  std::unique_ptr<PosixProcessRunner> processes;
  // The installed app's own server, when this host started or found one.
  std::unique_ptr<LocalBackend> backend;
  std::unique_ptr<HostCore> core;
  std::vector<std::unique_ptr<SleepMonitor>> sleepMonitors;
  bool failed = false;
};

// Said before the host gives up: on standard error and, since an installed app is usually
// started from the desktop's menu, in a window.
void showStartError(const std::string& reason) {
  std::fprintf(stderr, "veltumo: %s\n", reason.c_str());
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_CLOSE, "%s",
                             "Veltumo could not start its local backend service");
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", reason.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), kProductName);
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// An installed copy with no backend address configured uses the user's own server: the one
// already running for this user, else the packaged one started now. The answer is the
// configuration the UI gets.
Result<RuntimeConfig> connectLocalBackend(Running& running, const InstalledLayout& layout) {
  auto dataFolder =
      resolveServerDataFolder(environmentValue("XDG_DATA_HOME"), environmentValue("HOME"));
  if (!dataFolder) {
    return Err("the local backend's data folder is unknown (neither XDG_DATA_HOME nor HOME)");
  }
  LocalBackendSettings settings;
  settings.serverExecutable = layout.serverExecutable;
  settings.dataFolder = *dataFolder;
  settings.soundsFolder = layout.soundsFolder;
  running.processes = std::make_unique<PosixProcessRunner>();
  running.backend =
      std::make_unique<LocalBackend>(*running.processes, *running.http, std::move(settings));
  auto address = running.backend->connect();
  if (!address) {
    return Err(address.error());
  }
  // The other settings keep their environment values; the avatar and sound addresses follow
  // the backend's.
  return runtimeConfigFrom([&](const char* name) -> std::optional<std::string> {
    const std::string variable = name;
    if (variable == "VELTUMO_BACKEND_URL") {
      return address->url;
    }
    if (variable == "VELTUMO_ANON_KEY") {
      return address->anonKey;
    }
    return environmentValue(name);
  });
}

std::vector<std::string> argumentsOf(GApplicationCommandLine* commandLine) {
  gint count = 0;
  gchar** arguments = g_application_command_line_get_arguments(commandLine, &count);
  std::vector<std::string> out;
  for (gint i = 1; i < count; ++i) {  // without the program name
    out.emplace_back(arguments[i]);
  }
  g_strfreev(arguments);
  return out;
}

// The first launch: set up the services in their order, create the main window hidden, run the
// start-up step.
bool startPrimary(GtkApplication* application,
                  Running& running,
                  std::vector<std::string> arguments) {
  // Platform services, in their set-up order:
  // 0. An installed copy with no backend configured: the user's own server, found or started
  //    (the UI's configuration needs its address).
  // 1. Single-instance guard: the application's registration on the session bus (done by now).
  // 2. Global-shortcut service, with the shortcut handler: to be created here.
  // 3. Log-in auto-start service: the XDG autostart entry that starts this executable with
  //    "--autostart" (HostCore reads and writes it on request).
  // 4.-8. Shared state, deep links, notifications, the URL opener and the self-updater: set up by
  //    HostCore in that order.
  std::string executablePath;
  if (gchar* executable = g_file_read_link("/proc/self/exe", nullptr)) {
    executablePath = executable;
    g_free(executable);
  }
  running.http = std::make_unique<CurlHttpClient>();
  const std::optional<InstalledLayout> installed =
      findInstalledLayout(executablePath, VELTUMO_SERVER_FROM_BIN, VELTUMO_SOUNDS_FROM_BIN);
  RuntimeConfig config = runtimeConfigFromEnvironment();
  if (installed && config.backendUrl.empty()) {
    auto connected = connectLocalBackend(running, *installed);
    if (!connected) {
      showStartError(connected.error());
      return false;
    }
    config = std::move(connected).value();
  }
  running.shell =
      std::make_unique<GtkShell>(application, running.options->uiBundle, toJson(config));
  if (takeAutomationRequest(arguments)) {
    running.shell->allowAutomation();
  }
  HostOptions hostOptions;
  hostOptions.dataFolder = dataFolderFromEnvironment();
  hostOptions.config = config;
  hostOptions.launchArguments = std::move(arguments);
  hostOptions.autostartFolder = autostartFolderFromEnvironment();
  hostOptions.executablePath = executablePath;
  hostOptions.updater =
      updaterSettingsFrom(environmentValue, VELTUMO_UPDATER_ENDPOINT, VELTUMO_UPDATER_PUBLIC_KEY,
                          VELTUMO_UPDATER_MAX_DOWNLOAD_BYTES);
  if (installed) {
    // An installed copy belongs to the package manager that installed it, which updates it; the
    // UI shows its "no update channel" state.
    hostOptions.updater.endpoint.clear();
    hostOptions.updater.publicKey.clear();
  }
  hostOptions.updater.executablePath = hostOptions.executablePath;
  gchar* updates = g_build_filename(g_get_user_cache_dir(), kAppIdentifier, "updates", nullptr);
  hostOptions.updater.downloadFolder = std::filesystem::path(updates);
  g_free(updates);
  hostOptions.http = running.http.get();
  running.core = std::make_unique<HostCore>(*running.shell, std::move(hostOptions));
  if (running.options->extendCommands) {
    running.options->extendCommands(*running.core);
  }
  running.shell->setListener(running.core.get());

  HostCore* core = running.core.get();
  running.sleepMonitors.push_back(
      std::make_unique<SleepMonitor>(G_BUS_TYPE_SYSTEM, false, [core] { core->onResumed(); }));
  if (running.options->sleepSignalOnSessionBus) {
    running.sleepMonitors.push_back(
        std::make_unique<SleepMonitor>(G_BUS_TYPE_SESSION, true, [core] { core->onResumed(); }));
  }

  WindowSettings main;
  main.label = kMainWindow;
  main.title = kProductName;
  main.page = "index.html";
  main.width = 1280;
  main.height = 800;
  main.minWidth = 900;
  main.minHeight = 620;
  const Status created = running.shell->createWindow(main);
  if (!created) {
    std::fprintf(stderr, "veltumo: %s\n", created.error().c_str());
    return false;
  }
  const Status started = running.core->startUp();
  if (!started) {
    std::fprintf(stderr, "veltumo: %s\n", started.error().c_str());
    return false;
  }
  return true;
}

int onCommandLine(GApplication* application, GApplicationCommandLine* commandLine, gpointer data) {
  auto& running = *static_cast<Running*>(data);
  std::vector<std::string> arguments = argumentsOf(commandLine);
  if (g_application_command_line_get_is_remote(commandLine)) {
    // A second launch: hand its arguments to the running instance; that process then exits 0.
    const gchar* folder = g_application_command_line_get_cwd(commandLine);
    if (running.core) {
      running.core->onRelaunch(arguments, folder != nullptr ? folder : "");
    }
    return 0;
  }
  if (!startPrimary(GTK_APPLICATION(application), running, std::move(arguments))) {
    running.failed = true;
    g_application_quit(application);
    return 1;
  }
  return 0;
}

}  // namespace

int runApplication(int argc, char** argv, const AppOptions& options) {
  // The DMA-BUF renderer blanks windows on some GPUs and costs memory; the user's choice wins.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0);
  // The web process inherits this environment. Its script engine's optimising compiler tiers cost
  // about 11 MiB and a compiler thread's work for a page that changes a few small things a second;
  // the interpreter and the baseline compiler run this UI well. The user's choice wins here too.
  setenv("JSC_useDFGJIT", "0", /*overwrite=*/0);
  g_set_prgname("veltumo");
  g_set_application_name(kProductName);

  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr,
                 "veltumo: %s: no display available (DISPLAY / WAYLAND_DISPLAY name none that can "
                 "be opened). Start it inside a desktop session, or headless with xvfb-run.\n",
                 kBuildFailure);
    return 1;
  }
  if (options.uiBundle == nullptr) {
    std::fprintf(stderr, "veltumo: %s\n", kBuildFailure);
    return 1;
  }

  Running running;
  running.options = &options;
  GtkApplication* application =
      gtk_application_new(kAppIdentifier, G_APPLICATION_HANDLES_COMMAND_LINE);
  g_signal_connect(application, "command-line", G_CALLBACK(onCommandLine), &running);
  // The single-instance guard: the first process owns the name, later ones hand over to it.
  GError* error = nullptr;
  if (!g_application_register(G_APPLICATION(application), nullptr, &error)) {
    std::fprintf(stderr, "veltumo: %s\n%s\n", error->message, kBuildFailure);
    g_error_free(error);
    g_object_unref(application);
    return 1;
  }
  int status = g_application_run(G_APPLICATION(application), argc, argv);

  std::optional<int> exitCode = running.shell ? running.shell->exitCode() : std::nullopt;
  std::optional<std::string> relaunch =
      running.shell ? running.shell->relaunchPath() : std::nullopt;
  if (running.core) {
    running.core->stopBackgroundWork();
  }
  if (running.shell) {
    running.shell->joinWorkers();
  }
  running.sleepMonitors.clear();
  running.core.reset();
  running.shell.reset();
  // The windows are gone: the server this host started goes too (one it found keeps running).
  if (running.backend) {
    if (const Status stopped = running.backend->stop(); !stopped) {
      std::fprintf(stderr, "veltumo: %s\n", stopped.error().c_str());
    }
    running.backend.reset();
  }
  running.processes.reset();
  running.http.reset();
  g_object_unref(application);

  if (relaunch) {
    // After an update: the new executable takes this process's place. The bus connection closes
    // with the old image, so the new one becomes the single instance.
    char* arguments[] = {relaunch->data(), nullptr};
    execv(relaunch->c_str(), arguments);
    std::fprintf(stderr, "veltumo: the updated program could not be started: %s\n",
                 std::strerror(errno));
    return 1;
  }

  if (running.failed) {
    std::fprintf(stderr, "%s\n", kBuildFailure);
    return 1;
  }
  return exitCode.value_or(status);
}

}  // namespace veltumo

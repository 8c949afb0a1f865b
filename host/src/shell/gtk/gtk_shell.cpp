#include "shell/gtk/gtk_shell.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <future>
#include <random>
#include <type_traits>
#include <utility>

#include <gdk/gdkx.h>
#include <libnotify/notify.h>

// Xlib defines Status as a macro; from here on the name is the host's result type.
#undef Status

#include "core/app_identity.h"
#include "core/url_policy.h"
#include "shell/gtk/app_scheme.h"
#include "shell/gtk/automation.h"
#include "shell/gtk/bridge_script.h"
#include "shell/gtk/context_work.h"
#include "shell/gtk/notification_server.h"

namespace veltumo {

namespace {

// Window work happens on the GTK thread. Called there, `work` runs at once; called from another
// thread, it is queued to the GTK thread and the caller waits for the result.
template <class F>
std::invoke_result_t<F> onUiThread(F work) {
  using R = std::invoke_result_t<F>;
  if (g_main_context_is_owner(g_main_context_default())) {
    return work();
  }
  std::packaged_task<R()> task(std::move(work));
  auto result = task.get_future();
  g_main_context_invoke(
      nullptr,
      [](gpointer data) -> gboolean {
        (*static_cast<std::packaged_task<R()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      &task);
  return result.get();
}

// Queues `work` to the GTK thread without waiting (runs at once when already there).
void postToUiThread(std::function<void()> work) {
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  queueToContext(nullptr, std::move(work));
}

// Stops every signal handler that points at `entry`, before the entry is freed.
template <class Entry>
void disconnectHandlers(Entry* entry) {
  if (entry->view != nullptr) {
    g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(entry->view),
                                         entry);
    g_signal_handlers_disconnect_by_data(entry->view, entry);
  }
  if (entry->window != nullptr) {
    g_signal_handlers_disconnect_by_data(entry->window, entry);
  }
}

std::string dataFolder(const char* base) {
  gchar* path = g_build_filename(base, kAppIdentifier, nullptr);
  std::string folder(path);
  g_free(path);
  return folder;
}

// A random key known only to the bridge script of app pages (it lives in the script's closure),
// so that a frame of another origin inside a page cannot use the message channel.
std::string newBridgeKey() {
  std::random_device random;
  std::string key;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    key += part;
  }
  return key;
}

bool sameKey(const std::string& given, const std::string& expected) {
  if (given.size() != expected.size()) {
    return false;
  }
  unsigned char difference = 0;
  for (std::size_t i = 0; i < given.size(); ++i) {
    difference |= static_cast<unsigned char>(given[i] ^ expected[i]);
  }
  return difference == 0;
}

std::string pageUrl(const std::string& page) {
  return std::string(kAppScheme) + "://" + kAppHost + "/" + page;
}

}  // namespace

GtkShell::GtkShell(GtkApplication* application, GResource* uiBundle, Json config)
    : application_(application),
      uiBundle_(uiBundle),
      config_(std::move(config)),
      bridgeKey_(newBridgeKey()),
      x11Hotkeys_([this](const std::string& id, bool pressed) { onHotkeyPressed(id, pressed); }) {
  const std::string data = dataFolder(g_get_user_data_dir());
  const std::string cache = dataFolder(g_get_user_cache_dir());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  context_ = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  // One local app: no page cache of documents the user navigated away from.
  webkit_web_context_set_cache_model(context_, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  registerAppScheme(context_, uiBundle_);
  g_signal_connect(context_, "download-started", G_CALLBACK(onDownloadStarted), this);
}

void GtkShell::onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), nullptr);
}

gboolean GtkShell::onDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer) {
  // A save dialog over the window the download came from; cancelling it cancels the download.
  WebKitWebView* view = webkit_download_get_web_view(download);
  GtkWidget* top = view != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(view)) : nullptr;
  // Titled with the file's name: the page offers one file at a time and the name says which.
  GtkFileChooserNative* chooser = gtk_file_chooser_native_new(
      suggestedName, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr, GTK_FILE_CHOOSER_ACTION_SAVE,
      nullptr, nullptr);
  GtkFileChooser* files = GTK_FILE_CHOOSER(chooser);
  gtk_file_chooser_set_do_overwrite_confirmation(files, TRUE);
  if (suggestedName != nullptr && *suggestedName != '\0') {
    gtk_file_chooser_set_current_name(files, suggestedName);
  }
  const gchar* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  gtk_file_chooser_set_current_folder(
      files, documents != nullptr && g_file_test(documents, G_FILE_TEST_IS_DIR) ? documents
                                                                              : g_get_home_dir());
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT) {
    gchar* uri = gtk_file_chooser_get_uri(files);
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, uri);
    g_free(uri);
  } else {
    webkit_download_cancel(download);
  }
  g_object_unref(chooser);
  return TRUE;
}

void GtkShell::allowAutomation() {
  automation_ = true;
  webkit_web_context_set_automation_allowed(context_, TRUE);
  g_signal_connect(context_, "automation-started", G_CALLBACK(onAutomationStarted), this);
}

void GtkShell::onAutomationStarted(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  prepareAutomationSession(session, onAutomationCreateView, data);
}

WebKitWebView* GtkShell::onAutomationCreateView(WebKitAutomationSession*, gpointer data) {
  WebWindow* main = static_cast<GtkShell*>(data)->find(kMainWindow);
  return main != nullptr ? main->view : nullptr;
}

GtkShell::~GtkShell() {
  joinWorkers();
  tray_.reset();
  for (auto& [label, window] : windows_) {
    disconnectHandlers(window.get());
    if (window->window != nullptr) {
      gtk_widget_destroy(window->window);
    }
  }
  windows_.clear();
  g_object_unref(context_);
}

Status GtkShell::createWindow(const WindowSettings& settings) {
  return onUiThread([&]() -> Status {
    if (windows_.count(settings.label) != 0) {
      return Err("a window labelled " + settings.label + " already exists");
    }
    auto entry = std::make_unique<WebWindow>();
    entry->shell = this;
    entry->label = settings.label;

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    if (!webkit_user_content_manager_register_script_message_handler_with_reply(
            content, kBridgeChannel, nullptr)) {
      g_object_unref(content);
      return Err("the command bridge could not be registered");
    }
    const std::string source = bridgeScript(settings.label, config_, bridgeKey_);
    const std::string appPages = std::string(kAppScheme) + "://" + kAppHost + "/*";
    const gchar* allowList[] = {appPages.c_str(), nullptr};
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowList, nullptr);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
    g_signal_connect(content,
                     (std::string("script-message-with-reply-received::") + kBridgeChannel).c_str(),
                     G_CALLBACK(onBridgeMessage), entry.get());

    // Every window of the app shares one web process: its pages are the same single-page app, and
    // a process of their own would cost each small window about as much memory as the main page.
    WebKitWebView* related = windows_.empty() ? nullptr : windows_.begin()->second->view;
    const gboolean automated = automation_ && settings.label == kMainWindow;
    entry->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                               "user-content-manager", content, "related-view",
                                               related, "is-controlled-by-automation", automated,
                                               nullptr));
    g_object_unref(content);
    if (const char* developer = g_getenv("VELTUMO_DEVTOOLS"); developer && *developer == '1') {
      // Developer aid: the web inspector and page console messages on standard output.
      WebKitSettings* webSettings = webkit_web_view_get_settings(entry->view);
      webkit_settings_set_enable_developer_extras(webSettings, TRUE);
      webkit_settings_set_enable_write_console_messages_to_stdout(webSettings, TRUE);
    }
    g_signal_connect(entry->view, "decide-policy", G_CALLBACK(onDecidePolicy), entry.get());
    g_signal_connect(
        entry->view, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer) {
          std::fprintf(stderr, "veltumo: the web process ended (%s)\n",
                       reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed"
                       : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                           ? "out of memory"
                           : "terminated by the host");
        }),
        nullptr);

    entry->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(entry->window);
    gtk_window_set_application(window, application_);
    gtk_window_set_title(window, settings.title.c_str());
    gtk_window_set_icon_name(window, "veltumo");
    gtk_window_set_default_size(window, settings.width, settings.height);
    if (!settings.resizable) {
      // GTK 3 gives a window that cannot be resized the size its content asks for and ignores
      // the default size: the web view asks for exactly that size.
      gtk_widget_set_size_request(GTK_WIDGET(entry->view), settings.width, settings.height);
    }
    GdkGeometry hints{};
    hints.min_width = settings.minWidth;
    hints.min_height = settings.minHeight;
    int hintMask = GDK_HINT_MIN_SIZE;
    if (settings.maxWidth > 0 && settings.maxHeight > 0) {
      hints.max_width = settings.maxWidth;
      hints.max_height = settings.maxHeight;
      hintMask |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window, nullptr, &hints, static_cast<GdkWindowHints>(hintMask));
    gtk_window_set_resizable(window, settings.resizable);
    gtk_window_set_decorated(window, settings.decorated);
    gtk_window_set_keep_above(window, settings.alwaysOnTop);
    gtk_window_set_skip_taskbar_hint(window, settings.skipTaskbar);
    gtk_window_set_skip_pager_hint(window, settings.skipTaskbar);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(entry->view));
    gtk_widget_show(GTK_WIDGET(entry->view));
    g_signal_connect(window, "delete-event", G_CALLBACK(onDelete), entry.get());
    g_signal_connect(window, "configure-event", G_CALLBACK(onConfigure), entry.get());
    g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), entry.get());

    webkit_web_view_load_uri(entry->view, pageUrl(settings.page).c_str());
    windows_[settings.label] = std::move(entry);
    return Ok();
  });
}

GtkShell::WebWindow* GtkShell::find(const std::string& label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

Status GtkShell::withWindow(const std::string& label, void (*operation)(GtkWindow*)) {
  return onUiThread([&]() -> Status {
    WebWindow* entry = find(label);
    if (entry == nullptr) {
      return Err("window not found: " + label);
    }
    operation(GTK_WINDOW(entry->window));
    return Ok();
  });
}

bool GtkShell::windowExists(const std::string& label) {
  return onUiThread([&] { return find(label) != nullptr; });
}

Status GtkShell::unminimizeWindow(const std::string& label) {
  return withWindow(label, [](GtkWindow* window) { gtk_window_deiconify(window); });
}

Status GtkShell::showWindow(const std::string& label) {
  return withWindow(label, [](GtkWindow* window) { gtk_widget_show(GTK_WIDGET(window)); });
}

Status GtkShell::focusWindow(const std::string& label) {
  return withWindow(label, [](GtkWindow* window) { gtk_window_present(window); });
}

Status GtkShell::hideWindow(const std::string& label) {
  return withWindow(label, [](GtkWindow* window) { gtk_widget_hide(GTK_WIDGET(window)); });
}

std::optional<StoredWindowPosition> GtkShell::windowOuterPosition(const std::string& label) {
  return onUiThread([&]() -> std::optional<StoredWindowPosition> {
    WebWindow* entry = find(label);
    if (entry == nullptr) {
      return std::nullopt;
    }
    gint x = 0;
    gint y = 0;
    gtk_window_get_position(GTK_WINDOW(entry->window), &x, &y);
    const gint scale = gtk_widget_get_scale_factor(entry->window);
    return StoredWindowPosition{x * scale, y * scale};
  });
}

Status GtkShell::setAlwaysOnTop(const std::string& label, bool onTop) {
  return onUiThread([&]() -> Status {
    WebWindow* entry = find(label);
    if (entry == nullptr) {
      return Err("window not found: " + label);
    }
    gtk_window_set_keep_above(GTK_WINDOW(entry->window), onTop);
    return Ok();
  });
}

Status GtkShell::moveWindow(const std::string& label, const StoredWindowPosition& position) {
  return onUiThread([&]() -> Status {
    WebWindow* entry = find(label);
    if (entry == nullptr) {
      return Err("window not found: " + label);
    }
    // GTK places windows in logical pixels.
    const gint scale = std::max(1, gtk_widget_get_scale_factor(entry->window));
    gtk_window_move(GTK_WINDOW(entry->window), position.x / scale, position.y / scale);
    return Ok();
  });
}

bool GtkShell::windowVisible(const std::string& label) {
  return onUiThread([&] {
    WebWindow* entry = find(label);
    return entry != nullptr && gtk_widget_get_visible(entry->window);
  });
}

namespace {
MonitorArea areaOf(GdkMonitor* monitor) {
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  return MonitorArea{geometry.x * scale, geometry.y * scale, geometry.width * scale,
                     geometry.height * scale, static_cast<double>(scale)};
}
}  // namespace

std::vector<MonitorArea> GtkShell::monitors() {
  return onUiThread([] {
    std::vector<MonitorArea> out;
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr) {
      return out;
    }
    const int count = gdk_display_get_n_monitors(display);
    for (int i = 0; i < count; ++i) {
      if (GdkMonitor* monitor = gdk_display_get_monitor(display, i)) {
        out.push_back(areaOf(monitor));
      }
    }
    return out;
  });
}

std::optional<MonitorArea> GtkShell::primaryMonitor() {
  return onUiThread([]() -> std::optional<MonitorArea> {
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_primary_monitor(display) : nullptr;
    if (monitor == nullptr) {
      return std::nullopt;
    }
    return areaOf(monitor);
  });
}

Status GtkShell::createTray(const std::vector<TrayMenuItem>& menu, const std::string& tooltip) {
  return onUiThread([&]() -> Status {
    if (tray_) {
      return Err("the tray icon exists already");
    }
    StatusNotifierItem::Handlers handlers;
    handlers.activated = [this] {
      if (listener_ != nullptr) {
        listener_->onTrayActivated();
      }
    };
    handlers.menuItem = [this](const std::string& id) {
      if (listener_ != nullptr) {
        listener_->onTrayMenuItem(id);
      }
    };
    tray_ = std::make_unique<StatusNotifierItem>(kTrayId, kProductName, std::move(handlers));
    tray_->setMenu(menu);
    tray_->setTooltip(tooltip);
    return Ok();
  });
}

bool GtkShell::trayExists() {
  return onUiThread([&] { return tray_ != nullptr; });
}

Status GtkShell::setTrayMenu(const std::vector<TrayMenuItem>& menu) {
  return onUiThread([&]() -> Status {
    if (!tray_) {
      return Err(kTrayUnavailable);
    }
    tray_->setMenu(menu);
    return Ok();
  });
}

Status GtkShell::setTrayTooltip(const std::string& tooltip) {
  return onUiThread([&]() -> Status {
    if (!tray_) {
      return Err(kTrayUnavailable);
    }
    tray_->setTooltip(tooltip);
    return Ok();
  });
}

Status GtkShell::setTrayVisible(bool visible) {
  return onUiThread([&]() -> Status {
    if (!tray_) {
      return Err(kTrayUnavailable);
    }
    tray_->setVisible(visible);
    return Ok();
  });
}

Status GtkShell::setTaskbarProgress(const TaskbarProgress& progress) {
  // Docks and task bars that show launcher progress listen for this signal on the session bus,
  // keyed by the desktop file of the application. It has no paused style: a paused phase shows
  // its bar like a running one.
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (bus == nullptr) {
    std::string text = error != nullptr ? error->message : "no session bus";
    g_clear_error(&error);
    return Err(text);
  }
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  const bool shown = progress.style != TaskbarStyle::kNone;
  g_variant_builder_add(&properties, "{sv}", "progress",
                        g_variant_new_double(shown ? progress.percent / 100.0 : 0.0));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(shown));
  const gboolean sent = g_dbus_connection_emit_signal(
      bus, nullptr, "/com/veltumo/app/LauncherEntry", "com.canonical.Unity.LauncherEntry", "Update",
      g_variant_new("(sa{sv})", "application://veltumo.desktop", &properties), &error);
  g_object_unref(bus);
  if (!sent) {
    std::string text = error != nullptr ? error->message : "the taskbar progress was not sent";
    g_clear_error(&error);
    return Err(text);
  }
  return Ok();
}

void GtkShell::showClickableNotification(const std::string& title, const std::string& body) {
  // Asking the notification server and showing wait for its answers, which a hung server may
  // hold back for a long time: that happens on the notification thread, never the GTK thread.
  // The answer comes back through that thread's main loop, so no thread waits for the user.
  const Status posted = notifications_.post([this, title, body] {
    if (!notify_is_initted() && !notify_init(kAppIdentifier)) {
      return;
    }
    NotifyNotification* notification =
        notify_notification_new(title.c_str(), body.c_str(), "veltumo");
    notify_notification_set_app_name(notification, kAppIdentifier);
    notify_notification_set_hint(notification, "desktop-entry", g_variant_new_string("veltumo"));
    // Asked directly with a short limit: libnotify's own query could hold this thread for 25 s.
    if (notificationServerOffersActions()) {
      notify_notification_add_action(
          notification, "default", kProductName,
          [](NotifyNotification*, char*, gpointer data) {
            auto* shell = static_cast<GtkShell*>(data);
            if (shell->listener_ != nullptr) {
              shell->listener_->onNotificationClicked();
            }
          },
          this, nullptr);
    }
    // The notification lives until the server closes it (clicked, dismissed or expired).
    g_signal_connect(
        notification, "closed",
        G_CALLBACK(+[](NotifyNotification* closed, gpointer) { g_object_unref(closed); }), nullptr);
    if (!notify_notification_show(notification, nullptr)) {
      g_object_unref(notification);
    }
  });
  if (!posted) {
    std::fprintf(stderr, "veltumo: a notification was dropped: %s\n", posted.error().c_str());
  }
}

bool GtkShell::notificationPermissionGranted() {
  // Runs on a command worker (the bridge's blocking commands), so the wait never holds the GTK
  // thread.
  return notificationServerOffersActions();
}

HotkeyService chooseHotkeyService(GdkDisplay* display, const std::function<bool()>& portalOffered) {
  if (display != nullptr && GDK_IS_X11_DISPLAY(display)) {
    return HotkeyService::kX11;
  }
  return portalOffered() ? HotkeyService::kPortal : HotkeyService::kNone;
}

void GtkShell::onHotkeyPressed(const std::string& id, bool pressed) {
  if (listener_ != nullptr) {
    listener_->onHotkey(id, pressed);
  }
}

HotkeyService GtkShell::chosenHotkeyService() {
  std::lock_guard<std::mutex> hold(hotkeyServiceMutex_);
  return hotkeyService_;
}

HotkeyService GtkShell::hotkeyService() {
  if (const HotkeyService chosen = chosenHotkeyService(); chosen != HotkeyService::kNone) {
    return chosen;
  }
  // Chosen without the lock: choosing waits for the GTK thread, which may itself be about to
  // take the lock.
  GdkDisplay* display = onUiThread([] { return gdk_display_get_default(); });
  const HotkeyService chosen =
      chooseHotkeyService(display, [] { return PortalShortcuts::offered(); });
  if (chosen == HotkeyService::kNone) {
    return chosen;
  }
  std::unique_ptr<PortalShortcuts> portal;
  if (chosen == HotkeyService::kPortal) {
    // Made on the GTK thread, so that presses are delivered there.
    portal = onUiThread([this] {
      return std::make_unique<PortalShortcuts>(
          [this](const std::string& id, bool pressed) { onHotkeyPressed(id, pressed); });
    });
  }
  {
    std::lock_guard<std::mutex> hold(hotkeyServiceMutex_);
    if (hotkeyService_ == HotkeyService::kNone) {
      hotkeyService_ = chosen;
      portalHotkeys_ = std::move(portal);
      return chosen;
    }
  }
  // Another caller chose first; its choice stands. The unused client holds no session and is
  // let go on the GTK thread, where it was made.
  const HotkeyService first = chosenHotkeyService();
  if (portal) {
    onUiThread([&portal] { portal.reset(); });
  }
  return first;
}

// Portal requests wait on a private main context with a time limit, on the calling thread:
// called from a command worker they never hold the GTK thread, even while the desktop asks the
// user; called on the GTK thread (start-up) they hold it at most that long and never re-enter
// its loop. X11 grabs and their event filter stay on the GTK thread.
Status GtkShell::unregisterAllHotkeys() {
  switch (chosenHotkeyService()) {
    case HotkeyService::kX11:
      return onUiThread([this] { return x11Hotkeys_.unregisterAll(); });
    case HotkeyService::kPortal: {
      std::lock_guard<std::mutex> hold(portalMutex_);
      return portalHotkeys_->unregisterAll();
    }
    case HotkeyService::kNone:
      break;
  }
  return Ok();  // nothing was registered
}

Status GtkShell::registerHotkeys(const std::vector<Hotkey>& hotkeys) {
  if (hotkeyService() == HotkeyService::kPortal) {
    std::lock_guard<std::mutex> hold(portalMutex_);
    return portalHotkeys_->registerAll(hotkeys);
  }
  // Without an X11 display the grabs fail with the message that names both services.
  return onUiThread([&] { return x11Hotkeys_.registerAll(hotkeys); });
}

void GtkShell::emit(const std::string& event, const Json& payload) {
  postToUiThread([this, script = eventDeliveryScript(event, payload)] {
    for (auto& [label, entry] : windows_) {
      const gchar* uri = webkit_web_view_get_uri(entry->view);
      if (uri != nullptr && isAppPageUrl(uri)) {
        webkit_web_view_evaluate_javascript(entry->view, script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
      }
    }
  });
}

Status GtkShell::openInBrowser(const std::string& url) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error)) {
    std::string text = error != nullptr ? error->message : "the browser could not be started";
    g_clear_error(&error);
    return Err(text);
  }
  return Ok();
}

void GtkShell::exitApplication(int code) {
  postToUiThread([this, code] {
    exitCode_ = code;
    g_application_quit(G_APPLICATION(application_));
  });
}

void GtkShell::relaunchApplication(const std::string& executable) {
  postToUiThread([this, executable] {
    exitCode_ = 0;
    relaunchPath_ = executable;
    g_application_quit(G_APPLICATION(application_));
  });
}

void GtkShell::runInBackground(std::function<void()> work) {
  if (auto started = runWorker(std::move(work)); !started) {
    std::fprintf(stderr, "veltumo: background work could not be started: %s\n",
                 started.error().c_str());
  }
}

Status GtkShell::runWorker(std::function<void()> work) {
  return workers_.start(std::move(work));
}

void GtkShell::joinWorkers() {
  // A worker or a notification's click may be waiting for the GTK thread (window work), so
  // keep serving it.
  const auto serve = [] {
    if (!g_main_context_iteration(nullptr, FALSE)) {
      g_usleep(10000);
    }
  };
  notifications_.stop(serve);
  workers_.joinAll(serve);
}

void GtkShell::beginMoveDrag(WebWindow* entry) {
  // A frameless window has no title bar: its page asks for the move while the primary button is
  // held on its drag area, and the window manager (or GTK itself without one) follows the pointer.
  GdkWindow* surface = gtk_widget_get_window(entry->window);
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(entry->window));
  GdkDevice* pointer = seat != nullptr ? gdk_seat_get_pointer(seat) : nullptr;
  if (surface == nullptr || pointer == nullptr) {
    return;
  }
  GdkModifierType held{};
  gdk_window_get_device_position(surface, pointer, nullptr, nullptr, &held);
  if ((held & GDK_BUTTON1_MASK) == 0) {
    return;  // the button was let go before the request arrived: there is nothing to follow
  }
  gint rootX = 0;
  gint rootY = 0;
  gdk_device_get_position(pointer, nullptr, &rootX, &rootY);
  gtk_window_begin_move_drag(GTK_WINDOW(entry->window), 1, rootX, rootY, gtk_get_current_event_time());
}

gboolean GtkShell::onBridgeMessage(WebKitUserContentManager* /*manager*/,
                                   JSCValue* message,
                                   WebKitScriptMessageReply* reply,
                                   gpointer data) {
  auto* entry = static_cast<WebWindow*>(data);
  auto answer = [&](const std::string& text) {
    JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), text.c_str());
    webkit_script_message_reply_return_value(reply, value);
    g_object_unref(value);
  };
  auto refuse = [&](const std::string& error) { answer(bridgeAnswer(nullptr, &error)); };

  // Only the app's own pages may use the bridge: the web view must show an app page, and the
  // message must carry the key that only the bridge script of app pages holds.
  const gchar* uri = webkit_web_view_get_uri(entry->view);
  if (uri == nullptr || !isAppPageUrl(uri)) {
    refuse("the desktop bridge only answers the app's own pages");
    return TRUE;
  }
  if (!jsc_value_is_string(message)) {
    refuse("bridge messages must be JSON text");
    return TRUE;
  }
  gchar* text = jsc_value_to_string(message);
  const Json request = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  g_free(text);
  const auto key = request.is_object() ? request.find("key") : request.end();
  if (key == request.end() || !key->is_string() ||
      !sameKey(key->get<std::string>(), entry->shell->bridgeKey_)) {
    refuse("the desktop bridge only answers the app's own pages");
    return TRUE;
  }
  if (!request.contains("command") || !request["command"].is_string()) {
    refuse("bridge messages must name a command");
    return TRUE;
  }
  const std::string command = request["command"].get<std::string>();
  const Json args = request.contains("args") ? request["args"] : Json(nullptr);
  if (command == kStartWindowDragCommand) {
    // A window operation on the window that asked: it needs no core state.
    beginMoveDrag(entry);
    const Json none;
    answer(bridgeAnswer(&none, nullptr));
    return TRUE;
  }
  ShellListener* listener = entry->shell->listener_;
  if (listener == nullptr) {
    refuse("command \"" + command + "\" is not available yet");
    return TRUE;
  }
  if (listener->commandBlocks(command)) {
    // Answered later from a worker; the page's promise waits, the GTK thread does not.
    webkit_script_message_reply_ref(reply);
    g_object_ref(message);
    const Status started = entry->shell->runWorker([listener, command, args, reply, message] {
      const CommandResult result = listener->onCommand(command, args);
      std::string text = result.ok() ? bridgeAnswer(&result.value(), nullptr)
                                     : bridgeAnswer(nullptr, &result.error());
      postToUiThread([reply, message, text = std::move(text)] {
        JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
        g_object_unref(message);
        webkit_script_message_reply_unref(reply);
      });
    });
    if (!started) {
      g_object_unref(message);
      webkit_script_message_reply_unref(reply);
      refuse("command \"" + command + "\" failed: " + started.error());
    }
    return TRUE;
  }
  const CommandResult result = listener->onCommand(command, args);
  if (result.ok()) {
    answer(bridgeAnswer(&result.value(), nullptr));
  } else {
    answer(bridgeAnswer(nullptr, &result.error()));
  }
  return TRUE;
}

gboolean GtkShell::onDecidePolicy(WebKitWebView* /*view*/,
                                  WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type,
                                  gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  auto* entry = static_cast<WebWindow*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri != nullptr ? uri : "";
  // Frames of the page's own making (about:blank, srcdoc) share the page's origin.
  const bool ownFrame = target == "about:blank" || target == "about:srcdoc";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && (isAppPageUrl(target) || ownFrame)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // A file the page made (an export) is saved where the user says (onDownloadStarted).
  if (isAppBlobUrl(target)) {
    webkit_policy_decision_download(decision);
    return TRUE;
  }
  // Never another origin inside a web view, and never a new web view: a link the user followed
  // goes to the system browser if the opener allows it.
  webkit_policy_decision_ignore(decision);
  ShellListener* listener = entry->shell->listener_;
  if (listener != nullptr && webkit_navigation_action_is_user_gesture(action)) {
    const auto opened = listener->onCommand("open_url", Json{{"url", target}});
    if (!opened.ok()) {
      std::fprintf(stderr, "veltumo: a link to another site was not opened: %s\n",
                   opened.error().c_str());
    }
  }
  return TRUE;
}

gboolean GtkShell::onDelete(GtkWidget* /*widget*/, GdkEvent* /*event*/, gpointer data) {
  auto* entry = static_cast<WebWindow*>(data);
  ShellListener* listener = entry->shell->listener_;
  if (listener == nullptr) {
    return FALSE;
  }
  return listener->onCloseRequested(entry->label) == CloseDecision::kKeepOpen ? TRUE : FALSE;
}

gboolean GtkShell::onConfigure(GtkWidget* widget, GdkEvent* /*event*/, gpointer data) {
  auto* entry = static_cast<WebWindow*>(data);
  gint x = 0;
  gint y = 0;
  gtk_window_get_position(GTK_WINDOW(widget), &x, &y);
  const gint scale = gtk_widget_get_scale_factor(widget);
  const StoredWindowPosition position{x * scale, y * scale};
  if (entry->lastPosition != position) {
    entry->lastPosition = position;
    if (ShellListener* listener = entry->shell->listener_) {
      listener->onWindowMoved(entry->label, position.x, position.y);
    }
  }
  return FALSE;
}

void GtkShell::onDestroy(GtkWidget* /*widget*/, gpointer data) {
  auto* entry = static_cast<WebWindow*>(data);
  GtkShell* shell = entry->shell;
  const std::string label = entry->label;
  disconnectHandlers(entry);
  shell->windows_.erase(label);  // frees `entry`
}

}  // namespace veltumo

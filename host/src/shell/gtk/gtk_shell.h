// The real Shell: GTK windows holding WebKit web views, the command and event bridges, and the
// navigation policy of the app's pages.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "shell/gtk/notification_thread.h"
#include "shell/gtk/portal_shortcuts.h"
#include "shell/gtk/status_notifier_item.h"
#include "shell/gtk/x11_hotkeys.h"
#include "shell/shell.h"
#include "shell/worker_threads.h"

namespace veltumo {

// Where system-wide hotkeys come from: X11 key grabs when GDK's display is X11 (GTK takes the
// Wayland backend whenever it can, even with XWayland present), else the desktop portal's
// GlobalShortcuts when the session bus offers it, else nowhere (registering then fails with a
// message that names both).
enum class HotkeyService { kX11, kPortal, kNone };
HotkeyService chooseHotkeyService(GdkDisplay* display, const std::function<bool()>& portalOffered);

class GtkShell : public Shell {
 public:
  // `uiBundle` holds the UI files; `config` is window.__VELTUMO__.config.
  GtkShell(GtkApplication* application, GResource* uiBundle, Json config);
  ~GtkShell() override;

  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  void setListener(ShellListener* listener) { listener_ = listener; }

  // Test-only: lets WebKit's WebDriver service drive the main window (see automation.h). Called
  // before the main window is created, whose view is then made for automation.
  void allowAutomation();

  // The code passed to exitApplication, if it was called.
  std::optional<int> exitCode() const { return exitCode_; }
  // The executable passed to relaunchApplication, if it was called.
  std::optional<std::string> relaunchPath() const { return relaunchPath_; }

  // Waits for commands running off the GTK thread and ends the notification thread, serving
  // the GTK thread meanwhile. Called on the GTK thread once the event loop has ended.
  void joinWorkers();

  bool windowExists(const std::string& label) override;
  Status unminimizeWindow(const std::string& label) override;
  Status showWindow(const std::string& label) override;
  Status focusWindow(const std::string& label) override;
  Status hideWindow(const std::string& label) override;
  std::optional<StoredWindowPosition> windowOuterPosition(const std::string& label) override;
  Status createWindow(const WindowSettings& settings) override;
  Status setAlwaysOnTop(const std::string& label, bool onTop) override;
  Status moveWindow(const std::string& label, const StoredWindowPosition& position) override;
  bool windowVisible(const std::string& label) override;
  std::vector<MonitorArea> monitors() override;
  std::optional<MonitorArea> primaryMonitor() override;
  Status createTray(const std::vector<TrayMenuItem>& menu, const std::string& tooltip) override;
  bool trayExists() override;
  Status setTrayMenu(const std::vector<TrayMenuItem>& menu) override;
  Status setTrayTooltip(const std::string& tooltip) override;
  Status setTrayVisible(bool visible) override;
  Status setTaskbarProgress(const TaskbarProgress& progress) override;
  void showClickableNotification(const std::string& title, const std::string& body) override;
  bool notificationPermissionGranted() override;
  Status unregisterAllHotkeys() override;
  Status registerHotkeys(const std::vector<Hotkey>& hotkeys) override;
  void emit(const std::string& event, const Json& payload) override;
  Status openInBrowser(const std::string& url) override;
  void runInBackground(std::function<void()> work) override;
  void exitApplication(int code) override;
  void relaunchApplication(const std::string& executable) override;

 private:
  struct WebWindow {
    GtkShell* shell = nullptr;
    std::string label;
    GtkWidget* window = nullptr;  // owned by GTK once shown; destroyed with the application
    WebKitWebView* view = nullptr;
    std::optional<StoredWindowPosition> lastPosition;
  };

  WebWindow* find(const std::string& label);
  Status withWindow(const std::string& label, void (*operation)(GtkWindow*));

  static void beginMoveDrag(WebWindow* entry);
  static gboolean onBridgeMessage(WebKitUserContentManager* manager,
                                  JSCValue* message,
                                  WebKitScriptMessageReply* reply,
                                  gpointer data);
  static gboolean onDecidePolicy(WebKitWebView* view,
                                 WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type,
                                 gpointer data);
  static gboolean onDelete(GtkWidget* widget, GdkEvent* event, gpointer data);
  static gboolean onConfigure(GtkWidget* widget, GdkEvent* event, gpointer data);
  static void onDestroy(GtkWidget* widget, gpointer data);
  static void onDownloadStarted(WebKitWebContext* context, WebKitDownload* download, gpointer data);
  static gboolean onDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer data);
  static void onAutomationStarted(WebKitWebContext* context,
                                  WebKitAutomationSession* session,
                                  gpointer data);
  static WebKitWebView* onAutomationCreateView(WebKitAutomationSession* session, gpointer data);
  // Runs `work` off the GTK thread; fails when no thread can be started.
  Status runWorker(std::function<void()> work);
  void onHotkeyPressed(const std::string& id, bool pressed);
  // The service chosen at the first registration; chosen again while it is kNone. Any thread:
  // the display is asked on the GTK thread, the portal probed on the calling thread.
  HotkeyService hotkeyService();
  // The service chosen so far, without choosing.
  HotkeyService chosenHotkeyService();

  GtkApplication* application_;
  GResource* uiBundle_;
  Json config_;
  std::string bridgeKey_;
  WebKitWebContext* context_ = nullptr;
  ShellListener* listener_ = nullptr;
  bool automation_ = false;
  std::map<std::string, std::unique_ptr<WebWindow>> windows_;
  std::optional<int> exitCode_;
  std::optional<std::string> relaunchPath_;
  X11Hotkeys x11Hotkeys_;  // used on the GTK thread only
  // The choice and the portal client are set together under this lock, once; neither changes
  // after that.
  std::mutex hotkeyServiceMutex_;
  std::unique_ptr<PortalShortcuts> portalHotkeys_;
  HotkeyService hotkeyService_ = HotkeyService::kNone;
  // Portal registration runs on the calling thread (the desktop may show the user a dialog
  // meanwhile); this lock lets one call at a time use the portal client.
  std::mutex portalMutex_;
  std::unique_ptr<StatusNotifierItem> tray_;
  NotificationThread notifications_;
  WorkerThreads workers_;
};

}  // namespace veltumo

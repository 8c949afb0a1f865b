// The real Shell: GTK windows holding WebKit web views, the command and event bridges, and the
// navigation policy of the app's pages.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/json.h"
#include "shell/shell.h"

namespace veltumo {

struct WindowSettings {
  std::string label;
  std::string title;
  std::string page;  // below veltumo-app://localhost/, e.g. "index.html#mini-timer"
  int width = 0;
  int height = 0;
  int minWidth = 0;
  int minHeight = 0;
  bool resizable = true;
  bool decorated = true;
};

class GtkShell : public Shell {
 public:
  // `uiBundle` holds the UI files; `config` is window.__VELTUMO__.config.
  GtkShell(GtkApplication* application, GResource* uiBundle, Json config);
  ~GtkShell() override;

  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  void setListener(ShellListener* listener) { listener_ = listener; }

  // Creates a window, hidden, with its web view loading the page.
  Status createWindow(const WindowSettings& settings);

  // The code passed to exitApplication, if it was called.
  std::optional<int> exitCode() const { return exitCode_; }

  bool windowExists(const std::string& label) override;
  Status unminimizeWindow(const std::string& label) override;
  Status showWindow(const std::string& label) override;
  Status focusWindow(const std::string& label) override;
  Status hideWindow(const std::string& label) override;
  std::optional<StoredWindowPosition> windowOuterPosition(const std::string& label) override;
  void emit(const std::string& event, const Json& payload) override;
  Status openInBrowser(const std::string& url) override;
  void exitApplication(int code) override;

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

  GtkApplication* application_;
  GResource* uiBundle_;
  Json config_;
  std::string bridgeKey_;
  WebKitWebContext* context_ = nullptr;
  ShellListener* listener_ = nullptr;
  std::map<std::string, std::unique_ptr<WebWindow>> windows_;
  std::optional<int> exitCode_;
};

}  // namespace veltumo

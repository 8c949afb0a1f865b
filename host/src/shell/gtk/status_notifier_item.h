// The tray icon as a StatusNotifierItem on the session bus, with its menu exported through
// dbusmenu. The item registers with the desktop's StatusNotifierWatcher whenever one is on the
// bus (also one that appears later); without a watcher the icon is simply not shown.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "core/tray_menu.h"

typedef struct _DbusmenuServer DbusmenuServer;

namespace veltumo {

class StatusNotifierItem {
 public:
  struct Handlers {
    std::function<void()> activated;                   // left click, double click
    std::function<void(const std::string&)> menuItem;  // a menu item by its id
  };

  // Works on the GTK thread only.
  StatusNotifierItem(std::string id, std::string title, Handlers handlers);
  ~StatusNotifierItem();

  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  void setMenu(const std::vector<TrayMenuItem>& menu);
  void setTooltip(const std::string& tooltip);
  // A hidden item stays registered with the status "Passive".
  void setVisible(bool visible);

  // The bus name the item is registered under (empty without a session bus).
  const std::string& serviceName() const { return serviceName_; }

 private:
  static void onMethodCall(GDBusConnection* connection,
                           const gchar* sender,
                           const gchar* path,
                           const gchar* interface,
                           const gchar* method,
                           GVariant* parameters,
                           GDBusMethodInvocation* invocation,
                           gpointer data);
  static GVariant* onGetProperty(GDBusConnection* connection,
                                 const gchar* sender,
                                 const gchar* path,
                                 const gchar* interface,
                                 const gchar* property,
                                 GError** error,
                                 gpointer data);
  static void onWatcherAppeared(GDBusConnection* connection,
                                const gchar* name,
                                const gchar* owner,
                                gpointer data);
  static void onWatcherVanished(GDBusConnection* connection, const gchar* name, gpointer data);
  static void onNameAcquired(GDBusConnection* connection, const gchar* name, gpointer data);

  void registerWithWatcher();
  void emitSignal(const char* name, GVariant* parameters);
  GVariant* iconPixmaps() const;

  std::string id_;
  std::string title_;
  Handlers handlers_;
  std::string tooltip_;
  bool visible_ = true;
  std::vector<TrayMenuItem> menu_;
  bool menuSet_ = false;

  GDBusConnection* bus_ = nullptr;
  std::string serviceName_;
  guint objectId_ = 0;
  guint ownerId_ = 0;
  guint watchId_ = 0;
  bool nameOwned_ = false;
  bool watcherPresent_ = false;
  bool loggedNoWatcher_ = false;
  GCancellable* cancellable_ = nullptr;
  DbusmenuServer* menuServer_ = nullptr;
  GVariant* pixmaps_ = nullptr;  // a(iiay), drawn once
};

}  // namespace veltumo

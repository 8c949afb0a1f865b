// System-wide hotkeys through the desktop portal (org.freedesktop.portal.GlobalShortcuts), for
// sessions whose display is not X11: a portal session holds the hotkeys, bound in one
// BindShortcuts request; presses arrive as the portal's Activated and Deactivated signals.
#pragma once

#include <gio/gio.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/accelerator.h"
#include "core/result.h"

namespace veltumo {

// The hotkey in the portal's preferred-trigger format (XDG shortcut notation): the modifiers CTRL, ALT,
// SHIFT, LOGO in that order, then the key's keysym name, joined by "+" ("CTRL+ALT+space").
std::string portalTrigger(const Hotkey& hotkey);

// How long the portal may take. Binding may show the user a dialog, hence the long wait.
struct PortalTimeouts {
  int probeMs = 2000;
  int createSessionMs = 10000;
  int bindMs = 60000;
  int closeMs = 2000;
};

class PortalShortcuts {
 public:
  using Timeouts = PortalTimeouts;

  // Whether the session bus has a desktop portal that answers the GlobalShortcuts version.
  static bool offered(int timeoutMs = Timeouts{}.probeMs);

  // `onHotkey(id, pressed)` runs on the main context that is the thread default where this
  // object is made (the GTK thread); make and destroy the object on that thread. Registering and
  // unregistering may be called from any thread, one call at a time (the caller serializes
  // them): their waits run a private main context, never the GTK thread's, so a worker thread
  // can wait for the desktop's answer while presses keep arriving on the GTK thread.
  explicit PortalShortcuts(std::function<void(const std::string&, bool)> onHotkey,
                           Timeouts timeouts = {});
  ~PortalShortcuts();

  PortalShortcuts(const PortalShortcuts&) = delete;
  PortalShortcuts& operator=(const PortalShortcuts&) = delete;

  // Closes the portal session; its hotkeys stop.
  Status unregisterAll();
  // All or nothing: the hotkeys held so far and the new ones are bound in a new portal session;
  // when the desktop does not grant every one of them, that session is closed again and the
  // earlier one (if any) stays.
  Status registerAll(const std::vector<Hotkey>& hotkeys);

 private:
  static void onShortcutSignal(GDBusConnection* bus,
                               const gchar* sender,
                               const gchar* path,
                               const gchar* interface,
                               const gchar* signal,
                               GVariant* parameters,
                               gpointer data);
  Result<std::string> createSession();
  Status bind(const std::string& session, const std::vector<Hotkey>& hotkeys);
  void closeSession(const std::string& session);

  // The session and its hotkeys as the press handler sees them.
  struct Held {
    std::string session;          // the object path of the portal session; empty when none
    std::vector<Hotkey> hotkeys;  // bound in that session
  };
  Held held();

  std::function<void(const std::string&, bool)> onHotkey_;
  Timeouts timeouts_;
  GDBusConnection* bus_ = nullptr;
  // Portal answers are waited for here, so that waiting never runs the GTK main loop.
  GMainContext* context_ = nullptr;
  guint shortcutSignals_ = 0;
  // Written by the registering thread, read by the press handler on the GTK thread; held only
  // to read or swap these two, never across a portal call or the callback.
  std::mutex heldMutex_;
  Held held_;
};

}  // namespace veltumo

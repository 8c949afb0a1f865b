/*
 * Makes one blocking GetCapabilities call and scans the returned string list, treating a failure
 * at any step as false.
 */
#include "shell/gtk/notification_server.h"

#include <gio/gio.h>

namespace veltumo {

bool notificationServerOffersActions(int timeoutMs) {
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (bus == nullptr) {
    return false;
  }
  // A reply of any type but (as) also comes back as null, so the unpacking below can rely on the
  // format.
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
      "org.freedesktop.Notifications", "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
      G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, nullptr);
  g_object_unref(bus);
  if (reply == nullptr) {
    return false;
  }
  bool actions = false;
  GVariantIter* capabilities = nullptr;
  const gchar* capability = nullptr;
  g_variant_get(reply, "(as)", &capabilities);
  // "&s" borrows each string from the reply, so nothing is freed per item and the reply must
  // outlive the loop.
  while (g_variant_iter_loop(capabilities, "&s", &capability)) {
    actions = actions || g_strcmp0(capability, "actions") == 0;
  }
  g_variant_iter_free(capabilities);
  g_variant_unref(reply);
  return actions;
}

}  // namespace veltumo

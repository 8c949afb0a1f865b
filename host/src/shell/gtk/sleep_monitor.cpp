/*
 * Turns logind's PrepareForSleep signal into a wake-up callback: the constructor subscribes on the
 * chosen bus, onSignal drops announcements of going to sleep, and a false argument runs the stored
 * function. Without a bus the object stays idle.
 */
#include "shell/gtk/sleep_monitor.h"

#include <cstdio>
#include <utility>

namespace veltumo {

SleepMonitor::SleepMonitor(GBusType bus, bool anySender, std::function<void()> onResumed)
    : onResumed_(std::move(onResumed)) {
  GError* error = nullptr;
  connection_ = g_bus_get_sync(bus, nullptr, &error);
  if (connection_ == nullptr) {
    std::fprintf(stderr, "veltumo: %s bus unavailable, wake-ups will not be reported: %s\n",
                 bus == G_BUS_TYPE_SYSTEM ? "system" : "session", error->message);
    g_error_free(error);
    return;
  }
  // The raw `this` is the callback's data, and callbacks run on the main context that is the
  // constructing thread's default, so destroy the object on that thread.
  subscription_ = g_dbus_connection_signal_subscribe(
      connection_, anySender ? nullptr : "org.freedesktop.login1", "org.freedesktop.login1.Manager",
      "PrepareForSleep", "/org/freedesktop/login1", nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal,
      this, nullptr);
}

SleepMonitor::~SleepMonitor() {
  if (connection_ != nullptr) {
    if (subscription_ != 0) {
      g_dbus_connection_signal_unsubscribe(connection_, subscription_);
    }
    g_object_unref(connection_);
  }
}

void SleepMonitor::onSignal(GDBusConnection* /*connection*/,
                            const gchar* /*sender*/,
                            const gchar* /*path*/,
                            const gchar* /*interface*/,
                            const gchar* /*signal*/,
                            GVariant* parameters,
                            gpointer data) {
  // g_variant_get needs a matching type, so a signal with other arguments is dropped here.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) {
    return;
  }
  gboolean goingToSleep = TRUE;
  g_variant_get(parameters, "(b)", &goingToSleep);
  if (!goingToSleep) {
    static_cast<SleepMonitor*>(data)->onResumed_();
  }
}

}  // namespace veltumo

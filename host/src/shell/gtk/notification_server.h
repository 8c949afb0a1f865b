// The desktop's notification server (org.freedesktop.Notifications on the session bus), asked
// directly over GDBus: libnotify's own capability query waits up to the bus default of 25 s and
// shares libnotify's process-wide proxy, which is not safe to use from a worker thread.
#pragma once

namespace veltumo {

// How long a capability query waits for the server (it may be started on demand by the bus).
inline constexpr int kNotificationServerTimeoutMs = 3000;

// True when a notification server answers on the session bus within `timeoutMs` and lists the
// "actions" capability (so a click on a notification reaches the host). No session bus, no
// server, an error or a timeout all give false. Blocks the calling thread; safe on any thread.
bool notificationServerOffersActions(int timeoutMs = kNotificationServerTimeoutMs);

}  // namespace veltumo

// Reports the machine waking up: logind's PrepareForSleep(false) signal.
#pragma once

#include <gio/gio.h>

#include <functional>

namespace veltumo {

class SleepMonitor {
 public:
  // Listens on `bus`. On the system bus only logind itself may send the signal; `anySender` lifts
  // that for test buses, where no process owns logind's name.
  SleepMonitor(GBusType bus, bool anySender, std::function<void()> onResumed);
  ~SleepMonitor();

  SleepMonitor(const SleepMonitor&) = delete;
  SleepMonitor& operator=(const SleepMonitor&) = delete;

  bool listening() const { return subscription_ != 0; }

 private:
  static void onSignal(GDBusConnection* connection,
                       const gchar* sender,
                       const gchar* path,
                       const gchar* interface,
                       const gchar* signal,
                       GVariant* parameters,
                       gpointer data);

  std::function<void()> onResumed_;
  GDBusConnection* connection_ = nullptr;
  guint subscription_ = 0;
};

}  // namespace veltumo

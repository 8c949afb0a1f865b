// The thread that shows desktop notifications and hears their answers. libnotify's bus proxy is
// made here, inside this thread's own main context, so:
// - showing waits for the notification server here, and a server that hangs holds only this
//   thread, never the windows;
// - a click is handled here too, after the show that gave the notification its id has returned
//   (a click heard on another thread could come before that and be dropped).
// Started with the first notification; one notification at a time.
#pragma once

#include <glib.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "core/result.h"

namespace veltumo {

class NotificationThread {
 public:
  NotificationThread();
  // Stops the thread if stop() was not called (nothing may wait for the caller's thread then).
  ~NotificationThread();

  NotificationThread(const NotificationThread&) = delete;
  NotificationThread& operator=(const NotificationThread&) = delete;

  // Queues `work` to the thread, starting it if needed. Fails when the thread cannot be started
  // or has been stopped; the work is then not run.
  Status post(std::function<void()> work);

  // Ends the thread once the work in hand is done, calling `serve` while it waits (work here
  // may wait for the caller's thread). Later posts fail.
  void stop(const std::function<void()>& serve);

 private:
  GMainContext* context_;
  GMainLoop* loop_;
  std::mutex mutex_;  // start and stop
  std::thread thread_;
  bool stopped_ = false;
  std::atomic<bool> ended_ = false;
};

}  // namespace veltumo

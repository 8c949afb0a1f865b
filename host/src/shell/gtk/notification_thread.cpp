#include "shell/gtk/notification_thread.h"

#include <system_error>
#include <utility>

#include "shell/gtk/context_work.h"

namespace veltumo {

NotificationThread::NotificationThread()
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {}

NotificationThread::~NotificationThread() {
  stop([] { std::this_thread::yield(); });
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

Status NotificationThread::post(std::function<void()> work) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (stopped_) {
    return Err("notifications have been stopped");
  }
  if (!thread_.joinable()) {
    try {
      thread_ = std::thread([this] {
        g_main_context_push_thread_default(context_);
        g_main_loop_run(loop_);
        g_main_context_pop_thread_default(context_);
        ended_ = true;
      });
    } catch (const std::system_error& error) {
      return Err(error.code().message());
    }
  }
  queueToContext(context_, std::move(work));
  return Ok();
}

void NotificationThread::stop(const std::function<void()>& serve) {
  {
    // Not held while serving: what `serve` runs may post a notification (refused by now).
    std::lock_guard<std::mutex> hold(mutex_);
    if (stopped_) {
      return;
    }
    stopped_ = true;
    if (!thread_.joinable()) {
      return;
    }
    // Quit from inside the loop: a quit before the loop has started running would be lost.
    queueToContext(context_, [this] { g_main_loop_quit(loop_); });
  }
  while (!ended_) {
    serve();
  }
  thread_.join();
}

}  // namespace veltumo

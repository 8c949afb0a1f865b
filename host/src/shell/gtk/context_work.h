// Handing work to a GLib main context (the thread that runs it) from any thread.
#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <utility>

namespace veltumo {

// Queues `work` to run once in `context` (null: the default context, the GTK thread's) and
// returns without waiting. Runs it at once when the calling thread owns that context.
inline void queueToContext(GMainContext* context, std::function<void()> work) {
  g_main_context_invoke_full(
      context, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      // The source owns the work until its destroy notification.
      std::make_unique<std::function<void()>>(std::move(work)).release(),
      [](gpointer data) {
        std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data));
      });
}

}  // namespace veltumo

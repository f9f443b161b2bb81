#include "app/shell/main_thread.h"

#include <glib.h>

#include <condition_variable>
#include <mutex>

namespace lumapost {

void post_to_main_thread(std::function<void()> work) {
  auto* heap = new std::function<void()>(std::move(work));
  // An idle source, not g_main_context_invoke: that one runs the work on the calling thread when
  // no thread owns the context (during shutdown), and GTK must only be touched by the main thread.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void run_on_main_thread(const std::function<void()>& work) {
  if (g_main_context_is_owner(g_main_context_default())) {
    work();
    return;
  }
  std::mutex mutex;
  std::condition_variable done_cv;
  bool done = false;
  post_to_main_thread([&] {
    work();
    std::lock_guard lock(mutex);
    done = true;
    done_cv.notify_one();
  });
  std::unique_lock lock(mutex);
  done_cv.wait(lock, [&] { return done; });
}

}  // namespace lumapost

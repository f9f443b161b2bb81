// Running work on the GTK main thread from any thread.
//
// Thread-safety: both functions may be called from any thread.
#pragma once

#include <functional>

namespace lumapost {

// Queues `work` on the default main context; returns at once.
void post_to_main_thread(std::function<void()> work);

// Runs `work` on the main thread and waits for it; runs it directly when already there.
// Never call it from the main thread's own waiting code (there is none in the program).
void run_on_main_thread(const std::function<void()>& work);

}  // namespace lumapost

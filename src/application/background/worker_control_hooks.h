// What the desktop shell needs of the background worker: whether it still runs and a way to stop
// it. Plugged in by start-up; the defaults stand for "no worker" (not running, nothing to stop).
//
// Thread-safety: `stop` blocks the caller until the worker thread has ended and is idempotent;
// `running` may be called from any thread.
#pragma once

#include <functional>

namespace lumapost {

struct WorkerControlHooks {
  std::function<void()> stop = [] {};
  std::function<bool()> running = [] { return false; };
};

}  // namespace lumapost

#pragma once

#include <functional>

namespace wdx::maintenance {

// Runs `work` on a thread of its own while this thread's event loop goes on, so the window keeps
// answering and its timers keep firing; returns when the work is done and throws here whatever
// the work threw. The work must use its own database connection, never this thread's.
void runOffThread(const std::function<void()>& work);

} // namespace wdx::maintenance

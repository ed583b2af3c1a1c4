// The engine's hold in the callable-library build. Besides the record, the engine keeps working
// state of its own (the compiler's, the table of open files, the solver library's), so one record
// at a time is worked on in the process: a call on a record from a thread while another thread's
// call holds the engine waits until that call returns; a call made from inside a call-back (the
// thread that holds the engine) on another record is refused with message 216. The engine's own
// calls of its exports, and a call-back's calls on the record at work, go on.
#include <condition_variable>
#include <mutex>
#include "commands/commands.h"
#include "core/messages.h"

namespace {
std::mutex guard;
std::condition_variable freed;
bool busy = false;                                 // a thread holds the engine (under guard)
thread_local int32_t depth = 0;                    // this thread's calls in progress
thread_local const TVRTYPE* record = nullptr;      // the record they work on
thread_local bool refusing = false;                // the refusal's message is being written
}  // namespace

int32_t ENGHOLD(TVRTYPE& ctx) {
    if (depth > 0) {
        if (record == &ctx) {
            ++depth;
            return 1;
        }
        if (!refusing && INITED(ctx)) {   // the message's own SIGERROR may call again: refused quietly
            refusing = true;
            errmsh(nullptr, ctx, MSG_ENGINE_BUSY);
            refusing = false;
        }
        return 0;
    }
    {
        std::unique_lock<std::mutex> lock(guard);
        freed.wait(lock, [] { return !busy; });
        busy = true;
    }
    record = &ctx;
    depth = 1;
    return 1;
}

void ENGFREE() {
    if (--depth > 0) return;
    record = nullptr;
    {
        const std::lock_guard<std::mutex> lock(guard);
        busy = false;
    }
    freed.notify_one();
}

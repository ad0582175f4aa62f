#pragma once
// How long stretches of drawing take, measured with GL timer queries and read
// without waiting: a stretch's result comes in once the GPU has finished it,
// usually a frame or two later. A stretch counts the longer of the GPU's time
// and the wall time of its calls, since a renderer that draws on the CPU does
// much of its work inside the calls. Without timer queries a stretch ends by
// waiting for the GPU to finish, and its wall time is the result.
//
// Main thread only, with a GL context current. Query objects belong to the
// context that made them: stretches are measured in that context only, and
// the timer starts over (forgetting what was pending) once those contexts are
// gone.

#include <cstdint>
#include <deque>
#include <vector>

class ofGpuTimer {
public:
    ofGpuTimer() = default;
    ~ofGpuTimer();
    ofGpuTimer(const ofGpuTimer&) = delete;
    ofGpuTimer& operator=(const ofGpuTimer&) = delete;

    // One measured stretch: the caller's tag and the time it took.
    struct Result {
        uint64_t tag = 0;
        uint64_t nanoseconds = 0;
    };

    // True when the current context has timer queries (GL 3.3 or ARB_timer_query).
    static bool available();
    // Starts measuring the GL work that follows. False, measuring nothing,
    // without a current context, in another context than the first one
    // measured in, while a stretch is being measured, or while too many
    // results are still to come.
    bool begin();
    // Ends the stretch begun; `tag` comes back with its result.
    void end(uint64_t tag);
    bool measuring() const { return running_; }
    // The results that came in since the last call, oldest first; never waits.
    std::vector<Result> collect();
    // Deletes the queries (when their context is current) and forgets what was pending.
    void release();

private:
    struct Pending {
        unsigned int query = 0;
        uint64_t tag = 0;
        uint64_t wallNanoseconds = 0;
    };
    // Makes sure the timer may use the current context (and its queries).
    bool usable();
    std::vector<unsigned int> spare_;
    std::deque<Pending> pending_;
    // Results of stretches measured without queries, handed out by collect().
    std::vector<Result> finished_;
    unsigned int runningQuery_ = 0;
    uint64_t runningStart_ = 0;
    bool running_ = false;
    bool queries_ = false;
    const void* context_ = nullptr;
    uint64_t generation_ = 0;
};

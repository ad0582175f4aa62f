/*
 * Times stretches of GL work and hands the results out later. begin() takes a query from spare_ or
 * makes one, end() queues it in pending_ with the wall time, and collect() reads finished queries
 * from the front and returns them to spare_ for reuse. Without timer queries, end() waits for the
 * GPU and stores the wall time in finished_ instead. All three go through usable(), which ties the
 * timer to the first context it sees.
 */
#include "platform/gl/gpu_timer.h"

#include "platform/gl/gl.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "platform/time.h"
#include "platform/window.h"

namespace {

// Results still to come at most: a GPU that falls this far behind is not
// measured until it catches up.
constexpr size_t kMaxPending = 16;

const void* currentContext() { return ofHasCurrentGLContext() ? glfwGetCurrentContext() : nullptr; }

}  // namespace

ofGpuTimer::~ofGpuTimer() { release(); }

bool ofGpuTimer::available() {
    if (!ofHasCurrentGLContext()) return false;
    return GLEW_VERSION_3_3 || GLEW_ARB_timer_query;
}

bool ofGpuTimer::usable() {
    const void* context = currentContext();
    if (context == nullptr) return false;
    // The generation is compared as well as the pointer, since a new context may get the address
    // of an old one. The old query names are dropped without deleting them, because in a new
    // context they could name other objects.
    if (context_ != nullptr && generation_ != ofGetGLGeneration()) {
        // The contexts the queries lived in are gone, and the queries with them.
        spare_.clear();
        pending_.clear();
        runningQuery_ = 0;
        running_ = false;
        context_ = nullptr;
    }
    if (context_ == nullptr) {
        context_ = context;
        generation_ = ofGetGLGeneration();
        queries_ = available();
    }
    return context == context_;
}

bool ofGpuTimer::begin() {
    // usable() runs before the count is checked, so entries of a lost context are dropped first
    // and do not use up the limit.
    if (running_ || !usable() || pending_.size() >= kMaxPending) return false;
    if (queries_) {
        GLuint query = 0;
        if (!spare_.empty()) {
            query = spare_.back();
            spare_.pop_back();
        } else {
            glGenQueries(1, &query);
            if (query == 0) return false;
        }
        glBeginQuery(GL_TIME_ELAPSED, query);
        runningQuery_ = query;
    }
    runningStart_ = ofGetMonotonicTimeNanos();
    running_ = true;
    return true;
}

void ofGpuTimer::end(uint64_t tag) {
    if (!running_) return;
    running_ = false;
    if (!usable()) return;
    if (!queries_) {
        // glFinish returns only when the GPU is done, so the clock read next covers its work too.
        glFinish();
        finished_.push_back({tag, ofGetMonotonicTimeNanos() - runningStart_});
        return;
    }
    glEndQuery(GL_TIME_ELAPSED);
    pending_.push_back({runningQuery_, tag, ofGetMonotonicTimeNanos() - runningStart_});
    runningQuery_ = 0;
}

std::vector<ofGpuTimer::Result> ofGpuTimer::collect() {
    std::vector<Result> results;
    // Results in finished_ need no GL call, so they are handed out even when the context is not
    // usable.
    results.swap(finished_);
    if (!usable()) return results;
    // Queries finish in the order they were issued.
    while (!pending_.empty()) {
        // A copy, because p.query is still needed after pop_front().
        const Pending p = pending_.front();
        GLint ready = 0;
        glGetQueryObjectiv(p.query, GL_QUERY_RESULT_AVAILABLE, &ready);
        // Asking for the result of an unfinished query would block.
        if (ready == 0) break;
        GLuint64 ns = 0;
        glGetQueryObjectui64v(p.query, GL_QUERY_RESULT, &ns);
        // With 2 ms on the GPU and 5 ms spent in the calls, the result is 5 ms.
        results.push_back({p.tag, std::max(uint64_t(ns), p.wallNanoseconds)});
        pending_.pop_front();
        spare_.push_back(p.query);
    }
    return results;
}

void ofGpuTimer::release() {
    // Worked out before context_ is reset below; GL calls are made only if this holds.
    const bool own = context_ != nullptr && currentContext() == context_ && generation_ == ofGetGLGeneration();
    if (running_ && own && queries_) {
        glEndQuery(GL_TIME_ELAPSED);
        spare_.push_back(runningQuery_);
    }
    running_ = false;
    runningQuery_ = 0;
    for (const Pending& p : pending_) spare_.push_back(p.query);
    pending_.clear();
    finished_.clear();
    if (!spare_.empty() && own) glDeleteQueries(GLsizei(spare_.size()), spare_.data());
    spare_.clear();
    // Lets the next begin() settle on whichever context is current then.
    context_ = nullptr;
}

/*
 * Runs an object's threadedFunction on a std::thread and manages its start, stop and join.
 * Stopping is cooperative: it lowers a flag that the body has to poll. A separate finished flag,
 * with its condition variable, gives waits a time limit, which join lacks. Both flags live in a
 * shared State that outlives the object if the body destroys it.
 */
#include "platform/thread.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/log.h"

ofThread::~ofThread() {
    state_->running = false;
    if (!thread_.joinable()) return;
    // An object destroyed by its own thread cannot join itself.
    if (isCurrentThread()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void ofThread::startThread() {
    if (state_->running) {
        ofLogWarning("ofThread") << "cannot start: the thread is already running";
        return;
    }
    // A finished or stopped run stays joinable until joined, and assigning to a joinable
    // std::thread would terminate the program. Joining from the run's own thread could never
    // complete, hence the refusal.
    if (thread_.joinable()) {
        if (isCurrentThread()) {
            ofLogError("ofThread") << "cannot start again from its own thread";
            return;
        }
        thread_.join();
    }
    {
        std::lock_guard<std::mutex> lock(state_->finishedMutex);
        state_->finished = false;
    }
    // Raised before the thread exists, so a body looping on isThreadRunning() does not find it
    // false and leave at once.
    state_->running = true;
    try {
        thread_ = std::thread(&ofThread::run, this, state_);
        threadId_ = thread_.get_id();
    } catch (const std::system_error& e) {
        // No thread was created, so both flags go back to idle and a later startThread is
        // accepted.
        state_->running = false;
        {
            std::lock_guard<std::mutex> lock(state_->finishedMutex);
            state_->finished = true;
        }
        ofLogError("ofThread") << "cannot start: " << e.what();
    }
}

void ofThread::stopThread() { state_->running = false; }

void ofThread::waitForThread(bool callStopThread, long milliseconds) {
    if (callStopThread) stopThread();
    if (!thread_.joinable()) return;
    if (isCurrentThread()) {
        ofLogWarning("ofThread") << "a thread cannot wait for itself";
        return;
    }
    if (milliseconds != INFINITE_JOIN_TIMEOUT) {
        std::unique_lock<std::mutex> lock(state_->finishedMutex);
        // The predicate covers a body that ended before the wait began, and spurious wake-ups.
        // Negative limits other than INFINITE_JOIN_TIMEOUT become 0, a plain check.
        const bool ended = state_->finishedChanged.wait_for(
            lock, std::chrono::milliseconds(std::max(0L, milliseconds)), [&] { return state_->finished; });
        if (!ended) {
            ofLogWarning("ofThread") << "the thread did not end within " << milliseconds << " ms";
            return;
        }
    }
    // After a timed wait succeeds, only the last steps of run remain, so this join is brief.
    thread_.join();
}

void ofThread::run(ofThread* self, std::shared_ptr<State> state) {
    // The id is also stored by startThread; storing it here too means the body
    // sees it even if it asks before startThread gets there.
    self->threadId_ = std::this_thread::get_id();
    try {
        self->threadedFunction();
    } catch (const std::exception& e) {
        ofLogError("ofThread") << "the thread body threw: " << e.what();
    } catch (...) {
        ofLogError("ofThread") << "the thread body threw an unknown exception";
    }
    // The body may have destroyed the object: from here on only the shared
    // state is touched.
    state->running = false;
    {
        // Set under the mutex so the change cannot fall between a waiter's check and its sleep,
        // which would lose the notification.
        std::lock_guard<std::mutex> lock(state->finishedMutex);
        state->finished = true;
    }
    state->finishedChanged.notify_all();
}

#pragma once
// Worker threads and a queue to hand values between threads.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

// A class whose threadedFunction runs on a thread of its own, once per
// startThread. A long-running body loops while isThreadRunning() and so ends
// when stopThread is called; a one-shot body just returns. Either way the
// running flag drops when the body returns, and the object can be started again.
//
// startThread, waitForThread and the destructor are called from one
// controlling thread (usually the main thread), not from several at once.
// Exceptions leaving threadedFunction are caught and logged.
//
// A subclass whose threadedFunction uses its own members must call
// waitForThread() in its own destructor: by the time ~ofThread runs, the
// subclass's part of the object is already gone.
class ofThread {
public:
    // For waitForThread: wait as long as it takes.
    static constexpr long INFINITE_JOIN_TIMEOUT = -1;

    ofThread() = default;
    // Stops the thread and waits for it to end.
    virtual ~ofThread();
    ofThread(const ofThread&) = delete;
    ofThread& operator=(const ofThread&) = delete;

    // Runs threadedFunction on a new thread. While the previous run still has
    // its running flag up, the start is refused with a logged warning. A
    // previous run that was told to stop is waited for first.
    void startThread();
    // Lowers the running flag; the body sees it through isThreadRunning().
    // Returns at once. Any thread.
    void stopThread();
    // Stops the thread (unless `callStopThread` is false) and waits for its body
    // to return, at most `milliseconds` when that is not INFINITE_JOIN_TIMEOUT;
    // on a timeout it logs and returns with the thread still running. Called
    // from the thread itself it returns at once.
    void waitForThread(bool callStopThread = true, long milliseconds = INFINITE_JOIN_TIMEOUT);
    // True from startThread until stopThread is called or the body returns. Any thread.
    bool isThreadRunning() const { return state_->running.load(); }
    // The id of the current or last run's thread; a default id before the first start.
    std::thread::id getThreadId() const { return threadId_.load(); }
    // True when called on this object's thread.
    bool isCurrentThread() const { return std::this_thread::get_id() == threadId_.load(); }

    // The object's `mutex`, for fields shared between the body and other threads.
    void lock() { mutex.lock(); }
    void unlock() { mutex.unlock(); }
    bool tryLock() { return mutex.try_lock(); }

    // Pauses the calling thread.
    void sleep(long milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
    void yield() { std::this_thread::yield(); }

protected:
    // The thread body; the default does nothing.
    virtual void threadedFunction() {}

    std::mutex mutex;

private:
    // What the thread still writes after its body returns. The thread holds a
    // share of it, so a body that destroys its own object (the destructor then
    // detaches) never writes freed memory.
    struct State {
        std::atomic<bool> running{false};
        // Set by the thread as its last act; guarded by finishedMutex.
        bool finished = true;
        std::mutex finishedMutex;
        std::condition_variable finishedChanged;
    };
    static void run(ofThread* self, std::shared_ptr<State> state);

    std::thread thread_;
    std::atomic<std::thread::id> threadId_{};
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A queue that hands values from producer threads to consumer threads.
// Every member is safe to call from any thread.
template <class T>
class ofThreadChannel {
public:
    // Queues a value; false (and the value dropped) once the channel is closed.
    bool send(const T& value) { return push(T(value)); }
    bool send(T&& value) { return push(std::move(value)); }

    // Waits for a value. Values sent before close() are still delivered; false
    // once the channel is closed and empty.
    bool receive(T& out) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return !queue_.empty() || closed_; });
        return popLocked(out);
    }
    // Takes a value when one is waiting; never blocks.
    bool tryReceive(T& out) {
        std::lock_guard<std::mutex> lock(mutex_);
        return popLocked(out);
    }
    // Waits at most `milliseconds` for a value.
    bool tryReceive(T& out, long milliseconds) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return !queue_.empty() || closed_; });
        return popLocked(out);
    }
    // Refuses further values and wakes every waiting receiver.
    void close() {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }
    bool empty() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.empty();
    }
    size_t size() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return queue_.size();
    }

private:
    // Notifies under the lock: a receiver that takes the last value may
    // destroy the channel as soon as the lock is free.
    bool push(T&& value) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (closed_) return false;
        queue_.push_back(std::move(value));
        changed_.notify_one();
        return true;
    }
    bool popLocked(T& out) {
        if (queue_.empty()) return false;
        out = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<T> queue_;
    bool closed_ = false;
};

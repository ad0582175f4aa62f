#include "platform/thread.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "platform/log.h"

ofThread::~ofThread() {
    running_ = false;
    if (!thread_.joinable()) return;
    // An object destroyed by its own thread cannot join itself.
    if (isCurrentThread()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void ofThread::startThread() {
    if (running_) {
        ofLogWarning("ofThread") << "cannot start: the thread is already running";
        return;
    }
    if (thread_.joinable()) {
        if (isCurrentThread()) {
            ofLogError("ofThread") << "cannot start again from its own thread";
            return;
        }
        thread_.join();
    }
    {
        std::lock_guard<std::mutex> lock(finishedMutex_);
        finished_ = false;
    }
    running_ = true;
    try {
        thread_ = std::thread(&ofThread::run, this);
        threadId_ = thread_.get_id();
    } catch (const std::system_error& e) {
        running_ = false;
        {
            std::lock_guard<std::mutex> lock(finishedMutex_);
            finished_ = true;
        }
        ofLogError("ofThread") << "cannot start: " << e.what();
    }
}

void ofThread::stopThread() { running_ = false; }

void ofThread::waitForThread(bool callStopThread, long milliseconds) {
    if (callStopThread) stopThread();
    if (!thread_.joinable()) return;
    if (isCurrentThread()) {
        ofLogWarning("ofThread") << "a thread cannot wait for itself";
        return;
    }
    if (milliseconds != INFINITE_JOIN_TIMEOUT) {
        std::unique_lock<std::mutex> lock(finishedMutex_);
        const bool ended = finishedChanged_.wait_for(lock, std::chrono::milliseconds(std::max(0L, milliseconds)),
                                                     [&] { return finished_; });
        if (!ended) {
            ofLogWarning("ofThread") << "the thread did not end within " << milliseconds << " ms";
            return;
        }
    }
    thread_.join();
}

void ofThread::run() {
    // The id is also stored by startThread; storing it here too means the body
    // sees it even if it asks before startThread gets there.
    threadId_ = std::this_thread::get_id();
    try {
        threadedFunction();
    } catch (const std::exception& e) {
        ofLogError("ofThread") << "the thread body threw: " << e.what();
    } catch (...) {
        ofLogError("ofThread") << "the thread body threw an unknown exception";
    }
    running_ = false;
    {
        std::lock_guard<std::mutex> lock(finishedMutex_);
        finished_ = true;
    }
    finishedChanged_.notify_all();
}

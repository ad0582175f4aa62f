#include "platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base_test_helpers.h"

namespace {

// Loops until stopped, after telling the test it runs.
class LoopWorker : public ofThread {
public:
    ~LoopWorker() override { waitForThread(); }

    ofThreadChannel<int> started;
    std::atomic<int> loops{0};
    std::atomic<std::thread::id> bodyThread{};

protected:
    void threadedFunction() override {
        bodyThread = std::this_thread::get_id();
        started.send(1);
        while (isThreadRunning()) {
            lock();
            ++loops;
            unlock();
            yield();
        }
    }
};

// Runs once: waits for a go from the test, counts its run, returns.
class OneShotWorker : public ofThread {
public:
    ~OneShotWorker() override { waitForThread(); }

    ofThreadChannel<int> go;
    std::atomic<int> runs{0};

protected:
    void threadedFunction() override {
        int value = 0;
        go.receive(value);
        ++runs;
    }
};

TEST(Thread, StopAndWaitEndALoopingBody) {
    LoopWorker worker;
    EXPECT_FALSE(worker.isThreadRunning());
    worker.startThread();
    int value = 0;
    ASSERT_TRUE(worker.started.receive(value));
    EXPECT_TRUE(worker.isThreadRunning());
    EXPECT_NE(worker.getThreadId(), std::this_thread::get_id());
    EXPECT_EQ(worker.getThreadId(), worker.bodyThread.load());
    EXPECT_FALSE(worker.isCurrentThread());

    worker.waitForThread();
    EXPECT_FALSE(worker.isThreadRunning());
    EXPECT_TRUE(worker.tryLock());
    worker.unlock();
}

TEST(Thread, AOneShotBodyEndsByItselfAndCanRunAgain) {
    OneShotWorker worker;
    for (int run = 1; run <= 3; ++run) {
        worker.startThread();
        worker.go.send(1);
        worker.waitForThread(false);
        EXPECT_FALSE(worker.isThreadRunning());
        EXPECT_EQ(worker.runs, run);
    }
}

TEST(Thread, StartingWhileRunningIsRefused) {
    OneShotWorker worker;
    worker.startThread();
    morvane::test::LogCapture log;
    worker.startThread();
    EXPECT_TRUE(log.has(OF_LOG_WARNING, "ofThread"));
    worker.go.send(1);
    worker.waitForThread(false);
    EXPECT_EQ(worker.runs, 1);
}

TEST(Thread, WaitingWithATimeoutLeavesABlockedThreadRunning) {
    OneShotWorker worker;
    worker.startThread();
    {
        morvane::test::LogCapture log;
        worker.waitForThread(false, 5);
        EXPECT_TRUE(log.has(OF_LOG_WARNING, "ofThread"));
    }
    EXPECT_TRUE(worker.isThreadRunning()) << "the body is still waiting for its go";
    worker.go.send(1);
    worker.waitForThread(false, 60000);
    EXPECT_FALSE(worker.isThreadRunning());
    EXPECT_EQ(worker.runs, 1);
}

TEST(Thread, AThrowingBodyIsLoggedAndEnds) {
    class Thrower : public ofThread {
    public:
        ~Thrower() override { waitForThread(); }

    protected:
        void threadedFunction() override { throw std::runtime_error("boom"); }
    };
    morvane::test::LogCapture log;
    Thrower thrower;
    thrower.startThread();
    thrower.waitForThread(false);
    EXPECT_FALSE(thrower.isThreadRunning());
    ASSERT_TRUE(log.has(OF_LOG_ERROR, "ofThread"));
}

TEST(Thread, DestroyingARunningThreadStopsAndJoinsIt) {
    // The body touches only the base class once it has started, so the base
    // destructor alone may end it. Its end is recorded outside the object.
    class BaseOnly : public ofThread {
    public:
        ofThreadChannel<int> started;
        std::atomic<bool>* ended = nullptr;

    protected:
        void threadedFunction() override {
            std::atomic<bool>* flag = ended;
            started.send(1);
            while (isThreadRunning()) yield();
            flag->store(true);
        }
    };
    std::atomic<bool> ended{false};
    auto worker = std::make_unique<BaseOnly>();
    worker->ended = &ended;
    worker->startThread();
    int value = 0;
    ASSERT_TRUE(worker->started.receive(value));
    EXPECT_FALSE(ended.load());
    worker.reset();
    EXPECT_TRUE(ended.load()) << "the destructor stopped the body and waited for it";
}

// A body that destroys its own object: the destructor cannot join and lets
// the thread go; what the thread does after the body must not touch the freed
// object (the sanitizer build sees any such write).
TEST(Thread, ABodyMayDestroyItsOwnObject) {
    class SelfDestroying : public ofThread {
    public:
        ofThreadChannel<int>* done = nullptr;
        ofThreadChannel<int> go;

    protected:
        void threadedFunction() override {
            ofThreadChannel<int>* channel = done;
            // Only once startThread has returned: it still writes the object.
            int value = 0;
            go.receive(value);
            delete this;
            channel->send(1);
        }
    };
    ofThreadChannel<int> done;
    auto* worker = new SelfDestroying();
    worker->done = &done;
    worker->startThread();
    worker->go.send(1);
    int value = 0;
    ASSERT_TRUE(done.receive(value));
    // Give the detached thread time to finish its last steps while the test
    // process (and the sanitizer watching it) still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(ThreadChannel, DeliversInOrderAcrossThreadsThenReportsClosed) {
    ofThreadChannel<std::string> channel;
    std::thread producer([&] {
        for (int i = 0; i < 1000; ++i) channel.send(std::to_string(i));
        channel.close();
    });
    std::vector<std::string> received;
    std::string value;
    while (channel.receive(value)) received.push_back(value);
    producer.join();

    ASSERT_EQ(received.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(received[size_t(i)], std::to_string(i));
    EXPECT_FALSE(channel.send("late")) << "a closed channel takes nothing";
    EXPECT_FALSE(channel.tryReceive(value));
}

TEST(ThreadChannel, NonBlockingReceive) {
    ofThreadChannel<int> channel;
    int value = 0;
    EXPECT_FALSE(channel.tryReceive(value));
    EXPECT_FALSE(channel.tryReceive(value, 1));
    EXPECT_TRUE(channel.empty());

    channel.send(7);
    channel.send(8);
    EXPECT_EQ(channel.size(), 2u);
    channel.close();
    // Values sent before the close are still handed out.
    ASSERT_TRUE(channel.tryReceive(value));
    EXPECT_EQ(value, 7);
    ASSERT_TRUE(channel.receive(value));
    EXPECT_EQ(value, 8);
    EXPECT_FALSE(channel.receive(value)) << "closed and empty: no wait";
}

TEST(ThreadChannel, CloseWakesAWaitingReceiver) {
    ofThreadChannel<int> channel;
    std::atomic<bool> answered{false};
    std::atomic<bool> result{true};
    std::thread receiver([&] {
        int value = 0;
        result = channel.receive(value);
        answered = true;
    });
    channel.close();
    receiver.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(result);
}

}  // namespace

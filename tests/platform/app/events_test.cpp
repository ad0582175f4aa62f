/*
 * Exercises ofEvent through its visible effects: the order in which listeners run, a listener
 * ending the round, and removal while a round is under way. Each test builds its own event,
 * registers listeners that record their calls, then runs notify and compares the record, so
 * nothing carries over between tests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/events.h"

namespace {

TEST(Events, ListenersRunByPriorityThenByAddOrder) {
    ofEvent<ofKeyEventArgs> event;
    std::vector<std::string> order;
    // Added out of order on purpose: plain insertion order would give after-1, app, before,
    // after-2 and fail the comparison.
    event.add(std::function<void(ofKeyEventArgs&)>([&](ofKeyEventArgs&) { order.push_back("after-1"); }),
              OF_EVENT_ORDER_AFTER_APP);
    event.add(std::function<void(ofKeyEventArgs&)>([&](ofKeyEventArgs&) { order.push_back("app"); }), OF_EVENT_ORDER_APP);
    event.add(std::function<void(ofKeyEventArgs&)>([&](ofKeyEventArgs&) { order.push_back("before"); }),
              OF_EVENT_ORDER_BEFORE_APP);
    event.add(std::function<void(ofKeyEventArgs&)>([&](ofKeyEventArgs&) { order.push_back("after-2"); }),
              OF_EVENT_ORDER_AFTER_APP);
    ofKeyEventArgs args;
    EXPECT_FALSE(event.notify(args));
    EXPECT_EQ(order, (std::vector<std::string>{"before", "app", "after-1", "after-2"}));
}

TEST(Events, ListenerReturningTrueStopsTheEvent) {
    ofEvent<ofMouseEventArgs> event;
    int later = 0;
    event.add(std::function<bool(ofMouseEventArgs&)>([](ofMouseEventArgs&) { return true; }), 10);
    event.add(std::function<void(ofMouseEventArgs&)>([&](ofMouseEventArgs&) { ++later; }), 20);
    ofMouseEventArgs args;
    EXPECT_TRUE(event.notify(args));
    EXPECT_EQ(later, 0);
}

TEST(Events, RemovingDuringNotifyTakesEffectNextTime) {
    ofEvent<ofEventArgs> event;
    int calls = 0;
    ofEvent<ofEventArgs>::Id second = 0;
    // Captures second by reference because the id exists only after the next add; it is read when
    // notify runs.
    event.add(std::function<void(ofEventArgs&)>([&](ofEventArgs&) { event.remove(second); }), 1);
    second = event.add(std::function<void(ofEventArgs&)>([&](ofEventArgs&) { ++calls; }), 2);
    ofEventArgs args;
    event.notify(args);
    EXPECT_EQ(calls, 1);
    event.notify(args);
    // The second round calls remove again with an id already gone, which must do no harm; only the
    // remover is left.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(event.size(), 1u);
}

struct Listener {
    std::vector<int> keys;
    void onKey(ofKeyEventArgs& a) { keys.push_back(a.key); }
};

TEST(Events, MemberFunctionListener) {
    ofEvent<ofKeyEventArgs> event;
    Listener l;
    ofAddListener(event, &l, &Listener::onKey, OF_EVENT_ORDER_AFTER_APP);
    ofKeyEventArgs args;
    args.key = 26;
    event.notify(args);
    EXPECT_EQ(l.keys, std::vector<int>{26});
}

}  // namespace

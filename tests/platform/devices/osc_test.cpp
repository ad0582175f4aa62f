#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/osc.h"

namespace {

// Waits until the receiver has a message or a second has passed.
bool waitForMessage(ofxOscReceiver& r, ofxOscMessage& m) {
    for (int i = 0; i < 200; ++i) {
        if (r.getNextMessage(m)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A free loopback port, found by binding port 0.
int freePort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

TEST(Osc, MessageRoundTripOverLoopback) {
    const int port = freePort();
    ofxOscReceiver receiver;
    ASSERT_TRUE(receiver.setup("0.0.0.0", port));
    ofxOscSender sender;
    ASSERT_TRUE(sender.setup("127.0.0.1", port, false));

    ofxOscMessage out;
    out.setAddress("/setactiverender");
    out.addFloatArg(3.0f);
    out.addIntArg(-7);
    out.addStringArg("box name");
    out.addBoolArg(true);
    ASSERT_TRUE(sender.sendMessage(out));

    ofxOscMessage in;
    ASSERT_TRUE(waitForMessage(receiver, in));
    EXPECT_EQ(in.getAddress(), "/setactiverender");
    ASSERT_EQ(in.getNumArgs(), 4u);
    EXPECT_EQ(in.getArgType(0), OFXOSC_TYPE_FLOAT);
    EXPECT_FLOAT_EQ(in.getArgAsFloat(0), 3.0f);
    EXPECT_EQ(in.getArgAsInt(1), -7);
    EXPECT_EQ(in.getArgAsString(2), "box name");
    EXPECT_TRUE(in.getArgAsBool(3));
    EXPECT_EQ(in.getRemoteHost(), "127.0.0.1");
    EXPECT_FALSE(receiver.hasWaitingMessages());
}

TEST(Osc, MalformedPacketsAreDroppedAndListeningGoesOn) {
    const int port = freePort();
    ofxOscReceiver receiver;
    ASSERT_TRUE(receiver.setup("0.0.0.0", port));

    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const char garbage[] = "/abc\0\0\0\0,ffff\0\0\0\1";  // claims four floats, carries less than one
    sendto(fd, garbage, sizeof garbage - 1, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(fd);

    ofxOscSender sender;
    ASSERT_TRUE(sender.setup("127.0.0.1", port, false));
    ofxOscMessage ok;
    ok.setAddress("/after");
    sender.sendMessage(ok);

    ofxOscMessage in;
    ASSERT_TRUE(waitForMessage(receiver, in));
    EXPECT_EQ(in.getAddress(), "/after");
}

TEST(Osc, PortInUseAndBadPortsAreReportedNotThrown) {
    const int port = freePort();
    ofxOscReceiver first;
    ASSERT_TRUE(first.setup("0.0.0.0", port));
    ofxOscReceiver second;
    EXPECT_FALSE(second.setup("0.0.0.0", port));
    EXPECT_FALSE(second.isListening());
    EXPECT_FALSE(second.setup("0.0.0.0", 0));
    ofxOscSender sender;
    EXPECT_FALSE(sender.setup("localhost", 0));
    ofxOscMessage m;
    m.setAddress("/x");
    EXPECT_FALSE(sender.sendMessage(m));
}

TEST(Osc, ArgumentsConvertBetweenKinds) {
    ofxOscMessage m;
    m.addStringArg("2.5");
    m.addFloatArg(4.75f);
    EXPECT_FLOAT_EQ(m.getArgAsFloat(0), 2.5f);
    EXPECT_EQ(m.getArgAsInt(1), 4);
    EXPECT_EQ(m.getArgAsString(1), "4.75");
    EXPECT_EQ(m.getArgAsFloat(9), 0.0f) << "missing argument";
}

}  // namespace

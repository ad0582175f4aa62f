/*
 * Sends OSC packets over UDP on the loopback address and checks what a receiver hands out, counts
 * as malformed or reports as an error. Well-formed messages mostly go through the sender, while
 * broken packets and hand-built bundles are sent as raw bytes. A dropped packet leaves nothing to
 * wait for, so a good message follows it and has to be the next one out. This needs the receiver
 * set up before anything is sent to it, and datagrams that arrive in the order they were sent.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <unistd.h>

#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/osc.h"
#include "support/osc_peer.h"

extern char** environ;

namespace {

using namespace morvane::test;

// Bytes from hex digits; spaces are ignored.
std::vector<char> fromHex(const std::string& hex) {
    std::vector<char> out;
    std::string digits;
    for (char c : hex)
        if (c != ' ') digits += c;
    // Two digits make one byte, so "2f61" gives 0x2f and 0x61. The bound i + 1 drops an odd last
    // digit, and a pair that does not start with a hex digit makes std::stoi throw.
    for (size_t i = 0; i + 1 < digits.size(); i += 2) out.push_back(char(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

// Calls stop() on another thread; true when it returned within five seconds
// (a hang detector: the bound the receiver promises is far smaller).
bool stopsInTime(ofxOscReceiver& receiver) {
    // A future from std::async waits in its destructor until the task ends. If stop() hangs,
    // returning from here would hang as well.
    auto done = std::async(std::launch::async, [&] { receiver.stop(); });
    const bool returned = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) {
        // The test has failed; leave the process rather than wait forever.
        ADD_FAILURE() << "stop() did not return";
        // _Exit runs no destructors, so the future cannot block. It also ends the whole test
        // program, and the tests after this one do not run.
        std::_Exit(1);
    }
    return returned;
}

// A receiver on a free port and a sender to it.
class OscLoopback : public ::testing::Test {
protected:
    void SetUp() override {
        port = freePort();
        // A failed assertion in SetUp makes gtest skip the test body, so the tests can rely on
        // both ends being open.
        ASSERT_TRUE(receiver.setup("0.0.0.0", port));
        ASSERT_TRUE(sender.setup("127.0.0.1", port, false));
    }
    int port = 0;
    ofxOscReceiver receiver;
    ofxOscSender sender;
};

TEST_F(OscLoopback, MessageRoundTripOverLoopback) {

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
    // One packet sent gives exactly one message, with nothing left queued behind it.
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
    // The final terminator is left out, so 17 bytes go out: 8 for the address, 8 for the type tags
    // and a single argument byte where four floats need 16.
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
    // The port asked for and why it could not be opened stay known, for the
    // SETTINGS screen to show and the settings file to keep.
    EXPECT_EQ(second.getPort(), port);
    EXPECT_NE(second.getLastError().find("in use"), std::string::npos) << second.getLastError();
    EXPECT_TRUE(first.getLastError().empty());
    // Port 0 has to be refused: a plain bind would accept it and let the system choose a port
    // nobody knows.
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
    // The fraction is cut off, not rounded: 4.75 reads as 4, not 5.
    EXPECT_EQ(m.getArgAsInt(1), 4);
    EXPECT_EQ(m.getArgAsString(1), "4.75");
    EXPECT_EQ(m.getArgAsFloat(9), 0.0f) << "missing argument";
}

// Datagrams a hostile peer can send. Each one is dropped whole or in part,
// and the message sent after it still arrives.
TEST_F(OscLoopback, HostilePacketsLeaveTheListenerWorking) {
    struct Case {
        const char* name;
        const char* hex;
    };
    // In the wrapping case the size field sits at bytes 16 to 19. Adding fffffffc to position 20
    // in 32 bits gives 16 again, so a reader without a range check would read the same field
    // forever.
    const Case cases[] = {
        {"blob size past the end", "2f000000 2c626200 00fffff0"},
        {"bundle element size that wraps", "2362756e646c6500 0000000000000000 fffffffc"},
        {"bundle element size past the end", "2362756e646c6500 0000000000000000 00000100 2f780000"},
        {"bundle element size of zero", "2362756e646c6500 0000000000000000 00000000"},
        {"bundle element size not a multiple of four", "2362756e646c6500 0000000000000000 00000003 2f780000"},
        {"bundle cut inside its time tag", "2362756e646c6500 00000000"},
        {"address without its end", "2f616263"},
        {"type tags claim more than is there", "2f616263 00000000 2c696969 00000000 00000001"},
        {"string argument without its end", "2f780000 2c730000 61626364"},
        {"not a multiple of four", "2f780000 2c00"},
        {"no leading slash", "78797a00 2c000000"},
    };
    int index = 0;
    for (const auto& c : cases) {
        sendRaw(port, fromHex(c.hex));
        ofxOscMessage after;
        after.setAddress("/after");
        // The number differs for each case, so a late message from an earlier case cannot pass for
        // this one.
        after.addIntArg(++index);
        ASSERT_TRUE(sender.sendMessage(after));
        ofxOscMessage in;
        ASSERT_TRUE(waitForMessage(receiver, in)) << c.name;
        EXPECT_EQ(in.getAddress(), "/after") << c.name;
        EXPECT_EQ(in.getArgAsInt(0), index) << c.name << ": nothing of the hostile packet may arrive";
    }
    // Each bad packet counts once and the good messages in between add nothing. The last "/after"
    // has already arrived, so the packets sent before it have been handled.
    EXPECT_EQ(receiver.getMalformedCount(), std::size(cases));
    EXPECT_TRUE(stopsInTime(receiver));
    EXPECT_FALSE(receiver.isListening());
}

TEST(Osc, BundlesDeliverTheirMessagesInOrderAndNestingIsBounded) {
    // A bundle of "/a" and a nested bundle holding "/b" with an int argument.
    const std::string messageA = "2f610000 2c000000";
    const std::string messageB = "2f620000 2c690000 0000002a";
    const std::string nested = "2362756e646c6500 0000000000000001 0000000c " + messageB;
    // The element sizes are written by hand and must follow the contents: 8 bytes for "/a", and
    // hex 20 for the nested bundle, which is 16 of header, 4 of size and the 12 of "/b".
    const std::string outer = "2362756e646c6500 0000000000000001 00000008 " + messageA + " 00000020 " + nested;
    const int port = freePort();
    ofxOscReceiver receiver;
    ASSERT_TRUE(receiver.setup("127.0.0.1", port));
    sendRaw(port, fromHex(outer));
    ofxOscMessage in;
    ASSERT_TRUE(waitForMessage(receiver, in));
    EXPECT_EQ(in.getAddress(), "/a");
    ASSERT_TRUE(waitForMessage(receiver, in));
    EXPECT_EQ(in.getAddress(), "/b");
    EXPECT_EQ(in.getArgAsInt(0), 42);
    EXPECT_EQ(receiver.getMalformedCount(), 0u);

    // A message wrapped in more bundles than the limit is dropped.
    std::vector<char> deep = fromHex(messageA);
    // Each round adds 16 bytes of header and 4 of size around the last result, so the 8-byte
    // message grows to 408 bytes.
    for (int i = 0; i < 20; ++i) {
        std::vector<char> wrapped = fromHex("2362756e646c6500 0000000000000001");
        const uint32_t n = uint32_t(deep.size());
        // OSC sizes are big-endian, so the highest byte goes first: 8 becomes 00 00 00 08, and 28
        // in the next round 00 00 00 1c.
        for (int k = 3; k >= 0; --k) wrapped.push_back(char((n >> (8 * k)) & 0xff));
        wrapped.insert(wrapped.end(), deep.begin(), deep.end());
        deep = std::move(wrapped);
    }
    sendRaw(port, deep);
    sendRaw(port, fromHex(messageB));
    ASSERT_TRUE(waitForMessage(receiver, in));
    EXPECT_EQ(in.getAddress(), "/b");
    // The whole nest counts as one malformed packet, not one for each level.
    EXPECT_EQ(receiver.getMalformedCount(), 1u);
}

TEST(Osc, StopEndsWhileAPeerFloodsThePort) {
    const int port = freePort();
    ofxOscReceiver receiver;
    ASSERT_TRUE(receiver.setup("0.0.0.0", port));
    std::atomic<bool> flooding{true};
    std::thread flood([&] {
        const std::vector<char> spin = fromHex("2362756e646c6500 0000000000000000 fffffffc");
        const std::vector<char> valid = fromHex("2f610000 2c000000");
        while (flooding) {
            sendRaw(port, spin);
            sendRaw(port, valid);
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // This must stay a non-fatal check. Leaving the test before flood is joined would destroy a
    // running std::thread, which ends the program.
    EXPECT_TRUE(stopsInTime(receiver));
    // Cleared only after stop() has returned, so packets keep coming for as long as it runs.
    flooding = false;
    flood.join();
    // Valid messages were part of the flood, yet none may still be waiting once the receiver has
    // stopped.
    EXPECT_FALSE(receiver.hasWaitingMessages());
}

TEST_F(OscLoopback, NetworkNumbersBeyondIntegerRangeClamp) {
    ofxOscMessage out;
    out.setAddress("/n");
    out.addFloatArg(1e30f);
    out.addDoubleArg(-1e300);
    out.addFloatArg(std::numeric_limits<float>::quiet_NaN());
    out.addInt64Arg(std::numeric_limits<int64_t>::max());
    ASSERT_TRUE(sender.sendMessage(out));
    ofxOscMessage in;
    ASSERT_TRUE(waitForMessage(receiver, in));
    // Casting a floating-point value outside the integer's range is undefined in C++, so the
    // limits have to be applied before the cast.
    EXPECT_EQ(in.getArgAsInt(0), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(in.getArgAsInt64(0), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(in.getArgAsInt(1), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(in.getArgAsInt64(1), std::numeric_limits<int64_t>::min());
    // NaN compares false with both limits, so clamping alone would not catch it; it has to read as
    // 0.
    EXPECT_EQ(in.getArgAsInt(2), 0);
    EXPECT_EQ(in.getArgAsInt64(3), std::numeric_limits<int64_t>::max());
    // Simply keeping the low 32 bits of the largest 64-bit value would give -1 here.
    EXPECT_EQ(in.getArgAsInt(3), std::numeric_limits<int32_t>::max());
}

// liblo's command-line tools as the outside peer, both ways.
TEST(Osc, ExternalPeerSendsAndReceives) {
    const int port = freePort();
    ofxOscReceiver receiver;
    ASSERT_TRUE(receiver.setup("0.0.0.0", port));
    // Four type letters but three values: T is true by its tag alone and takes no value, yet it
    // still counts as an argument below.
    Peer send({"oscsend", "127.0.0.1", std::to_string(port), "/from/peer", "ifsT", "3", "2.5", "two words"});
    ASSERT_EQ(send.wait(), 0);
    ofxOscMessage in;
    ASSERT_TRUE(waitForMessage(receiver, in));
    EXPECT_EQ(in.getAddress(), "/from/peer");
    ASSERT_EQ(in.getNumArgs(), 4u);
    EXPECT_EQ(in.getArgAsInt(0), 3);
    EXPECT_FLOAT_EQ(in.getArgAsFloat(1), 2.5f);
    EXPECT_EQ(in.getArgAsString(2), "two words");
    EXPECT_TRUE(in.getArgAsBool(3));

    const int dumpPort = freePort();
    Peer dump({"oscdump", "-L", std::to_string(dumpPort)});
    ofxOscSender sender;
    ASSERT_TRUE(sender.setup("127.0.0.1", dumpPort, false));
    ofxOscMessage out;
    out.setAddress("/to/peer");
    out.addIntArg(-7);
    out.addStringArg("x y");
    out.addBoolArg(false);
    // oscdump may not listen yet: send until it has printed the message, for
    // at most 30 seconds.
    std::string line;
    for (int i = 0; i < 300 && line.empty(); ++i) {
        // The result is not checked, because a send may fail or get lost while nothing listens on
        // the port yet.
        sender.sendMessage(out);
        line = dump.lineWith("/to/peer", std::chrono::milliseconds(100));
    }
    // The false argument shows only as the F in the type tags, so just two values follow them. If
    // no line came in time, line is empty and this check fails.
    EXPECT_NE(line.find("/to/peer isF -7 \"x y\""), std::string::npos) << line;
}

}  // namespace

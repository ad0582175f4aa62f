// The application's OSC path against real sockets: messages from liblo's
// oscsend (and from our own sender, for values oscsend cannot write) reach the
// canvas through the receiver, compositions load only from savefiles/, and the
// broadcast arrives at oscdump.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "composition/canvas_fixture.h"
#include "control/osc/OscBridge.h"
#include "platform/log.h"
#include "support/log_capture.h"
#include "support/osc_peer.h"

namespace {

using namespace morvane::test;

// OSC runs in both directions here between a canvas and sockets on the local machine. Outgoing,
// box parameters become a list of messages, which the tests inspect directly or send on and count.
// Incoming, a message changes the canvas only when the receiver is polled, so tests send first,
// then dispatch the exact number they expect, then look at the canvas. A load request comes back
// through a callback, which moves the session path once the composition has really loaded.
RKbox* paramBox(const std::string& name) {
    auto* b = new RKbox();
    b->nombre = name;
    b->parameters.addFloat(0.5f, "amount", false);
    b->parameters.addBool(true, "flag");
    return b;
}

TEST(OscBroadcast, ModeOneNamesEveryRootParameterModeTwoTheSelectedBoxByIndex) {
    RKboxgroup canvas;
    canvas.boxes = {paramBox("A"), paramBox("B")};
    canvas.boxes[1]->parameters.setValue(0.25f, 0);
    canvas.boxes[1]->parameters.setBool(false, 1);
    struct Case {
        bool mode1, mode2;
        int32_t selected;
        std::vector<std::string> addresses;
    };
    // With both modes on, the named addresses come first and the indexed ones follow, giving 4 + 2
    // messages. A selection of -1, or of 2 with two boxes, adds no indexed messages.
    const std::vector<Case> cases = {
        {true, true, 1, {"A/amount", "A/flag", "B/amount", "B/flag", "v0", "v1"}},
        {true, false, 1, {"A/amount", "A/flag", "B/amount", "B/flag"}},
        {false, true, 0, {"v0", "v1"}},
        {false, true, -1, {}},
        {false, true, 2, {}},
        {false, false, 0, {}},
    };
    for (const Case& c : cases) {
        canvas.openNum = c.selected;
        const std::vector<ofxOscMessage> out = makeOscBroadcast(canvas, c.mode1, c.mode2);
        std::vector<std::string> addresses;
        for (const ofxOscMessage& m : out) addresses.push_back(m.getAddress());
        EXPECT_EQ(addresses, c.addresses) << c.mode1 << c.mode2 << " selected " << c.selected;
        for (const ofxOscMessage& m : out) {
            ASSERT_EQ(m.getNumArgs(), 1u);
            // In paramBox the flag is the second parameter, so it goes out as <name>/flag in one
            // mode and as v1 in the other. Booleans travel as the OSC true and false type tags,
            // not as numbers.
            const bool isFlag = m.getAddress().find("flag") != std::string::npos || m.getAddress() == "v1";
            if (isFlag) {
                EXPECT_TRUE(m.getArgType(0) == OFXOSC_TYPE_TRUE || m.getArgType(0) == OFXOSC_TYPE_FALSE);
            } else {
                EXPECT_EQ(m.getArgType(0), OFXOSC_TYPE_FLOAT);
            }
        }
    }
    // Box B was set to 0.25 and false above while A kept 0.5 and true, so these values show that
    // v0 and v1 follow the selection.
    canvas.openNum = 1;
    const std::vector<ofxOscMessage> v = makeOscBroadcast(canvas, false, true);
    EXPECT_FLOAT_EQ(v[0].getArgAsFloat(0), 0.25f);
    EXPECT_EQ(v[1].getArgType(0), OFXOSC_TYPE_FALSE);
}

TEST(OscBroadcast, NothingIsSentWithoutADestination) {
    RKboxgroup canvas;
    canvas.boxes = {paramBox("A")};
    ofxOscSender none;
    EXPECT_EQ(sendOscBroadcast(none, canvas, true, true), 0);
    ofxOscSender portZero;
    EXPECT_FALSE(portZero.setup("127.0.0.1", 0, false));
    EXPECT_EQ(sendOscBroadcast(portZero, canvas, true, true), 0);
    // The result of setup is not checked for an empty host; what counts is that no message goes
    // out.
    ofxOscSender emptyHost;
    emptyHost.setup("", freePort(), false);
    EXPECT_EQ(sendOscBroadcast(emptyHost, canvas, true, true), 0);
}

// Receiver and sender share one free port, so a test can send from this process or through oscsend
// and both end up in the same queue. Three boxes A, B and C are the state that refused commands
// must leave alone.
class OscBridge : public CanvasOnDataFolder {
protected:
    OscBridge() : CanvasOnDataFolder("osc_bridge_") {}
    void SetUp() override {
        CanvasOnDataFolder::SetUp();
        port = freePort();
        ASSERT_TRUE(receiver.setup("127.0.0.1", port));
        ASSERT_TRUE(sender.setup("127.0.0.1", port, false));
        for (const char* name : {"A", "B", "C"}) canvas.boxes.push_back(make("shaders/generative/solid_color.frag", name));
        sessionPath = "savefiles/data.xml";
    }
    // Dispatches until `count` messages were taken, for at most 30 seconds
    // (the peers are programs of their own, slow to start on a loaded machine).
    int dispatch(int count) {
        int taken = 0;
        for (int i = 0; i < 6000 && taken < count; ++i) {
            // One poll may take several messages, so the total can pass the count asked for. Tests
            // compare it for equality, which also catches a message nobody expected.
            taken += dispatchOscMessages(receiver, canvas, [&](const std::string& path) {
                // The path moves only after a successful load, so a failed one leaves the session
                // pointing at the previous file.
                if (canvas.loadComposition(path)) sessionPath = path;
            });
            if (taken < count) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return taken;
    }
    void oscsend(std::vector<std::string> args) {
        // Three items go in front, so the OSC address given by the caller ends up at args[3], the
        // one named on failure.
        args.insert(args.begin(), {"oscsend", "127.0.0.1", std::to_string(port)});
        Peer peer(args);
        // Waiting for the program to end keeps successive sends in order. A failed ASSERT leaves
        // this helper but not the calling test.
        ASSERT_EQ(peer.wait(), 0) << args[3];
    }

    int port = 0;
    ofxOscReceiver receiver;
    ofxOscSender sender;
    std::string sessionPath;
};

TEST_F(OscBridge, CommandsFromAnOutsidePeerSteerTheCanvas) {
    // The four arguments arrive as a float, an integer, a string and nothing, and each is read as
    // a number. 2.5 is floored to box 2, the last of three, so the later /nextshader wraps round
    // to box 0.
    oscsend({"/setactiverender", "f", "2.5"});
    oscsend({"/B/onoff", "i", "0"});
    oscsend({"/setdurationgalleryms", "s", "1500"});
    oscsend({"/nextshader"});  // no argument reads 0
    ASSERT_EQ(dispatch(4), 4);
    EXPECT_EQ(activeIndex, 2);
    EXPECT_FALSE(canvas.boxes[1]->getOnoff());
    EXPECT_FLOAT_EQ(canvas.getGalleryDurationMs(), 1500.0f);
    EXPECT_EQ(canvas.openNum, 0) << "stepped on from the active box";
}

TEST_F(OscBridge, ArgumentsThatAreNoUsableNumberAreIgnored) {
    canvas.setGalleryDurationMs(100.0f);
    const double inf = std::numeric_limits<double>::infinity();
    // 1e300 and -1e39 are finite as doubles but beyond the range of a float, about 3.4e38, so they
    // must be caught as well as the infinities.
    for (double v : {std::nan(""), inf, -inf, 1e300, -1e39}) {
        ofxOscMessage m;
        m.setAddress("/setdurationgalleryms");
        m.addDoubleArg(v);
        ASSERT_TRUE(sender.sendMessage(m));
    }
    // "1e999" overflows even a double, so the text form needs the same check after parsing.
    for (const char* text : {"nan", "inf", "1e999"}) {
        ofxOscMessage m;
        m.setAddress("/setdurationgalleryms");
        m.addStringArg(text);
        ASSERT_TRUE(sender.sendMessage(m));
    }
    // An ignored message still counts as taken: five doubles and three strings make 8.
    ASSERT_EQ(dispatch(8), 8);
    EXPECT_FLOAT_EQ(canvas.getGalleryDurationMs(), 100.0f);

    // Garbage, wrong types and a long address leave the path working.
    const uint64_t malformedBefore = receiver.getMalformedCount();
    // Neither packet is valid OSC. Three bytes is not a multiple of four; the 4000-byte one has a
    // legal size but starts neither an address nor a bundle.
    sendRaw(port, {'x', 'y', 'z'});
    sendRaw(port, std::vector<char>(4000, '\x7f'));
    ofxOscMessage longAddress;
    longAddress.setAddress("/" + std::string(4000, 'a') + "/amount");
    longAddress.addFloatArg(1.0f);
    ASSERT_TRUE(sender.sendMessage(longAddress));
    ofxOscMessage word;
    word.setAddress("/setactiverender");
    word.addStringArg("two");
    ASSERT_TRUE(sender.sendMessage(word));  // reads 0
    oscsend({"/setdurationgalleryms", "i", "2000"});
    // Just the three well-formed messages are counted here; the two raw packets show up in the
    // malformed counter below.
    ASSERT_EQ(dispatch(3), 3);
    EXPECT_FLOAT_EQ(canvas.getGalleryDurationMs(), 2000.0f);
    EXPECT_EQ(activeIndex, 0);
    EXPECT_GE(receiver.getMalformedCount(), malformedBefore + 2);
}

TEST_F(OscBridge, LinesAboutAHugeAddressRepeatOnlyItsEnds) {
    std::vector<std::string> lines;
    // Console lines and log records come by separate routes, so both are gathered and later merged
    // into one list for the checks.
    ofSetConsoleSink([&](const std::string& line) { lines.push_back(line); });
    morvane::test::LogCapture log;
    // The address is 60008 bytes long, which still fits in a single UDP datagram.
    const std::string huge = "/" + std::string(60000, 'a') + "/amount";
    struct Case {
        const char* name;
        std::string address;
        double argument;
    };
    const Case cases[] = {
        {"a command", huge, 1.0},
        {"a number that is none", huge, std::nan("")},
        {"a load of a huge name", "/load" + std::string(60000, 'b') + ".xml", 1.0},
    };
    for (const Case& c : cases) {
        ofxOscMessage m;
        m.setAddress(c.address);
        m.addDoubleArg(c.argument);
        ASSERT_TRUE(sender.sendMessage(m)) << c.name;
    }
    ASSERT_EQ(dispatch(3), 3);
    // The sink refers to the local list, so it is removed before that list goes out of scope.
    ofSetConsoleSink({});
    for (const LogCapture::Line& line : log.lines) lines.push_back(line.module + ": " + line.message);

    // Each message still gets its line, naming both ends of what came in.
    int arrivals = 0;
    for (const std::string& line : lines) {
        // An address repeated in full would take over 60000 bytes, so this bound fails as soon as
        // one line forgets to shorten it.
        EXPECT_LT(line.size(), 1024u) << line.substr(0, 80);
        // rfind with position 0 tests for a prefix, so other lines that merely mention the text
        // are not counted as arrivals.
        if (line.rfind("LLEGA OSC  ", 0) == 0) {
            ++arrivals;
            EXPECT_NE(line.find(" bytes cut]"), std::string::npos) << line.substr(0, 80);
        }
    }
    EXPECT_EQ(arrivals, 3);
    const auto has = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    };
    // The start and the end of the address are looked for separately because the middle has been
    // cut out.
    EXPECT_TRUE(has("LLEGA OSC  /aaaa"));
    EXPECT_TRUE(has("aaa/amount"));
    EXPECT_TRUE(has("is not a usable number"));
    EXPECT_TRUE(has("bbb.xml"));
    EXPECT_EQ(canvas.getBoxNames(), (std::vector<std::string>{"A", "B", "C"}));
}

// An address is repeated in a console line and in warnings; its control
// characters are shown as escapes, so a newline cannot start a forged line
// and an escape sequence cannot reach the terminal.
TEST_F(OscBridge, ControlCharactersOfAnAddressAreEscapedInItsLines) {
    std::vector<std::string> lines;
    ofSetConsoleSink([&](const std::string& line) { lines.push_back(line); });
    morvane::test::LogCapture log;
    // The doubled backslashes in the expected text stand for a visible backslash, so a newline
    // must appear as the two characters \n. The cases take different routes: a plain command, an
    // argument that is no number, a load refused for its path, and a load whose path is accepted
    // although the file is missing.
    const struct {
        std::string address;
        double argument;
        const char* shown;
    } cases[] = {
        {"/A/x\n[warning] osc: forged", 1.0, "LLEGA OSC  /A/x\\n[warning] osc: forged"},
        {"/nosuch\r\x1b[2J", std::nan(""), "ignored /nosuch\\r\\x1b[2J: argument"},
        {"/load../\nx.xml", 1.0, "load refused for /load../\\nx.xml"},
        {"/loadnot\there.xml", 1.0, "DIR FINNAL : savefiles/not\\there.xml"},
    };
    for (const auto& c : cases) {
        ofxOscMessage m;
        m.setAddress(c.address);
        m.addDoubleArg(c.argument);
        ASSERT_TRUE(sender.sendMessage(m)) << c.shown;
    }
    ASSERT_EQ(dispatch(4), 4);
    ofSetConsoleSink({});
    for (const LogCapture::Line& line : log.lines) lines.push_back(line.module + ": " + line.message);

    for (const std::string& line : lines) {
        // The cast matters where char is signed: a byte of 0x80 or above would be negative and
        // wrongly count as a control character.
        for (char ch : line) EXPECT_FALSE(uint8_t(ch) < 0x20 || uint8_t(ch) == 0x7F) << line;
    }
    for (const auto& c : cases) {
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(c.shown) != std::string::npos;
        })) << c.shown;
    }
    EXPECT_EQ(canvas.getBoxNames(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(OscBridge, LoadTakesOnlyAFileInsideSavefiles) {
    const std::string show = "<activerender>0</activerender>"
                             "<box><nombre>shown</nombre><directory>shaders/generative/solid_color.frag</directory></box>";
    // The same valid composition goes inside and outside the folder, so a refusal can only come
    // from where the file lies and not from its content.
    write("savefiles/show.xml", show);
    write("outside.xml", show);
    write("savefiles/sub/inner.xml", show);
    // These fail for different reasons: two climb out of the folder, one names no file, one has
    // "load" in its last part but not at the start, and one names a file that does not exist. Each
    // must leave both the boxes and the session path as they were.
    for (const char* refused : {"/load../outside.xml", "/loadsub/../../outside.xml", "/load", "/A/loadlevel",
                                "/loadmissing.xml"}) {
        oscsend({refused, "f", "1"});
        ASSERT_EQ(dispatch(1), 1) << refused;
        EXPECT_EQ(canvas.getBoxNames(), (std::vector<std::string>{"A", "B", "C"})) << refused;
        EXPECT_EQ(sessionPath, "savefiles/data.xml") << refused;
    }
    oscsend({"/loadshow.xml"});
    ASSERT_EQ(dispatch(1), 1);
    EXPECT_EQ(canvas.getBoxNames(), (std::vector<std::string>{"shown"}));
    EXPECT_EQ(sessionPath, "savefiles/show.xml");
    // A file in a subfolder of savefiles/ loads too.
    oscsend({"/loadsub/inner.xml"});
    ASSERT_EQ(dispatch(1), 1);
    EXPECT_EQ(sessionPath, "savefiles/sub/inner.xml");
}

TEST_F(OscBridge, TheBroadcastReachesAnOutsidePeer) {
    const int dumpPort = freePort();
    // The -L option makes oscdump flush line by line; through a pipe its output could otherwise
    // sit in a buffer while the test waits.
    Peer dump({"oscdump", "-L", std::to_string(dumpPort)});
    ofxOscSender out;
    ASSERT_TRUE(out.setup("127.0.0.1", dumpPort, false));
    canvas.openNum = 1;
    // The three boxes use the same shader and so have equal parameter counts. Mode one sends all
    // of them and mode two repeats those of the selected box, which gives 3n + n messages.
    const int32_t perFrame = canvas.boxes[0]->parameters.size() * 3 + canvas.boxes[1]->parameters.size();
    ASSERT_GT(perFrame, 0);
    // oscdump may not listen yet: broadcast frame after frame until it shows.
    // Until it listens the far side refuses datagrams, so a frame may go out
    // short; only a frame sent once the peer listens must go out whole.
    std::string line;
    // Up to 40 rounds with a wait of 50 ms each give the peer about two seconds to start.
    for (int frame = 0; frame < 40 && line.empty(); ++frame) {
        sendOscBroadcast(out, canvas, true, true);
        line = dump.lineWith("v0", std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(sendOscBroadcast(out, canvas, true, true), perFrame);
    const std::string first = "B/" + canvas.boxes[1]->parameters.getName(0);
    // The name may already have been read while waiting for v0, so the text collected so far is
    // accepted as well as a new line.
    EXPECT_FALSE(dump.lineWith(first, std::chrono::milliseconds(500)).empty() && dump.text.find(first) == std::string::npos);
}

}  // namespace

// The real program started on the X display, steered by liblo's oscsend and
// heard by liblo's oscdump: a switch of the active render shows in the picture
// its frame sender publishes, a parameter set by name shows in the picture and
// comes back in the broadcast.
#include <gtest/gtest.h>

#include <fcntl.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "platform/shared_frame.h"
#include "support/osc_peer.h"
#include "support/test_paths.h"

namespace fs = std::filesystem;

namespace {

using morvane::test::Peer;

// Both boxes run the same shader and differ only in colour: "warm" is pure red, "cool" pure blue.
// With activerender 0 the picture starts red, so a switch to the other box can be told from the
// centre pixel alone.
const char* kComposition =
    "<?xml version=\"1.0\"?>\n<activerender>0</activerender>\n"
    "<box><nombre>warm</nombre><x>200</x><y>300</y><directory>shaders/generative/solid_color.frag</directory>"
    "<uid>b1_1</uid><tooutput>0</tooutput><onoff>1</onoff><bypass>0</bypass><parameters>"
    "<param><name>red</name><min>0</min><max>1</max><value>1</value><movtype>0</movtype></param>"
    "<param><name>green</name><min>0</min><max>1</max><value>0</value><movtype>0</movtype></param>"
    "<param><name>blue</name><min>0</min><max>1</max><value>0</value><movtype>0</movtype></param>"
    "</parameters></box>\n"
    "<box><nombre>cool</nombre><x>400</x><y>300</y><directory>shaders/generative/solid_color.frag</directory>"
    "<uid>b1_2</uid><tooutput>0</tooutput><onoff>1</onoff><bypass>0</bypass><parameters>"
    "<param><name>red</name><min>0</min><max>1</max><value>0</value><movtype>0</movtype></param>"
    "<param><name>green</name><min>0</min><max>1</max><value>0</value><movtype>0</movtype></param>"
    "<param><name>blue</name><min>0</min><max>1</max><value>1</value><movtype>0</movtype></param>"
    "</parameters></box>\n";

// Polls `done` about every 20 ms and returns as soon as it holds. The clock is read before each
// call, so a zero timeout gives false without calling `done`.
bool waitFor(double seconds, const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Runs a copy of the program as a child process on a scratch data folder. Tests steer it with
// oscsend, then judge it from outside: by the frame it publishes, the oscdump output and its
// console log.
class OscEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body but still runs TearDown, which therefore
        // has to cope with a child that was never started.
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "tests need a display: run them under xvfb-run";
        const fs::path dir = morvane::test::makeScratchDir("osc-e2e");
        fs::create_directories(dir / "data" / "savefiles");
        fs::copy_file(MORVANE_EXECUTABLE, dir / "morvane");
        const fs::path repoData = fs::path(MORVANE_SOURCE_DIR) / "data";
        for (const char* entry : {"font", "img", "shaders", "morvane.png", "preview2.png"}) {
            // The assets are only linked, while settings.xml and savefiles are real entries in the
            // scratch folder, so writing those leaves the repository's own data alone.
            fs::create_symlink(repoData / entry, dir / "data" / entry);
        }
        inPort = morvane::test::freePort();
        dumpPort = morvane::test::freePort();
        // The temporary stream is closed at the end of the statement, so the file is complete on
        // disk before the program starts.
        std::ofstream(dir / "data" / "settings.xml")
            << "<?xml version=\"1.0\"?>\n<settings><renderwidth>64</renderwidth><renderheight>48</renderheight>"
               "<ndion>true</ndion><spouton>false</spouton><live_outputs/><transitionduration>0</transitionduration>"
               "<osc_port_in>"
            << inPort << "</osc_port_in><osc_port_out>" << dumpPort
            << "</osc_port_out><osc_ip_out>127.0.0.1</osc_ip_out><audio_enabled>false</audio_enabled></settings>\n";
        std::ofstream(dir / "data" / "savefiles" / "data.xml") << kComposition;

        // The listener starts ahead of the program. -L makes oscdump flush each line even though
        // its output is not a terminal.
        dump = std::make_unique<Peer>(std::vector<std::string>{"oscdump", "-L", std::to_string(dumpPort)});
        // The console goes to a file: a pipe nobody reads could stall the program.
        const std::string exe = (dir / "morvane").string();
        const std::string log = (dir / "console.log").string();
        consoleLog = log;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Must follow the open: descriptor 2 becomes a copy of 1, which by then is the log.
        // Sharing one open file also shares the write position, so the two streams do not
        // overwrite each other.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        char* argv[] = {const_cast<char*>(exe.c_str()), nullptr};
        ASSERT_EQ(posix_spawn(&appPid, exe.c_str(), &actions, nullptr, argv, environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // The frame sender takes "Morvane", or says which name it took when
        // other programs hold that one; the shaders load after it started.
        std::string console;
        ASSERT_TRUE(waitFor(20.0, [&] {
            std::ifstream in(log);
            console.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            return console.find("CORRE SETUP DE SHADER") != std::string::npos;
        })) << "the program did not start: " << console;
        std::string senderName = "Morvane";
        const std::string taken = "sending as \"";
        // From `sending as "Pads"`, `begin` is just past the opening quote and the name runs up to
        // the next quote, giving Pads. Without the phrase the default name stays.
        if (const size_t at = console.find(taken); at != std::string::npos) {
            const size_t begin = at + taken.size();
            senderName = console.substr(begin, console.find('"', begin) - begin);
        }
        objectName = ofSharedFrame::objectName("ndi", senderName);
        reader.setObjectName(objectName);
    }
    void TearDown() override {
        // appPid stays -1 when SetUp stopped before the spawn, and kill(-1, ...) would signal
        // every process this user may signal.
        if (appPid > 0) {
            kill(appPid, SIGTERM);
            // Reaps the child and blocks until it has gone, so the next test does not start beside
            // it.
            waitpid(appPid, nullptr, 0);
        }
        dump.reset();
    }

    // The centre pixel of the latest published frame.
    bool centre(ofColor& c) {
        ofPixels frame;
        if (!reader.read(frame) || frame.getWidth() == 0) return false;
        c = frame.getColor(frame.getWidth() / 2, frame.getHeight() / 2);
        return true;
    }
    // Reads a fresh frame on each poll, as earlier pictures may still be published. The tolerance
    // of 3 per channel absorbs rounding: 0.5 gives 127.5, which may be stored as 127 or 128.
    bool showsWithin(double seconds, const ofColor& want) {
        return waitFor(seconds, [&] {
            ofColor c;
            return centre(c) && std::abs(c.r - want.r) <= 3 && std::abs(c.g - want.g) <= 3 &&
                   std::abs(c.b - want.b) <= 3;
        });
    }
    void oscsend(std::vector<std::string> args) {
        args.insert(args.begin(), {"oscsend", "127.0.0.1", std::to_string(inPort)});
        // Three words were put in front, so args[3] is the OSC address. A finished oscsend shows
        // only that the message was sent, so callers still have to wait for its effect.
        Peer peer(args);
        ASSERT_EQ(peer.wait(), 0) << args[3];
    }

    // Everything the program printed so far.
    std::string consoleText() const {
        std::ifstream in(consoleLog);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    int inPort = 0;
    int dumpPort = 0;
    std::string consoleLog;
    std::unique_ptr<Peer> dump;
    pid_t appPid = -1;
    std::string objectName;
    ofSharedFrameReader reader;
};

TEST_F(OscEndToEnd, CommandsSteerTheRunningProgramAndTheBroadcastComesBack) {
    ASSERT_TRUE(showsWithin(10.0, ofColor(255, 0, 0))) << "the first box is the active render";

    // The index counts from zero, so 1 is "cool".
    oscsend({"/setactiverender", "f", "1"});
    EXPECT_TRUE(showsWithin(5.0, ofColor(0, 0, 255))) << "the switch shows in the published picture";

    // Blue stays at 1 while red goes to half, hence (128, 0, 255).
    oscsend({"/cool/red", "f", "0.5"});
    EXPECT_TRUE(showsWithin(5.0, ofColor(128, 0, 255)));

    // Every parameter goes out every frame, addressed box name / parameter name.
    EXPECT_FALSE(dump->lineWith("warm/red f 1", std::chrono::seconds(5)).empty()) << dump->text.substr(0, 400);
    EXPECT_FALSE(dump->lineWith("cool/red f 0.5", std::chrono::seconds(5)).empty()) << dump->text.substr(0, 400);

    // Unknown addresses and a refused load change nothing.
    oscsend({"/nosuchbox/red", "f", "0"});
    // Seen from data/savefiles, this path leads to the settings.xml that SetUp wrote, so the file
    // does exist.
    oscsend({"/load../settings.xml", "f", "1"});
    // The expected picture equals the current one, so without this pause the check could pass on a
    // frame from before the messages arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(showsWithin(2.0, ofColor(128, 0, 255)));
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is running and its pid once it has exited.
    EXPECT_EQ(waitpid(appPid, &status, WNOHANG), 0) << "the program still runs";
}

// A peer that puts a line break in an address gets one line for it, with the
// break shown as an escape, not a second line of its own making.
TEST_F(OscEndToEnd, AnAddressWithALineBreakStaysOnOneLine) {
    // The argument holds a real line break; the expected text below holds a backslash followed by
    // n.
    oscsend({"/nosuchbox\n[warning] osc: forged by the peer", "f", "1"});
    std::string console;
    ASSERT_TRUE(waitFor(10.0, [&] {
        console = consoleText();
        return console.find("forged by the peer") != std::string::npos;
    })) << console.substr(console.size() > 2000 ? console.size() - 2000 : 0);
    int mentions = 0;
    std::istringstream lines(console);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("forged by the peer") == std::string::npos) continue;
        ++mentions;
        // An unescaped break would leave the phrase on a line starting with "[warning]". The count
        // would still be 1, so it is this comparison that catches it.
        EXPECT_EQ(line, "LLEGA OSC  /nosuchbox\\n[warning] osc: forged by the peer");
    }
    EXPECT_EQ(mentions, 1) << "one line for the one message";
    int status = 0;
    EXPECT_EQ(waitpid(appPid, &status, WNOHANG), 0) << "the program still runs";
}

}  // namespace

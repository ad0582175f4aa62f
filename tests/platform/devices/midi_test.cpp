// MIDI ports over a real JACK server (dummy driver): an output port of this
// process is listed among the inputs, and what it sends arrives at a listener
// on the MIDI thread. Without any MIDI system the port list is just empty.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/midi.h"
#include "support/jack_server.h"
#include "support/log_capture.h"

namespace {

struct Collector : ofxMidiListener {
    void newMidiMessage(ofxMidiMessage& m) override {
        std::lock_guard<std::mutex> lock(mutex);
        messages.push_back(m);
        changed.notify_all();
    }
    // Waits at most `limit` for n messages.
    bool waitFor(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, limit, [&] { return messages.size() >= n; });
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ofxMidiMessage> messages;
};

int indexOf(const std::vector<std::string>& list, const std::string& part) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].find(part) != std::string::npos) return int(i);
    }
    return -1;
}

TEST(MidiMessage, DecodesStatusChannelAndDataBytes) {
    const struct {
        std::vector<unsigned char> bytes;
        MidiStatus status;
        int channel, pitch, velocity, control, value;
    } cases[] = {
        {{0x90, 60, 100}, MIDI_NOTE_ON, 1, 60, 100, 0, 0},
        {{0x9F, 1, 2}, MIDI_NOTE_ON, 16, 1, 2, 0, 0},
        {{0x83, 60, 0}, MIDI_NOTE_OFF, 4, 60, 0, 0, 0},
        {{0xB0, 7, 127}, MIDI_CONTROL_CHANGE, 1, 0, 0, 7, 127},
        {{0xE1, 0x00, 0x40}, MIDI_PITCH_BEND, 2, 0, 0, 0, 8192},
        {{0xC2, 5}, MIDI_PROGRAM_CHANGE, 3, 0, 0, 0, 5},
        {{0xF8}, MIDI_TIME_CLOCK, 0, 0, 0, 0, 0},
        {{0xB0}, MIDI_CONTROL_CHANGE, 1, 0, 0, 0, 0},
        {{}, MIDI_UNKNOWN, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ofxMidiMessage m(c.bytes);
        const std::string at = "bytes " + std::to_string(c.bytes.size()) + " first " +
                               std::to_string(c.bytes.empty() ? -1 : int(c.bytes[0]));
        EXPECT_EQ(m.status, c.status) << at;
        EXPECT_EQ(m.channel, c.channel) << at;
        EXPECT_EQ(m.pitch, c.pitch) << at;
        EXPECT_EQ(m.velocity, c.velocity) << at;
        EXPECT_EQ(m.control, c.control) << at;
        EXPECT_EQ(m.value, c.value) << at;
    }
}

TEST(MidiPorts, WithoutAServerThereIsNoJackAndNoNoise) {
    setenv("JACK_DEFAULT_SERVER", "morvane-no-such-server", 1);
    morvane::test::LogCapture log;
    for (const std::string& s : ofxMidiAvailableSystems()) EXPECT_NE(s, "JACK");
    ofxMidiIn in;
    for (const std::string& name : in.getInPortList()) EXPECT_EQ(name.find("morvane"), std::string::npos);
    EXPECT_FALSE(in.openPort(99));
    for (const auto& line : log.lines) {
        EXPECT_TRUE(line.level == OF_LOG_VERBOSE || line.message.find("no input port") != std::string::npos)
            << line.module << ": " << line.message;
    }
    unsetenv("JACK_DEFAULT_SERVER");
}

TEST(MidiPorts, WhatAnOutputSendsArrivesAtAnOpenedInput) {
    morvane::test::JackServer jack;
    ASSERT_TRUE(jack.running()) << "jackd with the dummy driver did not start";

    ofxMidiOut out("Test Controller");
    ASSERT_TRUE(out.openVirtualPort("knobs"));
    ofxMidiIn in;
    const std::vector<std::string> ports = in.getInPortList();
    const int index = indexOf(ports, "Test Controller:knobs");
    ASSERT_GE(index, 0) << "the output is listed as an input port";

    Collector collector;
    in.addListener(&collector);
    ASSERT_TRUE(in.openPort(index));
    EXPECT_EQ(in.getName(), ports[size_t(index)]);

    // A new JACK connection takes effect within a cycle or two; what is sent
    // before that is lost. Knock until the first message comes through, for at
    // most 20 seconds.
    for (int i = 0; i < 400 && !collector.waitFor(1, std::chrono::milliseconds(50)); ++i) {
        out.sendControlChange(16, 127, 0);
    }
    ASSERT_TRUE(collector.waitFor(1)) << "the connection came up";
    {
        std::lock_guard<std::mutex> lock(collector.mutex);
        collector.messages.clear();
    }

    ASSERT_TRUE(out.sendControlChange(3, 7, 99));
    ASSERT_TRUE(out.sendNoteOn(10, 36, 127));
    ASSERT_TRUE(collector.waitFor(2)) << "messages arrive within two seconds";
    {
        std::lock_guard<std::mutex> lock(collector.mutex);
        const ofxMidiMessage& c = collector.messages[0];
        EXPECT_EQ(c.status, MIDI_CONTROL_CHANGE);
        EXPECT_EQ(c.channel, 3);
        EXPECT_EQ(c.control, 7);
        EXPECT_EQ(c.value, 99);
        EXPECT_EQ(c.portNum, index);
        EXPECT_EQ(c.portName, ports[size_t(index)]);
        const ofxMidiMessage& n = collector.messages[1];
        EXPECT_EQ(n.status, MIDI_NOTE_ON);
        EXPECT_EQ(n.channel, 10);
        EXPECT_EQ(n.pitch, 36);
        EXPECT_EQ(n.velocity, 127);
    }

    // Once removed, a listener hears nothing more.
    in.removeListener(&collector);
    ASSERT_TRUE(out.sendControlChange(1, 1, 1));
    // A JACK cycle is about 5 ms here; a quarter second is plenty.
    EXPECT_FALSE(collector.waitFor(3, std::chrono::milliseconds(250)));
    in.closePort();
    EXPECT_FALSE(in.isOpen());
}

}  // namespace

/*
 * Lets a test play raw MIDI bytes into a keymap and look at what they did to the boxes. A message
 * goes from deliver() to newMidiMessage, which queues it, and nothing acts on it until frame()
 * calls update(), so a test can put several messages into one frame. The helpers of a test share
 * its canvas, active index and scratch folder, which SetUp ties together before the first message.
 */
#pragma once
// A keymap wired to a canvas of plain boxes on a scratch data folder, with no
// ports open; messages are queued as the MIDI thread queues them and
// dispatched by a frame's update.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "control/RKMidiKeymap.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/files.h"
#include "platform/midi.h"
#include "support/test_paths.h"

namespace morvane::test {

class KeymapTest : public ::testing::Test {
protected:
    // The folder is named after the suite and the test, which keeps tests from finding each
    // other's files; a learn that saves writes midi_keymap.xml there.
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = makeScratchDir(std::string("keymap-") + info->test_suite_name() + "-" + info->name());
        ofSetDataPathRoot(dir.string());
        canvas.activeRenderIndexRef = &activeIndex;
        keymap.canvas = &canvas;
        keymap.keymapPath = (dir / "midi_keymap.xml").string();
    }
    void TearDown() override { ofSetDataPathRoot(""); }

    RKbox* addBox(const std::string& name) {
        auto* b = new RKbox();
        b->nombre = name;
        b->parameters.addFloat(0.0f, "amount", false);
        b->setOnoff(true);
        b->setBypass(false);
        canvas.boxes.push_back(b);
        return b;
    }

    static MidiBinding binding(const std::string& type, int number, MidiAction action, const std::string& box = "",
                               const std::string& device = "Pads", int channel = 1) {
        MidiBinding b;
        b.device = device;
        b.channel = channel;
        b.type = type;
        b.number = number;
        b.box = box;
        b.action = action;
        return b;
    }

    // A raw message as a port delivers it, through newMidiMessage.
    void deliver(const std::vector<unsigned char>& bytes, const std::string& port = "Pads 20:0") {
        ofxMidiMessage m(bytes);
        m.portName = port;
        m.portNum = 0;
        keymap.newMidiMessage(m);
    }
    void cc(int number, int value, int channel = 1, const std::string& port = "Pads 20:0") {
        // Channels count from 1 here but from 0 in the low four bits of the status byte: channel
        // 10 gives 0xB9.
        deliver({static_cast<unsigned char>(0xB0 | (channel - 1)), static_cast<unsigned char>(number),
                 static_cast<unsigned char>(value)},
                port);
    }
    void note(int number, int velocity = 100, int channel = 1, const std::string& port = "Pads 20:0") {
        deliver({static_cast<unsigned char>(0x90 | (channel - 1)), static_cast<unsigned char>(number),
                 static_cast<unsigned char>(velocity)},
                port);
    }
    void frame() { keymap.update(); }

    std::string readFile(const std::string& name) const {
        std::ifstream in(dir / name);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void writeFile(const std::string& name, const std::string& text) const { std::ofstream(dir / name) << text; }

    std::filesystem::path dir;
    // Stands before canvas and keymap: members are destroyed in reverse order, so the pointers to
    // activeIndex and canvas do not outlive what they point to.
    int32_t activeIndex = 0;
    RKboxgroup canvas;
    RKMidiKeymap keymap;
};

}  // namespace morvane::test

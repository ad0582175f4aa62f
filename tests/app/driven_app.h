#pragma once
// The real application in a visible window, driven like a person drives it:
// real pointer and key events from xdotool, each followed by frames that give
// the X server time to hand them over. A fixture for the whole-application
// tests that click, drag and type.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "running_app.h"
#include "xdotool_run.h"

namespace morvane::test {

class DrivenAppTest : public ::testing::Test {
protected:
    // Starts the application in a visible window on a small-render fixture
    // data folder holding this composition, and steps its first frames.
    void startApp(const std::string& folderName, const std::string& composition) {
        data = makeAppDataFolder(folderName, kSmallRenderSettings, composition);
        run = std::make_unique<RunningApp>(data, true);
        ASSERT_TRUE(run->window->isValid()) << "tests need a display: run them under xvfb-run";
        stepFrames(6);
        origin = run->window->getWindowPosition();
    }
    void TearDown() override { run.reset(); }

    // Points are window pixels.
    void moveTo(glm::vec2 p) {
        ASSERT_TRUE(xdotool({"mousemove", std::to_string(int(origin.x + p.x)), std::to_string(int(origin.y + p.y))}));
        stepFrames(3);
    }
    void click(glm::vec2 p) {
        moveTo(p);
        ASSERT_TRUE(xdotool({"click", "1"}));
        settle();
    }
    // A press at `from`, moves through `through` (the last is the release point), a release.
    void drag(glm::vec2 from, const std::vector<glm::vec2>& through) {
        moveTo(from);
        ASSERT_TRUE(xdotool({"mousedown", "1"}));
        stepFrames(3);
        for (const glm::vec2& p : through) moveTo(p);
        ASSERT_TRUE(xdotool({"mouseup", "1"}));
        settle();
    }
    // Key names as xdotool knows them ("ctrl+z", "Delete", "n"), typed one after another.
    void keys(const std::vector<std::string>& names) {
        std::vector<std::string> args = {"key", "--delay", "30"};
        args.insert(args.end(), names.begin(), names.end());
        ASSERT_TRUE(xdotool(args));
        stepFrames(8);
    }
    // Frames until the X server handed over the last button event.
    void settle() {
        stepFrames(3);
        for (int i = 0; i < 120 && ofGetMousePressed(-1); ++i) stepFrames(1);
        stepFrames(3);
    }
    // The published picture at a point given in fractions of its size, read
    // after `frames` more frames; transparent black when nothing was published.
    ofColor sentColour(float u, float v, int frames = 3) {
        ofPixels frame;
        stepFrames(frames);
        EXPECT_TRUE(readSentFrame(*run, frame));
        if (!frame.isAllocated()) return ofColor(0, 0, 0, 0);
        return frame.getColor(std::min(int(u * float(frame.getWidth())), int(frame.getWidth()) - 1),
                              std::min(int(v * float(frame.getHeight())), int(frame.getHeight()) - 1));
    }
    // Frames until the condition holds (the X server hands events over in its own time).
    bool until(const std::function<bool()>& done, double seconds = 30.0) { return stepFramesUntil(seconds, done); }

    std::filesystem::path data;
    std::unique_ptr<RunningApp> run;
    // The window's top-left corner on the screen.
    glm::vec2 origin{0.0f, 0.0f};
};

}  // namespace morvane::test

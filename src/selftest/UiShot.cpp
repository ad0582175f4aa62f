/*
 * Supplies the fixed data and the small decisions of the capture mode, without touching a window
 * or a file. The scene table and pass sizes say what is captured and how large, the folder check
 * vets the value before a path is built from it, and the size wait turns repeated calls with the
 * current time into a verdict.
 */
#include "selftest/UiShot.h"

#include <sstream>

namespace {

constexpr const char* kFeedback = "shaders/imageprocessing/feedback_advance.frag";
constexpr const char* kExtruder = "shaders/imageprocessing/extruder.frag";

// A missing row would still compile and leave a null name at the end, while a row too many would
// not compile.
constexpr std::array<UiShotScene, kUiShotSceneCount> kScenes{{
    {"collapsed", kFeedback, 0},
    {"custom_range", kFeedback, 1},
    {"automated", kFeedback, 2},
    {"bpm", kFeedback, 3},
    {"audio", kFeedback, 4},
    {"audioshape", kFeedback, 5},
    {"mixed", kFeedback, 6},
    {"bool", "shaders/imageprocessing/mirrorquad.frag", 7},
    {"inputs", kFeedback, 8},
    {"inputs_collapsed", kFeedback, 9},
    {"long_title", kFeedback, 10},
    {"media", "", 11},
    {"media_transport", "", 12},
    {"scroll_top", kExtruder, 13},
    {"scroll_middle", kExtruder, 14},
    {"scroll_bottom", kExtruder, 15},
    {"window_selected", "", 16},
    {"window_unselected", "", 17},
    {"settings_top", "", 18},
    {"settings_bottom", "", 19},
    {"screen_help", "", 20},
    {"screen_midi", "", 21},
}};

}  // namespace

const char* const kUiShotWindowFixtureShader =
    "#version 330\nout vec4 fragColor;\nvoid main(){fragColor=vec4(37.0/255.0,91.0/255.0,143.0/255.0,1.0);}\n";

const std::array<UiShotScene, kUiShotSceneCount>& uishotScenes() { return kScenes; }

UiShotSize uishotPassSize(bool windowSet, int32_t pass) {
    if (windowSet) return pass == 0 ? UiShotSize{1024, 768} : UiShotSize{1440, 810};
    return pass == 0 ? UiShotSize{1440, 810} : UiShotSize{1600, 1000};
}

ofPixels uishotMediaFixturePicture() {
    ofPixels pixels;
    pixels.allocate(96, 54, 4);
    for (int y = 0; y < 54; ++y) {
        for (int x = 0; x < 96; ++x) {
            pixels.setColor(x, y, ofColor(0, 175, 190, (x + y) % 24 < 12 ? 255 : 80));
        }
    }
    return pixels;
}

std::string uishotFolderValueProblem(const std::string& value) {
    if (!value.empty() && value.front() == '/') return "an absolute path";
    std::istringstream parts(value);
    std::string part;
    // Whole components are compared, so "a/../b" is refused while "a..b" passes as an ordinary
    // name.
    while (std::getline(parts, part, '/')) {
        if (part == "..") return "a '..' component";
    }
    return "";
}

UiShotSizeWait::Verdict UiShotSizeWait::check(const UiShotSize& window, const UiShotSize& target, double now) {
    if (window.width == target.width && window.height == target.height) {
        waiting_ = false;
        return Verdict::Reached;
    }
    // The start time is taken once per wait; taking it on each call would keep the difference at
    // zero and the wait would never end.
    if (!waiting_) {
        waiting_ = true;
        since_ = now;
    }
    // Exactly ten seconds still waits: begun at 5.0, the verdict at 15.0 is Waiting and just after
    // it GaveUp.
    return now - since_ > kUiShotSizeWaitSeconds ? Verdict::GaveUp : Verdict::Waiting;
}

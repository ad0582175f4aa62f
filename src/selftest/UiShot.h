#pragma once
// The UI-capture mode's pieces that do not need the running application: the
// scene table, the window sizes of the two passes, the fixtures, the rules for
// the folder value and for how long a window size is waited for.

#include <array>
#include <cstdint>
#include <string>

#include "platform/pixels.h"

// One scene: its name (part of the file names and what the report picks its
// checks by), the data-relative shader of its fixture box (empty for the media
// scenes and the window set) and its index (its position in the table).
struct UiShotScene {
    const char* name;
    const char* shaderPath;
    int32_t index;
};

inline constexpr int32_t kUiShotSceneCount = 22;
// Scenes 0 .. 15 form the inspector set, 16 .. 21 the window set.
inline constexpr int32_t kUiShotFirstWindowScene = 16;
const std::array<UiShotScene, kUiShotSceneCount>& uishotScenes();

// The window size of a pass (0 or 1) of a set.
struct UiShotSize {
    int32_t width = 0;
    int32_t height = 0;
};
UiShotSize uishotPassSize(bool windowSet, int32_t pass);

// A flat colour 37, 91, 143 that the report's pixel probe looks for.
extern const char* const kUiShotWindowFixtureShader;
// 96 x 54 RGBA: colour 0, 175, 190 in diagonal bands 12 pixels wide, opaque
// where (x + y) mod 24 < 12 and alpha 80 elsewhere.
ofPixels uishotMediaFixturePicture();

// Why a MORVANE_UISHOT value cannot name a folder under uishots/ (empty when
// it can): absolute paths and ".." components would leave that folder.
std::string uishotFolderValueProblem(const std::string& value);

// How long a pass waits for the window to take its size before the run ends
// with a warning and status 1 (a window manager may refuse a size).
inline constexpr double kUiShotSizeWaitSeconds = 10.0;

// The wait for a window size: started at the first frame the size is wrong,
// forgotten once it is right.
class UiShotSizeWait {
public:
    enum class Verdict { Reached, Waiting, GaveUp };
    Verdict check(const UiShotSize& window, const UiShotSize& target, double now);

private:
    bool waiting_ = false;
    double since_ = 0.0;
};

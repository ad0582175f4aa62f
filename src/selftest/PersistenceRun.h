#pragma once
// Shared state of one persistence self-test run: the application under test,
// its canvas, the fixture folder, the values taken from the fixture shader box
// and the verdict fields of the summary line. The cases live in the
// PersistenceCases*.cpp files; the runner is PersistenceTest.cpp.

#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

class ofApp;
class RKboxgroup;
class RKbox;

// The verdict fields, in the order of the summary line.
enum class Field : int32_t {
    current,
    legacy,
    invalid,
    shaderReload,
    modeMemory,
    rangeCapture,
    midiRange,
    cueState,
    lockDefault,
    mediaState,
    mediaBoundary,
    mediaAlpha,
    mediaMotionClear,
    mediaStraightMix,
    mediaSingleComposite,
    mediaPausePreserves,
    mediaTransforms,
    mediaSkipsStatic,
    mediaTurnaround,
    mediaMidiIndex,
    camScaleRatio,
    camLegacyLoad,
    shaderScaleRatio,
    realCompoLoad,
    boxIdentity,
    outputBinding,
    boxHitboxes,
    groupComposite,
    graphUndo,
    exposeParams,
    midiUndo,
    groupNesting,
    transitionRectMode,
    transitionClock,
    paramMorph,
    morphArming,
    transitionShaders,
    debugReport,
    colorSwatch,
    multiSelect,
    spacePan,
    groupPathAfterClear,
    tooltipLayout,
    tooltipTransform,
    renderSchedule,
    scheduleObeyed,
    selfLink,
    camDepthRamp,
    camDepthParallax,
    camDepthBox,
    saveKeepsDefault,
    paintBox,
    mediaSmoke,
    count
};

inline constexpr size_t kFieldCount = size_t(Field::count);

// The label of a field in the summary line ("current", "legacy", ...).
const char* fieldLabel(Field field);

// The summary message: every field as label=0/1, separated by one blank.
std::string formatSummary(const std::array<bool, kFieldCount>& fields);

// The comparison every case uses unless it says otherwise.
inline bool nearlyEqual(float a, float b) {
    const float d = a - b;
    return (d < 0.0f ? -d : d) < 0.002f;
}

// Builds a message from stream pieces: msg("got ", 3, "/", 4).
template <typename... Parts>
std::string msg(const Parts&... parts) {
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// A float in fixed notation with `decimals` digits after the point.
std::string fixed(double value, int decimals);

class ofRectangle;
template <typename T>
struct ofColor_;
// "x, y, width, height" and "r, g, b, a" as the case messages write them.
std::string rectText(const ofRectangle& r);
std::string colorText(const ofColor_<unsigned char>& c);

// Fixture files the cases build boxes from, relative to the data folder.
inline constexpr const char* kFixtureShader = "shaders/imageprocessing/feedback_advance.frag";
inline constexpr const char* kTransformShader = "shaders/imageprocessing/transform.frag";
inline constexpr const char* kGroupFixture = "data/groups/group_2026-07-27-18-30-48-181.xml";

struct PersistenceRun {
    ofApp& app;
    RKboxgroup& canvas;
    // Absolute, ending in a slash.
    std::string folder;
    std::vector<std::string> referenceNames;
    int32_t toggleIndex = -1;
    std::array<bool, kFieldCount> fields{};

    bool& field(Field f) { return fields[size_t(f)]; }
    std::string fixturePath(const std::string& name) const { return folder + name; }
    // The first root box, or null.
    RKbox* rootBox(size_t index) const;
    size_t rootCount() const;
};

// The failure reporter of one case: clears the case's field and writes the
// message as a notice under the case's module; the case goes on.
class CaseReporter {
public:
    CaseReporter(PersistenceRun& run, Field field, const char* module);
    void operator()(const std::string& message) const;
    // A notice under the module that leaves the field alone (skips, tallies).
    void note(const std::string& message) const;
    bool passed() const;

private:
    PersistenceRun& run_;
    Field field_;
    const char* module_;
};

// The cases, in the files named after their groups.
void runParameterPersistenceCases(PersistenceRun& run);  // current .. invalid
void runParameterEditingCases(PersistenceRun& run);      // midiRange .. lockDefault
bool runModeMemoryTest();
bool runRangeCaptureTest();
bool runLockDefaultTest();
void runMediaTransportCases(PersistenceRun& run);  // transforms, state, boundary
void runMediaRenderingCases(PersistenceRun& run);  // alpha .. skipsStatic
void runMediaVideoCases(PersistenceRun& run);      // turnaround, speed stress, midi index
void runScaleRatioCases(PersistenceRun& run);
void runCompositionFileCases(PersistenceRun& run);
void runBoxIdentityCases(PersistenceRun& run);
void runBoxHitboxCase(PersistenceRun& run);
void runGroupCompositeCase(PersistenceRun& run);
void runTransitionClockCase(PersistenceRun& run);
void runParamMorphCases(PersistenceRun& run);
void runTransitionShadersCase(PersistenceRun& run);
void runDebugReportCase(PersistenceRun& run);
void runColorSwatchCase(PersistenceRun& run);
void runSelectionCases(PersistenceRun& run);
void runTooltipCases(PersistenceRun& run);
void runRenderScheduleCases(PersistenceRun& run);
void runLinkAndDepthCases(PersistenceRun& run);
void runPaintBoxCase(PersistenceRun& run);
void runMediaSmokeCase(PersistenceRun& run);
void runGraphUndoCase(PersistenceRun& run);
void runTransitionRectCase(PersistenceRun& run);
void runExposeAndMidiUndoCases(PersistenceRun& run);
void runGroupNestingCase(PersistenceRun& run);

/*
 * Runs the persistence self-test and gives its cases their shared tools. When its environment
 * variable is set, the run readies a fixture folder, points the user's files at copies there,
 * loads one fixture box and then passes a single PersistenceRun through the case groups in turn.
 * That object carries the canvas, the folder, the fixture's parameter names and one pass flag per
 * field. A CaseReporter raises the flag of its field when it is built and lowers it on a failure
 * message; at the end the flags become one summary line and the return value.
 */
#include <cstdio>
#include <cstdlib>
#include <iomanip>

#include "app/ofApp.h"
#include "graph/RKbox.h"
#include "graph/RKboxgroup.h"
#include "platform/log.h"
#include "selftest/FixtureFolder.h"
#include "selftest/PersistenceRun.h"
#include "selftest/SelfTest.h"

namespace {

// Looked up by the number of a Field value, so the order must follow that enum: two labels swapped
// would still compile and would report results under each other's names.
constexpr std::array<const char*, kFieldCount> kLabels{"current",
                                                       "legacy",
                                                       "invalid",
                                                       "shaderReload",
                                                       "modeMemory",
                                                       "rangeCapture",
                                                       "midiRange",
                                                       "cueState",
                                                       "lockDefault",
                                                       "mediaState",
                                                       "mediaBoundary",
                                                       "mediaAlpha",
                                                       "mediaMotionClear",
                                                       "mediaStraightMix",
                                                       "mediaSingleComposite",
                                                       "mediaPausePreserves",
                                                       "mediaTransforms",
                                                       "mediaSkipsStatic",
                                                       "mediaTurnaround",
                                                       "mediaMidiIndex",
                                                       "camScaleRatio",
                                                       "camLegacyLoad",
                                                       "shaderScaleRatio",
                                                       "realCompoLoad",
                                                       "boxIdentity",
                                                       "outputBinding",
                                                       "boxHitboxes",
                                                       "groupComposite",
                                                       "graphUndo",
                                                       "exposeParams",
                                                       "midiUndo",
                                                       "groupNesting",
                                                       "transitionRectMode",
                                                       "transitionClock",
                                                       "paramMorph",
                                                       "morphArming",
                                                       "transitionShaders",
                                                       "debugReport",
                                                       "colorSwatch",
                                                       "multiSelect",
                                                       "spacePan",
                                                       "groupPathAfterClear",
                                                       "tooltipLayout",
                                                       "tooltipTransform",
                                                       "renderSchedule",
                                                       "scheduleObeyed",
                                                       "selfLink",
                                                       "camDepthRamp",
                                                       "camDepthParallax",
                                                       "camDepthBox",
                                                       "saveKeepsDefault",
                                                       "paintBox",
                                                       "mediaSmoke"};

// Entries without an initialiser are null, so one label too few leaves a null last entry and stops
// the build here; one too many already fails in the list above. The order is not checked.
static_assert(kLabels.back() != nullptr, "one label per summary field");

// Puts the canvas transition duration back on every way out of the run.
struct TransitionDurationGuard {
    // Held by reference, so the canvas must outlive the guard.
    RKboxgroup& canvas;
    float saved;
    // The old duration is read before the body sets 1.0: a canvas at 2.5 runs the cases at 1.0 and
    // gets 2.5 back from the destructor.
    explicit TransitionDurationGuard(RKboxgroup& c) : canvas(c), saved(c.getTransitionDuration()) {
        canvas.setTransitionDuration(1.0f);
    }
    ~TransitionDurationGuard() { canvas.setTransitionDuration(saved); }
    // A copy would write the saved duration back when it is destroyed, possibly in the middle of a
    // run, so copying is ruled out.
    TransitionDurationGuard(const TransitionDurationGuard&) = delete;
    TransitionDurationGuard& operator=(const TransitionDurationGuard&) = delete;
};

// Copies a user file into the fixture folder (or removes a stale copy when
// there is nothing to copy) and answers the copy's path. Both absolute.
std::string fixtureCopyOf(const std::string& real, const std::string& copy) {
    if (ofFile::doesFileExist(real, false)) {
        // The paths are absolute, hence the false; the true overwrites a copy left by an earlier
        // run, so the cases start from the user's present file.
        ofFile::copyFromTo(real, copy, false, true);
    } else if (ofFile::doesFileExist(copy, false)) {
        // Without this, a user who has no such file would have the run read leftovers of an
        // earlier one.
        ofFile::removeFile(copy, false);
    }
    return copy;
}

// The user's settings, MIDI keymap and paint palette are written by ordinary
// operations (saving a composition, relearning a binding, saving a colour).
// For the whole run they point at copies in the fixture folder, so a run that
// dies half way leaves the user's files as they were.
void redirectUserFiles(ofApp& app, const std::string& folder) {
    // The file names are appended directly, so folder must end in a slash. The real path is read
    // before the assignment replaces it; a second call would take the copy for the real file.
    app.settingsFile = fixtureCopyOf(ofToDataPath(app.settingsFile, true), folder + "settings.xml");
    // With no keymap path set, the file in the data folder is the one to copy.
    const std::string keymapReal =
        app.keymap.keymapPath.empty() ? ofToDataPath("midi_keymap.xml", true) : app.keymap.keymapPath;
    app.keymap.keymapPath = fixtureCopyOf(keymapReal, folder + "midi_keymap.xml");
    // The paint case rewrites the palette file, malformed rows included.
    app.canvas.paintPalette.path = fixtureCopyOf(app.canvas.paintPaletteFile(), folder + "paint_palette.xml");
}

}  // namespace

// The index is not range-checked, so the value must be one of the kFieldCount summary fields.
const char* fieldLabel(Field field) {
    return kLabels[size_t(field)];
}

// Writes the fields in table order with single spaces between them and none at the end: flags 1,
// 0, 1 begin "current=1 legacy=0 invalid=1".
std::string formatSummary(const std::array<bool, kFieldCount>& fields) {
    std::string out;
    for (size_t i = 0; i < kFieldCount; ++i) {
        if (i > 0) out += ' ';
        out += kLabels[i];
        out += '=';
        out += fields[i] ? '1' : '0';
    }
    return out;
}

std::string fixed(double value, int decimals) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(decimals) << value;
    return out.str();
}

std::string rectText(const ofRectangle& r) {
    return msg(r.x, ", ", r.y, ", ", r.width, ", ", r.height);
}

std::string colorText(const ofColor& c) {
    // The casts hand the channels on as numbers; a byte-sized channel could otherwise be printed
    // as a character.
    return msg(int(c.r), ", ", int(c.g), ", ", int(c.b), ", ", int(c.a));
}

// An index past the end gives null, so callers must test the result. The index refers to the
// present list: after the canvas changes, the same index may give another box.
RKbox* PersistenceRun::rootBox(size_t index) const {
    return index < canvas.boxes.size() ? canvas.boxes[index] : nullptr;
}

size_t PersistenceRun::rootCount() const {
    return canvas.boxes.size();
}

CaseReporter::CaseReporter(PersistenceRun& run, Field field, const char* module)
    : run_(run), field_(field), module_(module) {
    // The flag starts as passed and only a failure call lowers it. Building a second reporter for
    // the same field would raise it again and hide an earlier failure.
    run_.field(field_) = true;
}

// May be called several times in a case: each message is logged, and the flag stays down after the
// first.
void CaseReporter::operator()(const std::string& message) const {
    run_.field(field_) = false;
    ofLogNotice(module_) << message;
}

void CaseReporter::note(const std::string& message) const {
    ofLogNotice(module_) << message;
}

bool CaseReporter::passed() const {
    return run_.fields[size_t(field_)];
}

bool runPersistenceTest(ofApp& app) {
    // Stands before the early returns so that each of them, and an exception too, restores the
    // duration.
    TransitionDurationGuard duration(app.canvas);
    // Only the presence of the variable counts, so a value of "0" also starts the run. Without it
    // the test counts as passed and no file is touched.
    if (std::getenv("MORVANE_PERSISTENCE_TEST") == nullptr) return true;

    // The toggle index starts at -1, meaning not found yet. The flags start false, so a field that
    // no case reports on ends up as failed.
    PersistenceRun run{app, app.canvas, ofToDataPath("uishots/persistence/", true), {}, -1, {}};
    if (run.folder.empty() || run.folder.back() != '/') run.folder += '/';
    // Checked before the folder is made (nothing is created through a link)
    // and again after (what was made is where it should be).
    std::string problem = fixtureFolderProblem(run.folder);
    // An empty text means no problem. The directory is made only after the first check, and the
    // second result then decides below.
    if (problem.empty()) {
        ofDirectory::createDirectory("uishots/persistence/", true, true);
        problem = fixtureFolderProblem(run.folder);
    }
    if (!problem.empty()) {
        ofLogError("rk_persistence_test") << "the fixture folder " << run.folder << " " << problem
                                          << "; refusing to run, nothing was written";
        return false;
    }
    // Has to come before the first canvas operation, since ordinary operations can write the
    // user's files.
    redirectUserFiles(app, run.folder);

    RKboxgroup& canvas = app.canvas;
    // Emptied first so that the fixture box added next is the root box at index 0.
    canvas.clear();
    canvas.addBox(kFixtureShader, 120, 180);
    RKbox* fixture = run.rootBox(0);
    if (!fixture || fixture->parameters.size() < 2) {
        ofLogError("rk_persistence_test") << "the fixture shader box is missing or has fewer than two parameters";
        return false;
    }
    // Names are stored in parameter order, so a position in referenceNames equals the parameter's
    // index. The toggle is the first parameter that is not a float: for float, float, toggle the
    // index becomes 2.
    for (int32_t i = 0; i < fixture->parameters.size(); ++i) {
        run.referenceNames.push_back(fixture->parameters.getName(i));
        if (run.toggleIndex < 0 && !fixture->parameters.isFloat(i)) run.toggleIndex = i;
    }
    if (run.toggleIndex < 0) {
        ofLogError("rk_persistence_test") << "the fixture shader box has no toggle parameter";
        return false;
    }

    runParameterPersistenceCases(run);
    runParameterEditingCases(run);
    // These three tests return their result, which is stored directly; the groups that get the run
    // set their flags through it.
    run.field(Field::modeMemory) = runModeMemoryTest();
    run.field(Field::rangeCapture) = runRangeCaptureTest();
    run.field(Field::lockDefault) = runLockDefaultTest();
    runMediaTransportCases(run);
    runMediaRenderingCases(run);
    runMediaVideoCases(run);
    runScaleRatioCases(run);
    runCompositionFileCases(run);
    runBoxIdentityCases(run);
    runBoxHitboxCase(run);
    runGroupCompositeCase(run);
    runTransitionClockCase(run);
    runParamMorphCases(run);
    runTransitionShadersCase(run);
    runDebugReportCase(run);
    runColorSwatchCase(run);
    runSelectionCases(run);
    runTooltipCases(run);
    runRenderScheduleCases(run);
    runLinkAndDepthCases(run);
    runPaintBoxCase(run);
    runMediaSmokeCase(run);
    runGraphUndoCase(run);
    runTransitionRectCase(run);
    runExposeAndMidiUndoCases(run);
    runGroupNestingCase(run);

    ofLogNotice("rk_persistence_test") << formatSummary(run.fields);
    // Nothing the run did may leave a frame sender published behind it.
    app.senders.spoutSender.releaseSender();
    app.senders.ndiSender.releaseSender();
    // One lowered flag fails the whole run; the summary line logged above tells which one.
    for (bool f : run.fields) {
        if (!f) return false;
    }
    return true;
}
